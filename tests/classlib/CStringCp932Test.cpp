#include "classlib/CString.h"
#include "classlib/Mbcs.h"

#include <gtest/gtest.h>
#include <windows.h>

// Double-byte characters of code page 932 whose trail byte is an ASCII character.
#define HYOU "\x95\x5C"    // trail byte '\'
#define SO "\x83\x5C"      // trail byte '\'
#define KAKI "\x8A\x7C"    // trail byte '|'
#define SMALLYA "\x83\x61" // trail byte 'a'
#define KATA_A "\x83\x41"  // trail byte 'A'

class CStringCp932 : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GetACP(), 932u) << "the test must run in code page 932"; }
};

TEST_F(CStringCp932, SearchesSkipTrailBytes) {
    // 0x95 0x5C is one character whose trail byte is the backslash.
    CString s("a\x95\x5C"
              "b\\c");
    EXPECT_EQ(s.Find('\\'), 4);
    EXPECT_EQ(s.ReverseFind('\\'), 4);
}

TEST_F(CStringCp932, FindCharAndTextNeverStopOnATrailByte) {
    struct Case {
        const char* text;
        char ch;
        int find, reverse;
    } cases[] = {
        {"C:\\" HYOU "\\" SO, '\\', 2, 5}, {HYOU SO, '\\', -1, -1},  {KAKI "|" KAKI, '|', 2, 2},
        {"x" SO "\\" KAKI "|", '|', 6, 6}, {SMALLYA "a", 'a', 2, 2},
    };
    for (const Case& c : cases) {
        CString s(c.text);
        EXPECT_EQ(s.Find(c.ch), c.find) << c.text;
        EXPECT_EQ(s.ReverseFind(c.ch), c.reverse) << c.text;
        char needle[2] = {c.ch, 0};
        EXPECT_EQ(s.Find(needle), c.find) << c.text;
    }
    // A start inside a double-byte character moves on to the next character.
    EXPECT_EQ(CString(HYOU "\\").Find('\\', 1), 2);
    EXPECT_EQ(CString("\\" HYOU).FindOneOf("|\\"), 0);
    EXPECT_EQ(CString(KAKI HYOU "|").FindOneOf("|\\"), 4);
}

TEST_F(CStringCp932, FindTextMatchesWholeCharactersOnly) {
    CString s("a" HYOU "b");
    EXPECT_EQ(s.Find(HYOU), 1);
    EXPECT_EQ(s.Find(HYOU "b"), 1);
    // A lone lead byte must not match the first half of a character...
    EXPECT_EQ(s.Find("\x95"), -1);
    // ...nor a trail byte followed by text match the second half of one.
    EXPECT_EQ(s.Find("\\b"), -1);
    EXPECT_EQ(CString(SO "\\x").Find("\\x"), 2);
}

TEST_F(CStringCp932, TrimKeepsTrailBytes) {
    CString folder("C:\\" HYOU "\\\\");
    EXPECT_EQ(folder.TrimRight('\\'), "C:\\" HYOU);
    CString bare(SO);
    EXPECT_EQ(bare.TrimRight('\\'), SO);
    CString piped("|" KAKI "|");
    EXPECT_EQ(piped.Trim('|'), KAKI);
    CString mixed(" " HYOU " \t");
    EXPECT_EQ(mixed.Trim(), HYOU);
    CString set(SMALLYA "a");
    EXPECT_EQ(set.TrimRight("a"), SMALLYA);
}

TEST_F(CStringCp932, ReplaceAndRemoveKeepTrailBytes) {
    CString s("a\\" HYOU "\\" SO);
    EXPECT_EQ(s.Replace('\\', '/'), 2);
    EXPECT_EQ(s, "a/" HYOU "/" SO);

    CString t("a\\" HYOU "\\" SO);
    EXPECT_EQ(t.Replace("\\", "\\\\"), 2);
    EXPECT_EQ(t, "a\\\\" HYOU "\\\\" SO);

    CString u(KAKI "||" KAKI);
    EXPECT_EQ(u.Replace("|", ""), 2);
    EXPECT_EQ(u, KAKI KAKI);

    // A needle that would split a character is not replaced.
    CString v(HYOU "b");
    EXPECT_EQ(v.Replace("\\b", "X"), 0);
    EXPECT_EQ(v, HYOU "b");

    CString w("\\" HYOU "\\");
    EXPECT_EQ(w.Remove('\\'), 2);
    EXPECT_EQ(w, HYOU);
}

TEST_F(CStringCp932, CaseFoldingLeavesDoubleByteCharactersWhole) {
    // The trail byte of 0x83 0x61 is 'a'; folding it would turn the character into 0x83 0x41.
    CString s(SMALLYA "ab");
    EXPECT_EQ(s.MakeUpper(), SMALLYA "AB");
    CString t(KATA_A "AB");
    EXPECT_EQ(t.MakeLower(), KATA_A "ab");
    // Bytes that are no whole character stay as they are, and so does the length.
    CString cut("ab\x95");
    EXPECT_EQ(cut.MakeUpper(), "AB\x95");

    EXPECT_EQ(CString("abc" HYOU).CompareNoCase("ABC" HYOU), 0);
    EXPECT_NE(CString(SMALLYA).CompareNoCase(KATA_A), 0);
    // Full-width letters are whole characters: no folding between them.
    EXPECT_NE(CString("\x82\x60").CompareNoCase("\x82\x81"), 0);
    EXPECT_LT(CString("a" HYOU).CompareNoCase("A" HYOU "x"), 0);
    EXPECT_GT(CString(HYOU).CompareNoCase("z"), 0);
}

TEST_F(CStringCp932, FormatAndBufferCarryDoubleByteText) {
    CString s;
    s.Format("%s\\%s", "C:", HYOU);
    EXPECT_EQ(s, "C:\\" HYOU);
    EXPECT_EQ(s.ReverseFind('\\'), 2);

    char* p = s.GetBuffer(MAX_PATH);
    lstrcpyA(p, SO "\\" HYOU);
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_EQ(s.ReverseFind('\\'), 2);
}

TEST_F(CStringCp932, MbcsCountsAndCharacterStarts) {
    const char text[] = "a" HYOU "b" KAKI;
    const size_t len = sizeof text - 1;
    EXPECT_EQ(mbcs::CharCount(text, len), 4u);
    EXPECT_EQ(mbcs::CharStart(text, len, 2), 1u); // the trail byte of HYOU
    EXPECT_EQ(mbcs::CharStart(text, len, 3), 3u);
    EXPECT_EQ(mbcs::CharLength(text, len, 1), 2u);
    // A lead byte at the very end has no trail byte: one character of its own.
    EXPECT_EQ(mbcs::CharLength("a\x95", 2, 1), 1u);
    EXPECT_EQ(CString("a\x95").ReverseFind('\x95'), 1);
    // The code page may also be given explicitly.
    EXPECT_TRUE(mbcs::IsLeadByte(0x95, 932));
    EXPECT_FALSE(mbcs::IsLeadByte(0x95, 1252));
}
