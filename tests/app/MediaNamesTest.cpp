// The name rules of media-list entries in a single-byte code page: the character sets of the
// UI languages, byte limits, uniqueness by name kind, and the unique-name maker.
#include "app/MediaNames.h"

#include "app/VelloraApp.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// Checks the name rules with tables and small lists, from single characters up to finished unique
// names. IsNameCharAllowed, TruncateToByteLength and IsMediaNameUsed get all they need as
// arguments and run in plain tests. The validating functions, the byte limits and the unique-name
// maker also depend on the application object, so their tests use a fixture that owns one and set
// its language or info file before the call. The unique-name maker brings the rules together: it
// looks for a name not used within its kind and cuts it to that kind's byte limit.
TEST(NameChars, EachLanguageAddsItsOwnRanges) {
    // The character is a UTF-16 unit and not a byte, so the table does not depend on the code page
    // the test runs in.
    struct Case {
        wchar_t unit;
        int language;
        int field;
        bool allowed;
    };
    // Many rows sit on both sides of a range's end, such as U+0237 allowed and U+0238 refused, so
    // a limit that is off by one shows. Others try a character under a language that lacks it,
    // such as U+0416 under 3.
    const Case cases[] = {
        // The base set, in every language and for both fields; its gaps stay closed.
        {L' ', 2, kNameFieldMedia, true},
        {L'%', 0, kNameFieldPanel, true},
        {L'+', 2, kNameFieldMedia, true},
        {L'9', 2, kNameFieldMedia, true},
        {L'[', 2, kNameFieldMedia, true},
        {L']', 2, kNameFieldMedia, true},
        {L'_', 2, kNameFieldMedia, true},
        {L'z', 2, kNameFieldMedia, true},
        {L'*', 2, kNameFieldMedia, false},
        {L'\\', 2, kNameFieldMedia, false},
        {L'^', 2, kNameFieldMedia, false},
        {L'{', 2, kNameFieldMedia, false},
        {L':', 2, kNameFieldMedia, false},
        {L'@', 2, kNameFieldMedia, false},
        {L'!', 9, kNameFieldPanel, false},
        {L'\t', 1, kNameFieldMedia, false},
        // Western languages: U+00C0 to U+0237.
        {0x00C0, 3, kNameFieldMedia, true},
        {0x0237, 6, kNameFieldPanel, true},
        {0x00E9, 5, kNameFieldMedia, true},
        {0x00E9, 2, kNameFieldMedia, false},
        {0x00BF, 4, kNameFieldMedia, false},
        {0x0238, 3, kNameFieldMedia, false},
        // Japanese: kana and ideographs; full-width katakana only in media names, half-width
        // only in panel names.
        {0x3000, 1, kNameFieldPanel, true},
        {0x3096, 1, kNameFieldMedia, true},
        {0x9FBB, 1, kNameFieldPanel, true},
        {0x9FBC, 1, kNameFieldMedia, false},
        {0x30A2, 1, kNameFieldMedia, true},
        {0x30A2, 1, kNameFieldPanel, false},
        {0x30FC, 1, kNameFieldMedia, true},
        {0x30FC, 1, kNameFieldPanel, false},
        {0x30FB, 1, kNameFieldMedia, false},
        {0xFF71, 1, kNameFieldPanel, true},
        {0xFF71, 1, kNameFieldMedia, false},
        {0xFF9F, 1, kNameFieldPanel, true},
        {0xFF65, 1, kNameFieldPanel, false},
        {0x30A2, 7, kNameFieldMedia, false},
        // Simplified Chinese, Korean, Russian.
        {0x2F00, 7, kNameFieldMedia, true},
        {0x4DB5, 7, kNameFieldPanel, true},
        {0xFA6A, 7, kNameFieldMedia, true},
        {0xFA6B, 7, kNameFieldMedia, false},
        {0x3041, 7, kNameFieldMedia, false},
        {0xAC00, 8, kNameFieldPanel, true},
        {0xD7A3, 8, kNameFieldMedia, true},
        {0x11F9, 8, kNameFieldMedia, true},
        {0x3131, 8, kNameFieldMedia, true},
        {0x4E00, 8, kNameFieldMedia, false},
        {0x0416, 9, kNameFieldMedia, true},
        {0x052F, 9, kNameFieldPanel, true},
        {0x0530, 9, kNameFieldMedia, false},
        {0x0416, 3, kNameFieldMedia, false},
        // Any other language: the base set alone.
        {0x00E9, 0, kNameFieldMedia, false},
        {0x4E00, 10, kNameFieldMedia, false},
    };
    // std::hex stays in force for the rest of the message, so language 10 is printed as "a".
    for (const Case& c : cases)
        EXPECT_EQ(IsNameCharAllowed(c.unit, c.field, c.language), c.allowed)
            << std::hex << int(c.unit) << " language " << c.language << " field " << c.field;
}

