/*
 * Implements a byte string that works with a multibyte code page, and a smaller wide string beside
 * it. Lengths and indexes count bytes, while searches, replacements and right trims step through
 * the text with the mbcs helpers, so that a trail byte is not taken for a character of its own. A
 * pointer value up to 0xFFFF given to the converting constructor or to assignment is loaded as a
 * string resource instead of being read as text. Formatting goes through FormatV and concatenation
 * through the += operators. GetBuffer lends out the string's own storage, enlarged, and
 * ReleaseBuffer must follow to set the real length.
 */
#include "classlib/CString.h"

#include "classlib/Mbcs.h"
#include "classlib/ResourceHandle.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <vector>

namespace {

// Windows keeps the lowest 64 KB of the address space unmapped, so such a value cannot point to
// text. Null passes this test too, which is why callers check for it first.
bool IsResourceId(const char* p) {
    return reinterpret_cast<ULONG_PTR>(p) <= 0xFFFF;
}

// The cast matters: bytes from 0x80 up are negative where char is signed, and isspace is undefined
// for negative values other than EOF.
bool IsSpaceByte(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

CString::CString(const char* text) {
    if (text && IsResourceId(text))
        LoadString(static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(text)));
    else if (text)
        s_ = text;
}

// Takes exactly length bytes, embedded NULs included, and never treats the pointer as a resource
// id. The caller must have that many bytes to read.
CString::CString(const char* text, int length) {
    if (text && length > 0)
        s_.assign(text, static_cast<size_t>(length));
}

CString::CString(char ch, int repeat) {
    if (repeat > 0)
        s_.assign(static_cast<size_t>(repeat), ch);
}

// Null empties the string here, since there may be old text to drop. A resource id that cannot be
// loaded leaves it empty as well.
CString& CString::operator=(const char* text) {
    if (text && IsResourceId(text))
        LoadString(static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(text)));
    else
        s_ = text ? text : "";
    return *this;
}

CString& CString::operator=(char ch) {
    s_.assign(1, ch);
    return *this;
}

CString& CString::operator+=(const CString& other) {
    s_ += other.s_;
    return *this;
}

CString& CString::operator+=(const char* text) {
    if (text)
        s_ += text;
    return *this;
}

CString& CString::operator+=(char ch) {
    s_.push_back(ch);
    return *this;
}

void CString::Append(const char* text, int length) {
    if (text && length > 0)
        s_.append(text, static_cast<size_t>(length));
}

// The comparison ends at the first NUL, and null counts as empty text.
int CString::Compare(const char* text) const {
    return std::strcmp(s_.c_str(), text ? text : "");
}

int CString::CompareNoCase(const char* text) const {
    return mbcs::CompareNoCase(s_.c_str(), text ? text : "");
}

int CString::Find(char ch, int start) const {
    if (start < 0)
        start = 0;
    return static_cast<int>(mbcs::FindChar(s_.data(), s_.size(), static_cast<size_t>(start), ch));
}

int CString::Find(const char* sub, int start) const {
    if (!sub)
        return -1;
    if (start < 0)
        start = 0;
    // A start equal to the length is still passed on; only one beyond it is refused here.
    if (static_cast<size_t>(start) > s_.size())
        return -1;
    return static_cast<int>(
        mbcs::FindText(s_.data(), s_.size(), static_cast<size_t>(start), sub, std::strlen(sub)));
}

int CString::ReverseFind(char ch) const {
    return static_cast<int>(mbcs::ReverseFindChar(s_.data(), s_.size(), ch));
}

int CString::FindOneOf(const char* chars) const {
    if (!chars)
        return -1;
    for (size_t i = 0; i < s_.size(); i = mbcs::NextChar(s_.data(), s_.size(), i)) {
        // strchr also finds the terminator of its list, so without the last test a NUL byte inside
        // the string would count as a match. The length test keeps both bytes of a double-byte
        // character out.
        if (mbcs::CharLength(s_.data(), s_.size(), i) == 1 && std::strchr(chars, s_[i]) &&
            s_[i] != '\0')
            return static_cast<int>(i);
    }
    return -1;
}

