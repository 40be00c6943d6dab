// The writer of media archives (".am1") and media packages (".amf"): CMEDArcv prepares the
// 640-byte header (from the source ".med", the names and the kind) and WriteMediaArchive
// writes header, index and contents with the CRC; ListFilesRecursive and
// BuildArchiveEntryList turn files and folders into the entry list; CreateMediaArchive does
// the whole export of one medium. The layout and the CRC are those of ArchiveReader.h.
#pragma once

#include "classlib/CString.h"
#include "mediadata/archive/ArchiveReader.h"
#include "base/CommonFile.h"

#include <cstdint>
#include <vector>

// Error codes of the writer.
enum MedArchiveError {
    kArcvOk = 0,
    kArcvTooManyFiles = 8001,  // more than 1000 entries
    kArcvIndexTooLarge = 8002, // index above 65000 bytes
    kArcvTooLarge = 8003,      // container beyond 32 bits
    kArcvReadWriteFailed = 8004,
    kArcvCannotCreate = 8014,
};

// One file to write: its entry header (index and length are set when written), its path
// inside the container (ANSI, "/" between folders) and where its contents come from.
struct ArchiveIndexEntry {
    ArchiveEntryHeader header;
    CString relativePath;
    CString sourcePath;
};

// One file found by ListFilesRecursive.
struct FoundFileRecord {
    uint32_t createdTime = 0; // low 32 bits of the runtime's 64-bit time
    uint32_t writtenTime = 0;
    uint16_t attributes = 0;
    uint32_t size = 0;
    CString path;
};

class CMEDArcv : public CCommonFile {
public:
    static constexpr size_t kCopyBufferSize = 524288;

    CMEDArcv();
    ~CMEDArcv() override;

    void InitHeader();
    void StampDate();
    // Header id and region code from the first 100 bytes of the ".med"; false when it cannot
    // be opened or is shorter.
    bool ReadMedHeader(const char* medPath);
    void SetKind(char kind);
    // names[0] the default name, names[1] the own name of the UI language (1..9), UTF-16.
    // The default name goes into all nine slots, the own name into its language's slot
    // (English, 2, keeps the default). False, header unchanged, when a name examined is longer
    // than a 64-byte slot; the own name is not examined for English.
    bool SetNames(const wchar_t* const names[2], int language);

    // Copies one file to the container's position in chunks of the copy buffer, continuing
    // the CRC; written gets the bytes copied. -1 when the file cannot be opened, a read comes
    // back short or a write fails; else 0.
    int AppendFileContents(const char* path, CCommonFile& container, uint64_t& written,
                           uint16_t& crc);
    // The ANSI path as UTF-16 with its terminating zero unit; the bytes written, -1 when the
    // path cannot be converted or written.
    int WriteEntryPath(const char* relativePath, CCommonFile& container);
    // Header and index at offset 0; 0, or -1 with error 8004.
    int WriteHeaderAndIndex(CCommonFile& container, const ArchiveHeader& header,
                            const std::vector<ArchiveIndexEntry>& entries);

    // Called after a successful write; nothing to do here, derived writers may add to it.
    virtual void OnArchiveWritten() {}

    ArchiveHeader& Header() { return header_; }
    const ArchiveHeader& Header() const { return header_; }
    int GetError() const { return error_; }
    void SetError(int error) { error_ = error; }

private:
    ArchiveHeader header_;
    uint8_t* copyBuffer_ = nullptr;
    int error_ = kArcvOk;
};

// Writes a container from the writer's header and the entries (whose index, length and size
// it fills) to containerPath. The container is written into a temporary file beside the
// target, which replaces the target only when everything worked: on failure an existing
// container of that name is still there and no partial file is left. The writer's error code
// says why it failed.
bool WriteMediaArchive(CMEDArcv& writer, std::vector<ArchiveIndexEntry>& entries,
                       const char* containerPath);

// Appends every file that the pattern (a path, wildcards allowed) matches, and every file
// below each matching folder other than "." and ".." (folders that are reparse points are not
// entered). Returns the number of records in found.
int ListFilesRecursive(const char* pattern, std::vector<FoundFileRecord>& found);

// For each path, lists it and appends an entry per file found: times, attributes and sizes
// from the listing, the path inside the container relative to the given path's folder with
// "/" between folders, and the found path as source.
void BuildArchiveEntryList(std::vector<ArchiveIndexEntry>& entries,
                           const std::vector<CString>& paths);

// Exports the ".med" and the other files (ICC profiles) into a container. type: 0 kind '1',
// 1 '2', 2 '3', 3 '4' (others keep '4'). False for missing arguments, a ".med" whose header
// cannot be read, names too long, or a failed write; errorOut (when given) gets the writer's
// error code.
bool CreateMediaArchive(const char* medPath, const char* const* otherPaths, int otherCount,
                        const char* containerPath, const wchar_t* const names[2], int language,
                        int type, int* errorOut = nullptr);
