/*
 * Opens files on Win32 handles, puts a C runtime stream over such a handle for text and buffered
 * access, and lists the files that match a pattern. CStdioFile::Open lets CFile::Open make the
 * handle and then wraps it, so from there on the stream owns the handle and closing the stream
 * closes both. Opening reports failure by FALSE and an optional CFileException to fill in, while
 * reading, writing and seeking throw one by value, with the system error translated to a cause.
 * CFileFind stands apart: it holds one search and reports by return values.
 */
#include "classlib/CFile.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace {

// Offset just after the last path separator ('\\', '/' or a drive's ':'), 0 when there is
// none. ReverseFind never takes a trail byte 0x5C for a backslash.
int NameStart(const CString& path) {
    int cut = path.ReverseFind('\\');
    int slash = path.ReverseFind('/');
    if (slash > cut)
        cut = slash;
    // A colon counts when no slash was found: "C:a.txt" gives 1 and so offset 2, while "C:\a.txt"
    // has its cut at the backslash and gives 3. With no separator the -1 becomes offset 0.
    if (cut < 0)
        cut = path.ReverseFind(':');
    return cut + 1;
}

// True when the path ends in a separator (a trail byte 0x5C is not one).
bool EndsWithSeparator(const CString& path) {
    const int last = path.GetLength() - 1;
    // For an empty path last is -1, which is also what ReverseFind returns for "not found", so the
    // two would compare equal without the first test.
    return last >= 0 && (path.ReverseFind('\\') == last || path.ReverseFind('/') == last);
}

CString NameOf(const CString& path) {
    return path.Mid(NameStart(path));
}

// The name up to its last dot; a name without a dot stays whole.
CString TitleOf(const CString& name) {
    // The last dot decides: "a.tar.gz" gives "a.tar", and ".cfg" gives an empty title.
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

// Falls back to the path as it was passed when the system cannot expand it, so a caller gets a
// usable name in place of an error.
CString FullPathOf(const char* path) {
    char buffer[MAX_PATH];
    DWORD n = GetFullPathNameA(path, MAX_PATH, buffer, nullptr);
    if (n > 0 && n < MAX_PATH)
        return CString(buffer, static_cast<int>(n));
    // When the buffer is too small the call returns the size needed, terminator included; on
    // success it returns the length without it. That is why the second call has succeeded only if
    // m is below n.
    if (n >= MAX_PATH) {
        CString longer;
        DWORD m = GetFullPathNameA(path, n, longer.GetBuffer(static_cast<int>(n)), nullptr);
        longer.ReleaseBuffer(m > 0 && m < n ? static_cast<int>(m) : 0);
        if (!longer.IsEmpty())
            return longer;
    }
    return CString(path);
}

// The Win32 error behind the last C runtime failure, when the runtime saw one.
LONG RuntimeOsError() {
    // _doserrno keeps its value until something overwrites it, so methods such as CStdioFile::Read
    // set it to 0 before the runtime call. The -1 means that no system error is known.
    return _doserrno != 0 ? static_cast<LONG>(_doserrno) : -1;
}

} // namespace

// ---------------------------------------------------------------------------------------
// CFileException

CFileException::CFileException(int cause, LONG osError, const char* fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName ? fileName : "") {}

// Many system errors share one cause, for instance ERROR_FILE_EXISTS and ERROR_WRITE_PROTECT both
// give accessDenied. The exact number survives in m_lOsError, and a code not listed here becomes
// genericException.
int CFileException::OsErrorToException(LONG osError) {
    switch (osError) {
    case NO_ERROR:
        return none;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NO_MORE_FILES:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NO_MORE_SEARCH_HANDLES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_ACCESS:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_CANNOT_MAKE:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_TARGET_HANDLE:
    case ERROR_BAD_FORMAT:
        return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_DIR_NOT_EMPTY:
        return removeCurrentDir;
    case ERROR_NO_SPOOL_SPACE:
        return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
    case ERROR_SEEK_ON_DEVICE:
    case ERROR_SECTOR_NOT_FOUND:
        return badSeek;
    case ERROR_NOT_READY:
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
        return hardIO;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
    case ERROR_LOCK_FAILED:
    case ERROR_DRIVE_LOCKED:
        return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    default:
        return genericException;
    }
}

void CFileException::ThrowOsError(LONG osError, const char* fileName) {
    throw CFileException(OsErrorToException(osError), osError, fileName);
}

// ---------------------------------------------------------------------------------------
// CFile

CFile::~CFile() {
    // Goes through Abort and not Close because Close can throw, which a destructor must not do.
    Abort();
}

BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error) {
    Abort();
    // Takes the error code as an argument, so GetLastError is read before the string assignment
    // can disturb it. The caller may pass no error object and then learns just FALSE.
    auto fail = [&](LONG osError) {
        if (error) {
            error->m_cause = CFileException::OsErrorToException(osError);
            error->m_lOsError = osError;
            error->m_strFileName = fileName ? fileName : "";
        }
        return FALSE;
    };
    if (!fileName || !*fileName)
        return fail(ERROR_INVALID_NAME);

    DWORD access;
    // The two low bits are one number to compare as a whole, not separate flags; a value without a
    // case is refused before the file is touched.
    switch (openFlags & 3) {
    case modeRead:
        access = GENERIC_READ;
        break;
    case modeWrite:
        access = GENERIC_WRITE;
        break;
    case modeReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        return fail(ERROR_INVALID_PARAMETER);
    }
    DWORD share;
    // Share modes are also one field. They name what others are denied, whereas CreateFileA wants
    // what others are allowed, so shareDenyWrite turns into FILE_SHARE_READ.
    switch (openFlags & 0x70) {
    case shareCompat:
    case shareExclusive:
        share = 0;
        break;
    case shareDenyWrite:
        share = FILE_SHARE_READ;
        break;
    case shareDenyRead:
        share = FILE_SHARE_WRITE;
        break;
    case shareDenyNone:
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    default:
        return fail(ERROR_INVALID_PARAMETER);
    }
    // modeNoTruncate has an effect only together with modeCreate: both keep an existing file's
    // contents, modeCreate alone empties it, and without modeCreate the file must already exist.
    DWORD disposition = OPEN_EXISTING;
    if (openFlags & modeCreate)
        disposition = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;

    // Never inheritable: the program starts other processes (the command processor for the
    // spooler), which must not keep our files open or locked.
    HANDLE h =
        CreateFileA(fileName, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return fail(static_cast<LONG>(GetLastError()));
    // The members change only after success, so a failed open leaves the object closed. The access
    // bits in m_openFlags are needed later by Flush and by the stream's access check.
    m_hFile = h;
    m_openFlags = openFlags;
    // The full path is stored so that the name stays right if the current directory changes later.
    m_strFileName = FullPathOf(fileName);
    return TRUE;
}

void CFile::RequireOpen() const {
    if (!IsOpen())
        throw CFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
}

// Must follow the failed system call directly, since another call in between may replace the last
// error.
void CFile::ThrowLastError() const {
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

UINT CFile::Read(void* buffer, UINT count) {
    RequireOpen();
    if (count == 0)
        return 0;
    if (!buffer)
        throw CFileException(CFileException::genericException, ERROR_INVALID_PARAMETER,
                             m_strFileName);
    DWORD got = 0;
    if (!ReadFile(m_hFile, buffer, count, &got, nullptr))
        ThrowLastError();
    // Fewer bytes than asked for is no error: at the end of the file got is smaller than count,
    // and then 0.
    return got;
}

void CFile::Write(const void* buffer, UINT count) {
    RequireOpen();
    if (count == 0)
        return;
    if (!buffer)
        throw CFileException(CFileException::genericException, ERROR_INVALID_PARAMETER,
                             m_strFileName);
    DWORD put = 0;
    if (!WriteFile(m_hFile, buffer, count, &put, nullptr))
        ThrowLastError();
    // A write that succeeds but stores only part of the data is reported as a full disk, so
    // callers never have to check for a short count.
    if (put != count)
        throw CFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    RequireOpen();
    // The origin goes to SetFilePointerEx unchanged, so the values of from must agree with
    // FILE_BEGIN, FILE_CURRENT and FILE_END; anything above end is refused here.
    if (from > end)
        throw CFileException(CFileException::badSeek, ERROR_INVALID_PARAMETER, m_strFileName);
    LARGE_INTEGER distance, position;
    distance.QuadPart = offset;
    if (!SetFilePointerEx(m_hFile, distance, &position, from))
        ThrowLastError();
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetPosition() const {
    RequireOpen();
    LARGE_INTEGER zero = {}, position;
    // Moving by zero from the current position reports the position without changing it.
    if (!SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT))
        ThrowLastError();
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const {
    RequireOpen();
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_hFile, &size))
        ThrowLastError();
    return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG newLength) {
    // The qualified call moves the handle itself even when the object is a CStdioFile.
    // SetEndOfFile cuts or extends at that position, so the file pointer is left at the new end.
    CFile::Seek(static_cast<LONGLONG>(newLength), begin);
    if (!SetEndOfFile(m_hFile))
        ThrowLastError();
}

void CFile::Flush() {
    // A file opened for reading has nothing to write back, and the system refuses to flush
    // a read-only handle.
    if (!IsOpen() || (m_openFlags & 3) == modeRead)
        return;
    if (!FlushFileBuffers(m_hFile))
        ThrowLastError();
}

void CFile::Close() {
    if (!IsOpen())
        return;
    BOOL closed = CloseHandle(m_hFile);
    // The error code and the name are saved before the members are cleared, because the exception
    // needs both. Clearing comes before the throw, so the object counts as closed even after a
    // failure and a second Close does nothing.
    DWORD osError = GetLastError();
    CString name = m_strFileName;
    m_hFile = hFileNull;
    m_strFileName.Empty();
    if (!closed)
        CFileException::ThrowOsError(static_cast<LONG>(osError), name);
}

// Closes without reporting failure and may be called on a closed object, which Open and the
// destructor rely on.
void CFile::Abort() {
    if (IsOpen())
        CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_strFileName.Empty();
}

CString CFile::GetFileName() const {
    return NameOf(m_strFileName);
}

CString CFile::GetFileTitle() const {
    return TitleOf(GetFileName());
}

// ---------------------------------------------------------------------------------------
// CStdioFile

CStdioFile::~CStdioFile() {
    // The stream owns the handle; the base destructor must find nothing left to close.
    Abort();
}

BOOL CStdioFile::Open(const char* fileName, UINT openFlags, CFileException* error) {
    Abort();
    // The text and binary flags concern just the stream and are removed before the handle is
    // opened, so m_openFlags does not hold them either.
    if (!CFile::Open(fileName, openFlags & ~(typeText | typeBinary), error))
        return FALSE;

    // Text is the default: without typeBinary the runtime translates line ends, whether or not
    // typeText was given.
    const bool binary = (openFlags & typeBinary) != 0;
    int fdFlags = binary ? _O_BINARY : _O_TEXT;
    // No append mode: writes go where the caller has positioned the file.
    std::string mode;
    switch (openFlags & 3) {
    case modeRead:
        fdFlags |= _O_RDONLY;
        mode = "r";
        break;
    case modeWrite:
        mode = "w"; // the handle is open already, so this truncates nothing
        break;
    default:
        // Reads and writes without emptying the file. As with any C stream opened for update, a
        // caller has to seek or flush when it turns from writing to reading, and seek when it
        // turns from reading to writing.
        mode = "r+";
        break;
    }
    mode += binary ? 'b' : 't';

    // Forgets the handle without closing it; each path below has closed it by then.
    auto fail = [&]() {
        if (error) {
            error->m_cause = CFileException::genericException;
            error->m_lOsError = RuntimeOsError();
            error->m_strFileName = fileName;
        }
        m_hFile = hFileNull;
        m_strFileName.Empty();
        return FALSE;
    };
    // Ownership moves in steps: until this call succeeds the handle is ours to close, then it
    // belongs to fd, and once _fdopen succeeds fd belongs to the stream. Each failure path closes
    // the outermost owner only, as closing two would release the handle twice.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(m_hFile), fdFlags);
    if (fd == -1) {
        CloseHandle(m_hFile);
        return fail();
    }
    m_pStream = _fdopen(fd, mode.c_str());
    if (!m_pStream) {
        _close(fd); // closes the handle too
        return fail();
    }
    return TRUE;
}

// Without a stream there is no open handle either, so RequireOpen throws and the access test is
// not reached.
void CStdioFile::RequireAccess(bool writing) const {
    if (!m_pStream)
        RequireOpen();
    // The runtimes differ in how a read from a write-only stream fails (some only report
    // the end of the file); the system's own answer is given here instead.
    const UINT access = m_openFlags & 3;
    if (writing ? access == modeRead : access == modeWrite)
        throw CFileException(CFileException::accessDenied, ERROR_ACCESS_DENIED, m_strFileName);
}

// The cause passed in is a fallback for when the runtime recorded no system error; otherwise the
// translated system error replaces it.
void CStdioFile::ThrowStreamError(int cause) const {
    LONG osError = RuntimeOsError();
    if (osError != -1)
        cause = CFileException::OsErrorToException(osError);
    throw CFileException(cause, osError, m_strFileName);
}

// Reads up to the next line end and drops it. "a\n\nb" gives "a", an empty line and "b", each with
// TRUE, and then FALSE; so an empty line is not the end of the file, and a last line without a
// line end still counts.
BOOL CStdioFile::ReadString(CString& line) {
    line.Empty();
    RequireAccess(false);
    std::string text;
    bool any = false, ended = false;
    _doserrno = 0;
    // The stream is locked once for the whole line, which allows the cheaper unlocked read for
    // each character.
    _lock_file(m_pStream);
    // c is an int so that a byte 0xFF stays distinct from EOF.
    for (int c; (c = _getc_nolock(m_pStream)) != EOF;) {
        any = true;
        if (c == '\n') {
            ended = true;
            break;
        }
        text.push_back(static_cast<char>(c));
    }
    const bool failed = ferror(m_pStream) != 0;
    _unlock_file(m_pStream);
    if (failed)
        ThrowStreamError(CFileException::genericException);
    if (!any)
        return FALSE;
    // A binary stream hands over the CR of a CR LF line end.
    if (ended && !text.empty() && text.back() == '\r')
        text.pop_back();
    line = CString(text);
    return TRUE;
}

// Adds no line end of its own; in text mode the runtime writes each '\n' as CR LF.
void CStdioFile::WriteString(const char* text) {
    RequireAccess(true);
    if (!text || !*text)
        return;
    _doserrno = 0;
    if (fputs(text, m_pStream) == EOF)
        ThrowStreamError(CFileException::diskFull);
}

UINT CStdioFile::Read(void* buffer, UINT count) {
    RequireAccess(false);
    if (count == 0)
        return 0;
    if (!buffer)
        throw CFileException(CFileException::genericException, ERROR_INVALID_PARAMETER,
                             m_strFileName);
    _doserrno = 0;
    size_t got = fread(buffer, 1, count, m_pStream);
    // A short count alone may just be the end of the file, so the stream's error mark decides.
    if (got < count && ferror(m_pStream))
        ThrowStreamError(CFileException::genericException);
    return static_cast<UINT>(got);
}

void CStdioFile::Write(const void* buffer, UINT count) {
    RequireAccess(true);
    if (count == 0)
        return;
    if (!buffer)
        throw CFileException(CFileException::genericException, ERROR_INVALID_PARAMETER,
                             m_strFileName);
    _doserrno = 0;
    // The data may still sit in the stream's buffer after this succeeds, so a full disk can first
    // show up in Flush, Seek or Close.
    if (fwrite(buffer, 1, count, m_pStream) != count)
        ThrowStreamError(CFileException::diskFull);
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from) {
    if (!m_pStream)
        RequireOpen();
    static const int origins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // This check also keeps the index into origins within its three entries.
    if (from > end)
        throw CFileException(CFileException::badSeek, ERROR_INVALID_PARAMETER, m_strFileName);
    _doserrno = 0;
    if (_fseeki64(m_pStream, offset, origins[from]) != 0)
        ThrowStreamError(CFileException::badSeek);
    return GetPosition();
}

// Asks the stream, not the handle: because of buffering the handle's own position may be ahead of
// or behind what the caller has read or written.
ULONGLONG CStdioFile::GetPosition() const {
    if (!m_pStream)
        RequireOpen();
    _doserrno = 0;
    long long position = _ftelli64(m_pStream);
    if (position < 0)
        ThrowStreamError(CFileException::badSeek);
    return static_cast<ULONGLONG>(position);
}

// Measures by seeking to the end and back, so data still buffered is counted. At position 10 of a
// 100-byte file it returns 100 and leaves the stream at 10.
ULONGLONG CStdioFile::GetLength() const {
    ULONGLONG position = GetPosition();
    _doserrno = 0;
    if (_fseeki64(m_pStream, 0, SEEK_END) != 0)
        ThrowStreamError(CFileException::badSeek);
    long long length = _ftelli64(m_pStream);
    if (length < 0 || _fseeki64(m_pStream, static_cast<long long>(position), SEEK_SET) != 0)
        ThrowStreamError(CFileException::badSeek);
    return static_cast<ULONGLONG>(length);
}

void CStdioFile::SetLength(ULONGLONG newLength) {
    // Buffered data must reach the file before its size changes, or a later flush could write it
    // past the new end.
    Flush();
    CFile::SetLength(newLength);
    // The stream learns the new position (and forgets an end-of-file mark) from a seek.
    if (_fseeki64(m_pStream, static_cast<long long>(newLength), SEEK_SET) != 0)
        ThrowStreamError(CFileException::badSeek);
}

void CStdioFile::Flush() {
    if (!m_pStream || (m_openFlags & 3) == modeRead)
        return;
    // The runtime's flush also drops read-ahead without moving the file back, so the
    // position is taken first and set again afterwards.
    ULONGLONG position = GetPosition();
    _doserrno = 0;
    if (fflush(m_pStream) != 0)
        ThrowStreamError(CFileException::diskFull);
    if (_fseeki64(m_pStream, static_cast<long long>(position), SEEK_SET) != 0)
        ThrowStreamError(CFileException::badSeek);
}

void CStdioFile::Close() {
    if (!m_pStream) {
        CFile::Close();
        return;
    }
    _doserrno = 0;
    int result = fclose(m_pStream); // closes the handle as well
    // Read right after fclose, before copying the name can run other runtime code. The stream is
    // gone even when fclose fails, so the members are cleared before the exception is thrown.
    LONG osError = RuntimeOsError();
    CString name = m_strFileName;
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_strFileName.Empty();
    if (result != 0)
        throw CFileException(osError == -1 ? CFileException::diskFull
                                           : CFileException::OsErrorToException(osError),
                             osError, name);
}

// m_hFile is reset after fclose so that CFile::Abort does not close the same handle again; it then
// has just the name left to clear.
void CStdioFile::Abort() {
    if (m_pStream) {
        fclose(m_pStream);
        m_pStream = nullptr;
        m_hFile = hFileNull;
    }
    CFile::Abort();
}

// ---------------------------------------------------------------------------------------
// CFileFind

BOOL CFileFind::FindFile(const char* pattern, DWORD /*unused*/) {
    Close();
    if (!pattern || !*pattern)
        pattern = "*.*";
    // The system delivers the first match at once. It waits in m_next, and the getters show
    // nothing until FindNextFile has been called.
    m_hContext = ::FindFirstFileA(pattern, &m_next);
    if (m_hContext == INVALID_HANDLE_VALUE)
        return FALSE;
    m_hasNext = true;
    CString full = FullPathOf(pattern);
    // "C:\Media\*.avi" leaves "C:\Media\", which is trimmed to "C:\Media" below.
    m_strRoot = full.Left(NameStart(full));
    // "C:\Media\" is kept with its backslash only when nothing else is left ("C:\").
    if (m_strRoot.GetLength() > 3 && EndsWithSeparator(m_strRoot))
        m_strRoot = m_strRoot.Left(m_strRoot.GetLength() - 1);
    return TRUE;
}

// Makes the waiting entry current and fetches one ahead, so the result tells whether another
// follows, not whether this one is valid. With two matches the first call returns TRUE and the
// second FALSE, yet the second entry must still be processed.
BOOL CFileFind::FindNextFile() {
    if (!m_hasNext)
        return FALSE;
    m_found = m_next;
    m_hasFound = true;
    m_hasNext = ::FindNextFileA(m_hContext, &m_next) != FALSE;
    return m_hasNext ? TRUE : FALSE;
}

void CFileFind::Close() {
    if (m_hContext != INVALID_HANDLE_VALUE)
        FindClose(m_hContext);
    m_hContext = INVALID_HANDLE_VALUE;
    m_hasNext = m_hasFound = false;
    m_strRoot.Empty();
}

CString CFileFind::GetFileName() const {
    return m_hasFound ? CString(m_found.cFileName) : CString();
}

CString CFileFind::GetFilePath() const {
    if (!m_hasFound)
        return CString();
    CString path = m_strRoot;
    // A root such as "C:\" has kept its backslash and must not get a second one.
    if (!path.IsEmpty() && !EndsWithSeparator(path))
        path += '\\';
    return path + m_found.cFileName;
}

CString CFileFind::GetFileTitle() const {
    return TitleOf(GetFileName());
}

ULONGLONG CFileFind::GetLength() const {
    if (!m_hasFound)
        return 0;
    // The high half is widened before the shift, which would otherwise exceed its 32 bits: high 1
    // and low 0 give 4294967296.
    return (static_cast<ULONGLONG>(m_found.nFileSizeHigh) << 32) | m_found.nFileSizeLow;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* time) const {
    if (!m_hasFound || !time)
        return FALSE;
    *time = m_found.ftLastWriteTime;
    return TRUE;
}

BOOL CFileFind::MatchesMask(DWORD mask) const {
    // One matching bit is enough; the mask need not match in full.
    return m_hasFound && (m_found.dwFileAttributes & mask) != 0;
}

BOOL CFileFind::IsDots() const {
    if (!IsDirectory())
        return FALSE;
    const char* n = m_found.cFileName;
    // Matches exactly "." and "..", so a directory named ".git" or "..." is not taken for one. A
    // recursive walk has to skip these two or it would never end.
    return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
}
