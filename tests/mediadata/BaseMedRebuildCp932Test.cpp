// Runs in a Japanese locale: the ANSI code page is 932.
#include "mediadata/BaseMedRebuild.h"

#include "mediadata/MedMediaList.h"
#include "tests/support/BaseMedFixture.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using namespace testing_support;

constexpr size_t kMedMitOffset = 49, kJapanesePanel = 12, kPanelSize = 20;

// 0x88 0x9F is one character; its trail byte 0x9F could also begin one, so only a walk from
// the start of the name tells what the 20th byte is.
const std::string kKanji = "\x88\x9f";

std::string Times(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += text;
    return out;
}

TEST(BaseMedRebuildCp932, APanelNameIsCutAtTwentyBytesWithoutSplittingACharacter) {
    ASSERT_EQ(GetACP(), 932u);
    const std::string folder = MakeScratchFolder("rebuild932");
    const std::string base = folder + "QZW1base.med";
    WriteFileBytes(base, BuildBaseMed({{0x101, 1, 3, "Alpha", "PanelA", 1, 0, 0x01, true},
                                       {0x102, 2, 3, "Bravo", "PanelB", 0, 0, 0x01, true},
                                       {0x103, 3, 3, "Charlie", "PanelC", 0, 0, 0x01, true}}));
    MediaList list;
    ASSERT_EQ(ReadMediaListFromMed(base.c_str(), list, nullptr, nullptr, 1), 0);
    ASSERT_EQ(list.size(), 3u);
    const struct {
        std::string name;
        std::string stored; // the 20-byte field
    } cases[] = {
        // The 20th byte begins a character whose trail byte does not fit: it is cleared.
        {"A" + Times(kKanji, 10), "A" + Times(kKanji, 9) + std::string(1, '\0')},
        // The 20th byte ends the tenth character: all of it stays.
        {Times(kKanji, 10), Times(kKanji, 10)},
        {Times(kKanji, 10) + "B", Times(kKanji, 10)},
    };
    for (size_t i = 0; i < 3; ++i) {
        list[i].panelName = cases[i].name.c_str();
        list[i].panelNameChanged = 1;
    }
    ASSERT_EQ(RebuildBaseMed(base.c_str(), nullptr, list, MediaList(), 3, nullptr, 1), 0);

    const std::string after = ReadFileBytes(base);
    const size_t mit = GetU32LE(after, kMedMitOffset);
    MediaList back;
    ASSERT_EQ(ReadMediaListFromMed(base.c_str(), back, nullptr, nullptr, 1), 0);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const size_t field = mit + kMitHeadSize + i * kMitSlotSize + kJapanesePanel;
        EXPECT_EQ(after.substr(field, kPanelSize), cases[i].stored);
        // The English field is not the UI language's: it keeps its name.
        EXPECT_EQ(after.substr(field + kPanelSize, 9),
                  std::string("Panel") + "ABC"[i] + "-2" + std::string(1, '\0'));
        EXPECT_STREQ(back[i].panelName, cases[i].stored.c_str());
    }
}

} // namespace
