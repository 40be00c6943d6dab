// Names made unique in a double-byte ANSI code page (932): a cut never splits a character.
#include "mediadata/MediaList.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// "メ" is 0x83 0x81: its trail byte is a value that can also begin a character, so only a
// walk from the start tells where a character begins.
const std::string kMe = "\x83\x81";
// "あ" is 0x82 0xA0: a trail byte that cannot begin a character.
const std::string kA = "\x82\xA0";

std::string Times(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

MediaEntry Medium(uint32_t mediaId, const std::string& mediaName, const std::string& panelName) {
    MediaEntry entry;
    entry.clipMediaId = mediaId;
    entry.mediaId = mediaId;
    entry.mediaName = mediaName.c_str();
    entry.panelName = panelName.c_str();
    return entry;
}

} // namespace

TEST(MediaListCp932, RunsInCodePage932) {
    ASSERT_EQ(GetACP(), 932u);
}

TEST(MediaListCp932, CutsOnACharacterBoundary) {
    struct Case {
        const char* what;
        std::string panelName;
        int panelLimit;
        std::string expected;
    };
    const Case cases[] = {
        // Keeping 8 bytes ends on the trail byte 0x81: the whole character stays. A test of
        // that byte alone would take it for a lead byte and leave 0x83 before the suffix,
        // which then reads as another character.
        {"cut after a trail byte that looks like a lead byte", Times(kMe, 5), 9,
         Times(kMe, 4) + "A"},
        {"cut inside a character", Times(kMe, 5), 10, Times(kMe, 4) + "A"},
        {"cut after a plain trail byte", Times(kA, 5), 9, Times(kA, 4) + "A"},
        {"single-byte text before", "x" + Times(kMe, 4), 9, "x" + Times(kMe, 3) + "A"},
        {"single-byte text before, cut after a character", "x" + Times(kMe, 4), 8,
         "x" + Times(kMe, 3) + "A"},
        {"half-width katakana are single bytes", "\xB1\xB2\xB3\xB4\xB5", 5,
         "\xB1\xB2\xB3\xB4"
         "A"},
        {"room enough", Times(kMe, 2), 5, Times(kMe, 2) + "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MediaList list{Medium(0x20, "other", c.panelName)};
        CString mediaName, panelName;
        EXPECT_EQ(MakeNamesUnique(list, Medium(0x10, "mine", c.panelName), c.panelLimit, mediaName,
                                  panelName),
                  0);
        EXPECT_EQ(std::string(panelName.GetString()), c.expected);
        EXPECT_STREQ(mediaName, "mine");
    }
}

TEST(MediaListCp932, TwoLetterSuffixOnADoubleByteMediaName) {
    // A 32-byte media name of 16 double-byte characters, with all 26 one-letter forms taken.
    // With two letters 30 bytes remain, which end on the trail byte 0x81 of the 15th
    // character: it stays, and the name is 15 characters and AA.
    const std::string name = Times(kMe, 16);
    MediaList list{Medium(0x20, name, "")};
    for (int n = 0; n < 26; ++n)
        list.push_back(Medium(0x30 + n, Times(kMe, 15) + std::string(1, 'A' + n), ""));
    CString mediaName, panelName;
    EXPECT_EQ(MakeNamesUnique(list, Medium(0x10, name, ""), 20, mediaName, panelName), 0);
    EXPECT_EQ(std::string(mediaName.GetString()), Times(kMe, 15) + "AA");
}
