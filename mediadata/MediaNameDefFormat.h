// The file format of "MediaName.def" over byte spans: UTF-16 big-endian without a byte-order
// mark, per record the identifier text ("0x" and four hexadecimal digits), TAB, the 18 names
// each followed by TAB, then LF. The records as the table holds them, the identifier they
// are keyed by, and the reader and writer of the file's bytes. c_medianame_def
// (MediaNameDef.h) is the table with its file and its conversions. No Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

constexpr int kMediaNameTextCount = 19;  // identifier text, 9 media names, 9 panel names
constexpr int kMediaNameTextUnits = 520; // code units per text buffer, NUL included
constexpr int kMediaNameTextMax = kMediaNameTextUnits - 1;
constexpr int kMediaNameIdTextUnits = 6; // "0x" and four hexadecimal digits

// Index of a medium's media name (from CLIP data) and panel name (from its MIT entry) for
// UI language 1..9.
constexpr int MediaNameTextIndex(int language) {
    return language;
}
constexpr int PanelNameTextIndex(int language) {
    return 9 + language;
}

// The 19 texts of one medium. The units are kept as the file holds them, big-endian, and
// each buffer is zero-filled beyond its text, so two records compare equal byte for byte
// exactly when their texts are equal.
struct MediaNameRecord {
    uint16_t texts[kMediaNameTextCount][kMediaNameTextUnits];
};

using MediaNameMap = std::map<uint16_t, MediaNameRecord>;

// A unit in host order as a record keeps it, and back.
uint16_t ToStoredMediaNameUnit(uint16_t unit);
uint16_t FromStoredMediaNameUnit(uint16_t stored);
// Length of a stored text: up to its NUL, never beyond the text's room.
int StoredMediaNameLength(const uint16_t* text);

void ClearMediaNameRecord(MediaNameRecord& record);
// Text 0 as the record builders write it: "0x" and four lower-case hexadecimal digits.
void SetMediaNameIdentifier(MediaNameRecord& record, uint16_t mediaId);
// The media identifier that text 0 names: its hexadecimal digits (MediaIdText.h), low 16
// bits; 0 when it has none.
uint16_t ParseMediaNameIdentifier(const MediaNameRecord& record);

// Replaces the records with those of "MediaName.def" bytes: complete records only, a later
// one replacing an earlier one of the same identifier. Never reads outside the span.
void ParseMediaNameDefRecords(const void* data, size_t size, MediaNameMap& records);
// The file's bytes for the records, in ascending identifier order. A TAB or LF inside a name
// would break the record apart, so it goes out as a blank; a text holds at most
// kMediaNameTextMax units.
std::vector<uint8_t> BuildMediaNameDefRecords(const MediaNameMap& records);
