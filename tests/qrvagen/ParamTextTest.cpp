/*
 * Checks the text helpers beneath the configuration reader: splitting bytes into lines,
 * recognising and converting numbers, removing quotes, and decoding the data text of a raw packet.
 * The tests pin the edge cases, such as odd line ends, overflow, stray quotes and half-valid data,
 * and need no files.
 */
#include "qrvagen/ParamText.h"
#include "qrvagen/RawPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Also checks that line numbers start at 1 and count empty lines, which error messages rely on.
std::vector<std::string> Lines(const std::string& text) {
    TextLineReader reader(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::vector<std::string> lines;
    std::string line;
    while (reader.Next(line)) {
        lines.push_back(line);
        EXPECT_EQ(static_cast<int>(lines.size()), reader.LineNumber());
    }
    return lines;
}

using V = std::vector<std::string>;

} // namespace

TEST(TextLineReader, LineEndsAsATextFileReadsThem) {
    EXPECT_EQ(V({"a", "b"}), Lines("a\r\nb\r\n"));
    EXPECT_EQ(V({"a", "b", "c"}), Lines("a\rb\nc"));
    // The main program's CR CR LF: each line is followed by an empty one.
    EXPECT_EQ(V({"a", "", "b", ""}), Lines("a\r\r\nb\r\r\n"));
    EXPECT_EQ(V({"", "x"}), Lines("\nx\n"));
    EXPECT_EQ(V(), Lines(""));
    // The 0x1A byte ends the text, so "b" is never read. The literal is split because "\x1Ab"
    // would be taken as one hex escape.
    EXPECT_EQ(V({"a"}), Lines(std::string("a\n\x1A"
                                          "b\n",
                                          5)));
    // A NUL cuts off the rest of its own line but not the lines after it. The explicit length of 7
    // carries the NUL into the string.
    EXPECT_EQ(V({"ab", "c"}), Lines(std::string("ab\0zz\nc", 7)));
}

// Index 1022 is the last character kept. The remainder is dropped up to the line end, not returned
// as further lines.
TEST(TextLineReader, OverlongLineKeepsItsFirst1023Characters) {
    std::string longLine(5000, 'x');
    longLine[1022] = 'E';
    longLine[1023] = 'D';
    V lines = Lines(longLine + "\nnext\n");
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(1023u, lines[0].size());
    EXPECT_EQ('E', lines[0].back());
    EXPECT_EQ("next", lines[1]);
}

TEST(ParamText, NumbersAndTheirConversions) {
    EXPECT_TRUE(ParamText_IsDecimal("0123"));
    EXPECT_FALSE(ParamText_IsDecimal(""));
    EXPECT_FALSE(ParamText_IsDecimal("-1"));
    EXPECT_TRUE(ParamText_IsHexNumber("0x"));
    EXPECT_TRUE(ParamText_IsHexNumber("0XfF"));
    EXPECT_FALSE(ParamText_IsHexNumber("0xg"));
    // Decimal values beyond the range stop at its limits, whereas hex text keeps its low 32 bits:
    // 0x123456789 becomes 0x23456789.
    EXPECT_EQ(INT32_MAX, ParamText_ToInt32("99999999999"));
    EXPECT_EQ(INT32_MIN, ParamText_ToInt32("-99999999999"));
    EXPECT_EQ(-20, ParamText_ToInt32("-20"));
    EXPECT_EQ(0, ParamText_ToInt32("abc"));
    // Signs are accepted before the prefix, and the minus wraps: 0 - 0x10 is 0xFFFFFFF0.
    EXPECT_EQ(0xFFFFFFF0u, ParseHexText("+-0x10"));
    EXPECT_EQ(0x23456789u, ParseHexText("0x123456789"));
    EXPECT_EQ(0u, ParseHexText("0x"));
}

// A quote inside the value must be doubled or follow a backslash; other backslashes stay, so paths
// survive.
TEST(ParamText, UnquoteValue) {
    struct Case {
        const char* value;
        bool ok;
        const char* text;
    } const cases[] = {
        {"\"abc\"", true, "abc"},
        {"\"\"", true, ""},
        {"\"a\"\"b\"", true, "a\"b"},
        {"\"a\\\"b\"", true, "a\"b"},
        {"\"a\"b\"", false, ""},
        {"abc", false, ""},
        {"\"abc", false, ""},
        {"\"", false, ""},
        {"\"C:\\w\\a.tif\"", true, "C:\\w\\a.tif"},
    };
    for (const Case& c : cases) {
        std::string text;
        EXPECT_EQ(c.ok, UnquoteValue(c.value, &text)) << c.value;
        if (c.ok) {
            EXPECT_EQ(c.text, text) << c.value;
        }
    }
}

// The illegal flag tells bad hex digits or blanks from a quoted run left open, which fails without
// setting it.
TEST(RawPacket, DataTextsReadHexPairsAndQuotedRuns) {
    struct Case {
        const char* text;
        bool ok;
        bool illegal;
        std::string bytes;
    } const cases[] = {
        {"0x0102ff", true, false, std::string("\x01\x02\xff", 3)},
        {"0X0A\"ab\"0B", true, false,
         std::string("\x0a"
                     "ab"
                     "\x0b",
                     4)},
        {"\"x y\"", true, false, "x y"},
        {"0x010", false, true, ""},   // an odd last digit
        {"0x01 02", false, true, ""}, // a blank between bytes
        {"0x01\"open", false, false, ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        bool illegal = false;
        EXPECT_EQ(c.ok, RawPacket_DecodeData(c.text, &bytes, &illegal)) << c.text;
        EXPECT_EQ(c.illegal, illegal) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.bytes, std::string(bytes.begin(), bytes.end())) << c.text;
        }
    }
    RawPacket packet;
    std::string err;
    JobLog log(nullptr, &err);
    // The valid pair 01 is not kept either: data is appended whole or not at all.
    RawPacket_AppendData(packet, "0x01zz", log);
    EXPECT_TRUE(packet.bytes.empty());
    EXPECT_EQ("Illegal Parameter", err);
}
