/*
 * Opens a container on disk, checks its index and copies entries out to files, and turns stored
 * paths into ANSI paths below a folder. Open must succeed before contents can be read; it hands
 * the start of the file to ReadArchiveIndex, then refuses an index whose paths collide.
 * ExtractEntry takes its data through ReadContent, which checks each range against the entry and
 * the file. The path functions need no open reader: ArchivePathToAnsi converts, IsSafeRelativePath
 * judges the ANSI bytes, and JoinUnderFolder applies that judgement before it builds a target
 * path.
 */
#include "mediadata/archive/ArchiveReaderFile.h"

#include "classlib/Mbcs.h"
#include "base/PathNames.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 paths pass to the wide API as is");

namespace {

// The largest index a valid container can have: every entry at its longest.
constexpr size_t kLargestPrefix =
    ArchiveHeader::kSize + kArchiveMaxEntries * (kArchiveEntryHeaderSize + kArchiveMaxPathBytes);

// Seeks to an absolute offset on each call, so callers need not care where an earlier read left
// the file pointer.
bool ReadAt(HANDLE file, uint64_t offset, void* buffer, uint32_t count) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN))
        return false;
    uint8_t* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        DWORD got = 0;
        // ReadFile may return fewer bytes than asked, hence the loop; success with 0 bytes means
        // the end of the file, and without that test the loop would not end.
        if (!ReadFile(file, p, count, &got, nullptr) || got == 0)
            return false;
        p += got;
        count -= got;
    }
    return true;
}

constexpr uint32_t kCopyChunk = 1u << 20;

// Seconds since 1970 (UTC) as a file time.
FILETIME UnixToFileTime(uint32_t seconds) {
    // File times count 100 ns ticks from 1601, and 11644473600 is the number of seconds from there
    // to 1970. Widening to 64 bits comes first because the sum does not fit in 32; second 0 gives
    // 116444736000000000 ticks.
    const uint64_t ticks = (static_cast<uint64_t>(seconds) + 11644473600ull) * 10000000ull;
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return time;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsRefusedByte(unsigned char c) {
    // strchr also finds the terminating zero of its list, but a zero byte has already matched c <
    // 0x20.
    return c < 0x20 || std::strchr(":<>\"|?*", c) != nullptr;
}

// The part as the file system will see it: decoded in the code page (a byte it cannot
// decode stands for no character a check looks for).
std::u16string DecodePart(const std::string& part, unsigned codePage) {
    // MultiByteToWideChar treats a length of 0 as an error, so an empty part is answered before
    // the call.
    if (part.empty())
        return std::u16string();
    const int length = static_cast<int>(part.size());
    const int units = MultiByteToWideChar(codePage, 0, part.data(), length, nullptr, 0);
    if (units <= 0)
        return std::u16string(1, u'\xfffd');
    std::u16string wide(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(codePage, 0, part.data(), length, reinterpret_cast<wchar_t*>(&wide[0]),
                        units);
    return wide;
}

bool IsSafeAnsiPart(const std::string& part, unsigned codePage) {
    // Windows drops a trailing dot or blank of a part (".." and "..." end in one too); dots
    // and blanks are single bytes in every ANSI code page.
    if (part.empty() || part.back() == '.' || part.back() == ' ')
        return false;
    return !IsReservedDeviceName(DecodePart(part, codePage));
}

// The form in which Windows compares two paths: one separator, trailing blanks cut.
std::u16string ComparablePath(const std::u16string& stored) {
    // "sub/a.med " and "sub\a.med" both come out as "sub\a.med". Case is left as it is, because
    // the comparison below ignores it.
    std::u16string path = ArchivePathWithoutTrailingBlanks(stored);
    for (char16_t& c : path)
        if (c == u'/')
            c = u'\\';
    return path;
}

// File names compare without case as the file system compares them: by the system's
// upper-case table over the UTF-16 text, which CompareStringOrdinal uses.
int ComparePathsAsFileSystem(const std::u16string& a, const std::u16string& b) {
    // The result is CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN, not a negative, zero or
    // positive number, so callers must compare it with those names.
    return CompareStringOrdinal(
        reinterpret_cast<const wchar_t*>(a.c_str()), static_cast<int>(a.size()),
        reinterpret_cast<const wchar_t*>(b.c_str()), static_cast<int>(b.size()), TRUE);
}

// Whether two entries name the same file once unpacked (the later one would overwrite the
// earlier one without a word, and the import would report a medium it no longer has), or one
// names a file where another needs a folder ("a" and "a\b"): no folder can take both.
bool HasCollidingPaths(const ArchiveIndex& index) {
    const auto less = [](const std::u16string& a, const std::u16string& b) {
        return ComparePathsAsFileSystem(a, b) == CSTR_LESS_THAN;
    };
    std::vector<std::u16string> paths, folders;
    paths.reserve(index.entries.size());
    for (const ArchiveEntryInfo& entry : index.entries) {
        paths.push_back(ComparablePath(entry.path));
        const std::u16string& path = paths.back();
        // Collects each folder the path needs: "a\b\c.med" adds "a" and "a\b". Duplicates do no
        // harm, as the list is only searched.
        for (size_t at = path.find(u'\\'); at != std::u16string::npos;
             at = path.find(u'\\', at + 1))
            folders.push_back(path.substr(0, at));
    }
    // Sorting brings equal paths next to each other, so comparing neighbours finds every
    // duplicate. The folder list must be sorted with the same order that binary_search uses.
    std::sort(paths.begin(), paths.end(), less);
    std::sort(folders.begin(), folders.end(), less);
    for (size_t i = 1; i < paths.size(); ++i)
        if (ComparePathsAsFileSystem(paths[i - 1], paths[i]) == CSTR_EQUAL)
            return true;
    for (const std::u16string& path : paths)
        if (std::binary_search(folders.begin(), folders.end(), path, less))
            return true;
    return false;
}

} // namespace

ArchiveFileReader::~ArchiveFileReader() {
    Close();
}

// May be called at any time and more than once. Open uses it to drop the previous container and,
// on failure, to leave the reader closed with an empty index.
void ArchiveFileReader::Close() {
    if (file_ != INVALID_HANDLE_VALUE)
        CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    fileSize_ = 0;
    index_ = ArchiveIndex();
}

ArchiveReadStatus ArchiveFileReader::Open(const char* path) {
    Close();
    if (!path || !*path)
        return kArchiveCannotOpen;
    // Sharing for reading only keeps others from opening the file for writing while the reader
    // holds it, so the checked index stays true to the contents.
    file_ = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE)
        return kArchiveCannotOpen;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file_, &size) || size.QuadPart < 0) {
        Close();
        return kArchiveReadFailed;
    }
    fileSize_ = static_cast<uint64_t>(size.QuadPart);
    if (fileSize_ < ArchiveHeader::kSize) {
        Close();
        return kArchiveShortHeader;
    }
    // The index has no length of its own that a reader may trust, so read as much as the
    // largest valid index could take and let the bounded reader walk it.
    const size_t prefix =
        fileSize_ < kLargestPrefix ? static_cast<size_t>(fileSize_) : kLargestPrefix;
    std::vector<uint8_t> bytes(prefix);
    // The cast loses nothing: the prefix is at most 640 + 1000 * 1072 = 1,072,640 bytes.
    if (!ReadAt(file_, 0, bytes.data(), static_cast<uint32_t>(prefix))) {
        Close();
        return kArchiveReadFailed;
    }
    ArchiveIndex index;
    ArchiveReadStatus status = ReadArchiveIndex(bytes.data(), bytes.size(), fileSize_, index);
    if (status != kArchiveReadOk) {
        Close();
        return status;
    }
    if (HasCollidingPaths(index)) {
        Close();
        return kArchivePathCollision;
    }
    // The member is set only after both checks, so a container that was refused leaves no entries
    // behind.
    index_ = std::move(index);
    return kArchiveReadOk;
}