CString CString::Left(int count) const {
    if (count <= 0)
        return CString();
    return CString(s_.substr(0, static_cast<size_t>(count)));
}

CString CString::Mid(int first) const {
    // A negative first makes the count too large, which does no harm: with 5 bytes and first -2
    // the count is 7, first becomes 0, and substr stops at the end.
    return Mid(first, GetLength() - first);
}

CString CString::Mid(int first, int count) const {
    if (first < 0)
        first = 0;
    if (first >= GetLength() || count <= 0)
        return CString();
    return CString(s_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
    if (count <= 0)
        return CString();
    // Returning early also keeps the subtraction below from wrapping around when count exceeds the
    // size.
    if (count >= GetLength())
        return *this;
    return CString(s_.substr(s_.size() - static_cast<size_t>(count)));
}

CString& CString::MakeUpper() {
    // Only ASCII letters fold, as in CompareNoCase. The system's conversion would go through
    // UTF-16 and back, which turns bytes that have no character in the code page into '?'
    // and can change the length of a path.
    if (!s_.empty())
        mbcs::MakeUpperAscii(&s_[0], s_.size());
    return *this;
}

CString& CString::MakeLower() {
    if (!s_.empty())
        mbcs::MakeLowerAscii(&s_[0], s_.size());
    return *this;
}

CString& CString::Trim() {
    return TrimRight().TrimLeft();
}
CString& CString::Trim(char ch) {
    return TrimRight(ch).TrimLeft(ch);
}
CString& CString::Trim(const char* chars) {
    return TrimRight(chars).TrimLeft(chars);
}

CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < s_.size() && IsSpaceByte(s_[i]))
        ++i; // white space is single-byte and never a lead byte
    s_.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char ch) {
    // The one-character set is NUL-terminated for the overload below. If ch is itself NUL, the set
    // is empty and nothing is trimmed.
    char set[2] = {ch, 0};
    return TrimLeft(set);
}

CString& CString::TrimLeft(const char* chars) {
    if (!chars || !*chars)
        return *this;
    size_t i = 0;
    // Stops at the first double-byte character, at a byte not in the set, or at an embedded NUL,
    // which strchr would otherwise report as found.
    while (i < s_.size() && mbcs::CharLength(s_.data(), s_.size(), i) == 1 &&
           std::strchr(chars, s_[i]) && s_[i])
        ++i;
    s_.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    // Walk forward so that a trail byte that looks like white space is never cut.
    size_t keep = 0;
    // keep is the end of the last character that must stay. For "ab" and two spaces it becomes 1,
    // then 2, and the spaces leave it there, so the resize cuts to 2; an all-blank string ends
    // with 0.
    for (size_t i = 0; i < s_.size(); i = mbcs::NextChar(s_.data(), s_.size(), i)) {
        size_t n = mbcs::CharLength(s_.data(), s_.size(), i);
        if (n != 1 || !IsSpaceByte(s_[i]))
            keep = i + n;
    }
    s_.resize(keep);
    return *this;
}

CString& CString::TrimRight(char ch) {
    char set[2] = {ch, 0};
    return TrimRight(set);
}

CString& CString::TrimRight(const char* chars) {
    if (!chars || !*chars)
        return *this;
    size_t keep = 0;
    for (size_t i = 0; i < s_.size(); i = mbcs::NextChar(s_.data(), s_.size(), i)) {
        size_t n = mbcs::CharLength(s_.data(), s_.size(), i);
        // The NUL test comes before strchr, which would match the terminator of the set; an
        // embedded NUL therefore counts as text to keep.
        if (n != 1 || !s_[i] || !std::strchr(chars, s_[i]))
            keep = i + n;
    }
    s_.resize(keep);
    return *this;
}

int CString::Replace(char from, char to) {
    int count = 0;
    for (size_t i = 0; i < s_.size(); i = mbcs::NextChar(s_.data(), s_.size(), i)) {
        if (s_[i] == from && mbcs::CharLength(s_.data(), s_.size(), i) == 1) {
            s_[i] = to;
            ++count;
        }
    }
    return count;
}

