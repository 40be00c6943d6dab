// The file side of the container reader: opens a media archive or package, reads its
// header and index through ReadArchiveIndex (ArchiveReader.h) and hands out entry contents;
// turns a stored UTF-16 path into the ANSI path the program works with; and joins such a
// path under a folder of ours only after it has been checked. The extraction, the archive
// check and the converter all read containers through here.
#pragma once

#include "classlib/CString.h"
#include "mediadata/archive/ArchiveReader.h"

#include <cstdint>

class ArchiveFileReader {
public:
    ArchiveFileReader() = default;
    ArchiveFileReader(const ArchiveFileReader&) = delete;
    ArchiveFileReader& operator=(const ArchiveFileReader&) = delete;
    ~ArchiveFileReader();

    // Opens the container for reading (others may read it too) and reads header and index;
    // on anything but kArchiveReadOk the file is closed again. Two paths that name one file
    // on Windows (equal without case, as the file system compares names, once "/" and "\"
    // are one and trailing blanks cut) refuse the container: kArchivePathCollision.
    ArchiveReadStatus Open(const char* path);
    void Close();
    bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }

    const ArchiveIndex& Index() const { return index_; }
    uint64_t FileSize() const { return fileSize_; }

    // Reads count bytes of the entry's contents from offset within them; false when that
    // reaches past the entry or the file, or the read comes back short.
    bool ReadContent(const ArchiveEntryInfo& entry, uint64_t offset, void* buffer, uint32_t count);

    // Writes the entry's contents into a new file at targetPath (one of that name is replaced)
    // with the entry's creation and last-write times. A file that could not be written whole
    // is deleted again: a copy cut short must not be taken for the stored file.
    enum ExtractStatus { kExtracted, kCannotCreate, kShortContents, kWriteFailed, kNoMemory };
    ExtractStatus ExtractEntry(const ArchiveEntryInfo& entry, const char* targetPath);

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    uint64_t fileSize_ = 0;
    ArchiveIndex index_;
};

// The stored path as ANSI text in the code page (0: the process's ANSI code page): "/"
// becomes "\" and trailing blanks go. False, with out empty, for a path that the code page
// cannot show exactly: no default character and no best-fit stand-in (a full-width dot must
// not turn into "."), and no "?" in the result.
bool ArchivePathToAnsi(const std::u16string& path, CString& out, unsigned codePage = 0);

// Whether an ANSI relative path may be joined under a folder: the rules of IsSafeArchivePath
// (trailing blanks included: this path has been cut already), with separators found
// character by character (a trail byte is never taken for "\") and each part decoded in the
// code page for the device-name check.
bool IsSafeRelativePath(const char* relativePath, unsigned codePage = 0);

// folder (with or without trailing backslash) + the relative path, when the path is safe and
// the full form of the result still lies below the full form of the folder; else false with
// out empty.
bool JoinUnderFolder(const char* folder, const char* relativePath, CString& out,
                     unsigned codePage = 0);
