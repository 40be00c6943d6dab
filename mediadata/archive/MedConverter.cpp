// MedConverter: the check of an archive against a target model, the unpacking, the archive
// changes and the repacking. The construction of the converted media file is in
// MedConverterBuild.cpp, the CLIP operations in MedConverterClip.cpp.
#include "mediadata/archive/MedConverter.h"

#include "base/ByteReader.h"
#include "base/FileUtil.h"
#include "base/PathNames.h"
#include "base/ProgramFolders.h"
#include "classlib/CFile.h"
#include "mediadata/archive/ArchiveReaderFile.h"
#include "mediadata/archive/MedArchive.h"
#include "mediadata/MedFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

namespace {

// Decides from a model's information files whether a media archive fits that model and, on
// request, turns it into an archive for it. ConvertMed drives the run: CheckArchive calls the
// steps that fill the path, model code and base medium members, and the later steps rely on what
// the earlier ones stored. Only a convertible verdict with a destination leads on to
// BuildConvertedMed, ApplyArchiveChanges and RepackArchive, which use the unpacked files and the
// entry list kept from unpacking. A result other than kConvOk ends the run, except for two codes
// that CheckArchive handles itself.
constexpr char kWorkFolderName[] = "MedConv";
constexpr char kProgramInfoName[] = "vlr_info";
constexpr char kModelInfoName[] = "prn_info";
constexpr char kCustomFolderName[] = "Custom";
constexpr int kReplaceMedKeys = 128;
constexpr char kBlanks[] = " \t";

// The refusals of the container reader as the converter reports them. Whatever the reader
// refuses beyond a short or unreadable file (entry lengths, unsafe or unshowable paths, and
// any rule it adds later) is "any other failure".
int ResultOfArchiveRead(ArchiveReadStatus status) {
    switch (status) {
    case kArchiveReadOk:
        return kConvOk;
    case kArchiveCannotOpen:
        return kConvCannotOpen;
    case kArchiveShortHeader:
    case kArchiveShortIndex:
    case kArchiveShortContents:
    case kArchiveReadFailed:
        return kConvShortRead;
    default:
        return kConvFailed;
    }
}

// An entry whose target file cannot be created gives the same code as an archive that cannot be
// opened. Statuses without a case of their own count as a short read, not as the general failure.
int ResultOfExtraction(ArchiveFileReader::ExtractStatus status) {
    switch (status) {
    case ArchiveFileReader::kExtracted:
        return kConvOk;
    case ArchiveFileReader::kCannotCreate:
        return kConvCannotOpen;
    case ArchiveFileReader::kNoMemory:
        return kConvOutOfMemory;
    default:
        return kConvShortRead;
    }
}

int ResultOfArchiveWrite(int error) {
    switch (error) {
    case kArcvCannotCreate:
    case kArcvReadWriteFailed:
        return kConvShortRead;
    default:
        return kConvFailed;
    }
}

// Every line of an information file, in order, without its line end.
int ReadInfoLines(const char* filePath, std::vector<CString>& lines) {
    // Callers must go by the result and not by the vector: a read error part way leaves the lines
    // read so far in it.
    lines.clear();
    if (!filePath || !*filePath || !FileExists(filePath))
        return kConvMissing;
    CStdioFile file;
    if (!file.Open(filePath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeText))
        return kConvCannotOpen;
    try {
        CString line;
        while (file.ReadString(line))
            lines.push_back(line);
        file.Close();
    } catch (const CFileException&) {
        file.Abort();
        return kConvShortRead;
    }
    // An empty file counts as a short read, so kConvOk promises at least one line.
    return lines.empty() ? kConvShortRead : kConvOk;
}

bool BeginsWith(const CString& text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool EndsWith(const CString& text, const char* suffix) {
    const int length = static_cast<int>(std::strlen(suffix));
    return text.GetLength() >= length && text.Right(length) == suffix;
}

// A fixed-width text field up to its first NUL.
CString FieldText(const uint8_t* field, size_t width) {
    // The length is bounded by width because a field filled to its last byte has no NUL.
    return CString(reinterpret_cast<const char*>(field),
                   static_cast<int>(strnlen(reinterpret_cast<const char*>(field), width)));
}

} // namespace

MedConverter::MedConverter(const char* folder) {
    // The trailing backslash is needed because paths are built by plain concatenation. Without a
    // folder the member stays empty until LocateBaseMed fills it.
    if (folder && *folder)
        programFolder = WithTrailingBackslash(CString(folder));
}

MedConverter::~MedConverter() {
    // ConvertMed ends with Reset, which empties workFolder, so the path is then worked out again
    // from the temporary folder. After single steps the member still holds it.
    CString folder = workFolder;
    if (folder.IsEmpty()) {
        char temp[kPathBufferSize];
        if (GetFolderByKind(kFolderTemp, temp, sizeof temp) > 0)
            folder = CString(temp) + kWorkFolderName;
    }
    if (!folder.IsEmpty() && FileExists(folder))
        RemoveFolderTree(folder);
}

void MedConverter::Reset() {
    // programFolder is kept, as it belongs to the converter and not to one archive. The entry list
    // must be emptied because UnpackArchive appends to it.
    archiveHeader.reset();
    entries.clear();
    workFolder.Empty();
    programInfoPath.Empty();
    modelInfoPath.Empty();
    baseMedPath.Empty();
    archiveMedPath.Empty();
    archiveHeaderId.Empty();
    archiveModelCode.Empty();
    targetModelCode.Empty();
    baseMediaId = 0;
    sourceInkLevel = 0;
    noClip = false;
    baseReplaced = false;
}

CString MedConverter::WorkFile(const char* name) const {
    return JoinPath(workFolder, name);
}

const CString& MedConverter::ConversionInfoPath() const {
    return modelInfoPath.IsEmpty() ? programInfoPath : modelInfoPath;
}

int MedConverter::ConvertMed(const char* archivePath, const char* destinationPath,
                             const char* modelName, int* verdict) {
    int local = kVerdictUnusable;
    int& result = verdict ? *verdict : local;
    result = kVerdictUnusable;
    Reset();
    int rc = kConvOk;
    if (!archivePath || !*archivePath || !FileExists(archivePath) || !modelName || !*modelName)
        rc = kConvMissing;
    else
        rc = CheckArchive(archivePath, modelName, &result);
    // Without a destination the call only checks. With one, a usable verdict passes through with
    // kConvOk and nothing written.
    if (rc == kConvOk && destinationPath && *destinationPath) {
        if (result == kVerdictUnusable) {
            rc = kConvFailed;
        } else if (result == kVerdictConvertible) {
            rc = BuildConvertedMed();
            if (rc == kConvOk) {
                // Must run before the packing, since RepackArchive takes the entry list and the
                // header's entry count as it finds them.
                ApplyArchiveChanges();
                rc = RepackArchive(destinationPath);
            }
        }
    }
    // Reached after success and failure alike, and placed before Reset, which empties the path
    // needed here.
    if (!workFolder.IsEmpty() && FileExists(workFolder))
        RemoveFolderTree(workFolder);
    Reset();
    // Takes back a convertible verdict that CheckArchive had already stored when a later step,
    // such as the packing, fails.
    if (rc != kConvOk)
        result = kVerdictUnusable;
    return rc;
}

int MedConverter::CheckArchive(const char* archivePath, const char* modelName, int* verdict) {
    if (verdict)
        *verdict = kVerdictUnusable;
    // The data fix this order: LocateBaseMed names the work folder that UnpackArchive fills,
    // unpacking yields the media file that ReadArchiveMedium reads, and the header id and model
    // code found there are what CheckConversionTable looks up.
    int rc = LocateBaseMed(modelName);
    if (rc == kConvOk)
        rc = UnpackArchive(archivePath);
    if (rc == kConvOk)
        rc = ReadArchiveMedium();
    if (rc == kConvOk)
        rc = CheckConversionTable();
    // An archive with the model's own header id needs no reference CLIP file and no base medium,
    // so the remaining steps are skipped and the special code becomes kConvOk.
    if (rc == kConvMadeForModel) {
        if (verdict)
            *verdict = kVerdictUsable;
        return kConvOk;
    }
    if (rc == kConvOk)
        rc = LocateReferenceClip();
    if (rc == kConvOk) {
        rc = FindBaseMedium();
        // Only a base file that opened but lacks the medium leads to the replacement table. The
        // new id is looked up again, so a replacement that is also absent still ends in
        // kConvBaseMediumMissing.
        if (rc == kConvBaseMediumMissing) {
            rc = ApplyReplaceMedTable();
            if (rc == kConvOk)
                rc = FindBaseMedium();
        }
    }
    if (rc == kConvOk && verdict)
        *verdict = GetVerdict();
    return rc;
}

int MedConverter::LocateBaseMed(const char* modelName) {
    if (!modelName || !*modelName)
        return kConvMissing;
    if (programFolder.IsEmpty()) {
        char folder[kPathBufferSize];
        if (GetFolderByKind(kFolderExe, folder, sizeof folder) <= 0)
            return kConvNotFound;
        programFolder = folder;
    }
    const CString modelFolder = programFolder + modelName + "\\";
    // Without a file of the model's own, modelInfoPath stays empty. ConversionInfoPath then falls
    // back to the program's file, and LocateReferenceClip chooses by the same emptiness how to
    // name the CLIP file.
    if (FileExists(modelFolder + kModelInfoName))
        modelInfoPath = modelFolder + kModelInfoName;
    programInfoPath = programFolder + kProgramInfoName;

    CString baseName;
    int rc = ReadInfoValue(ConversionInfoPath(), "BaseMEDName", baseName);
    if (rc != kConvOk)
        return rc;
    // A base file in the model's folder takes precedence over one of the same name in the program
    // folder.
    baseMedPath = modelFolder + baseName;
    if (!FileExists(baseMedPath))
        baseMedPath = programFolder + baseName;

    char temp[kPathBufferSize];
    if (GetFolderByKind(kFolderTemp, temp, sizeof temp) <= 0)
        return kConvNotFound;
    workFolder = CString(temp) + kWorkFolderName;

    // The program's information file is required even when the model has its own, because
    // LocateReferenceClip then reads the CLIP file name from it.
    if (!FileExists(programInfoPath) || !FileExists(baseMedPath))
        return kConvNotFound;
    return kConvOk;
}

int MedConverter::UnpackArchive(const char* archivePath) {
    if (!archivePath || !*archivePath || !FileExists(archivePath) || workFolder.IsEmpty())
        return kConvMissing;
    ArchiveFileReader reader;
    const int opened = ResultOfArchiveRead(reader.Open(archivePath));
    if (opened != kConvOk)
        return opened;
    const ArchiveIndex& index = reader.Index();
    // Kept for RepackArchive, which starts the new archive from this header.
    archiveHeader.reset(new (std::nothrow) ArchiveHeader(index.header.raw));
    if (!archiveHeader)
        return kConvOutOfMemory;

    // Every path is checked and placed below the work folder before anything is written.
    std::vector<CString> targets;
    // The index is taken from entries.size() but used on targets, so both vectors must grow in
    // step and entries must be empty on entry, as it is after Reset.
    int medEntry = -1;
    for (const ArchiveEntryInfo& stored : index.entries) {
        Entry entry{stored.header, CString()};
        CString target;
        if (!ArchivePathToAnsi(stored.path, entry.path) ||
            entry.path.GetLength() > kMaxEntryPathBytes ||
            !JoinUnderFolder(workFolder, entry.path, target))
            return kConvFailed;
        // The match is case-sensitive and may be anywhere in the path. A second match is refused,
        // because archiveMedPath can name just one media file to rebuild.
        if (entry.path.Find(".med") >= 0) {
            if (medEntry >= 0)
                return kConvFailed;
            medEntry = static_cast<int>(entries.size());
        }
        entries.push_back(entry);
        targets.push_back(target);
    }

    // Leftovers of an earlier run are removed first, so that they cannot mix with this archive's
    // files.
    if (FileExists(workFolder) && !RemoveFolderTree(workFolder))
        return kConvFailed;
    if (EnsureDirectory(workFolder) != 0)
        return kConvFolderNotMade;
    // Sub-folders are not made: an entry in one cannot be created.
    for (size_t i = 0; i < index.entries.size(); ++i) {
        const int rc = ResultOfExtraction(reader.ExtractEntry(index.entries[i], targets[i]));
        if (rc != kConvOk)
            return rc;
    }
    // An archive without a media file still unpacks with kConvOk. archiveMedPath then stays empty,
    // and ReadArchiveMedium answers with kConvMissing.
    if (medEntry >= 0)
        archiveMedPath = targets[static_cast<size_t>(medEntry)];
    return kConvOk;
}

int MedConverter::ReadMedStart(const char* medPath, MedFileHeader* header, MedHeadBlock* head,
                               MedMediaRecord* record) {
    CFile file;
    if (!medPath || !*medPath || !file.Open(medPath, CFile::modeRead | CFile::shareDenyNone))
        return kConvCannotOpen;
    try {
        // Everything is read into locals and handed over only after the last read succeeded, so a
        // failure leaves the caller's blocks as they were.
        MedFileHeader stored;
        if (file.Read(stored.bytes, sizeof stored.bytes) != sizeof stored.bytes)
            return kConvShortRead;
        const MedSections s = GetMedSections(stored);
        MedHeadBlock storedHead;
        MedMediaRecord first;
        if (head || record) {
            // The first record must lie inside the section the header describes.
            if (s.mitSize < MitImage::SlotOffset(1))
                return kConvShortRead;
            // The record is read straight on from the head without a second seek, so both are read
            // even when only one is wanted.
            file.Seek(s.mitOffset, CFile::begin);
            if (file.Read(storedHead.bytes, sizeof storedHead.bytes) != sizeof storedHead.bytes ||
                file.Read(first.bytes, sizeof first.bytes) != sizeof first.bytes)
                return kConvShortRead;
        }
        file.Close();
        if (header)
            *header = stored;
        if (head)
            *head = storedHead;
        if (record)
            *record = first;
    } catch (const CFileException&) {
        file.Abort();
        return kConvShortRead;
    }
    return kConvOk;
}

int MedConverter::ReadArchiveMedium() {
    if (archiveMedPath.IsEmpty())
        return kConvMissing;
    MedFileHeader header;
    MedMediaRecord record;
    const int rc = ReadMedStart(archiveMedPath, &header, nullptr, &record);
    if (rc != kConvOk)
        return rc;
    // A CLIP size of 0 marks a medium without CLIP data. ApplyReplaceMedTable depends on this
    // flag.
    noClip = GetMedSections(header).clipSize == 0;
    archiveHeaderId =
        FieldText(header.bytes + MedFileHeader::kHeaderId, MedFileHeader::kHeaderIdSize);
    // A header id "ABCD12" gives the model code "ABCD". A shorter id gives a shorter code, which
    // the test below refuses together with a base id of 0, the value that FindBaseMedium takes as
    // not set.
    archiveModelCode = archiveHeaderId.Left(4);
    baseMediaId = LoadU32BE(record.bytes + MedMediaRecord::kBaseMediaId);
    sourceInkLevel = record.bytes[MedMediaRecord::kInkLevel];
    if (archiveModelCode.GetLength() != 4 || baseMediaId == 0)
        return kConvShortRead;
    return kConvOk;
}

int MedConverter::CheckConversionTable() {
    const CString& info = ConversionInfoPath();
    if (info.IsEmpty() || !FileExists(info) || archiveModelCode.IsEmpty())
        return kConvMissing;
    // Only these lines say anything about archives; a header id or model code that also
    // stands in another value (a driver or file name) must not hide them.
    static const char* const kLineKeys[] = {"MEDHeader", "Conversion", nullptr};
    CString key;
    bool byHeaderId = true;
    // The full id is the narrower test and goes first. For an archive "ABCD12", a line
    // "MEDHeader,ABCD12" means the model's own archive. Only if no line holds the full id is
    // "ABCD" looked for.
    int rc = FindInfoLine(info, archiveHeaderId, key, kLineKeys);
    if (rc == kConvNoInfoLine) {
        byHeaderId = false;
        rc = FindInfoLine(info, archiveModelCode, key, kLineKeys);
    }
    if (rc != kConvOk)
        return rc;
    // A hit by model code alone does not count as the model's own archive, since the rest of the
    // id differs. If that hit is the MEDHeader line, its key lacks "Conversion" and the result is
    // kConvLineNotUsable.
    if (byHeaderId && key.Find("MEDHeader") >= 0)
        return kConvMadeForModel;
    if (key.Find("Conversion") < 0)
        return kConvLineNotUsable;
    CString ownHeader;
    rc = ReadInfoValue(info, "MEDHeader", ownHeader);
    if (rc != kConvOk)
        return rc;
    if (ownHeader.IsEmpty())
        return kConvLineNotUsable;
    if (ownHeader.GetLength() < 4)
        return kConvFailed;
    // The same four-character cut as for the archive's code, so that GetVerdict can compare the
    // two directly.
    targetModelCode = ownHeader.Left(4);
    return kConvOk;
}

int MedConverter::LocateReferenceClip() {
    CString name;
    // A model with its own information file takes the name from the program's file. Otherwise the
    // name is built from the target code, "WXYZ" giving "QZWWXYZU.cip", which needs
    // CheckConversionTable to have run.
    if (!modelInfoPath.IsEmpty()) {
        const int rc = ReadInfoValue(programInfoPath, "ReferenceCLIPName", name);
        if (rc != kConvOk)
            return rc;
    } else {
        name = "QZW" + targetModelCode + "U.cip";
    }
    referenceClipPath = programFolder + name;
    if (!FileExists(referenceClipPath))
        referenceClipPath = programFolder + kCustomFolderName + "\\" + name;
    // The file has to exist even for an archive without CLIP data, because noClip is not consulted
    // here.
    return FileExists(referenceClipPath) ? kConvOk : kConvNotFound;
}

int MedConverter::FindBaseMedium() {
    if (baseMedPath.IsEmpty() || baseMediaId == 0)
        return kConvMissing;
    CFile probe;
    // The probe tells a base file that cannot be opened from one that merely lacks the medium.
    // CheckArchive tries a replacement only for the second.
    if (!probe.Open(baseMedPath, CFile::modeRead | CFile::shareDenyNone))
        return kConvCannotOpen;
    probe.Close();
    CMEDFile base(baseMedPath);
    MedMediaRecord record;
    return base.FindMitEntry(baseMediaId, &record) ? kConvOk : kConvBaseMediumMissing;
}

int MedConverter::ApplyReplaceMedTable() {
    // A medium with CLIP data and ink level 0 is not replaced. One without CLIP data, or with an
    // ink level, goes on to the table.
    if (!noClip && sourceInkLevel == 0)
        return kConvNoReplacement;
    CString search;
    // The comparison is by exact characters, so the table must use upper-case digits padded to
    // four: 0x1A is searched as "0x001A,".
    search.Format("0x%04X,", static_cast<unsigned>(baseMediaId));
    // The table is numbered from 1 and ends at the first number without a line.
    for (int n = 1; n <= kReplaceMedKeys; ++n) {
        CString key, value;
        // The comma is part of the key. Without it, "ReplaceMed1" would also fit the line of
        // "ReplaceMed10".
        key.Format("ReplaceMed%d,", n);
        if (ReadInfoValue(ConversionInfoPath(), key, value) != kConvOk)
            break;
        if (!BeginsWith(value, search))
            continue;
        // From the line "ReplaceMed1,0x001A,0x002B" the value is "0x001A,0x002B". Cutting the
        // seven characters of search leaves "0x002B", which is 43. Text that is no hex number
        // gives 0 and so counts as no replacement.
        const unsigned long replacement = std::strtoul(value.Mid(search.GetLength()), nullptr, 16);
        if (replacement == 0)
            return kConvNoReplacement;
        baseMediaId = static_cast<uint32_t>(replacement);
        // Makes MergeMitEntry write the new base id and its kind instead of copying the archive's.
        baseReplaced = true;
        return kConvOk;
    }
    return kConvNoReplacement;
}

int MedConverter::GetVerdict() const {
    if (archiveModelCode.IsEmpty() || targetModelCode.IsEmpty())
        return kVerdictUnusable;
    // Equal model codes make the archive usable as it is, even when the full header ids differ.
    return archiveModelCode == targetModelCode ? kVerdictUsable : kVerdictConvertible;
}

int MedConverter::ReadInfoValue(const char* filePath, const char* key, CString& value) {
    value.Empty();
    if (!key || !*key)
        return kConvMissing;
    std::vector<CString> lines;
    const int rc = ReadInfoLines(filePath, lines);
    if (rc != kConvOk)
        return rc;
    for (const CString& line : lines) {
        if (!BeginsWith(line, key))
            continue;
        // "BaseMEDName, x.med" gives "x.med". Blanks at the end of the line stay in the value.
        CString rest = line.Mid(static_cast<int>(std::strlen(key)));
        if (BeginsWith(rest, ","))
            rest = rest.Mid(1);
        rest.TrimLeft(kBlanks);
        // The first line with the key decides, so an empty value ends the search even if a later
        // line repeats the key.
        if (rest.IsEmpty())
            return kConvNoInfoValue;
        value = rest;
        return kConvOk;
    }
    return kConvNoInfoValue;
}

int MedConverter::FindInfoLine(const char* filePath, const char* text, CString& key,
                               const char* const* preferredKeys) {
    key.Empty();
    if (!text || !*text)
        return kConvMissing;
    std::vector<CString> lines;
    const int rc = ReadInfoLines(filePath, lines);
    if (rc != kConvOk)
        return rc;
    bool found = false;
    CString chosen;
    for (const CString& line : lines) {
        if (line.Find(text) < 0)
            continue;
        const int comma = line.Find(',');
        const CString part = comma < 0 ? line : line.Left(comma);
        // Without preferred keys each hit counts as preferred, so the first one ends the search.
        bool preferred = !preferredKeys;
        for (const char* const* k = preferredKeys; k && *k && !preferred; ++k)
            preferred = part.Find(*k) >= 0;
        // The first ordinary hit is kept as a fallback and later ordinary hits do not displace it,
        // but a preferred one does. With "Conversion" preferred, the lines "Driver,ABCD" and
        // "Conversion,ABCD" give "Conversion" in either order.
        if (preferred || !found)
            chosen = part;
        found = true;
        if (preferred)
            break;
    }
    if (!found || chosen.IsEmpty())
        return kConvNoInfoLine;
    key = chosen;
    return kConvOk;
}

void MedConverter::ApplyArchiveChanges() {
    const uint32_t now = static_cast<uint32_t>(_time64(nullptr));
    for (Entry& entry : entries) {
        if (EndsWith(entry.path, ".med")) {
            entry.header.createdTime = now;
            entry.header.writtenTime = now;
        }
    }
    // The profiles belong to the source model; the target model has its own.
    const size_t before = entries.size();
    // Only the list entries go. The unpacked profile files stay in the work folder and are simply
    // not packed.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const Entry& e) {
                                     return e.path.Find(".icc") >= 0 || e.path.Find(".ICC") >= 0;
                                 }),
                  entries.end());
    if (archiveHeader) {
        uint8_t* count = archiveHeader->bytes + ArchiveHeader::kEntryCount;
        // The count drops by the number removed: 5 entries with 2 profiles become 3.
        StoreU16LE(count, static_cast<uint16_t>(LoadU16LE(count) - (before - entries.size())));
    }
}

