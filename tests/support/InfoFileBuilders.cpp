/*
 * Builds the contents of small fixture tables as strings; only WriteInfoFile goes on to write a
 * file. For the name table, MediaNameDefBytes joins records that MediaNameDefRecordBytes encodes
 * through Utf16BE. Fields are joined without escaping, so a comma or tab inside one reaches the
 * output as it is.
 */
#include "tests/support/InfoFileBuilders.h"

#include "tests/support/TempFolder.h"

namespace testing_support {

std::string InfoFileText(const InfoPairs& pairs, const std::string& lineEnd) {
    std::string text;
    for (const auto& [key, value] : pairs)
        text += key + "," + value + lineEnd;
    return text;
}

void WriteInfoFile(const std::string& path, const InfoPairs& pairs, const std::string& lineEnd) {
    WriteFileBytes(path, InfoFileText(pairs, lineEnd));
}

std::string MediaIndexText(const std::vector<MediaIndexLine>& lines, const std::string& lineEnd) {
    std::string text;
    for (const MediaIndexLine& line : lines)
        text += line.name + "," + line.id + "," + line.value + lineEnd;
    return text;
}

std::string Utf16BE(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) {
        // High byte first: u'A' (0x0041) becomes 00 41. A surrogate pair is two units and keeps
        // its order.
        bytes.push_back(static_cast<char>(unit >> 8));
        bytes.push_back(static_cast<char>(unit & 0xFF));
    }
    return bytes;
}

MediaNameDefRow MakeMediaNameDefRow(const std::u16string& id, const std::u16string& prefix) {
    MediaNameDefRow row;
    row.id = id;
    for (int language = 1; language <= 9; ++language) {
        std::u16string n(1, static_cast<char16_t>(u'0' + language));
        // Language 1 fills indices 0 and 9, language 9 fills 8 and 17, so the loop covers all 18
        // names.
        row.names[static_cast<size_t>(language - 1)] = prefix + u" m" + n;
        row.names[static_cast<size_t>(language + 8)] = prefix + u" p" + n;
    }
    return row;
}

std::string MediaNameDefRecordBytes(const MediaNameDefRow& row) {
    // The length is given because the text begins with a zero byte, at which a plain C string
    // would end.
    const std::string tab("\x00\x09", 2);
    const std::string lineFeed("\x00\x0A", 2);
    std::string bytes = Utf16BE(row.id) + tab;
    for (const std::u16string& name : row.names)
        bytes += Utf16BE(name) + tab;
    return bytes + lineFeed;
}

std::string MediaNameDefBytes(const std::vector<MediaNameDefRow>& rows) {
    std::string bytes;
    for (const MediaNameDefRow& row : rows)
        bytes += MediaNameDefRecordBytes(row);
    return bytes;
}

} // namespace testing_support
