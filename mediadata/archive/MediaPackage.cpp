/*
 * Checks container files, unpacks them and collects the media of the mini files inside. An import
 * reads the raw header first, has the given extractor unpack the container, then judges each
 * unpacked mini file. Results are gathered in local variables and handed to the caller only once
 * every step has succeeded. Where a step reports no more than its failure, the container is opened
 * again and diagnosed to find the reason. No state is kept between calls, so each step that needs
 * the file opens it anew by its path.
 */
#include "mediadata/archive/MediaPackage.h"

#include "mediadata/archive/ArchiveReader.h"
#include "mediadata/archive/ArchiveReaderFile.h"
#include "base/FileUtil.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "mediadata/MediaList.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"
#include "base/ResultCodes.h"

#include <cstring>
#include <vector>

namespace {

// The container's 640 header bytes, read with others free to read it too.
bool ReadContainerHeader(const char* path, ArchiveHeader& header) {
    if (!path || !*path)
        return false;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD got = 0;
    BOOL ok = ReadFile(file, header.bytes, ArchiveHeader::kSize, &got, nullptr);
    CloseHandle(file);
    // ReadFile also succeeds when the file ends early, so the byte count must be tested too: a
    // file of 639 bytes reads without error but has no full header.
    return ok && got == ArchiveHeader::kSize;
}

// One file to unpack: where it comes from and where it goes, decided before anything is
// written.
struct PlannedFile {
    // Points into the reader's index, so a plan is usable only while that reader lives and its
    // index is unchanged.
    const ArchiveEntryInfo* entry;
    CString relativePath; // ANSI, "\" between folders
    CString target;
};

// Makes the folders of relativePath below folder, one level after the other.
bool MakeEntryFolders(const CString& folder, const CString& relativePath) {
    // Parents are made before their children: for "a\b\c.med" first "a", then "a\b". The part
    // after the last separator is the file itself and gets no folder; a path without a separator
    // makes none.
    for (int pos = relativePath.Find('\\'); pos >= 0; pos = relativePath.Find('\\', pos + 1)) {
        if (EnsureDirectory(JoinPath(folder, relativePath.Left(pos))) != 0)
            return false;
    }
    return true;
}

// Whether the file begins as a container does: one that does not is no package at all,
// one that does and still cannot be read is damaged.
bool StartsAsContainer(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file that cannot be opened here gets the benefit of the doubt, so DiagnoseContainer calls
    // it damaged and not a foreign file.
    if (file == INVALID_HANDLE_VALUE)
        return true;
    char magic[ArchiveHeader::kMagicSize] = {};
    DWORD got = 0;
    const BOOL ok = ReadFile(file, magic, sizeof magic, &got, nullptr);
    CloseHandle(file);
    // A failed read also counts as a container. A file shorter than the magic, even an empty one,
    // reads without error but with too few bytes, and so does not.
    return !ok || (got == sizeof magic && std::memcmp(magic, kArchiveMagic, sizeof magic) == 0);
}

// Whether a path of the container can be unpacked below some folder at all: the system takes
// no name longer than 255 characters, and the ANSI calls no path longer than MAX_PATH with the
// shortest folder ("C:\\") before it.
bool FitsAnyFolder(const std::u16string& path) {
    constexpr size_t kLongestName = 255;
    constexpr size_t kShortestFolder = 3;
    // MAX_PATH is 260 and includes the terminating null. A path of 256 characters gives 259 and
    // passes; one of 257 gives 260 and is refused.
    if (path.size() + kShortestFolder >= MAX_PATH)
        return false;
    size_t name = 0;
    for (const char16_t c : path) {
        // Either separator starts a new name. This limit still matters below the path limit: a
        // single name of 256 characters passes the test above but is refused here.
        name = (c == u'\\' || c == u'/') ? 0 : name + 1;
        if (name > kLongestName)
            return false;
    }
    return true;
}

} // namespace

