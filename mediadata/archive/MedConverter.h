// The media archive converter. A media archive (".am1") carries one user medium made on a
// computer that serves one printer model; MedConverter decides whether it can be used with
// another model and, when asked, rewrites it for that model: the archive is unpacked into
// the work folder "MedConv" in the user's temporary folder, its medium is rebuilt on the
// target model's own base medium (MedConverterBuild.cpp, with the CLIP operations of
// MedConverterClip.cpp), the profiles of the source model are dropped and everything is
// packed again for the target model. The archive is read through the shared container
// reader (ArchiveReaderFile.h) and written by the archive writer (MedArchive.h).
//
// Results are 0 or the codes below; every failure leaves the verdict "not usable".
#pragma once

#include "classlib/CString.h"
#include "mediadata/archive/ArchiveReader.h"
#include "mediadata/clip/MedFileHeader.h"
#include "mediadata/MitImage.h"

#include <cstdint>
#include <memory>
#include <vector>

enum MedConverterResult : int {
    kConvOk = 0,
    kConvLineNotUsable = 0xffff,    // the line naming the archive is no "MEDHeader"/"Conversion"
    kConvNoReplacement = 0x10000,   // the ReplaceMed table does not apply or replaces nothing
    kConvMadeForModel = 65537,      // inside the check only: the archive is the model's own
    kConvMissing = 65538,           // argument, file or value missing
    kConvNotFound = 65539,          // program or temporary folder, "vlr_info", base or CLIP file
    kConvCannotOpen = 65540,        // a file cannot be opened or created
    kConvFolderNotMade = 65541,     // the work folder cannot be created
    kConvShortRead = 65542,         // a read was short, or the archive's media file is malformed
    kConvNoInfoLine = 65543,        // no information-file line names the archive
    kConvNoInfoValue = 65544,       // an information-file key is missing or empty
    kConvBaseMediumMissing = 65545, // the target's base ".med" lacks the base medium
    kConvOutOfMemory = 65547,
    kConvClipFailed = 65548, // an operation on CLIP data failed
    kConvFailed = 65549,     // any other failure
};

enum MedConverterVerdict : int {
    kVerdictConvertible = 0, // can be converted for the model
    kVerdictUnusable = 1,
    kVerdictUsable = 2, // usable for the model as it is
};

class MedConverter {
public:
    // One archive entry as read: its header in host order and its path as ANSI text.
    struct Entry {
        ArchiveEntryHeader header;
        CString path;
    };

    // Longest ANSI path of an entry that the converter takes; a longer one is refused.
    static constexpr int kMaxEntryPathBytes = 519;

    // programFolder: where the model folders, "vlr_info" and the reference CLIP file are
    // looked for; the program's own folder when none is given.
    explicit MedConverter(const char* programFolder = nullptr);
    // Removes the work folder.
    ~MedConverter();
    MedConverter(const MedConverter&) = delete;
    MedConverter& operator=(const MedConverter&) = delete;

    // Works out the verdict of the archive for the model (the name of its sub-folder of the
    // program folder) and, with a destination and verdict 0, writes the converted archive
    // there (which may be the archive itself: it is replaced only once the new one is
    // complete). Verdict 2 writes nothing and gives 0; verdict 1 with a destination gives
    // 65549. The work folder is removed in every case.
    int ConvertMed(const char* archivePath, const char* destinationPath, const char* modelName,
                   int* verdict);

    // ---- the steps of a conversion, in their order

    // Locates the model's files, unpacks the archive, reads its medium, checks the model's
    // conversion table, locates the reference CLIP file and finds the base medium.
    int CheckArchive(const char* archivePath, const char* modelName, int* verdict);
    int LocateBaseMed(const char* modelName);
    int UnpackArchive(const char* archivePath);
    int ReadArchiveMedium();
    // 0 to go on, 65537 for an archive of the model itself, or a failure.
    int CheckConversionTable();
    int LocateReferenceClip();
    int FindBaseMedium();
    int ApplyReplaceMedTable();
    int GetVerdict() const;
    // Once the converted media file is in place: the media file's entry gets the current
    // time, and the ICC profiles of the source model leave the entry list.
    void ApplyArchiveChanges();
    int RepackArchive(const char* destinationPath);

    // ---- the converter's readers of information files ("key,value" lines, whole file)

    // The value of the first line that begins with key: the key, one "," and leading blanks
    // taken off. 65538, 65540, 65542 for the file, 65544 for no such line or an empty value.
    static int ReadInfoValue(const char* filePath, const char* key, CString& value);
    // The part before the first comma of the first line that holds text anywhere. With
    // preferredKeys (null-terminated), a line whose key part holds one of them comes before
    // the lines of other keys, which count only when no such line holds the text. 65543 when
    // no line holds the text or that part is empty.
    static int FindInfoLine(const char* filePath, const char* text, CString& key,
                            const char* const* preferredKeys = nullptr);

