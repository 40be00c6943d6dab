/*
 * Translates between a span of bytes and the map of media-name records. The parser takes the
 * identifier as a block of fixed length, then walks unit by unit, where a TAB moves to the next
 * field and an LF completes the record. The builder writes the same layout from the map, with the
 * map key standing in for an identifier text that the parser could not take back. Texts stay
 * big-endian in memory, so units pass through the two conversion helpers wherever their value
 * matters.
 */
#include "mediadata/MediaNameDefFormat.h"

#include "base/ByteReader.h"
#include "mediadata/MediaIdText.h"

#include <cstring>
#include <memory>

namespace {

constexpr uint16_t kTab = 0x0009;
constexpr uint16_t kLineFeed = 0x000A;
constexpr uint16_t kBlank = 0x0020;

// Writes the high byte first whatever the host's order: 0x0041 goes out as 00 41.
void AppendUnit(std::vector<uint8_t>& out, uint16_t unit) {
    out.push_back(static_cast<uint8_t>(unit >> 8));
    out.push_back(static_cast<uint8_t>(unit));
}

// Text 0 can be written as it stands only when it is the six units the reader takes as
// the identifier, with no TAB or LF that would shift the fields after it.
bool IsWritableIdentifier(const uint16_t* text) {
    if (StoredMediaNameLength(text) != kMediaNameIdTextUnits)
        return false;
    for (int i = 0; i < kMediaNameIdTextUnits; ++i) {
        uint16_t unit = FromStoredMediaNameUnit(text[i]);
        if (unit == kTab || unit == kLineFeed)
            return false;
    }
    return true;
}

} // namespace

// Copying the bytes rather than shifting gives a unit whose memory image is the file's. On a
// little-endian host 0x0041 becomes the value 0x4100; on a big-endian host it stays the same.
uint16_t ToStoredMediaNameUnit(uint16_t unit) {
    uint16_t stored;
    uint8_t bytes[2];
    StoreU16BE(bytes, unit);
    std::memcpy(&stored, bytes, 2);
    return stored;
}

uint16_t FromStoredMediaNameUnit(uint16_t stored) {
    uint8_t bytes[2];
    std::memcpy(bytes, &stored, 2);
    return LoadU16BE(bytes);
}

int StoredMediaNameLength(const uint16_t* text) {
    int n = 0;
    // The bound is tested before the unit is read, so a text without a NUL ends at 519 units.
    while (n < kMediaNameTextMax && text[n])
        ++n;
    return n;
}

void ClearMediaNameRecord(MediaNameRecord& record) {
    std::memset(&record, 0, sizeof record);
}

void SetMediaNameIdentifier(MediaNameRecord& record, uint16_t mediaId) {
    static const char kDigits[] = "0123456789abcdef";
    uint16_t* text = record.texts[0];
    std::memset(text, 0, sizeof record.texts[0]);
    text[0] = ToStoredMediaNameUnit('0');
    text[1] = ToStoredMediaNameUnit('x');
    // Takes the digits from the highest four bits down, with shifts of 12, 8, 4 and 0: 0x01AF
    // gives "0x01af". Leading zeros are kept, because the identifier must fill exactly six units.
    for (int i = 0; i < 4; ++i)
        text[2 + i] = ToStoredMediaNameUnit(kDigits[(mediaId >> (12 - 4 * i)) & 0xF]);
}

uint16_t ParseMediaNameIdentifier(const MediaNameRecord& record) {
    uint16_t text[kMediaNameTextUnits];
    int length = StoredMediaNameLength(record.texts[0]);
    for (int i = 0; i < length; ++i)
        text[i] = FromStoredMediaNameUnit(record.texts[0][i]);
    uint32_t value = 0;
    ReadMediaIdText(text, static_cast<size_t>(length), value);
    // Keeps the low 16 bits, so a value of 0x12345 becomes key 0x2345.
    return static_cast<uint16_t>(value);
}

void ParseMediaNameDefRecords(const void* data, size_t size, MediaNameMap& records) {
    records.clear();
    ByteReader reader(data, size);
    // One record takes 19 * 520 * 2 = 19,760 bytes, so it is kept on the heap and reused for the
    // whole run.
    auto record = std::make_unique<MediaNameRecord>();
    for (;;) {
        // Without this, a record with short or absent names would keep units of the record before
        // it.
        ClearMediaNameRecord(*record);
        // Fewer than 12 bytes left cannot hold an identifier. This is also the normal way out
        // after the last complete record.
        if (!reader.Holds(reader.Position(), 2 * kMediaNameIdTextUnits))
            break;
        reader.ReadBytes(record->texts[0], 2 * kMediaNameIdTextUnits);

        // Field 0 is the rest of the identifier's field (ignored), 1..18 the names, 19
        // whatever follows an 19th TAB (ignored).
        int field = 0;
        int length[kMediaNameTextCount] = {};
        bool ended[kMediaNameTextCount] = {};
        bool complete = false;
        uint16_t unit;
        // If the units run out before an LF, the loop ends with complete still false.
        while (reader.ReadU16BE(unit)) {
            if (unit == kLineFeed) {
                complete = true;
                break;
            }
            if (unit == kTab) {
                // The first TAB after the identifier leads to text 1, and the one that closes the
                // 18th name sets field to 19. Counting stops there, so further TABs cannot push
                // the index on.
                if (field < kMediaNameTextCount)
                    ++field;
                continue;
            }
            if (field < 1 || field >= kMediaNameTextCount || ended[field])
                continue;
            if (unit == 0) {
                // The text ends at a NUL, as everything that reads it sees it.
                ended[field] = true;
            } else if (length[field] < kMediaNameTextMax) {
                // Longer texts are cut to the room of the field.
                record->texts[field][length[field]++] = ToStoredMediaNameUnit(unit);
            }
        }
        if (!complete)
            break; // a record cut off by the end of the data is dropped
        records[ParseMediaNameIdentifier(*record)] = *record;
    }
}

std::vector<uint8_t> BuildMediaNameDefRecords(const MediaNameMap& records) {
    std::vector<uint8_t> out;
    auto fresh = std::make_unique<MediaNameRecord>();
    for (const auto& [mediaId, record] : records) {
        const uint16_t* id = record.texts[0];
        // The substitute is built from the map key, so the record comes back under the same key
        // when it is read. Only text 0 of fresh is used, and SetMediaNameIdentifier clears it each
        // time.
        if (!IsWritableIdentifier(id)) {
            SetMediaNameIdentifier(*fresh, mediaId);
            id = fresh->texts[0];
        }
        for (int i = 0; i < kMediaNameIdTextUnits; ++i)
            AppendUnit(out, FromStoredMediaNameUnit(id[i]));
        AppendUnit(out, kTab);
        // An empty name still writes its TAB, since the parser finds names by counting TABs. A
        // record without names takes 6 + 1 + 18 + 1 = 26 units, or 52 bytes.
        for (int t = 1; t < kMediaNameTextCount; ++t) {
            const uint16_t* text = record.texts[t];
            int length = StoredMediaNameLength(text);
            for (int i = 0; i < length; ++i) {
                uint16_t unit = FromStoredMediaNameUnit(text[i]);
                AppendUnit(out, unit == kTab || unit == kLineFeed ? kBlank : unit);
            }
            AppendUnit(out, kTab);
        }
        AppendUnit(out, kLineFeed);
    }
    return out;
}