bool ArchiveFileReader::ReadContent(const ArchiveEntryInfo& entry, uint64_t offset, void* buffer,
                                    uint32_t count) {
    if (!IsOpen() || (count > 0 && !buffer))
        return false;
    // Comparing with what remains avoids a sum that could overflow. For an entry of 100 bytes,
    // offset 90 with count 20 fails because only 10 are left.
    if (offset > entry.header.size || count > entry.header.size - offset)
        return false;
    const uint64_t start = entry.contentOffset + offset;
    // The entry comes from the caller and need not belong to this container, so the range is also
    // held against the size of the open file.
    if (start > fileSize_ || count > fileSize_ - start)
        return false;
    return count == 0 || ReadAt(file_, start, buffer, count);
}

ArchiveFileReader::ExtractStatus ArchiveFileReader::ExtractEntry(const ArchiveEntryInfo& entry,
                                                                 const char* targetPath) {
    std::vector<uint8_t> buffer;
    try {
        // At most 1 MiB is held at a time. An entry of size 0 gets an empty buffer, skips the loop
        // and still produces an empty file.
        buffer.resize(entry.header.size < kCopyChunk ? entry.header.size : kCopyChunk);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    // An existing file at targetPath is replaced, and the path is used as given: checking it is up
    // to the caller, for instance with JoinUnderFolder.
    HANDLE out = CreateFileA(targetPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return kCannotCreate;
    ExtractStatus status = kExtracted;
    for (uint64_t done = 0; status == kExtracted && done < entry.header.size;) {
        const uint64_t left = entry.header.size - done;
        // The last round takes the rest: 2,500,000 bytes are copied as 1,048,576, 1,048,576 and
        // 402,848.
        const DWORD count =
            left < buffer.size() ? static_cast<DWORD>(left) : static_cast<DWORD>(buffer.size());
        DWORD written = 0;
        if (!ReadContent(entry, done, buffer.data(), count))
            status = kShortContents;
        else if (!WriteFile(out, buffer.data(), count, &written, nullptr) || written != count)
            status = kWriteFailed;
        done += count;
    }
    if (status == kExtracted) {
        // The times are set after the last write, since writing would change the modification time
        // again. A failure to set them does not change the result.
        const FILETIME created = UnixToFileTime(entry.header.createdTime);
        const FILETIME modified = UnixToFileTime(entry.header.writtenTime);
        SetFileTime(out, &created, nullptr, &modified);
    }
    // The file was opened without sharing, so it must be closed before DeleteFileA can remove a
    // partial copy.
    CloseHandle(out);
    if (status != kExtracted)
        DeleteFileA(targetPath);
    return status;
}

bool ArchivePathToAnsi(const std::u16string& path, CString& out, unsigned codePage) {
    out.Empty();
    if (path.empty())
        return true;
    const UINT cp = codePage ? codePage : GetACP();
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(path.c_str());
    const int units = static_cast<int>(path.size());
    // UTF-8 takes neither flag nor default character; it shows every valid text anyway.
    const bool utf8 = cp == CP_UTF8;
    BOOL usedDefault = FALSE;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    // This call measures the length and also reports characters the code page lacks. Without
    // best-fit mapping such a character is refused and not swapped for a similar one, which would
    // name another file.
    int needed = WideCharToMultiByte(cp, flags, wide, units, nullptr, 0, nullptr,
                                     utf8 ? nullptr : &usedDefault);
    if (needed <= 0 || usedDefault)
        return false;
    std::string text(static_cast<size_t>(needed), '\0');
    if (WideCharToMultiByte(cp, flags, wide, units, &text[0], needed, nullptr,
                            utf8 ? nullptr : &usedDefault) != needed ||
        usedDefault)
        return false;
    // The pointer stays valid during the loop because replacing "/" by "\" changes a byte in place
    // and not the length.
    const char* bytes = text.c_str();
    const size_t len = text.size();
    for (size_t pos = 0; pos < len; pos = mbcs::NextChar(bytes, len, pos, cp)) {
        if (mbcs::CharLength(bytes, len, pos, cp) != 1)
            continue;
        // A "?" cannot stand in a Windows file name, and it is also the usual substitute for a
        // character that could not be converted.
        if (text[pos] == '?')
            return false;
        if (text[pos] == '/')
            text[pos] = '\\';
    }
    // A path of blanks only ends up empty with the result true; IsSafeRelativePath then refuses
    // it.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    out = CString(text);
    return true;
}

bool IsSafeRelativePath(const char* relativePath, unsigned codePage) {
    if (!relativePath || !*relativePath)
        return false;
    const UINT cp = codePage ? codePage : GetACP();
    const size_t len = std::strlen(relativePath);
    std::string part;
    for (size_t pos = 0; pos < len;) {
        // Bytes of a multi-byte character skip the tests below, so a second byte equal to "\" or
        // "|" neither splits nor refuses the path.
        const size_t charLen = mbcs::CharLength(relativePath, len, pos, cp);
        if (charLen == 1) {
            const char c = relativePath[pos];
            if (IsSeparator(c)) {
                // A leading or doubled separator leaves part empty here and is refused, which
                // rules out rooted and network paths; drive letters fail on their ":".
                if (!IsSafeAnsiPart(part, cp))
                    return false;
                part.clear();
                ++pos;
                continue;
            }
            if (IsRefusedByte(static_cast<unsigned char>(c)))
                return false;
        }
        part.append(relativePath + pos, charLen);
        pos += charLen;
    }
    // The last part has no separator after it, so it is judged here; after "sub\" it is empty and
    // refused.
    return IsSafeAnsiPart(part, cp);
}

bool JoinUnderFolder(const char* folder, const char* relativePath, CString& out,
                     unsigned codePage) {
    out.Empty();
    if (!folder || !*folder || !IsSafeRelativePath(relativePath, codePage))
        return false;
    // The backslash matters for the prefix test below: without it, "C:\out" would also match
    // "C:\output\a.med".
    const CString base = WithTrailingBackslash(CString(folder));
    CString joined = base;
    joined += relativePath;

    char fullBase[MAX_PATH * 2];
    char fullJoined[MAX_PATH * 2];
    DWORD baseLen = GetFullPathNameA(base, sizeof fullBase, fullBase, nullptr);
    DWORD joinedLen = GetFullPathNameA(joined, sizeof fullJoined, fullJoined, nullptr);
    // On success the length excludes the zero; when the buffer is too small, the call returns the
    // size needed, so a value of at least the buffer size means the text is not there.
    if (baseLen == 0 || baseLen >= sizeof fullBase || joinedLen == 0 ||
        joinedLen >= sizeof fullJoined)
        return false;
    // The resolved path must begin with the resolved folder and go on after it: "C:\out\" has 7
    // characters, "C:\out\sub\a.med" has 16 and agrees in the first 7.
    if (joinedLen <= baseLen || std::strncmp(fullJoined, fullBase, baseLen) != 0)
        return false;
    // The caller gets the joined text and not the resolved one, so a relative folder gives a
    // relative result.
    out = joined;
    return true;
}
