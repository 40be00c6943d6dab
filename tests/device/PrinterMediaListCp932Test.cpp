// Panel names of languages 7 to 9 converted into a double-byte ANSI code page: twenty
// UTF-16 units can take forty bytes, and the conversion must get all of them.
#include "device/PrinterMediaList.h"

#include "tests/support/MediaFileBuilders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace testing_support;

TEST(PrinterOnlyEntryCp932, FullWideNameKeepsEveryDoubleByteCharacter) {
    ASSERT_EQ(GetACP(), 932u);
    MedRecordBuilder b;
    b.MediaId(0x2001).Kind(3).PanelName(2, "Plain");
    for (size_t unit = 0; unit < 20; ++unit) {
        b.Word16BE(132 + 2 * unit, 0x3042); // HIRAGANA LETTER A: 0x82 0xA0 in code page 932
        b.Word16BE(212 + 2 * unit, 0x30A2); // KATAKANA LETTER A: 0x83 0x41
    }
    b.Word16BE(252, 0x0041);
    b.Word16BE(254, 0x3042);
    const std::string bytes = b.Build();
    MedMediaRecord stored;
    std::memcpy(stored.bytes, bytes.data(), MedMediaRecord::kSize);

    std::string hiragana, katakana;
    for (int i = 0; i < 20; ++i) {
        hiragana += "\x82\xA0";
        katakana += "\x83\x41";
    }
    struct {
        int language;
        std::string panel;
    } cases[] = {{7, hiragana}, {8, katakana}, {9, "A\x82\xA0"}, {2, "Plain"}};
    for (const auto& c : cases) {
        MediaEntry e = MakePrinterOnlyEntry(stored, 0x2001, c.language);
        EXPECT_EQ(std::string(e.panelName.GetString()), c.panel) << c.language;
        EXPECT_EQ(std::string(e.panelNameEn.GetString()), "Plain") << c.language;
        EXPECT_EQ(e.mediaId, 0x2001u);
    }
}
