// The header and index of a media archive or package. The first part says how many bytes of
// the file lie behind the ones given (as when only the head of a file is read), the second
// is the file's first bytes. Every entry the reader accepts must be safe to unpack and lie
// inside the file.
#include "fuzz/FuzzParts.h"
#include "mediadata/archive/ArchiveReader.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FuzzPart> parts = SplitFuzzParts(data, size, 2);
    uint64_t behind = 0;
    for (size_t i = 0; i < parts[0].size && i < 4; ++i)
        behind |= static_cast<uint64_t>(parts[0].data[i]) << (8 * i);
    std::vector<uint8_t> bytes(parts[1].data, parts[1].data + parts[1].size);
    uint64_t fileSize = bytes.size() + behind;
    ArchiveIndex index;
    ArchiveReadStatus status = ReadArchiveIndex(bytes.data(), bytes.size(), fileSize, index);
    if (status != kArchiveReadOk) {
        if (!index.entries.empty())
            std::abort(); // a refusal leaves the index empty
        return 0;
    }
    if (index.indexEnd > bytes.size() || index.contentEnd > fileSize)
        std::abort();
    for (const ArchiveEntryInfo& e : index.entries) {
        if (!IsSafeArchivePath(e.path) || e.contentOffset + e.header.size > fileSize)
            std::abort();
    }
    for (size_t slot = 0; slot < ArchiveHeader::kNameCount; ++slot)
        index.header.Name(slot);
    Crc16Update(0, bytes.data(), bytes.size());
    return 0;
}
