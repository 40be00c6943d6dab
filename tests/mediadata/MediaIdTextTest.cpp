// The identifier texts of both media tables, one table of cases for the "MediaName.def"
// reader and the media index reader: hexadecimal digits only, "0x" in front accepted.
#include "mediadata/MediaIndexLine.h"
#include "mediadata/MediaNameDefFormat.h"

#include "tests/support/InfoFileBuilders.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::MakeMediaNameDefRow;
using testing_support::MediaNameDefBytes;

namespace {

struct IdCase {
    const char16_t* text;
    int nameDefKey;  // the key of its "MediaName.def" record; -1: not six units, not tried
    int indexResult; // of the index line "Gloss,<text>,1"
    uint32_t indexId;
};

const IdCase kCases[] = {
    {u"0x00a1", 0x00A1, kMediaIndexOk, 0x00A1},
    {u"0X00A1", 0x00A1, kMediaIndexOk, 0x00A1},
    {u"0000a1", 0x00A1, kMediaIndexOk, 0x00A1},
    {u"0x1Azz", 0x001A, kMediaIndexOk, 0x001A}, // reading stops at the first other character
    // No blank or sign is skipped: in "MediaName.def" the text is the record's six units.
    {u" 0x0a1", 0x0000, kMediaIndexOk, 0x00A1}, // the index trims its fields first
    {u"+0x0a1", 0x0000, kMediaIndexBadId, 0},
    {u"-00001", 0x0000, kMediaIndexBadId, 0},
    {u"-1", -1, kMediaIndexBadId, 0}, // once 0xFFFFFFFF through a conversion taking a sign
    {u"0xzzzz", 0x0000, kMediaIndexBadId, 0},
    {u"0x", -1, kMediaIndexBadId, 0},
    {u"", -1, kMediaIndexBadId, 0},
    // Index identifiers are 32 bits wide; one that does not fit names no medium.
    {u"0xFFFFFFFF", -1, kMediaIndexOk, 0xFFFFFFFFu},
    {u"00000001A2", -1, kMediaIndexOk, 0x1A2},
    {u"100000000", -1, kMediaIndexBadId, 0},
};

TEST(MediaIdText, BothReadersTakeHexadecimalDigitsOnly) {
    for (const IdCase& c : kCases) {
        std::string text(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        SCOPED_TRACE("identifier text \"" + text + "\"");
        if (c.nameDefKey >= 0) {
            MediaNameMap records;
            const std::string bytes = MediaNameDefBytes({MakeMediaNameDefRow(c.text, u"n")});
            ParseMediaNameDefRecords(bytes.data(), bytes.size(), records);
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records.begin()->first, c.nameDefKey);
        }
        const std::string line = "Gloss," + text + ",1";
        uint32_t id = 0;
        int value = 0;
        EXPECT_EQ(ParseMediaIndexFields(line.data(), line.size(), id, value), c.indexResult);
        if (c.indexResult == kMediaIndexOk) {
            EXPECT_EQ(id, c.indexId);
            EXPECT_EQ(value, 1);
        }
    }
}

} // namespace
