// The ".med" media file: a 100-byte little-endian header, the model's MIT image and,
// optionally, the model's CLIP data. CMEDFile reads sections of a ".med" and rewrites its
// header; the free functions check a whole file, read header fields, set the header id, put
// a ".mit" into a ".med", derive a model's base ".med" from a package's shared one, and
// compare, copy and version file regions. Nothing here throws or shows anything.
#pragma once

#include "classlib/CFile.h"
#include "classlib/CString.h"
#include "mediadata/clip/MedFileHeader.h"
#include "mediadata/MitImage.h"
#include "base/ResultCodes.h"

#include <cstdint>
#include <vector>

// Results.
constexpr int kMedWorkBufferFailed = 1; // BumpMitVersion
constexpr int kDeriveBadArgument = 0xffff;
constexpr int kDeriveNotOneMed = 65537;
constexpr int kDeriveCopyFailed = 65538;
constexpr int kDeriveHeaderIdNotWritten = 65539;
constexpr int kDeriveMitNotCopied = 65540;
constexpr int kDeriveAmbiguous = 65541;

// The four section fields of a header, in host order.
struct MedSections {
    uint32_t mitOffset = 0;
    uint32_t mitSize = 0;
    uint32_t clipOffset = 0;
    uint32_t clipSize = 0;
};
MedSections GetMedSections(const MedFileHeader& header);

// Whether both sections lie inside a file of fileSize bytes (64-bit sums, so no header value
// can wrap past the check). A section of size 0 passes wherever it points.
bool MedSectionsFit(const MedFileHeader& header, uint64_t fileSize);

// The byte-level core of ValidateMedFile: the header against the file size, the expected
// kind and header id, then the MIT section (span of the file's bytes at mitOffset, as many as
// there are up to mitSize). 0 or 160.
int CheckMedHeader(const MedFileHeader& header, uint64_t fileSize, int expectedKind,
                   const char* headerId);
int CheckMedMitSection(const MedFileHeader& header, const uint8_t* section, size_t size);

// The byte-level core of BumpMitVersion: +1000 on the head's version (wrapping) and the
// checksum recomputed. False when the section cannot hold a head.
bool BumpMitVersionInSection(uint8_t* section, size_t size);

class CMEDFile : public CFile {
public:
    explicit CMEDFile(const char* path = nullptr) { SetFilePath(path); }
    ~CMEDFile() override = default;

    void SetFilePath(const char* path) override { m_medPath = path ? path : ""; }
    const CString& GetMedPath() const { return m_medPath; }

    // Copies the CLIP section into outPath. A file without one sets *noClip to 1 and writes
    // nothing; otherwise *noClip is 0. The new file appears only once it is complete.
    virtual bool ExtractClipSection(const char* outPath, int* noClip = nullptr);
    // Copies the MIT section into outPath, which appears only once it is complete.
    virtual bool ExtractMitSection(const char* outPath);
    // Exactly the 100 header bytes; others may read and write the file meanwhile.
    virtual bool ReadHeader(MedFileHeader* header);
    // Writes the 100 header bytes in place into the existing file.
    virtual bool WriteHeader(const MedFileHeader* header);
    // The MIT section as stored, as much of it as an image holds (at most 752,704 bytes);
    // false when the file cannot be read or holds less than the header says.
    bool ReadMitSection(std::vector<uint8_t>& section);
    // The version of the CLIP section ("3.0" or "3.1"); false for a file without CLIP data or
    // one whose CLIP header is not valid.
    bool ReadClipVersion(CString& version);
    // Slot index (0 to 127) of the MIT section, as stored.
    virtual bool ReadMitEntryAt(int index, MedMediaRecord* record);
    // The first of the slots the head counts whose media id matches, as stored.
    virtual bool FindMitEntry(uint32_t mediaId, MedMediaRecord* record);

private:
    bool OpenForReading();
    // Opens, reads size bytes at offset into out and closes; false on any failure, out then
    // holding what arrived.
    bool ReadInto(uint64_t offset, uint8_t* out, UINT size);
    // The same, out unchanged on failure.
    bool ReadBlockAt(uint64_t offset, uint8_t* out, UINT size);
    bool ExtractRegion(const char* outPath, uint32_t offset, uint32_t size, size_t bufferSize);

    CString m_medPath;
};

// 0 when the file is a valid ".med" of the kind ('0', '1' or kMedKindEither) whose header
// id equals the first 8 characters of headerId, else 160. On success only, *regionOut gets
// the region id of the header's region code (0 for a code not in the table) and *headerOut
// the header.
int ValidateMedFile(const char* path, int expectedKind, const char* headerId, int* regionOut,
                    MedFileHeader* headerOut);

// False only when both files carry CLIP data and their versions differ: media of one version
// cannot be merged into a file of the other. A file without CLIP data, or whose version cannot
// be read, is left to the checks of its reading.
bool ClipVersionsAgree(const char* medPath, const char* otherMedPath);

// Appends the header's data version, region code, creation date and save counter to each
// output given. 0, or 31 (cannot open) or 34 (short read).
int ReadMedHeaderFields(const char* path, CString* dataVersionOut, CString* regionOut,
                        CString* createdOut, CString* counterOut);

// Writes an 8-character header id into the header in place. 0xffff for a missing file or a
// null id; 65539 when the id is not 8 characters or the header cannot be read or written.
int SetMedHeaderId(const char* path, const char* headerId);

// Puts the whole ".mit" file into the MIT section of the ".med" (the ".med" is replaced as a
// whole). 65540 on any failure, the ".med" then unchanged.
int CopyMitIntoMed(const char* medPath, const char* mitPath);

// The one file of the folder with the extension: its full path in pathOut and 0. None: 0
// with pathOut untouched. Several, or a folder that cannot be listed: 65541. A missing
// folder or null argument: 0xffff.
int FindSingleFile(const char* folder, const char* extension, CString& pathOut);

// Makes rootFolder\modelName\baseMedName from the package's one ".med" in rootFolder\common,
// with the model's header id and, when the model folder holds one ".mit", that MIT. The
// target is replaced only when every step worked. 0 or 0xffff, 65537 to 65541.
int DeriveModelMed(const char* rootFolder, const char* modelName, const char* baseMedName,
                   const char* headerId);

// Compares two files from offset to their ends: *cmpOut -1, 0 or 1 (shorter region first,
// then byte order). 0, a file result code, or 194 when no buffers can be had.
int CompareFileRegion(int* cmpOut, const char* path1, const char* path2, uint64_t offset);

// Appends length bytes (-1: the whole file, with offset 0) of the file at offset to the open
// handle at its position. 0, 184 for a null argument, 194 without a buffer, or the first
// file result code.
int CopyFileRegion(HANDLE handle, const char* path, uint64_t offset, int64_t length);

// A new GUID from the system's generator.
bool CreateGuid(GUID* guid);
// A GUID as a media key: Data1 to Data3 big-endian, Data4 as it is.
void StoreMediaKey(uint8_t* key, const GUID& guid);

// Raises the MIT section's version by 1000 and rewrites its checksum. 0, 1 without a work
// buffer, or the file result code of the first failing step (the file is then unchanged).
int BumpMitVersion(const char* medPath);
