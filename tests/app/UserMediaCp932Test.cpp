// User-medium names of double-byte characters (ANSI code page 932): every name stays inside its
// MIT field, cut where a character begins, so that the field still ends with a zero and the
// next field is not touched.
#include "app/Function.h"

#include "app/InfoUserMedia.h"
#include "mediadata/MedMediaList.h"
#include "tests/app/MediaOpsFixture.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using namespace testing_support;

namespace {

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// A 40-byte UTF-16 big-endian field of count units of one character.
std::string WideRun(uint16_t unit, int count) {
    std::string field(40, '\0');
    for (int i = 0; i < count; ++i) {
        field[2 * i] = static_cast<char>(unit >> 8);
        field[2 * i + 1] = static_cast<char>(unit & 0xFF);
    }
    return field;
}

TEST(UserMediaCp932, NineteenDoubleByteCharactersStayInsideTheirFields) {
    ASSERT_EQ(GetACP(), 932u);
    const std::string a = "\x82\xa0"; // U+3042
    const std::string i = "\x82\xa2"; // U+3044
    MediaOpsApp app;
    app.m_uiLanguage = 1;
    ModelFixture model(app, "cp932");
    FixtureMedium base;
    base.mediaId = 0x0101;
    base.kind = 3;
    base.clipId = 0x0101;
    base.clipName = "Gloss";
    WriteFileBytes(model.BaseMedPath(), MedOf({base}));
    MediaList list;
    ASSERT_EQ(ReadMediaListFromMed(model.BaseMedPath().c_str(), list, nullptr, nullptr, 1), 0);

    CInfoUserMedia user;
    user.baseMedia = list[0];
    user.mediaName = Repeat(a, 19).c_str();
    user.panelName = Repeat(i, 19).c_str();
    user.asciiPanelName = ("A" + Repeat(a, 19)).c_str();
    const std::string target = MakeScratchFolder("cp932") + "built.med";
    ASSERT_EQ(app.GetFunction()->BuildUserMediaMed(&user, 0xFF00, target.c_str(), nullptr), 0);

    const std::string record = FileBytes(target).substr(kMedHeaderSize + 64, kMitSlotSize);
    // Japanese: nine characters, 18 bytes; the tenth would end beyond byte 19.
    EXPECT_EQ(record.substr(12, 20), Repeat(i, 9) + std::string(2, '\0'));
    // "A" and nine characters fill 19 bytes exactly.
    for (int language = 2; language <= 6; ++language)
        EXPECT_EQ(record.substr(12 + 20 * (language - 1), 20), "A" + Repeat(a, 9) + '\0')
            << language;
    // Nineteen UTF-16 units, "A" and eighteen characters, and the zero unit.
    const std::string wide =
        std::string("\0A", 2) + WideRun(0x3042, 18).substr(0, 36) + std::string(2, '\0');
    EXPECT_EQ(record.substr(132, 40), wide);
    EXPECT_EQ(record.substr(252, 40), wide);
    EXPECT_EQ(record.substr(212, 40), wide);

    // The CLIP name slots take all 38 bytes.
    MediaList built;
    ASSERT_EQ(ReadMediaListFromMed(target.c_str(), built, nullptr, nullptr, 1), 0);
    EXPECT_EQ(std::string(built[0].mediaName.GetString()), Repeat(a, 19));
}

} // namespace
