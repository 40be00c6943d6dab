// The rename dialog in a Japanese UI with the ANSI code page 932: which katakana each of
// its two names takes.
#include "ui/dialogs/DlgChangeMediaName.h"

#include "tests/support/ProgramResources.h"
#include "tests/support/SeamRecorder.h"

#include "app/MediaNames.h"
#include "app/VelloraApp.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <string>

using namespace testing_support;

namespace {

// Half-width katakana A (U+FF71), full-width katakana A (U+30A2) and the prolonged sound
// mark (U+30FC) in code page 932.
const std::string kHalfWidthA = "\xB1";
// Both full-width characters take two bytes, and the second is also an ASCII code: 0x41 is "A" and
// 0x5B is "[". Code that checked single bytes would take them for plain characters.
const std::string kFullWidthA = "\x83\x41";
const std::string kLongMark = "\x81\x5B";

// The byte strings above mean katakana only in this code page, so a run under another one fails
// here with a clear cause.
TEST(RenameCp932, RunsInCodePage932) {
    ASSERT_EQ(GetACP(), 932u);
}

TEST(RenameCp932, FullWidthKatakanaNameTheMediumHalfWidthTheirPanel) {
    ProgramResources resources;
    SeamRecorder seams;
    CVelloraApp app;
    app.m_uiLanguage = 1;
    app.m_infoFile.SetValue(kInfoPrinterPanelMax, "20");
    MediaList list(1);
    list[0].mediaId = 0x21;
    list[0].mediaName = "Photo";
    list[0].panelName = "PHOTO";
    struct Case {
        std::string name, panel;
        std::string badChar; // empty: stored
    };
    // The medium name refuses the half-width form and the panel name the full-width one, the long
    // mark included. The accepted case comes last because it overwrites the names in the shared
    // list.
    const Case cases[] = {
        {kHalfWidthA, "PHOTO", kHalfWidthA},
        {"Photo", kFullWidthA, kFullWidthA},
        {"Photo", "P" + kLongMark, kLongMark},
        {kFullWidthA + kLongMark, kHalfWidthA + "PHOTO", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.panel);
        CDlgChangeMediaName dialog;
        dialog.SetTarget(&list, 0);
        ASSERT_TRUE(dialog.Create(IDD_CHANGE_MEDIA_NAME, nullptr));
        // The recorder is shared by all the cases and its boxes add up, so only the difference
        // from this count belongs to the case.
        const size_t shown = seams.MessageBoxes().size();
        SetDlgItemTextA(dialog.m_hWnd, IDC_RENAME_NAME, c.name.c_str());
        SetDlgItemTextA(dialog.m_hWnd, IDC_RENAME_PANEL_NAME, c.panel.c_str());
        SendMessageA(GetDlgItem(dialog.m_hWnd, IDC_RENAME_OK), BM_CLICK, 0, 0);
        if (c.badChar.empty()) {
            EXPECT_EQ(seams.MessageBoxes().size(), shown);
            EXPECT_EQ(dialog.GetModalResult(), IDOK);
            EXPECT_EQ(list[0].mediaName.str(), c.name);
            EXPECT_EQ(list[0].panelName.str(), c.panel);
        } else {
            ASSERT_EQ(seams.MessageBoxes().size(), shown + 1);
            CString expected;
            // The message names just the refused character: for "P" with the long mark, the mark
            // alone.
            expected.Format(LoadedText(IDS_NAME_BAD_CHAR).c_str(), c.badChar.c_str());
            EXPECT_EQ(seams.MessageBoxes().back().text, expected.str());
            EXPECT_EQ(dialog.GetModalResult(), -1);
        }
        dialog.DestroyWindow();
    }
}

} // namespace
