// Files of the class library: CFile over a Win32 handle, CStdioFile over a C runtime stream
// (text mode translates CR LF and ends at Ctrl-Z, as the runtime does), CFileException for
// every failure after Open, and CFileFind for walking a folder.
//
// Open reports failure by its result (and, when asked, in a CFileException record); every
// operation after it throws CFileException by value, so callers write
// catch (const CFileException& e).
#pragma once

#include "classlib/CString.h"

// commdlg.h renames GetFileTitle to GetFileTitleA, and FindNextFile is renamed by windows.h:
// every user of these classes must see the same member names, so both are included here.
#include <commdlg.h>

#include <cstdio>
#include <exception>

class CFileException : public std::exception {
public:
    // Causes, in the order callers know them.
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, LONG osError = -1, const char* fileName = nullptr);

    const char* what() const noexcept override { return "file exception"; }

    // The cause that stands for a Win32 error code; genericException for any other.
    static int OsErrorToException(LONG osError);
    [[noreturn]] static void ThrowOsError(LONG osError, const char* fileName = nullptr);

    int m_cause;
    LONG m_lOsError; // the Win32 error code, -1 when there is none
    CString m_strFileName;
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000, // no sharing, like shareExclusive
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080, // handles are never inherited; accepted for the familiar flags
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,   // CStdioFile only
        typeBinary = 0x8000, // CStdioFile only; a CFile is always binary
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    static inline const HANDLE hFileNull = INVALID_HANDLE_VALUE;

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    // Closes an open file; errors are dropped here (a destructor does not throw).
    virtual ~CFile();

    // Opens or creates the file. FALSE on failure, with the cause, Win32 error and path in
    // *error when given; never throws. An open file is closed first.
    virtual BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr);

    // Reads up to count bytes; fewer (0 at the end) is not an error.
    virtual UINT Read(void* buffer, UINT count);
    // Writes all count bytes or throws (diskFull when the system took fewer).
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    // Cuts or extends the file; the position is left at the new length.
    virtual void SetLength(ULONGLONG newLength);
    virtual void Flush();
    virtual void Close();
    // Closes without reporting errors; safe on a closed file.
    virtual void Abort();

    // The full path of the open file, its name with extension, and its name without.
    virtual CString GetFilePath() const { return m_strFileName; }
    virtual CString GetFileName() const;
    virtual CString GetFileTitle() const;
    virtual void SetFilePath(const char* newName) { m_strFileName = newName ? newName : ""; }

    operator HANDLE() const { return m_hFile; }

    HANDLE m_hFile = hFileNull;

protected:
    bool IsOpen() const { return m_hFile != hFileNull; }
    // Throws invalidFile for an operation on a closed file.
    void RequireOpen() const;
    [[noreturn]] void ThrowLastError() const;

    CString m_strFileName;
    UINT m_openFlags = 0;
};

class CStdioFile : public CFile {
public:
    CStdioFile() = default;
    ~CStdioFile() override;

    // Text mode unless typeBinary is given.
    BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr) override;

    // Reads one line without its line end (LF or CR LF); a last line without a line end is
    // read too. FALSE, with an empty string, at the end of the file.
    virtual BOOL ReadString(CString& line);
    // Writes the text as it is; in text mode each LF goes out as CR LF.
    virtual void WriteString(const char* text);

    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG newLength) override;
    void Flush() override;
    void Close() override;
    void Abort() override;

    FILE* m_pStream = nullptr;

private:
    void RequireAccess(bool writing) const;
    [[noreturn]] void ThrowStreamError(int cause) const;
};

class CFileFind {
public:
    CFileFind() = default;
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;
    virtual ~CFileFind() { Close(); }

    // Starts a search for the pattern (a path with wildcards; null means "*.*" in the
    // current folder). FALSE when nothing matches; the last error then tells why.
    virtual BOOL FindFile(const char* pattern = nullptr, DWORD unused = 0);
    // Moves to the next entry; the first call gives the first one. FALSE when the entry it
    // has just produced is the last, so the loop body still runs for that entry:
    //   BOOL more = find.FindFile(p); while (more) { more = find.FindNextFile(); ... }
    virtual BOOL FindNextFile();
    void Close();

    // The current entry; empty or false before the first FindNextFile.
    CString GetFileName() const;
    CString GetFilePath() const;
    CString GetFileTitle() const;
    // The folder searched: the full path of the pattern up to its last separator.
    CString GetRoot() const { return m_strRoot; }
    ULONGLONG GetLength() const;
    BOOL GetLastWriteTime(FILETIME* time) const;

    BOOL MatchesMask(DWORD mask) const;
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
    BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
    BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
    // "." or ".." (folders only).
    BOOL IsDots() const;

private:
    HANDLE m_hContext = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA m_next = {}; // read ahead: the entry the next FindNextFile produces
    WIN32_FIND_DATAA m_found = {};
    bool m_hasNext = false;
    bool m_hasFound = false;
    CString m_strRoot;
};
