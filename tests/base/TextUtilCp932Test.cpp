// The text functions with a double-byte ANSI code page (932).
#include "base/TextUtil.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

namespace {
// "テスト" and the ideographic space in code page 932.
const char kTest[] = "\x83\x65\x83\x58\x83\x67";
const char kWideSpace[] = "\x81\x40";
} // namespace

TEST(TextUtilCp932, RunsInCodePage932) {
    ASSERT_EQ(GetACP(), 932u);
}

TEST(TextUtilCp932, TrimsIdeographicSpacesAndKeepsDoubleByteText) {
    std::string text = std::string(kWideSpace) + " " + kTest + kWideSpace + "\t";
    char out[32];
    ASSERT_TRUE(TrimBlankChars(out, text.c_str(), kTrimLeading | kTrimTrailing));
    EXPECT_STREQ(out, kTest);
    EXPECT_TRUE(IsBlank((std::string(kWideSpace) + kWideSpace).c_str()));
    EXPECT_FALSE(IsBlank(kTest));
}

TEST(TextUtilCp932, AnsiToWideUsesTheStartUpLocale) {
    // The test program sets the runtime locale at start-up as the program does; the
    // conversion relies on it rather than setting it itself.
    wchar_t buffer[8];
    ASSERT_TRUE(AnsiToWide(kTest, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, L"\u30c6\u30b9\u30c8");

    char back[8];
    ASSERT_TRUE(WideToAnsi(buffer, back, sizeof back));
    EXPECT_STREQ(back, kTest);
}
