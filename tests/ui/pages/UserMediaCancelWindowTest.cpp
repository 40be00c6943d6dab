// Cancel on the pages of a user-media operation: the operation is abandoned and the wizard goes
// back to the user-media hub, unless the operator declines the question and stays where they are.
#include "tests/support/BaseMedFixture.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SeamRecorder.h"

#include "app/ParamMap.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <memory>

using namespace testing_support;

namespace {

// Enters a page of the operation from the hub, answers the question that Cancel raises, and reads
// which page is current afterwards. The operation mode parameter tells whether the operation still
// runs: it is gone after an accepted cancel and kept after a declined one. The answer is handed to
// the recorder before the click, so that it is ready when the question comes.
class UserMediaCancelTest : public testing::Test {
protected:
    void SetUp() override {
        model_.reset(new RoadModel(app_, BuildBaseMed({{0x0101, 0x0A01, 3, "Glossy", "GL", 0, 1}}),
                                   "Office Queue"));
    }
    // From the hub into page, the operation of mode running.
    void Enter(int page, int mode) {
        app_.GetParamMap()->SetParamInt(kParamOperationMode, mode);
        ASSERT_TRUE(wizard_.Open(IDD_PAGE_USER_MEDIA));
        wizard_.Frame().GoToPage(page);
        ASSERT_TRUE(wizard_.WaitForPage(page));
    }

    DisplayFocusLock focus_;
    ProgramResources resources_;
    SeamRecorder seams_;
    RoadApp app_;
    std::unique_ptr<RoadModel> model_;
    RoadWizard wizard_{"UserMediaCancel"};
};

TEST_F(UserMediaCancelTest, EveryPageOfTheOperationGoesBackToTheHub) {
    for (int page : {IDD_PAGE_USER_MEDIA_NAME, IDD_PAGE_BASE_MEDIA, IDD_PAGE_MIT_PARAMETER,
                     IDD_PAGE_INK_QUANTITY, IDD_PAGE_CONFIRM_USER_MEDIA, IDD_PAGE_ROLL_PAPER,
                     IDD_PAGE_CONFIRM_EDIT_MEDIA, IDD_PAGE_CALIBRATION}) {
        SCOPED_TRACE(page);
        // A failed ASSERT inside Enter leaves just that function; this wrapper ends the test as
        // well, so Cancel is not clicked on a wrong page.
        ASSERT_NO_FATAL_FAILURE(Enter(page, kModeAddUserMedia));
        seams_.AnswerMessageBox(IDOK);
        wizard_.Click(IDC_PAGE_CANCEL);
        EXPECT_TRUE(wizard_.WaitForPage(IDD_PAGE_USER_MEDIA));
        // A null pointer means that the parameter was removed, not merely set to another mode.
        EXPECT_EQ(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);
    }
}

TEST_F(UserMediaCancelTest, DecliningTheQuestionStaysOnThePage) {
    ASSERT_NO_FATAL_FAILURE(Enter(IDD_PAGE_BASE_MEDIA, kModeEditUserMedia));
    seams_.AnswerMessageBox(IDCANCEL);
    wizard_.Click(IDC_PAGE_CANCEL);
    // No page change is expected, so there is nothing to wait for; pumping messages gives an
    // unwanted change the time to happen.
    wizard_.Pump(100);
    EXPECT_EQ(wizard_.CurrentPage(), IDD_PAGE_BASE_MEDIA);
    // Stops the test before the index below could reach into an empty list.
    ASSERT_EQ(seams_.MessageBoxes().size(), 1u);
    EXPECT_EQ(seams_.MessageBoxes()[0].text, LoadedText(IDS_ABANDON_EDITED_MEDIUM));
    EXPECT_NE(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);
}

} // namespace