    // ---- construction of the converted media file (MedConverterBuild.cpp)

    // Builds the converted media file in the work folder and puts it over the archive's.
    int BuildConvertedMed();
    // A mini ".med" of the base ".med"'s medium mediaId (host order), with its CLIP record
    // when withClip.
    int BuildMiniMedFromBase(const char* baseMedPath, uint32_t mediaId, const char* outPath,
                             bool withClip);
    // Takes into merged (the target's record of the base medium) what belongs to the user
    // medium of the archive's record.
    int MergeMitEntry(const MedMediaRecord* archiveRecord, MedMediaRecord* merged) const;
    int WriteMiniMit(const char* mitPath, const MedHeadBlock& head,
                     const MedMediaRecord& record) const;
    // Gives medium of destClip the identity, names and choices of the archive's medium in
    // sourceClip.
    int MergeClip(const char* sourceClip, const char* destClip, uint16_t medium,
                  const MedMediaRecord* archiveRecord) const;
    int AssembleMed(const char* outPath, const MedFileHeader* header, const char* mitPath,
                    const char* clipPath, bool withClip) const;

    // ---- operations on clip files (MedConverterClip.cpp)

    // Rows 0 to 8 of the converter's language table: the code whose name goes into the name
    // slot of the row's number.
    static constexpr int kLanguageRows = 9;
    static const char* LanguageCode(int row);

    static int ExportClipMedia(const char* clipPath, uint16_t id, const char* outPath);
    static int GetClipMediaCount(const char* clipPath);
    // 0 with *id set, or 0 with *id 0 when the clip holds fewer than n media.
    static int GetClipMediaIdByIndex(const char* clipPath, int n, uint16_t* id);
    // The CLIP id of the first medium linked to the MIT media id; 0 when none is.
    static uint16_t FindClipMediaByMitId(const char* clipPath, uint32_t mitMediaId);
    // 0 with *flags set; 0 with *flags untouched for an empty file.
    static int GetClipMediaFlags(const char* clipPath, uint16_t id, uint32_t* flags);
    // The name (64 bytes and a NUL) for the row's code; its length, -1 for a row outside 0
    // to 8 or a code the clip does not list. The id counts only when the clip holds one
    // medium.
    static int GetClipMediaNameByLanguage(const char* clipPath, uint16_t id, char name[65],
                                          int row);
    static int WriteClipMediaName(const char* clipPath, uint16_t id, const char* name, int slot);
    // The editors below load the clip file, edit and save it; 65548 when either fails.
    static int ChangeClipMediaFlags(const char* clipPath, uint16_t id, uint32_t mask, int mode);
    static int ShowClipMedia(const char* clipPath, uint16_t id, int shown);
    static int SetClipMediaField16(const char* clipPath, uint16_t id, uint16_t value,
                                   uint16_t* oldValue);
    static int SetClipMediaField20(const char* clipPath, uint16_t id, uint16_t value,
                                   uint16_t* oldValue);
    static int SetClipMediaIdAndKind(const char* clipPath, uint16_t id, uint16_t newId,
                                     uint8_t kind, uint16_t value);

    // ---- state, for the callers of single steps
    const CString& WorkFolder() const { return workFolder; }
    const CString& ArchiveMedPath() const { return archiveMedPath; }
    const std::vector<Entry>& Entries() const { return entries; }

private:
    // The header, the MIT head at the header's mitOffset and the first record behind it, as
    // stored (each when asked for); 65540 or 65542.
    static int ReadMedStart(const char* medPath, MedFileHeader* header, MedHeadBlock* head,
                            MedMediaRecord* record);
    void Reset();
    CString WorkFile(const char* name) const;
    // The model's "prn_info", or "vlr_info" when the model has none.
    const CString& ConversionInfoPath() const;

    CString programFolder;
    CString workFolder;
    CString programInfoPath;
    CString modelInfoPath;
    CString baseMedPath;
    CString referenceClipPath;
    CString archiveMedPath;
    CString archiveHeaderId;
    CString archiveModelCode;
    CString targetModelCode;
    // The base medium of the archive's medium, possibly replaced through the ReplaceMed
    // table. Held as a number; every record's identifier is read big-endian to compare.
    uint32_t baseMediaId = 0;
    uint8_t sourceInkLevel = 0;
    bool noClip = false;
    bool baseReplaced = false;
    std::unique_ptr<ArchiveHeader> archiveHeader;
    std::vector<Entry> entries;
};
