#include "classlib/CString.h"

#include <gtest/gtest.h>
#include <windows.h>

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