// Builds the result in a separate string and never looks at inserted text again, so replacing "a"
// with "aa" in "aba" gives "aabaa" and a count of 2. Both arguments may point into this string,
// because it stays unchanged until the swap. A null replacement deletes the matches.
int CString::Replace(const char* from, const char* to) {
    // An empty search text must be refused: a match of length 0 would not move i forward.
    if (!from || !*from)
        return 0;
    const size_t fromLen = std::strlen(from);
    const std::string with = to ? to : "";
    std::string out;
    int count = 0;
    size_t i = 0;
    while (i < s_.size()) {
        if (mbcs::MatchesAt(s_.data(), s_.size(), i, from, fromLen)) {
            out += with;
            i += fromLen;
            ++count;
        } else {
            // Copying a whole character at a time keeps i on a character boundary, so a match
            // cannot begin at a trail byte.
            size_t n = mbcs::CharLength(s_.data(), s_.size(), i);
            out.append(s_, i, n);
            i += n;
        }
    }
    s_.swap(out);
    return count;
}

int CString::Remove(char ch) {
    std::string out;
    int count = 0;
    for (size_t i = 0; i < s_.size();) {
        size_t n = mbcs::CharLength(s_.data(), s_.size(), i);
        // Only a single-byte character can equal ch; a double-byte one is copied whole even if one
        // of its bytes has that value.
        if (n == 1 && s_[i] == ch)
            ++count;
        else
            out.append(s_, i, n);
        i += n;
    }
    s_.swap(out);
    return count;
}

// An index out of range is moved to the nearest end: inserting "x" at 99 into "ab" appends it and
// returns 3. Null text changes nothing.
int CString::Insert(int index, const char* text) {
    index = std::clamp(index, 0, GetLength());
    if (text)
        s_.insert(static_cast<size_t>(index), text);
    return GetLength();
}

int CString::Insert(int index, char ch) {
    index = std::clamp(index, 0, GetLength());
    s_.insert(static_cast<size_t>(index), 1, ch);
    return GetLength();
}

int CString::Delete(int index, int count) {
    // An index out of range leaves the string alone, while a count that runs past the end is cut
    // by erase.
    if (index >= 0 && index < GetLength() && count > 0)
        s_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

// Formats twice, first only to measure and then into a buffer of that size plus the NUL: "%d" with
// 42 measures 2 and needs 3 bytes. The string is assigned last, so an argument may point into its
// old text. A formatting error empties it.
void CString::FormatV(const char* format, va_list args) {
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        s_.clear();
        return;
    }
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    s_.assign(buf.data(), static_cast<size_t>(n));
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
    // Formatting into a separate string keeps the present text intact, so it may serve as an
    // argument too. On a formatting error nothing is appended.
    CString more;
    va_list args;
    va_start(args, format);
    more.FormatV(format, args);
    va_end(args);
    s_ += more.s_;
}

bool CString::LoadString(unsigned id) {
    s_.clear();
    // LoadStringA cannot tell how long a string is, so grow until it fits with room to spare.
    for (int size = 256; size <= 65536; size *= 4) {
        std::vector<char> buf(static_cast<size_t>(size));
        int n = ::LoadStringA(AfxGetResourceHandle(), id, buf.data(), size);
        if (n <= 0)
            return false;
        // A result of size - 1 may have been cut, so it is tried again: 255 characters in a buffer
        // of 256 lead to one of 1024. A string that still fills the buffer of 65536 counts as a
        // failure and leaves this one empty.
        if (n < size - 1) {
            s_.assign(buf.data(), static_cast<size_t>(n));
            return true;
        }
    }
    return false;
}

// The length includes the padding until ReleaseBuffer is called: "abc" with minLength 10 has
// length 11 meanwhile. The pointer is good only until the string is next changed.
char* CString::GetBuffer(int minLength) {
    size_t want = static_cast<size_t>(std::max(minLength, GetLength()));
    s_.resize(want + 1, '\0');
    return &s_[0];
}

char* CString::GetBufferSetLength(int length) {
    // The length is set now: a caller that fills exactly length characters needs no
    // ReleaseBuffer. The string's own terminator gives room for the NUL.
    s_.resize(static_cast<size_t>(std::max(length, 0)), '\0');
    return &s_[0];
}