// GoogleTest builds a new fixture for each test, so a language or panel limit set in one test does
// not carry over to the next.
class NameRulesTest : public testing::Test {
protected:
    // Never passed to the functions under test, yet what is set on it changes their results; it
    // has to exist while they run.
    CVelloraApp app_;
};

TEST_F(NameRulesTest, TheFirstBadCharacterIsReportedInTheApplicationsLanguage) {
    // The byte E9 is U+00E9 only in a code page such as 1252. In another one the texts would mean
    // something else, so the test stops here.
    ASSERT_EQ(GetACP(), 1252u) << "the texts below are in code page 1252";
    // Starts with a leftover text to show that a successful check empties the output.
    CString bad = "stale";
    app_.m_uiLanguage = 2;
    EXPECT_EQ(ValidateMediaNameChars("Matte Paper (A4)", kNameFieldMedia, bad), 0);
    EXPECT_TRUE(bad.IsEmpty());
    EXPECT_EQ(ValidateMediaNameChars("", kNameFieldPanel, bad), 0);
    // Two characters are bad in language 2, and the earlier one is reported. In language 3 the
    // accented letter is allowed, so the same text fails at the asterisk instead.
    EXPECT_EQ(ValidateMediaNameChars("Papier \xE9pais*", kNameFieldMedia, bad), kNameBadChar);
    EXPECT_STREQ(bad, "\xE9");
    app_.m_uiLanguage = 3;
    EXPECT_EQ(ValidateMediaNameChars("Papier \xE9pais*", kNameFieldMedia, bad), kNameBadChar);
    EXPECT_STREQ(bad, "*");
    EXPECT_EQ(ValidateMediaNameChars("Papier \xE9pais", kNameFieldPanel, bad), 0);
    // An ASCII panel name keeps to the base set whatever the language.
    EXPECT_EQ(ValidateAsciiNameChars("Papier \xE9pais", bad), kNameBadChar);
    // The language is still 3 here, in which the same text just passed as a panel name.
    EXPECT_STREQ(bad, "\xE9");
    EXPECT_EQ(ValidateAsciiNameChars("Papier-2_[x]", bad), 0);
}

TEST_F(NameRulesTest, ByteLimitsOfTheNameKinds) {
    // These kinds have a fixed limit of 32 bytes and do not need the info file.
    for (int kind : {0, 1, 7})
        EXPECT_EQ(GetNameByteLimit(kind), 32) << kind;
    // The panel limit comes from the info file. A missing value gives 0, and so does one that is
    // no number, like "many" below.
    EXPECT_EQ(GetNameByteLimit(kNameKindPanel), 0) << "no PrinterPanelMax";
    app_.m_infoFile.SetValue(kInfoPrinterPanelMax, "20");
    EXPECT_EQ(GetNameByteLimit(kNameKindPanel), 20);
    EXPECT_EQ(GetNameByteLimit(kNameKindAsciiPanel), 20);
    EXPECT_EQ(GetNameByteLimit(kNameKindMedia), 32);
    app_.m_infoFile.SetValue(kInfoPrinterPanelMax, "many");
    EXPECT_EQ(GetNameByteLimit(kNameKindPanel), 0);
}

TEST(TruncateToByteLength, CutsOnlyWhatIsOverTheLimit) {
    CString text(std::string(32, 'a').c_str());
    // The removed part is written only when something is cut; otherwise the caller's variable
    // keeps its old text.
    CString rest = "untouched";
    EXPECT_FALSE(TruncateToByteLength(text, 32, &rest));
    EXPECT_EQ(text.GetLength(), 32);
    EXPECT_STREQ(rest, "untouched");
    text = (std::string(32, 'a') + "bc").c_str();
    EXPECT_TRUE(TruncateToByteLength(text, 32, &rest));
    EXPECT_STREQ(text, std::string(32, 'a').c_str());
    EXPECT_STREQ(rest, "bc");
    text = "abc";
    // A limit of 0 cuts everything and is not read as "no limit". The output for the removed part
    // may be null.
    EXPECT_TRUE(TruncateToByteLength(text, 0, nullptr));
    EXPECT_TRUE(text.IsEmpty());
}

// Every field of the entries holds a different text, so that a kind read from the wrong
// field shows.
MediaList NamedList() {
    MediaList list(2);
    list[0].mediaName = "Glossy";
    list[0].mediaNameEn = "Glossy EN";
    list[0].panelName = "GLOSSY";
    list[0].panelNameEn = "GLOSSY EN";
    list[1].mediaName = "Matte";
    list[1].mediaNameEn = "Matte EN";
    list[1].panelName = "MATTE";
    list[1].panelNameEn = "MATTE EN";
    return list;
}

