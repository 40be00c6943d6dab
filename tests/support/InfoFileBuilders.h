// Fixture builders for the program's small text and name tables, written from the formats
// themselves: information files ("vlr_info", "prn_info": "key,value" lines), the media
// index of a media package ("name,hex id,value" lines) and "MediaName.def" (UTF-16
// big-endian records: identifier text, TAB, 18 names each followed by TAB, LF).
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

using InfoPairs = std::vector<std::pair<std::string, std::string>>;

// "key,value" lines, each ended by lineEnd.
std::string InfoFileText(const InfoPairs& pairs, const std::string& lineEnd = "\r\n");
// Writes the lines to path (replacing the file).
void WriteInfoFile(const std::string& path, const InfoPairs& pairs,
                   const std::string& lineEnd = "\r\n");

struct MediaIndexLine {
    std::string name;
    std::string id; // as it stands in the file, e.g. "0x1A2"
    std::string value;
};
// "name,id,value" lines, each ended by lineEnd.
std::string MediaIndexText(const std::vector<MediaIndexLine>& lines,
                           const std::string& lineEnd = "\r\n");

// UTF-16 text in big-endian bytes, no byte-order mark.
std::string Utf16BE(const std::u16string& text);

// One "MediaName.def" record: the identifier text and the names of indices 1..18
// (1..9 media names JA EN FR IT DE ES SC KO RU, 10..18 panel names in the same order).
struct MediaNameDefRow {
    std::u16string id; // "0x00a1"
    std::array<std::u16string, 18> names;
};
// A row whose names are "<prefix> m<n>" for the media names and "<prefix> p<n>" for the
// panel names, n the language number 1..9.
MediaNameDefRow MakeMediaNameDefRow(const std::u16string& id, const std::u16string& prefix);

// The record's bytes: id TAB name1 TAB ... name18 TAB LF.
std::string MediaNameDefRecordBytes(const MediaNameDefRow& row);
// The records one after another, in the order given.
std::string MediaNameDefBytes(const std::vector<MediaNameDefRow>& rows);

} // namespace testing_support
