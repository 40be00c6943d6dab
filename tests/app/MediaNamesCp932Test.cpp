// The name rules in a double-byte code page (932): Japanese katakana in media and panel
// names, and byte limits that never split a character.
#include "app/MediaNames.h"

#include "app/VelloraApp.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// Half-width katakana A (U+FF71), full-width katakana A (U+30A2), the prolonged sound mark
// (U+30FC) and a hiragana A (U+3042) in code page 932.
const char kHalfWidthA[] = "\xB1";
const char kFullWidthA[] = "\x83\x41";
const char kLongMark[] = "\x81\x5B";
const char kHiraganaA[] = "\x82\xA0";

TEST(MediaNamesCp932, RunsInCodePage932) {
    ASSERT_EQ(GetACP(), 932u);
}

TEST(MediaNamesCp932, KatakanaDependOnTheField) {
    CVelloraApp app;
    app.m_uiLanguage = 1;
    struct Case {
        std::string text;
        int field;
        int result;
        std::string bad;
    };
    const Case cases[] = {
        {std::string("Photo ") + kHalfWidthA, kNameFieldPanel, 0, ""},
        {std::string("Photo ") + kHalfWidthA, kNameFieldMedia, kNameBadChar, kHalfWidthA},
        {std::string(kFullWidthA) + kLongMark, kNameFieldMedia, 0, ""},
        {std::string("A") + kFullWidthA, kNameFieldPanel, kNameBadChar, kFullWidthA},
        {std::string(kHiraganaA) + kLongMark, kNameFieldPanel, kNameBadChar, kLongMark},
        {std::string(kHiraganaA) + kHalfWidthA, kNameFieldPanel, 0, ""},
    };
    for (const Case& c : cases) {
        CString bad;
        EXPECT_EQ(ValidateMediaNameChars(c.text.c_str(), c.field, bad), c.result) << c.text;
        EXPECT_EQ(bad.str(), c.bad) << c.text;
    }
    // English knows none of them.
    app.m_uiLanguage = 2;
    CString bad;
    EXPECT_EQ(ValidateMediaNameChars(kFullWidthA, kNameFieldMedia, bad), kNameBadChar);
    EXPECT_EQ(bad.str(), kFullWidthA);
}

TEST(MediaNamesCp932, ALimitInsideACharacterCutsTheWholeCharacter) {
    // 32 bytes: 30 letters and a double-byte character fit.
    CString text((std::string(30, 'a') + kFullWidthA).c_str());
    CString rest;
    EXPECT_FALSE(TruncateToByteLength(text, 32, &rest));
    // 33 bytes: the 33rd byte is the second half of the character, so all of it goes.
    text = (std::string(31, 'a') + kFullWidthA).c_str();
    EXPECT_TRUE(TruncateToByteLength(text, 32, &rest));
    EXPECT_EQ(text.str(), std::string(31, 'a'));
    EXPECT_EQ(rest.str(), kFullWidthA);
    // A cut between characters keeps the one before the limit whole.
    text = (std::string(30, 'a') + kFullWidthA + kLongMark + kHalfWidthA).c_str();
    EXPECT_TRUE(TruncateToByteLength(text, 32, &rest));
    EXPECT_EQ(rest.str(), std::string(kLongMark) + kHalfWidthA);
}

TEST(MediaNamesCp932, UniqueNamesAreCutOnACharacter) {
    CVelloraApp app;
    MediaList list(1);
    const std::string base = std::string(29, 'a') + kFullWidthA;
    list[0].mediaName = (std::string("X") + base).c_str(); // 32 bytes
    // "X2" and the base are 33 bytes: the character at the end goes whole.
    EXPECT_EQ(MakeUniqueMediaName(list, "X%s", base.c_str(), kNameKindMedia).str(),
              "X2" + std::string(29, 'a'));
}

} // namespace