int CheckPackageHeader(const char* path, char expectedKind, const char* headerId) {
    ArchiveHeader header;
    if (!ReadContainerHeader(path, header))
        return kResultArchiveInvalid;
    // Both sides are brought to the same type, so a kind byte of 0x80 or above compares equal
    // whether plain char is signed or not.
    if (static_cast<signed char>(header.bytes[ArchiveHeader::kKind]) !=
        static_cast<signed char>(expectedKind))
        return kResultArchiveInvalid;
    // strncmp stops at a terminator that both sides share, so an id shorter than the field matches
    // whatever bytes follow its end in the header. A null headerId skips the test.
    if (headerId &&
        std::strncmp(reinterpret_cast<const char*>(header.bytes + ArchiveHeader::kHeaderId),
                     headerId, ArchiveHeader::kHeaderIdSize) != 0)
        return kResultOtherModel;
    return 0;
}

int ExtractContainerToFolder(const char* containerPath, const char* workFolder, CString* folderOut,
                             std::vector<ArchiveItem>* items) {
    if (!containerPath || !*containerPath || !workFolder || !*workFolder)
        return kResultArchiveInvalid;
    ArchiveFileReader reader;
    if (reader.Open(containerPath) != kArchiveReadOk)
        return kResultArchiveInvalid;
    const ArchiveIndex& index = reader.Index();

    // For "pack.amf" and "C:\work" this gives "C:\work\pack.amf_". The underscore keeps the folder
    // from clashing with the container when that lies in the work folder itself.
    const CString folder =
        WithTrailingBackslash(CString(workFolder)) + GetFileNamePart(containerPath) + "_";
    std::vector<PlannedFile> plan;
    plan.reserve(index.entries.size());
    // The entry must be taken by reference: the plan stores its address, and the address of a loop
    // copy would dangle in the second loop.
    for (const ArchiveEntryInfo& entry : index.entries) {
        PlannedFile file{&entry, CString(), CString()};
        if (!ArchivePathToAnsi(entry.path, file.relativePath) ||
            !JoinUnderFolder(folder, file.relativePath, file.target))
            return kResultArchiveInvalid;
        plan.push_back(file);
    }

    // The work folder comes first because the extraction folder lies directly in it.
    if (EnsureDirectory(workFolder) != 0 || EnsureDirectory(folder) != 0)
        return kResultArchiveInvalid;
    // Collected apart from *items, so a failure halfway through leaves the caller's list as it
    // was.
    std::vector<ArchiveItem> unpacked;
    for (const PlannedFile& file : plan) {
        if (!MakeEntryFolders(folder, file.relativePath) ||
            reader.ExtractEntry(*file.entry, file.target) != ArchiveFileReader::kExtracted)
            return kResultArchiveInvalid;
        ArchiveItem item;
        item.path = file.target;
        item.kind = ArchiveItemKindFor(file.relativePath, index.header.kind);
        item.containerPath = containerPath;
        item.regionId = ArchiveFolderRegion(file.relativePath, item.folderInContainer);
        unpacked.push_back(item);
    }
    // Appends to what the caller already has, unlike ImportMediaPackage, which replaces *items.
    if (items)
        items->insert(items->end(), unpacked.begin(), unpacked.end());
    if (folderOut)
        *folderOut = folder;
    return 0;
}

PackageFault DiagnoseContainer(const char* path, DWORD* readError) {
    ArchiveFileReader reader;
    const ArchiveReadStatus status = reader.Open(path);
    if (status == kArchiveCannotOpen || status == kArchiveReadFailed) {
        // Fetched before any other system call can overwrite it. A zero is replaced by
        // ERROR_READ_FAULT, so a file that was not read never comes with an error code meaning
        // success.
        const DWORD error = ::GetLastError();
        if (readError)
            *readError = error ? error : ERROR_READ_FAULT;
        return kPackageFaultNotRead;
    }
    if (status == kArchivePathCollision)
        return kPackageFaultUnpackable;
    // The index did not hold together, so the first bytes decide between a damaged container and a
    // file of another sort.
    if (status != kArchiveReadOk)
        return StartsAsContainer(path) ? kPackageFaultDamaged : kPackageFaultNotPackage;
    for (const ArchiveEntryInfo& entry : reader.Index().entries) {
        CString relative;
        // Tested before the lengths, so an entry that is both unsafe and too long counts as
        // damaged. The first faulty entry decides the result.
        if (!ArchivePathToAnsi(entry.path, relative) || !IsSafeRelativePath(relative))
            return kPackageFaultDamaged;
        if (!FitsAnyFolder(entry.path))
            return kPackageFaultUnpackable;
    }
    return kPackageFaultNone;
}

