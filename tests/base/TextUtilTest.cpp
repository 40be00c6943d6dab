// Trimming, the blank test and the text conversions, in the ANSI code page 1252 the test
// prefix runs in by default.
#include "base/TextUtil.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <clocale>
#include <cstring>
#include <string>

TEST(TextUtil, TestsRunInCodePage1252) {
    // Several expectations below hold for this code page only.
    ASSERT_EQ(GetACP(), 1252u);
}

TEST(TextUtil, TrimBlankCharsByFlags) {
    struct Case {
        const char* text;
        int flags;
        const char* expected;
    } cases[] = {
        {"  Glossy Paper \t", kTrimLeading | kTrimTrailing, "Glossy Paper"},
        {"  Glossy Paper \t", kTrimLeading, "Glossy Paper \t"},
        {"  Glossy Paper \t", kTrimTrailing, "  Glossy Paper"},
        {"  Glossy Paper \t", 0, "  Glossy Paper \t"},
        {"\r\n\x01", kTrimLeading | kTrimTrailing, ""}, // control characters are blank too
        {"", kTrimLeading | kTrimTrailing, ""},
        // Classified and written back through the ANSI code page: the no-break space
        // (0xA0) is blank there, and the accented letter stays the byte it was.
        {"\xA0"
         "Caf\xE9"
         "\xA0",
         kTrimLeading | kTrimTrailing, "Caf\xE9"},
    };
    for (const Case& c : cases) {
        char out[64];
        std::memset(out, 'x', sizeof out);
        ASSERT_TRUE(TrimBlankChars(out, c.text, c.flags)) << c.text;
        EXPECT_STREQ(out, c.expected) << '"' << c.text << "\" flags " << c.flags;
    }
}

TEST(TextUtil, TrimBlankCharsInPlace) {
    char text[] = "\t two words  ";
    ASSERT_TRUE(TrimBlankChars(text, text, kTrimLeading | kTrimTrailing));
    EXPECT_STREQ(text, "two words");
}

TEST(TextUtil, TrimBlankCharsRefusesNull) {
    char out[4] = "abc";
    EXPECT_FALSE(TrimBlankChars(out, nullptr, kTrimLeading));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(TrimBlankChars(nullptr, "a", kTrimLeading));
}

TEST(TextUtil, IsBlank) {
    EXPECT_TRUE(IsBlank(nullptr));
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank("  "));
    EXPECT_TRUE(IsBlank("\t\r\n\t\n"));
    EXPECT_TRUE(IsBlank("\x01\x02 ")); // not white space to the runtime, blank by type
    EXPECT_TRUE(IsBlank("\xA0\xA0"));  // no-break spaces
    EXPECT_FALSE(IsBlank(" a "));
    EXPECT_FALSE(IsBlank("\xE9"));
}

TEST(TextUtil, TrimTrailingSpaces) {
    char a[] = "AB  ";
    char* last = TrimTrailingSpaces(a, 4);
    ASSERT_EQ(last, a + 1);
    EXPECT_EQ(*last, 'B');
    EXPECT_STREQ(a, "AB");

    char spaces[] = "    ";
    EXPECT_EQ(TrimTrailingSpaces(spaces, 4), nullptr);
    EXPECT_EQ(std::memcmp(spaces, "\0\0\0\0", 4), 0);

    // Only the first count bytes are the field: what lies beyond stays.
    char field[] = "AB  CD";
    EXPECT_EQ(TrimTrailingSpaces(field, 4), field + 1);
    EXPECT_EQ(std::memcmp(field, "AB\0\0CD", 7), 0);

    // A field padded with NULs after a space.
    char padded[8] = {'A', ' ', ' ', '\0', '\0', '\0', '\0', '\0'};
    EXPECT_EQ(TrimTrailingSpaces(padded, 8), padded);
    EXPECT_STREQ(padded, "A");

    char inner[] = "A B";
    EXPECT_EQ(TrimTrailingSpaces(inner, 3), inner + 2);
    EXPECT_STREQ(inner, "A B");

    EXPECT_EQ(TrimTrailingSpaces(inner, 0), nullptr);
    EXPECT_EQ(TrimTrailingSpaces(inner, -1), nullptr);
    EXPECT_EQ(TrimTrailingSpaces(nullptr, 3), nullptr);
}

TEST(TextUtil, WideToAnsi) {
    char buffer[8];
    ASSERT_TRUE(WideToAnsi(L"Caf\u00e9", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Caf\xE9");

    // Exactly fits with its NUL.
    char exact[5];
    EXPECT_TRUE(WideToAnsi(L"Caf\u00e9", exact, sizeof exact));
    EXPECT_STREQ(exact, "Caf\xE9");

    // One short: refused, and nothing unterminated is left behind.
    char small[4];
    std::memset(small, 'x', sizeof small);
    EXPECT_FALSE(WideToAnsi(L"Caf\u00e9", small, sizeof small));
    EXPECT_EQ(std::memcmp(small, "\0\0\0\0", 4), 0);

    EXPECT_FALSE(WideToAnsi(nullptr, buffer, sizeof buffer));
    EXPECT_FALSE(WideToAnsi(L"a", nullptr, 4));
    EXPECT_FALSE(WideToAnsi(L"a", buffer, 0));
}

TEST(TextUtil, AnsiToWide) {
    wchar_t buffer[8];
    ASSERT_TRUE(AnsiToWide("Caf\xE9", buffer, 2 * 4 + 2));
    EXPECT_STREQ(buffer, L"Caf\u00e9");
    EXPECT_FALSE(AnsiToWide("Caf\xE9", buffer, 2 * 4 + 1));
    EXPECT_FALSE(AnsiToWide(nullptr, buffer, sizeof buffer));
    EXPECT_FALSE(AnsiToWide("a", nullptr, sizeof buffer));
    EXPECT_FALSE(AnsiToWide("a", buffer, 0));
    ASSERT_TRUE(AnsiToWide("", buffer, 2));
    EXPECT_STREQ(buffer, L"");
}

TEST(TextUtil, AnsiToWideLeavesTheRuntimeLocaleAlone) {
    // Another thread may be converting at the same moment: the conversion must not switch
    // the process's locale under it.
    std::string before = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    wchar_t buffer[8];
    EXPECT_TRUE(AnsiToWide("abc", buffer, sizeof buffer));
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    std::setlocale(LC_CTYPE, before.c_str());
}
