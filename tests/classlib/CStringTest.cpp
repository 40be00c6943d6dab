/*
 * Checks the results CString gives for single-byte text, each test building its own strings and
 * sharing nothing with the others. Positions count from zero at the start of the text, and a
 * failed search gives -1. Methods that edit in place, such as Replace and Insert, return a count
 * or a length, so the tests check that number first and the text afterwards. The buffer test
 * covers the other way in, where the caller writes into CString's memory and the length must be
 * set again before the string is used.
 */
#include "classlib/CString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The second backslash is at index 8, so Left(8) stops just before it and Mid(9) starts just after
// it; together they split a path into folder and file name.
TEST(CString, FindAndCut) {
    CString s("D:\\Media\\Paper.med");
    EXPECT_EQ(s.ReverseFind('\\'), 8);
    EXPECT_EQ(s.Find("Paper"), 9);
    EXPECT_EQ(s.Left(8), "D:\\Media");
    EXPECT_EQ(s.Mid(9), "Paper.med");
    EXPECT_EQ(s.Right(3), "med");
}

// The folding direction decides the order: '_' is 0x5F, below 'b' (0x62) but above 'B' (0x42), so
// folding to upper case would reverse the "A_" result.
TEST(CString, CompareNoCaseFoldsAsciiOnly) {
    CString s("Orvik Media");
    EXPECT_EQ(s.CompareNoCase("ORVIK media"), 0);
    EXPECT_LT(s.CompareNoCase("Orvik Mediaz"), 0);
    EXPECT_GT(s.CompareNoCase("orvik"), 0);
    // '_' sorts before letters once they are folded to lower case.
    EXPECT_LT(CString("A_").CompareNoCase("ab"), 0);
    EXPECT_NE(s.Compare("orvik media"), 0);
}

TEST(CString, MakeUpperAndLowerFoldAsciiLetters) {
    CString s("Paper-01.med");
    EXPECT_EQ(s.MakeUpper(), "PAPER-01.MED");
    EXPECT_EQ(s.MakeLower(), "paper-01.med");
}

TEST(CString, TrimRemovesWhiteSpaceOrGivenCharacters) {
    CString s(" \t key , value \r\n");
    EXPECT_EQ(s.Trim(), "key , value");
    CString path("D:\\Media\\\\");
    EXPECT_EQ(path.TrimRight('\\'), "D:\\Media");
    CString framed("--x-y--");
    EXPECT_EQ(framed.Trim("-"), "x-y");
    CString blank(" \t\r\n");
    EXPECT_TRUE(blank.Trim().IsEmpty());
}

TEST(CString, ReplaceRemoveInsertDelete) {
    CString s("a.b.c");
    EXPECT_EQ(s.Replace(".", "::"), 2);
    EXPECT_EQ(s, "a::b::c");
    EXPECT_EQ(s.Replace("::", ""), 2);
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(s.Replace("", "x"), 0);
    EXPECT_EQ(s.Replace('b', 'B'), 1);
    EXPECT_EQ(s, "aBc");
    // Insert and Delete return the new length: 3 + 2 = 5 here, and 1 after Delete, whose count of
    // 10 is cut to the four characters left.
    EXPECT_EQ(s.Insert(1, "--"), 5);
    EXPECT_EQ(s, "a--Bc");
    EXPECT_EQ(s.Delete(1, 10), 1);
    EXPECT_EQ(s, "a");
    CString r("x,y,,z");
    EXPECT_EQ(r.Remove(','), 3);
    EXPECT_EQ(r, "xyz");
}

TEST(CString, FindFromStartAndMissing) {
    CString s("key,value,more");
    EXPECT_EQ(s.Find(','), 3);
    // The result still counts from the start of the string, not from the start index.
    EXPECT_EQ(s.Find(',', 4), 9);
    EXPECT_EQ(s.Find(',', 10), -1);
    EXPECT_EQ(s.Find("value", 20), -1);
    // The earliest place in the text wins, not the first character of the set: 'e' at 1 comes
    // before 'v' at 4.
    EXPECT_EQ(s.FindOneOf("ve"), 1);
    EXPECT_EQ(s.Find('#'), -1);
    EXPECT_EQ(s.Mid(4, 5), "value");
    EXPECT_EQ(s.Mid(20), "");
    EXPECT_EQ(s.Left(99), s);
}

TEST(CString, GetBufferAndReleaseBuffer) {
    CString s("abc");
    char* p = s.GetBuffer(10);
    std::strcpy(p, "longer text");
    s.ReleaseBuffer();
    EXPECT_EQ(s, "longer text");
    EXPECT_EQ(s.GetLength(), 11);

    p = s.GetBuffer(MAX_PATH);
    // The API returns the length without the terminating null, which is what ReleaseBuffer takes
    // as the new length.
    DWORD n = GetWindowsDirectoryA(p, MAX_PATH);
    s.ReleaseBuffer(static_cast<int>(n));
    EXPECT_EQ(s.GetLength(), static_cast<int>(n));
    EXPECT_EQ(std::strlen(s.GetString()), n);

    s.GetBuffer(4);
    s.ReleaseBuffer(2);
    EXPECT_EQ(s.GetLength(), 2);

    // GetBufferSetLength sets the length at once; no ReleaseBuffer is needed.
    CString t;
    // memcpy brings no terminating null, so the comparison below holds only because the string
    // ends its own text at the length set.
    std::memcpy(t.GetBufferSetLength(4), "wxyz", 4);
    EXPECT_EQ(t.GetLength(), 4);
    EXPECT_EQ(t, "wxyz");
}

TEST(CString, FormatAndAppendFormat) {
    CString s;
    s.Format("0x%04X", 0x1a2u);
    EXPECT_EQ(s, "0x01A2");
    s.AppendFormat(" %s %d", "media", -7);
    EXPECT_EQ(s, "0x01A2 media -7");
    // Longer than any fixed first buffer.
    std::string big(5000, 'm');
    s.Format("[%s]", big.c_str());
    EXPECT_EQ(s.GetLength(), 5002);
    EXPECT_EQ(s.Right(2), "m]");
    // The string may be its own argument.
    s = "ab";
    // Both arguments point into the string's own buffer, so the result must be complete before the
    // old text is overwritten or freed.
    s.Format("%s%s", s.GetString(), s.GetString());
    EXPECT_EQ(s, "abab");
    s.Format("%lld", 5000000000LL);
    EXPECT_EQ(s, "5000000000");
}

TEST(CString, ConcatenationAndComparison) {
    CString a("Media");
    CString b = a + '\\' + "Paper" + CString(".med");
    EXPECT_EQ(b, "Media\\Paper.med");
    EXPECT_TRUE(CString("a") < CString("b"));
    EXPECT_TRUE("x" != a);
    EXPECT_EQ(CString('-', 3), "---");
    EXPECT_EQ(CString("abcdef", 3), "abc");
}