void CString::ReleaseBuffer(int newLength) {
    // Without a length the text is taken to end at its first NUL, so the caller must have written
    // one or left the padding in place.
    if (newLength < 0)
        newLength = static_cast<int>(std::strlen(s_.c_str()));
    // The length can only shrink here; a value beyond the buffer is capped at its size.
    s_.resize(std::min(static_cast<size_t>(newLength), s_.size()));
}

CString operator+(const CString& a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, const char* b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const char* a, const CString& b) {
    // The left text goes through the converting constructor, so null counts as empty and a value
    // up to 0xFFFF loads a resource string. A right-hand pointer goes to += and is only ever read
    // as text.
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, char b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(char a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}

// Compares every byte, embedded NULs included, whereas the overloads that take a pointer use
// Compare and stop at the first NUL.
bool operator==(const CString& a, const CString& b) {
    return a.str() == b.str();
}
bool operator==(const CString& a, const char* b) {
    return a.Compare(b) == 0;
}
bool operator==(const char* a, const CString& b) {
    return b.Compare(a) == 0;
}
bool operator!=(const CString& a, const CString& b) {
    return !(a == b);
}
bool operator!=(const CString& a, const char* b) {
    return !(a == b);
}
bool operator!=(const char* a, const CString& b) {
    return !(a == b);
}
// Orders by byte value, not by language or without regard to case: "B" comes before "a".
bool operator<(const CString& a, const CString& b) {
    return a.str() < b.str();
}

CStringW::CStringW(const char* text) {
    if (!text || !*text)
        return;
    // With -1 as the input length the count includes the terminator: "ab" gives 3, and the last
    // resize drops the NUL to leave 2. If the conversion cannot be measured, the string stays
    // empty.
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0)
        return;
    s_.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, text, -1, &s_[0], n);
    s_.resize(static_cast<size_t>(n - 1));
}

CStringW& CStringW::operator+=(const wchar_t* text) {
    if (text)
        s_ += text;
    return *this;
}

CStringW& CStringW::operator+=(wchar_t ch) {
    s_.push_back(ch);
    return *this;
}

CStringW& CStringW::Trim() {
    // b and e enclose the part to keep, with e just past it. In an all-blank string they meet, and
    // substr returns an empty string.
    size_t b = 0, e = s_.size();
    while (b < e && std::iswspace(s_[b]))
        ++b;
    while (e > b && std::iswspace(s_[e - 1]))
        --e;
    s_ = s_.substr(b, e - b);
    return *this;
}

CStringW CStringW::Left(int count) const {
    if (count <= 0)
        return CStringW();
    std::wstring part = s_.substr(0, static_cast<size_t>(count));
    // Passing the length keeps embedded NULs, which the constructor taking only a pointer would
    // stop at.
    return CStringW(part.c_str(), static_cast<int>(part.size()));
}

// A negative count means up to the end, unlike in CString::Mid, where it gives an empty string.
CStringW CStringW::Mid(int first, int count) const {
    if (first < 0)
        first = 0;
    if (first >= GetLength())
        return CStringW();
    std::wstring part = s_.substr(static_cast<size_t>(first),
                                  count < 0 ? std::wstring::npos : static_cast<size_t>(count));
    return CStringW(part.c_str(), static_cast<int>(part.size()));
}

int CStringW::Find(wchar_t ch, int start) const {
    size_t pos = s_.find(ch, static_cast<size_t>(std::max(start, 0)));
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

// Follows the same contract as CString::GetBuffer, but counts in wchar_t units: the length is
// padded until ReleaseBuffer sets it.
wchar_t* CStringW::GetBuffer(int minLength) {
    size_t want = static_cast<size_t>(std::max(minLength, GetLength()));
    s_.resize(want + 1, L'\0');
    return &s_[0];
}

void CStringW::ReleaseBuffer(int newLength) {
    if (newLength < 0)
        newLength = static_cast<int>(std::wcslen(s_.c_str()));
    s_.resize(std::min(static_cast<size_t>(newLength), s_.size()));
}
