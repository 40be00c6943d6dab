// The application object as a test print finds it: a printer model whose folder (in the
// program's own folder) holds a "prn_info" and a base ".med" with the CLIP data the test
// gives, the current printer of that model, and a user medium whose base medium is the
// CLIP medium the test names.
#pragma once

#include "app/VelloraApp.h"

#include "tests/support/InfoFileBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/TestPrintFixtures.h"

#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

// The application object with the device object the test hands it (its own when none).
class InkTestApp : public CVelloraApp {
public:
    CCommunicatePrinter* GetPrinter() override {
        return printer ? printer : CVelloraApp::GetPrinter();
    }
    CCommunicatePrinter* printer = nullptr;
};

class TestPrintApp {
public:
    static CString Text(UINT id) {
        CString text;
        text.LoadString(id);
        return text;
    }

    // baseClip: the CLIP section of the base ".med" (empty: a ".med" without one).
    void Set(const std::string& baseClip, uint16_t baseClipMediaId, uint16_t paperSource = 201,
             const InfoPairs& extraInfo = {}) {
        modelName = ProgramFolderFiles::UniqueName("TestPrintModel");
        InfoPairs info = {{"DriverName", "Orvik VJ-628"}, {"BaseMEDName", "base.med"}};
        info.insert(info.end(), extraInfo.begin(), extraInfo.end());
        files.Write(modelName + "\\prn_info", InfoFileText(info));
        MedFileBuilder med;
        if (!baseClip.empty())
            med.Clip(baseClip);
        baseMedPath = files.Write(modelName + "\\base.med", med.Build());
        c_printer_model model;
        ASSERT_NE(model.LoadModelInfo(modelName.c_str()), 0);
        app.m_modelMap.SetAt(modelName.c_str(), model);
        app.m_currentPrinter.modelName = modelName.c_str();
        ASSERT_EQ(app.CreateUserMedia(), 1);
        CInfoUserMedia* user = app.GetUserMedia();
        user->baseMedia.clipMediaId = baseClipMediaId;
        user->paperSource = paperSource;
    }

    // The model's reference CLIP file, under a name of its own, holding the media given (the
    // ink levels' reference media), named by "ReferenceCLIPName".
    void SetReferenceClip(const std::vector<TestPrintClipMedium>& media) {
        const std::string reference = ProgramFolderFiles::UniqueName("QZWREF") + "U.cip";
        files.Write("Custom\\" + reference, BuildTestPrintClip(media));
        app.m_infoFile.SetValue("ReferenceCLIPName", reference.c_str());
    }

    // The user medium the print tests print: panel name "Canvas" on base medium "Glossy Photo"
    // (kind 3, base level 3), with settings texts of the program's language library.
    void SetPrintedUserMedium() {
        CInfoUserMedia* user = app.GetUserMedia();
        user->panelName = "Canvas";
        user->baseMedia.panelName = "Glossy Photo";
        user->baseMedia.mediaKind = 3;
        user->baseMedia.mitParams.setting405 = 3;
        user->headHeightText = Text(IDS_HEAD_HEIGHT_2);
        user->adsorptionText = Text(IDS_ADSORPTION_2);
        user->rollPaperCutText = Text(IDS_ROLL_CUT_NORMAL);
        user->borderlessText = Text(IDS_BORDERLESS_OFF);
        user->dryingTimeText = Text(IDS_DRYING_30S);
    }

    // The user medium's settings texts as the printer's custom settings give them.
    static void ExpectTextsOfPrinter(CCommunicatePrinter& printer, const CInfoUserMedia& user) {
        const int opened = printer.OpenAdmin();
        CustomMediaSettings settings = {};
        ASSERT_EQ(printer.GetCustomMediaSettings(&settings), 0);
        if (opened == 1)
            printer.CloseAdmin();
        CInfoUserMedia expected;
        expected.SetTextsFromSettings(settings);
        EXPECT_EQ(user.headHeightText.str(), expected.headHeightText.str());
        EXPECT_EQ(user.adsorptionText.str(), expected.adsorptionText.str());
        EXPECT_EQ(user.rollPaperCutText.str(), expected.rollPaperCutText.str());
        EXPECT_EQ(user.borderlessText.str(), expected.borderlessText.str());
        EXPECT_EQ(user.dryingTimeText.str(), expected.dryingTimeText.str());
    }

    InkTestApp app;
    ProgramFolderFiles files;
    std::string modelName;
    std::string baseMedPath;
};

} // namespace testing_support