int MedConverter::RepackArchive(const char* destinationPath) {
    if (!destinationPath || !*destinationPath || workFolder.IsEmpty() || entries.empty() ||
        !archiveHeader)
        return kConvMissing;
    CMEDArcv writer;
    writer.Header() = *archiveHeader;
    // Only the first four characters of the header id change to the target's code. The rest stays
    // as in the source archive.
    std::memcpy(writer.Header().bytes + ArchiveHeader::kHeaderId, targetModelCode.GetString(),
                std::min<size_t>(4, static_cast<size_t>(targetModelCode.GetLength())));
    std::vector<ArchiveIndexEntry> list;
    for (const Entry& entry : entries) {
        ArchiveIndexEntry item;
        item.header = entry.header;
        item.relativePath = entry.path;
        item.sourcePath = WorkFile(entry.path);
        DWORD size = 0;
        // Measured afresh, because the rebuilt media file can differ in length from the size
        // stored in its entry.
        if (QueryFileSize(item.sourcePath, &size) != 0)
            return kConvShortRead;
        item.header.listedSize = size;
        list.push_back(item);
    }
    // The writer puts the new archive beside the destination and moves it over only once it
    // is complete, so converting in place never loses the archive.
    if (!WriteMediaArchive(writer, list, destinationPath))
        return ResultOfArchiveWrite(writer.GetError());
    return kConvOk;
}
