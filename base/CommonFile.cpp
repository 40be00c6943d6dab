/*
 * Wraps a C runtime file descriptor together with a private copy of the path it was opened by.
 * Open sets both and Close clears both, so descriptor_ and path_ are valid or unset together. The
 * methods that use the descriptor check IsOpen first, because the runtime treats a descriptor of
 * -1 as an invalid parameter.
 */
#include "base/CommonFile.h"

#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

namespace {

// For example modeCreate | modeWrite | modeBinary (74) gives _O_WRONLY | _O_CREAT | _O_BINARY.
// modeRead is not tested, since read-only is the starting value.
int RuntimeOpenFlags(unsigned flags) {
    int oflag = _O_RDONLY;
    // Read-write wins over write-only: the runtime rejects the two together.
    if (flags & CCommonFile::modeReadWrite)
        oflag = _O_RDWR;
    else if (flags & CCommonFile::modeWrite)
        oflag = _O_WRONLY;
    if (flags & CCommonFile::modeCreate)
        oflag |= _O_CREAT;
    if (flags & CCommonFile::modeTruncate)
        oflag |= _O_TRUNC;
    oflag |= (flags & CCommonFile::modeBinary) ? _O_BINARY : _O_TEXT;
    return oflag;
}

// 2147483647 passes through; 2147483648 becomes -1 instead of wrapping to a negative length.
int ClampToInt(long long value) {
    return value > INT_MAX ? -1 : static_cast<int>(value);
}

} // namespace

CCommonFile::~CCommonFile() {
    // Owners are meant to call Close; a forgotten one must not leave the file held open.
    Close();
}

bool CCommonFile::Open(const char* path, unsigned flags) {
    if (!path)
        return false;
    // Copied before anything is opened, so nothing can fail after the open succeeds. The copy must
    // also precede Close, which frees path_: the caller may have passed GetFilePath() of this very
    // object.
    char* copy = _strdup(path);
    if (!copy)
        return false;
    int fd = _sopen(path, RuntimeOpenFlags(flags), _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        free(copy);
        return false;
    }
    Close();
    descriptor_ = fd;
    path_ = copy;
    return true;
}

void CCommonFile::Close() {
    free(path_);
    path_ = nullptr;
    // Descriptor 0 is a valid one (standard input may be closed in a GUI process).
    if (descriptor_ >= 0)
        _close(descriptor_);
    descriptor_ = -1;
}

int CCommonFile::Read(void* buffer, unsigned count) {
    if (!IsOpen())
        return 0;
    return _read(descriptor_, buffer, count);
}

int CCommonFile::Write(const void* data, unsigned count) {
    if (!IsOpen())
        return 0;
    return _write(descriptor_, data, count);
}

bool CCommonFile::Seek(long offset, int origin) {
    if (!IsOpen())
        return false;
    return _lseeki64(descriptor_, offset, origin) >= 0;
}

void CCommonFile::SeekToBegin() {
    if (IsOpen())
        _lseeki64(descriptor_, 0, SEEK_SET);
}

// Finds the length by moving to the end and then back to the remembered position, so the next Read
// or Write continues where it was.
int CCommonFile::GetLength() {
    if (!IsOpen())
        return 0;
    long long here = _lseeki64(descriptor_, 0, SEEK_CUR);
    if (here < 0)
        return -1;
    long long end = _lseeki64(descriptor_, 0, SEEK_END);
    _lseeki64(descriptor_, here, SEEK_SET);
    return end < 0 ? -1 : ClampToInt(end);
}

int CCommonFile::GetFileSize() const {
    if (!path_)
        return 0;
    struct _stati64 st;
    if (_stati64(path_, &st) != 0)
        return 0;
    return ClampToInt(st.st_size);
}

void RemoveFileIfNamed(const char* path) {
    if (path)
        DeleteFileA(path);
}
