// CString: the program's ANSI string, aware of the multibyte code page in every search and
// cut. CStringW: the wide string for the places that hold UTF-16 text.
#pragma once

// windows.h first: it renames LoadString to LoadStringA, and every user of this class must
// see the same name.
#include <windows.h>

#include <cstdarg>
#include <string>

#ifdef __MINGW_PRINTF_FORMAT
#define CSTRING_PRINTF_CHECK(f, a) __attribute__((format(__MINGW_PRINTF_FORMAT, f, a)))
#else
#define CSTRING_PRINTF_CHECK(f, a)
#endif

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    // A pointer that is really a string-resource id (up to 0xFFFF) loads that string.
    CString(const char* text);
    CString(const char* text, int length);
    CString(char ch, int repeat = 1);
    explicit CString(const std::string& text) : s_(text) {}

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char* text);
    CString& operator=(char ch);

    int GetLength() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    const char* GetString() const { return s_.c_str(); }
    operator const char*() const { return s_.c_str(); }
    const std::string& str() const { return s_; }

    char GetAt(int index) const { return s_.at(static_cast<size_t>(index)); }
    char operator[](int index) const { return GetAt(index); }
    void SetAt(int index, char ch) { s_.at(static_cast<size_t>(index)) = ch; }

    CString& operator+=(const CString& other);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);
    void Append(const char* text, int length);
    void AppendChar(char ch) { s_.push_back(ch); }

    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;

    // Searches never stop on a trail byte; -1 when nothing is found.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* chars) const;

    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& Trim();
    CString& Trim(char ch);
    CString& Trim(const char* chars);
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(const char* chars);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(const char* chars);

    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char ch);
    int Insert(int index, const char* text);
    int Insert(int index, char ch);
    int Delete(int index, int count = 1);

    // A CString is not a pointer: pass GetString() (or a cast) for "%s". The format check
    // makes the compiler say so.
    void Format(const char* format, ...) CSTRING_PRINTF_CHECK(2, 3);
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...) CSTRING_PRINTF_CHECK(2, 3);

    // Loads a string from the current resource handle; false (and empty) when it is absent.
    bool LoadString(unsigned id);

    // Raw access for Win32 calls that fill a buffer: room for minLength characters and the
    // NUL; ReleaseBuffer takes the length (or the NUL when -1).
    char* GetBuffer(int minLength);
    char* GetBuffer() { return GetBuffer(GetLength()); }
    // Sets the length at once (filled with NULs where it grows).
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

private:
    std::string s_;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator==(const char* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const char* b);
bool operator!=(const char* a, const CString& b);
bool operator<(const CString& a, const CString& b);

class CStringW {
public:
    CStringW() = default;
    CStringW(const wchar_t* text) : s_(text ? text : L"") {}
    CStringW(const wchar_t* text, int length) : s_(text, static_cast<size_t>(length)) {}
    // Converts ANSI text with the ANSI code page.
    explicit CStringW(const char* text);

    int GetLength() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    const wchar_t* GetString() const { return s_.c_str(); }
    operator const wchar_t*() const { return s_.c_str(); }
    wchar_t GetAt(int index) const { return s_.at(static_cast<size_t>(index)); }

    CStringW& operator+=(const wchar_t* text);
    CStringW& operator+=(wchar_t ch);
    bool operator==(const CStringW& other) const { return s_ == other.s_; }
    bool operator!=(const CStringW& other) const { return s_ != other.s_; }

    CStringW& Trim();
    CStringW Left(int count) const;
    CStringW Mid(int first, int count = -1) const;
    int Find(wchar_t ch, int start = 0) const;

    wchar_t* GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);

private:
    std::wstring s_;
};
