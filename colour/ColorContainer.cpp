#include "colour/ColorContainer.h"

#include "colour/ByteOrder.h"
#include "colour/Csc2Table.h"

#include <cstring>

namespace {

constexpr uint32_t kMagic = 0x4C524D51;         // "LRMQ"
constexpr uint32_t kKind = 0x48424332;          // "HBC2"
constexpr uint32_t kOldestVersion = 0x30303330; // "0030"
constexpr uint32_t kNewestVersion = 0x3030337A; // "003z"
constexpr uint8_t kHeadEnd = 0x1A;

// Methods whose entries are always decoded, never handed back as they are.
bool IsPackedMethod(uint8_t method) {
    return (method >= 6 && method <= 8) || (method >= 21 && method <= 25);
}

} // namespace

int ReadContainerHeader(const DataBlock& container, ContainerHeader& header) {
    if (!container.data || container.size < kContainerHeadSize)
        return -1;
    const uint8_t* p = container.data;
    header.magic = LoadBE32(p);
    header.kind = LoadBE32(p + 4);
    header.version = LoadBE32(p + 8);
    header.word12 = LoadBE32(p + 12);
    std::memcpy(header.bytes16, p + 16, sizeof header.bytes16);
    if (header.magic != kMagic || header.kind != kKind)
        return -1;
    if (header.version < kOldestVersion || header.version > kNewestVersion)
        return -1;
    if (p[31] != kHeadEnd)
        return -1;
    return 0;
}

int FindContainerEntry(const DataBlock& container, const char* name, uint32_t& offset,
                       uint32_t& size) {
    if (!container.data || !name || container.size < kContainerHeadSize + 2)
        return -1;
    const uint8_t* p = container.data;
    const uint32_t count = static_cast<uint32_t>(p[32]) << 8 | p[33];
    // The head takes the room of one entry: the directory starts at 40.
    if (static_cast<uint64_t>(kContainerEntrySize) * (count + 1) > container.size)
        return -1;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = p + kContainerEntrySize * (i + 1);
        // A stored name need not end in a NUL; 31 characters are all that count.
        if (std::strncmp(name, reinterpret_cast<const char*>(entry), kContainerNameLength) != 0)
            continue;
        offset = LoadBE32(entry + 32);
        size = LoadBE32(entry + 36);
        return 0;
    }
    return -1;
}

int ExtractColorTable(const DataBlock* container, DataBlock* out, const char* name) {
    if (!container || !container->data || container->size == 0 || !out || !name)
        return 0;
    ContainerHeader header;
    if (ReadContainerHeader(*container, header) != 0)
        return 0;
    uint32_t offset = 0;
    uint32_t entrySize = 0;
    if (FindContainerEntry(*container, name, offset, entrySize) != 0)
        return 0;
    // In 64 bits: an offset near 4 GiB must not wrap round to a small end.
    if (static_cast<uint64_t>(offset) + entrySize > container->size)
        return 0;

    Csc2Reader reader;
    uint32_t tableSize = entrySize;
    if (ParseCsc2Header(*container, offset, tableSize, reader) != 0)
        return 0;
    if (!out->data) {
        out->size = tableSize;
        return 1;
    }
    if (out->size < tableSize)
        return 0;

    if (tableSize == entrySize && !IsPackedMethod(reader.method)) {
        if (entrySize)
            std::memcpy(out->data, container->data + offset, entrySize);
        out->size = entrySize;
        return 1;
    }

    const int kind =
        reader.layoutKind ? reader.layoutKind : GridCodeKind(static_cast<uint8_t>(reader.gridCode));
    // The decoders see exactly the table file's size, whatever room the caller gave.
    const DataBlock target{tableSize, out->data};
    int result = -1;
    if (kind == 2)
        result = DecodeLayout2Table(target, reader);
    else if (kind == 3)
        result = DecodeLayout3Table(target, reader);
    else if (kind == 4)
        result = DecodeLayout4Table(target, reader);
    if (result != 0)
        return 0;
    out->size = tableSize;
    return 1;
}