PackageFault JudgeMiniMed(const char* path, const char* headerId, int uiLanguage, MediaList* media,
                          c_medianame_def* names, MedFileHeader* header, DWORD* readError) {
    // The checks below cannot tell a file they could not open from a broken one.
    HANDLE file = CreateFileA(path ? path : "", GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (readError)
            *readError = ::GetLastError();
        return kPackageFaultNotRead;
    }
    CloseHandle(file);
    // header goes straight to the validation, so it may be filled even when a later check refuses
    // the file. Callers should go by the returned fault.
    if (ValidateMedFile(path, kMedKindMini, headerId, nullptr, header) != 0)
        return kPackageFaultMediaFile;
    // Read into local variables, so media and names stay unchanged when the file is refused.
    MediaList read;
    c_medianame_def readNames;
    if (ReadMediaListFromMed(path, read, &readNames, nullptr, uiLanguage) != 0)
        return kPackageFaultMediaFile;
    // Both an empty list and one of two or more are refused, which also guarantees the element
    // that front() needs below.
    if (read.size() != 1)
        return kPackageFaultMediaCount;
    if (media)
        media->push_back(read.front());
    if (names)
        names->MergeMediaNameMap(readNames);
    return kPackageFaultNone;
}

int ImportMediaPackage(const char* packagePath, MediaList* list, std::vector<ArchiveItem>* items,
                       CString* versionOut, CString* folderOut, IMediaArchiveExtractor& extractor,
                       int uiLanguage, PackageFault* fault) {
    // Pairs the reason with the one result code for every refusal. The two codes passed on from
    // the extraction bypass it and leave *fault at kPackageFaultNone.
    const auto refuse = [fault](PackageFault why) {
        if (fault)
            *fault = why;
        return kResultArchiveInvalid;
    };
    if (fault)
        *fault = kPackageFaultNone;
    ArchiveHeader header;
    if (!ReadContainerHeader(packagePath, header)) {
        const PackageFault why = DiagnoseContainer(packagePath);
        // The diagnosis opens the file a second time and may then find nothing wrong. The failure
        // is still reported as not read, so a refusal never carries kPackageFaultNone.
        return refuse(why == kPackageFaultNone ? kPackageFaultNotRead : why);
    }
    // The explicit length ends the text at the field's edge, as the stored characters need no
    // terminator.
    const CString version(reinterpret_cast<const char*>(header.bytes + ArchiveHeader::kVersion1),
                          static_cast<int>(ArchiveHeader::kVersionSize));
    // The extra zero byte terminates the id even when all stored bytes are used, since
    // JudgeMiniMed takes it as a string.
    char headerId[ArchiveHeader::kHeaderIdSize + 1] = {};
    std::memcpy(headerId, header.bytes + ArchiveHeader::kHeaderId, ArchiveHeader::kHeaderIdSize);

    CString folder;
    std::vector<ArchiveItem> packageItems;
    int rc = extractor.ExtractMediaArchive(packagePath, &folder, &packageItems);
    if (rc == kResultDuplicateMedia || rc == kResultMediaListFull)
        return rc;
    if (rc != 0) {
        // The extraction tells no more than its failure: what the container says of itself
        // tells its own faults from a folder or file that could not be made.
        const PackageFault why = DiagnoseContainer(packagePath);
        return refuse(why == kPackageFaultNone ? kPackageFaultNotUnpacked : why);
    }

    MediaList media;
    // One refused file refuses the whole package, and the media read before it are dropped with
    // the local list. A package without any mini file passes and adds no media.
    for (const ArchiveItem& item : packageItems) {
        if (item.kind != kItemMed)
            continue;
        const PackageFault why = JudgeMiniMed(item.path, headerId, uiLanguage, &media);
        // A file we unpacked ourselves that cannot be opened is not the package's fault.
        if (why != kPackageFaultNone)
            return refuse(why == kPackageFaultNotRead ? kPackageFaultNotUnpacked : why);
    }

    // From here on nothing can refuse the package. A list of five media and a package of two give
    // seven, while *items holds this package's items alone.
    if (list)
        list->insert(list->end(), media.begin(), media.end());
    if (items)
        *items = packageItems;
    if (versionOut)
        *versionOut = version;
    if (folderOut)
        *folderOut = folder;
    return 0;
}
