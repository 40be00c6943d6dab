#include "classlib/CString.h"

#include <gtest/gtest.h>

TEST(CString, FindAndCut) {
    CString s("D:\\Media\\Paper.med");
    EXPECT_EQ(s.ReverseFind('\\'), 8);
    EXPECT_EQ(s.Find("Paper"), 9);
    EXPECT_EQ(s.Left(8), "D:\\Media");
    EXPECT_EQ(s.Mid(9), "Paper.med");
    EXPECT_EQ(s.Right(3), "med");
}