TEST(IsMediaNameUsed, ComparesTheKindsOwnTextExactly) {
    const MediaList list = NamedList();
    struct Case {
        const char* text;
        int kind;
        bool used;
    };
    // Matching is exact, down to case and a trailing space. The last two rows show that an unknown
    // kind, 9, is compared with the media name.
    const Case cases[] = {
        {"Matte", kNameKindMedia, true},
        {"MATTE", kNameKindMedia, false},
        {"matte", kNameKindMedia, false},
        {"Matte ", kNameKindMedia, false},
        {"Matte EN", kNameKindFurther, true},
        {"Matte", kNameKindFurther, false},
        {"MATTE", kNameKindPanel, true},
        {"Matte", kNameKindPanel, false},
        {"MATTE EN", kNameKindAsciiPanel, true},
        {"MATTE", kNameKindAsciiPanel, false},
        {"Glossy", 9, true},
        {"GLOSSY", 9, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMediaNameUsed(list, c.text, c.kind), c.used) << c.text << " kind " << c.kind;
    // The entry being renamed does not clash with itself.
    EXPECT_FALSE(IsMediaNameUsed(list, "Matte", kNameKindMedia, 1));
    // The last argument is the index of the entry to skip. Leaving out entry 0 does not hide the
    // clash with entry 1.
    EXPECT_TRUE(IsMediaNameUsed(list, "Matte", kNameKindMedia, 0));
}

TEST_F(NameRulesTest, UniqueNamesCountUpInThePrefix) {
    MediaList list = NamedList();
    // The "%s" in the prefix is the place of the counter, which is empty at the first try and then
    // runs from 2: "Copy of", "Copy2 of", "Copy3 of".
    EXPECT_STREQ(MakeUniqueMediaName(list, "Copy%s of ", "Glossy", kNameKindMedia),
                 "Copy of Glossy");
    list[0].mediaName = "Copy of Glossy";
    list[1].mediaName = "Copy2 of Glossy";
    EXPECT_STREQ(MakeUniqueMediaName(list, "Copy%s of ", "Glossy", kNameKindMedia),
                 "Copy3 of Glossy");
    // Only the kind's own names count.
    app_.m_infoFile.SetValue(kInfoPrinterPanelMax, "20");
    // "Copy of Glossy" is taken as a media name by now but still free as a panel name. A panel
    // limit has to be set first, as it would otherwise be 0; the 14 bytes fit into 20.
    EXPECT_STREQ(MakeUniqueMediaName(list, "Copy%s of ", "Glossy", kNameKindPanel),
                 "Copy of Glossy");
    // A "%" of the base name is taken as it stands.
    EXPECT_STREQ(MakeUniqueMediaName(list, "%s", "100% %s %d", kNameKindMedia), "100% %s %d");
}

TEST_F(NameRulesTest, UniqueNamesAreCutToTheKindsLimit) {
    app_.m_infoFile.SetValue(kInfoPrinterPanelMax, "10");
    const MediaList list = NamedList();
    // The prefix counts towards the limit: "New " takes 4 of the 32 bytes and leaves 28 for the
    // base name, which ends in the middle of "Premium". The panel name keeps 10 bytes, the last of
    // them a space.
    EXPECT_STREQ(
        MakeUniqueMediaName(list, "New%s ", "Photo Paper Extra Glossy Premium", kNameKindMedia),
        "New Photo Paper Extra Glossy Pre");
    EXPECT_STREQ(MakeUniqueMediaName(list, "New%s ", "Photo Paper", kNameKindPanel), "New Photo ");
}

TEST_F(NameRulesTest, WhenEveryCandidateIsTakenTheLastComes) {
    // Takes all 1000 candidates: entry 0 holds the one without a number, and entry c - 1 holds
    // number c, from 2 to 1000.
    MediaList list(1000);
    list[0].mediaName = "Copy Plain";
    for (int c = 2; c <= 1000; ++c)
        list[static_cast<size_t>(c - 1)].mediaName =
            ("Copy" + std::to_string(c) + " Plain").c_str();
    // The search ends at 1000 and returns that name although entry 999 already has it, so a caller
    // cannot rely on the result being unused.
    EXPECT_STREQ(MakeUniqueMediaName(list, "Copy%s ", "Plain", kNameKindMedia), "Copy1000 Plain");
    // Entry 500 held number 501, so freeing it makes "Copy501 Plain" the first free candidate.
    list[500].mediaName = "free";
    EXPECT_STREQ(MakeUniqueMediaName(list, "Copy%s ", "Plain", kNameKindMedia), "Copy501 Plain");
}

} // namespace
