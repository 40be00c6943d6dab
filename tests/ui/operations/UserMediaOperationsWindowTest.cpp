// The wizard operations of the user-media pages: the level code of the ink quantity, the
// paper sources offered, and the registration of a user medium against a printer-sim process
// (the paper-source question asked again, the printer's capacity, a printer that is not ready,
// and a failure after the temporary definition reached the printer, which ends the operation
// with the printer as it was).
#include "ui/operations/UserMediaOperations.h"
#include "ui/operations/WizardOperations.h"

#include "tests/app/MediaOpsFixture.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/RoadApp.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPrintFixtures.h"
#include "tests/ui/dialogs/TestPrintApp.h"
#include "tests/ui/pages/PageTestKit.h"

#include "app/ErrorMessage.h"
#include "app/PrinterBehind.h"
#include "app/ParamMap.h"
#include "base/ResultCodes.h"
#include "mediadata/MedMediaList.h"
#include "resources/ResourceIds.h"
#include "standins/ovwndx6/SimFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

TEST(InkLevelCode, DecimalDigitsReadAsHexadecimalAndTheHighLevelsFlag) {
    const struct {
        uint8_t baseByte;
        int level;
        uint32_t flags;
        bool made;
        uint16_t code;
    } cases[] = {
        {3, 2, 0, true, 0x0302},     {3, 2, 0x20000, true, 0x0312}, {3, 2, 0x10000, true, 0x0302},
        {12, 5, 0, true, 0x1205},    {99, 5, 0, true, 0x9905},      {3, 0, 0x20000, true, 0},
        {3, -1, 0, true, 0},         {0xFE, 0, 0, true, 0}, // level 0 needs no base level
        {100, 3, 0, false, 0x7777},                         // "10003" would wrap to 0x0003
        {0xFE, 2, 0, false, 0x7777},                        // "-202" would read as 0xFDFE
        {3, 100, 0, false, 0x7777},
    };
    for (const auto& c : cases) {
        uint16_t code = 0x7777;
        EXPECT_EQ(InkLevelCode(c.baseByte, c.level, c.flags, &code), c.made)
            << int(c.baseByte) << " " << c.level << " " << c.flags;
        EXPECT_EQ(code, c.code) << int(c.baseByte) << " " << c.level << " " << c.flags;
    }
}

TEST(PaperSources, BaseMedium99TakesTheManualFeedAloneAndThePresetFollowsTheTrays) {
    const LoadedMediaRecord trays[] = {
        {201, 1, 0, 0x0101}, {19, 1, 0, 0x9999}, {101, 1, 0, 0}, {18, 1, 0, 0x9999}};
    uint16_t preset = 7;
    EXPECT_EQ(OfferedPaperSources(trays, 4, 99, 0, &preset), std::vector<uint16_t>({19}));
    EXPECT_EQ(preset, 19) << "the tray holding the temporary definition";
    EXPECT_EQ(OfferedPaperSources(trays, 4, 0x0101, 0, &preset),
              std::vector<uint16_t>({201, 101, 18}));
    EXPECT_EQ(preset, 18) << "the first offered tray holding 0x9999, not tray 19";
    OfferedPaperSources(trays, 3, 0x0101, 0, &preset);
    EXPECT_EQ(preset, 101) << "no tray holds it: the front tray";
    OfferedPaperSources(trays, 1, 0x0101, 0, &preset);
    EXPECT_EQ(preset, 0);
    OfferedPaperSources(trays, 4, 0x0101, 201, &preset);
    EXPECT_EQ(preset, 201) << "the source chosen before";
}

class InkLevelFromClipTest : public testing::Test {
protected:
    // The base medium: CLIP record 0x0010 with these flags, byte 405 of 3, level text of id.
    void Set(const std::string& clip, UINT levelText) {
        ASSERT_NO_FATAL_FAILURE(app_.Set(clip, 0x0010));
        CInfoUserMedia& user = *app_.app.GetUserMedia();
        user.baseMedia.mitParams.setting405 = 3;
        user.inkLevelText = TestPrintApp::Text(levelText);
        user.inkLevelCode = 0x7777;
    }
    uint16_t Code() { return app_.app.GetUserMedia()->inkLevelCode; }

    ProgramResources resources_;
    TestPrintApp app_;
};

TEST_F(InkLevelFromClipTest, TheBaseMediumsFlagAddsSixteen) {
    for (const uint32_t flags : {0x20000u | 0x1u, 0x1u}) {
        ASSERT_NO_FATAL_FAILURE(Set(BuildTestPrintClip({{0x0010, flags}}), IDS_INK_LEVEL_2));
        int next = 0;
        EXPECT_EQ(UpdateInkLevelFromClip(app_.app, &next), 0);
        EXPECT_EQ(next, IDD_PAGE_CONFIRM_USER_MEDIA);
        EXPECT_EQ(Code(), (flags & 0x20000) ? 0x0312 : 0x0302) << flags;
    }
}

TEST_F(InkLevelFromClipTest, ABaseLevelOutsideTwoDigitsIsRefused) {
    // A negative byte 405 would give the text "-102", read as 0xFEFE.
    ASSERT_NO_FATAL_FAILURE(Set(BuildTestPrintClip({{0x0010, 0x1}}), IDS_INK_LEVEL_2));
    app_.app.GetUserMedia()->baseMedia.mitParams.setting405 = 0xFF;
    int next = 0;
    EXPECT_EQ(UpdateInkLevelFromClip(app_.app, &next), kResultModelDataInvalid);
    EXPECT_EQ(next, 0);
    EXPECT_EQ(Code(), 0);
}

TEST_F(InkLevelFromClipTest, LevelZeroReadsNoClipDataAndAMissingClipIsReported) {
    // A base ".med" without CLIP data: level 0 never needs it.
    ASSERT_NO_FATAL_FAILURE(Set("", IDS_INK_LEVEL_BASE));
    int next = 0;
    EXPECT_EQ(UpdateInkLevelFromClip(app_.app, &next), 0);
    EXPECT_EQ(next, IDD_PAGE_CONFIRM_USER_MEDIA);
    EXPECT_EQ(Code(), 0);

    app_.app.GetUserMedia()->inkLevelText = TestPrintApp::Text(IDS_INK_LEVEL_2);
    next = 0;
    EXPECT_EQ(UpdateInkLevelFromClip(app_.app, &next), kResultMedWrite);
    EXPECT_EQ(next, 0);
    EXPECT_EQ(Code(), 0x0302) << "the code is set after a failure too";
}

// The paper-source dialog as the operator answers it: the codes chosen in turn.
class ScriptedSources : public IPaperSourceDialog {
public:
    INT_PTR Choose(const std::vector<uint16_t>& given, uint16_t& code) override {
        offered.push_back(given);
        presets.push_back(code);
        if (answers.empty())
            return IDCANCEL;
        code = answers.front();
        answers.pop_front();
        return IDOK;
    }
    std::deque<uint16_t> answers;
    std::vector<std::vector<uint16_t>> offered;
    std::vector<uint16_t> presets;
};

// Byte 402 (shown on the panel) of the printer's entry of a medium; -1 when it holds none.
int PanelByte(const std::vector<uint8_t>& mit, uint32_t id) {
    const std::string entry = MitEntryOf(mit, id);
    return entry.empty() ? -1 : static_cast<uint8_t>(entry[402]);
}

class RegisterSimTest : public testing::Test {
protected:
    void SetUp() override {
        media_ = {MakeMedium(50, 3, 50), MakeMedium(0x0101, 3, 0x0101),
                  MakeMedium(0xFF00, 50, 0xFF00)};
        model_.reset(new RoadModel(app_, MedOf(media_), kSimQueue));
        app_.m_pMainWnd = &frame_;
        app_.m_infoFile.SetValue("PrinterPanelMax", "20");
    }
    void TearDown() override {
        app_.m_pMainWnd = nullptr;
        app_.device = nullptr;
    }

    // A printer of its own for each call, with these trays and that state.
    void Start(const std::string& trays, const char* state = "0x00060000") {
        app_.device = nullptr;
        sim_.reset(new SimHarness);
        ASSERT_NO_FATAL_FAILURE(sim_->Start(MitOf(media_), std::string("State=") + state +
                                                               "\r\nTrays=" + trays + "\r\n"));
        app_.device = &sim_->Device();
        ASSERT_EQ(sim_->Device().ConnectByAddress(kSimQueue), 0);
        ASSERT_EQ(ReadMediaListFromMed(model_->BaseMedPath().c_str(), app_.Media().list, nullptr,
                                       nullptr, 2),
                  0);
        app_.Media().copy = app_.Media().list;
    }
    // A new medium on base 0x0101 (mode 4), or the user medium 0xFF00 under edit (mode 7).
    void Operation(int mode) {
        app_.GetParamMap()->SetParamInt(kParamOperationMode, mode);
        ASSERT_EQ(app_.CreateUserMedia(), 1);
        CInfoUserMedia& user = *app_.GetUserMedia();
        user.baseMedia = app_.Media().list[1];
        if (mode == kModeEditUserMedia)
            user.SetUserMediaEntry(app_.Media().list[2]);
        user.mediaName = "Canvas Matte";
        user.panelName = "Canvas";
        user.asciiPanelName = "Canvas";
        int rows = 0;
        user.inkLevelText = GetChoiceText(GetChoiceTable(kChoiceInkLevel, rows)[0]);
    }
    std::vector<std::string> Texts() { return seams_.MessageBoxTexts(); }
    std::string Question() { return LoadedFormat(IDS_REGISTER_LOAD_PAPER, "Canvas"); }
    // The medium codes of the printer's trays, in tray order, read over a session of their own.
    std::vector<uint16_t> TrayCodes() {
        LoadedMediaRecord* raw = nullptr;
        EXPECT_NE(sim_->Device().OpenAdmin(), 0);
        const int count = sim_->Device().GetLoadedMedia(&raw);
        std::unique_ptr<LoadedMediaRecord[]> trays(raw);
        sim_->Device().CloseAdmin();
        std::vector<uint16_t> codes;
        for (int i = 0; i < count; ++i)
            codes.push_back(trays[i].mediumCode);
        return codes;
    }

    ProgramResources resources_;
    SeamRecorder seams_;
    RoadApp app_;
    RecordingFrame frame_;
    std::unique_ptr<SimHarness> sim_;
    std::unique_ptr<RoadModel> model_;
    std::vector<FixtureMedium> media_;
    ScriptedSources sources_;
};

TEST_F(RegisterSimTest, AnEmptySourceWarnsAndAsksAgainThenTheTrayTakesTheDefinition) {
    ASSERT_NO_FATAL_FAILURE(Start("201:0:0;19:1:0;101:1:257"));
    ASSERT_NO_FATAL_FAILURE(Operation(kModeAddUserMedia));
    sources_.answers = {201, 101};
    seams_.AnswerMessageBox(IDOK);
    seams_.AnswerMessageBox(IDOK); // the warning
    seams_.AnswerMessageBox(IDOK);
    EXPECT_EQ(RegisterUserMedia(app_, sources_), 0);

    EXPECT_EQ(Texts(), std::vector<std::string>(
                           {Question(), LoadedFormat(IDS_LOAD_USER_MEDIUM, "Canvas"), Question()}));
    ASSERT_EQ(sources_.offered.size(), 2u);
    EXPECT_EQ(sources_.offered[0], std::vector<uint16_t>({201, 101})) << "never tray 19";
    EXPECT_EQ(sources_.presets[0], 101);
    EXPECT_EQ(frame_.pagesGoneTo, std::vector<int>({IDD_PAGE_MIT_PARAMETER}));
    CInfoUserMedia& user = *app_.GetUserMedia();
    EXPECT_EQ(user.paperSource, 101);
    EXPECT_EQ(app_.GetOperationRecord().definition, OnPrinter::kYes);
    EXPECT_EQ(PanelByte(sim_->DumpMit(), 0x9999), 1);
    LoadedMediaRecord* trays = nullptr;
    ASSERT_NE(sim_->Device().OpenAdmin(), 0);
    const int count = sim_->Device().GetLoadedMedia(&trays);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(trays[2].mediumCode, 0x9999) << "tray 101 holds the temporary definition";
    delete[] trays;
}

// Cancel after a registration takes the definition off the panel and gives the trays back
// what they held before it, once: a second Cancel finds nothing more to set back.
TEST_F(RegisterSimTest, CancelAfterTheRegistrationGivesTheTraysBack) {
    ASSERT_NO_FATAL_FAILURE(Start("201:1:65280;101:1:257"));
    ASSERT_NO_FATAL_FAILURE(Operation(kModeEditUserMedia));
    sources_.answers = {101};
    seams_.AnswerMessageBox(IDOK);
    ASSERT_EQ(RegisterUserMedia(app_, sources_), 0);
    ASSERT_EQ(TrayCodes().at(1), 0x9999);

    seams_.AnswerMessageBox(IDOK); // the abandon's question
    EXPECT_EQ(AbandonOperation(), 0);
    EXPECT_EQ(PanelByte(sim_->DumpMit(), 0x9999), 0);
    EXPECT_EQ(PanelByte(sim_->DumpMit(), 0xFF00), 1);
    EXPECT_EQ(TrayCodes(), (std::vector<uint16_t>{0xFF00, 257}));
    EXPECT_FALSE(app_.GetOperationRecord().traysChanged);
}

// The operator cancels the paper-source choice after the definition took the edited medium's
// tray: leaving the operation gives that tray back too.
TEST_F(RegisterSimTest, ACancelledPaperSourceThenCancelGivesTheTraysBack) {
    ASSERT_NO_FATAL_FAILURE(Start("201:1:65280;101:1:257"));
    ASSERT_NO_FATAL_FAILURE(Operation(kModeEditUserMedia));
    ASSERT_EQ(RegisterUserMedia(app_, sources_), kResultCancelled); // no answer: Cancel
    ASSERT_EQ(TrayCodes().at(0), 0x9999);

    seams_.AnswerMessageBox(IDOK); // the abandon's question
    EXPECT_EQ(AbandonOperation(), 0);
    EXPECT_EQ(PanelByte(sim_->DumpMit(), 0x9999), 0);
    EXPECT_EQ(TrayCodes(), (std::vector<uint16_t>{0xFF00, 257}));
}

TEST_F(RegisterSimTest, AFullPrinterRefusesANewMediumBeforeAnythingIsSent) {
    ASSERT_NO_FATAL_FAILURE(Start("101:1:257"));
    // 127 media in the lists: a new one would be the 128th.
    app_.Media().printerOnly.resize(127 - app_.Media().list.size());
    const uint32_t jobs = sim_->JobCount();
    ASSERT_NO_FATAL_FAILURE(Operation(kModeAddUserMedia));
    EXPECT_EQ(RegisterUserMedia(app_, sources_), kResultMediaListFull);
    EXPECT_EQ(sim_->JobCount(), jobs);
    EXPECT_EQ(PanelByte(sim_->DumpMit(), 0x9999), -1);
    ASSERT_FALSE(seams_.MessageBoxes().empty());
    EXPECT_EQ(seams_.MessageBoxes()[0].text, GetErrorMessageText(kResultMediaListFull).str());
    EXPECT_EQ(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);
    EXPECT_EQ(frame_.pagesGoneBackTo, std::vector<int>({IDD_PAGE_USER_MEDIA}));

    // An edited medium is already counted: the same lists let it through to the question.
    seams_.AnswerMessageBox(IDCANCEL);
    app_.Media().printerOnly.resize(127 - app_.Media().list.size());
    ASSERT_NO_FATAL_FAILURE(Operation(kModeEditUserMedia));
    EXPECT_EQ(RegisterUserMedia(app_, sources_), kResultCancelled);
    EXPECT_EQ(PanelByte(sim_->DumpMit(), 0x9999), 1);
    EXPECT_EQ(Texts().back(), Question());
}

TEST_F(RegisterSimTest, APrinterThatIsNotReadyKeepsThePage) {
    const struct {
        const char* state;
        int result;
    } cases[] = {{"0x00080000", kResultPrinterNotReadyState8},
                 {"0x00030000", kResultPrinterNotReady}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ASSERT_NO_FATAL_FAILURE(Start("101:1:257", c.state));
        ASSERT_NO_FATAL_FAILURE(Operation(kModeAddUserMedia));
        sources_.answers = {101};
        seams_.AnswerMessageBox(IDOK);
        EXPECT_EQ(RegisterUserMedia(app_, sources_), c.result);
        EXPECT_EQ(Texts().back(), GetErrorMessageText(c.result).str());
        EXPECT_NE(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);
        EXPECT_TRUE(frame_.pagesGoneBackTo.empty());
        EXPECT_TRUE(frame_.pagesGoneTo.empty());
    }
}

// A tray setting the printer refuses, once the temporary definition is on the printer: in
// step 5 after a complete definition, or inside the definition itself while the trays of the
// edited medium are set to it (the definition then counts as not sent). Either way the
// printer is left as it was: 0x9999 off the panel, the edited medium back on it.
TEST_F(RegisterSimTest, ARefusedTraySettingEndsTheEditWithThePrinterAsItWas) {
    for (const char* trays : {"201:1:257;101:1:257", "201:1:65280;101:1:257"}) {
        SCOPED_TRACE(trays);
        ASSERT_NO_FATAL_FAILURE(Start(trays));
        ASSERT_NO_FATAL_FAILURE(Operation(kModeEditUserMedia));
        frame_.pagesGoneBackTo.clear();
        sim_->Fault("qelvo.KTXSetMediaType", kSimFaultFail, 7);
        sources_.answers = {101};
        seams_.AnswerMessageBox(IDOK);
        EXPECT_EQ(RegisterUserMedia(app_, sources_), kResultPrinterWrite);

        const std::vector<uint8_t> mit = sim_->DumpMit();
        EXPECT_EQ(PanelByte(mit, 0x9999), 0) << "the temporary definition is hidden";
        EXPECT_EQ(PanelByte(mit, 0xFF00), 1) << "the edited medium is shown";
        const std::vector<std::string> texts = Texts();
        EXPECT_NE(
            std::find(texts.begin(), texts.end(), GetErrorMessageText(kResultPrinterWrite).str()),
            texts.end());
        EXPECT_EQ(texts.back(), LoadedText(IDS_TEMPORARY_DEFINITION_REMOVED));
        for (const std::string& text : texts)
            EXPECT_NE(text, LoadedText(IDS_ABANDON_EDITED_MEDIUM)) << "no abandon question";
        EXPECT_EQ(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);
        EXPECT_EQ(frame_.pagesGoneBackTo, std::vector<int>({IDD_PAGE_USER_MEDIA}));
        EXPECT_EQ(app_.Media().list.size(), media_.size()) << "the list is read again";
    }
}

// Trays that cannot be read (once more over a new session) could not be given back: the
// registration stops before the printer is changed, and the page stays for Next.
TEST_F(RegisterSimTest, TraysThatCannotBeReadStopTheRegistrationBeforeAnythingIsSent) {
    ASSERT_NO_FATAL_FAILURE(Start("201:1:257;101:1:257"));
    ASSERT_NO_FATAL_FAILURE(Operation(kModeAddUserMedia));
    const uint32_t jobs = sim_->JobCount();
    sim_->Fault("qelvo.KTXLoadedMediaTrayAlias", kSimFaultFail, 7);
    sim_->Fault("qelvo.KTXLoadedMediaTrayAlias", kSimFaultFail, 7);
    sources_.answers = {101};
    seams_.AnswerMessageBox(IDOK);
    EXPECT_EQ(RegisterUserMedia(app_, sources_), kResultConnectFailed);
    EXPECT_EQ(sim_->JobCount(), jobs);
    EXPECT_EQ(PanelByte(sim_->DumpMit(), 0x9999), -1);
    EXPECT_EQ(Texts(), std::vector<std::string>{GetErrorMessageText(kResultConnectFailed).str()});
    EXPECT_NE(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);
    EXPECT_TRUE(frame_.pagesGoneBackTo.empty());
}

// A failed registration whose temporary definition cannot be taken off the panel keeps the
// operation open on its page, so that Cancel, as the message says, tries again, and the
// definition's mark stays for it.
TEST_F(RegisterSimTest, AFailedRegistrationThatCannotPutThePrinterBackKeepsTheOperationForCancel) {
    ASSERT_NO_FATAL_FAILURE(Start("201:1:257;101:1:257"));
    ASSERT_NO_FATAL_FAILURE(Operation(kModeEditUserMedia));
    sim_->Fault("qelvo.KTXSetMediaType", kSimFaultFail, 7);
    // The edited medium's hiding and the definition pass; the hide after the failure and its
    // second try over a new session do not.
    sim_->Fault(SIM_TARGET_JOB_OPEN, kSimFaultFail, 7, 2);
    sim_->Fault(SIM_TARGET_JOB_OPEN, kSimFaultFail, 7, 2);
    sources_.answers = {101};
    seams_.AnswerMessageBox(IDOK);
    EXPECT_EQ(RegisterUserMedia(app_, sources_), kResultPrinterWrite);
    EXPECT_EQ(Texts().back(), LoadedText(IDS_DEFINITION_NOT_REMOVED));
    EXPECT_EQ(PanelByte(sim_->DumpMit(), 0x9999), 1);
    EXPECT_EQ(app_.GetOperationRecord().definition, OnPrinter::kYes);
    EXPECT_NE(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);
    EXPECT_TRUE(frame_.pagesGoneBackTo.empty());

    seams_.AnswerMessageBox(IDOK);
    EXPECT_EQ(AbandonOperation(), 0);
    EXPECT_EQ(PanelByte(sim_->DumpMit(), 0x9999), 0);
    EXPECT_EQ(PanelByte(sim_->DumpMit(), 0xFF00), 1);
    EXPECT_EQ(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);
}

// A printer that goes away while the trays are set to the definition can no longer say what it
// holds: the close box still knows the definition it was sent, says it stays on the panel, and
// lets the program go.
TEST_F(RegisterSimTest, APrinterGoneAfterTheDefinitionIsNamedByTheCloseBox) {
    ASSERT_NO_FATAL_FAILURE(Start("201:1:65280;101:1:257"));
    ASSERT_NO_FATAL_FAILURE(Operation(kModeEditUserMedia));
    sim_->Fault("qelvo.KTXSetMediaType", kSimFaultGone, 0);
    sources_.answers = {101};
    seams_.AnswerMessageBox(IDOK);
    EXPECT_NE(RegisterUserMedia(app_, sources_), 0);
    EXPECT_EQ(app_.GetOperationRecord().definition, OnPrinter::kYes);

    const size_t before = seams_.MessageBoxes().size();
    EXPECT_EQ(LeaveOperation(LeaveWay::kCloseBox), LeaveAnswer::kLeft);
    const std::vector<std::string> texts = Texts();
    ASSERT_GT(texts.size(), before);
    EXPECT_NE(texts.back().find(LoadedText(IDS_LEFT_DEFINITION)), std::string::npos)
        << texts.back();
    sim_->Requests(true); // the printer back, to read what it holds
    EXPECT_EQ(PanelByte(sim_->DumpMit(), 0x9999), 1);
}

// A registration that fails once the temporary definition is on the printer gives the trays
// back what they showed before it, and says so: the trays of the edited medium that the
// definition took over (the page stays for Next), or the tray whose setting the printer made
// although its answer came too late (the operation ends).
TEST_F(RegisterSimTest, AFailureAfterTheDefinitionPutsTheTraysBack) {
    const struct {
        int mode;
        const char* trays;
        const char* target;
        SimFaultKind kind;
        int32_t value;
        int result;
        uint16_t trayCode; // of the first tray afterwards
    } cases[] = {
        {kModeEditUserMedia, "201:1:65280;101:1:257", "qelvo.PrinterStateAndReason", kSimFaultFail,
         7, kResultConnectFailed, 0xFF00},
        // Past the library's reply time-out.
        {kModeAddUserMedia, "101:1:257", "qelvo.KTXSetMediaType", kSimFaultDelay, 6000,
         kResultPrinterWrite, 257},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_NO_FATAL_FAILURE(Start(c.trays));
        ASSERT_NO_FATAL_FAILURE(Operation(c.mode));
        sim_->Fault(c.target, c.kind, c.value);
        sources_.answers = {101};
        seams_.AnswerMessageBox(IDOK);
        const size_t before = seams_.MessageBoxes().size();
        EXPECT_EQ(RegisterUserMedia(app_, sources_), c.result);

        const std::vector<std::string> texts = Texts();
        ASSERT_GE(texts.size(), before + 3);
        EXPECT_EQ(texts[before + 1], GetErrorMessageText(c.result).str());
        EXPECT_EQ(texts[before + 2], LoadedText(IDS_TRAYS_PUT_BACK));
        LoadedMediaRecord* raw = nullptr;
        ASSERT_NE(sim_->Device().OpenAdmin(), 0);
        const int count = sim_->Device().GetLoadedMedia(&raw);
        std::unique_ptr<LoadedMediaRecord[]> trays(raw);
        sim_->Device().CloseAdmin();
        ASSERT_GE(count, 1);
        EXPECT_EQ(trays[0].mediumCode, c.trayCode);
    }
}

// A registration whose answer is lost past the library's reply time-out, with the printer gone
// from then on: what the operator hears matches what the printer holds (the definition only
// "may" be there when its own answer was lost; the trays are spoken of only once a request set
// them), the operation stays open for Cancel, the close box names the same, and what stays is
// kept with the model's files. The printer back, the next connection to it puts it all back.
TEST_F(RegisterSimTest, ALostAnswerIsToldAsItIsAndTheNextConnectionPutsItBack) {
    const struct {
        const char* what;
        int mode;
        const char* trays;
        const char* target;
        uint32_t skip;
        UINT onPage;                      // what the failed put-back says
        UINT closeLine;                   // the close box's line of the definition
        bool traysTold;                   // the trays were set by a request that went out
        std::vector<uint16_t> traysAfter; // once the next connection has put them back
    } cases[] = {
        // The edited medium's hiding is the first job, the definition the second.
        {"the definition's own answer",
         kModeEditUserMedia,
         "201:1:65280;101:1:257",
         SIM_TARGET_JOB_CLOSE,
         1,
         IDS_DEFINITION_MAY_REMAIN,
         IDS_LEFT_DEFINITION_MAYBE,
         false,
         {0xFF00, 257}},
        {"the tray's answer",
         kModeAddUserMedia,
         "101:1:257",
         "qelvo.KTXSetMediaType",
         0,
         IDS_DEFINITION_NOT_REMOVED,
         IDS_LEFT_DEFINITION,
         true,
         {257}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Start(c.trays));
        ASSERT_NO_FATAL_FAILURE(Operation(c.mode));
        const c_printer_model& model = *app_.FindPrinterModel(nullptr);
        DeleteFileA(PrinterBehindFilesPath(model));
        sim_->Fault(c.target, kSimFaultDelay, 6000, c.skip);
        // The printer goes for good while the operator reads the failure.
        SimHarness* sim = sim_.get();
        bool gone = false;
        const std::string question = Question();
        seams_.handlers.MessageBox = [&](HWND, const char* text, const char*, UINT) {
            // From its next request on the printer refuses everything.
            for (int i = 0; !gone && text != question && i < 400; ++i)
                sim->Fault("", kSimFaultFail, 7);
            gone = gone || text != question;
            return IDOK;
        };
        sources_.answers = {101};
        const size_t before = seams_.MessageBoxes().size();
        EXPECT_EQ(RegisterUserMedia(app_, sources_), kResultPrinterWrite);
        std::vector<std::string> texts = Texts();
        texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(before));
        const auto told = [&](UINT id) {
            return std::find(texts.begin(), texts.end(), LoadedText(id)) != texts.end();
        };
        std::string all;
        for (const std::string& text : texts)
            all += "\n  " + text;
        EXPECT_TRUE(told(c.onPage)) << all;
        EXPECT_EQ(told(IDS_TRAYS_NOT_PUT_BACK), c.traysTold) << "trays never set are not spoken of";
        EXPECT_NE(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr)
            << "the operation stays for Cancel";

        const size_t beforeClose = seams_.MessageBoxes().size();
        EXPECT_EQ(LeaveOperation(LeaveWay::kCloseBox), LeaveAnswer::kLeft);
        texts = Texts();
        ASSERT_GT(texts.size(), beforeClose);
        EXPECT_NE(texts.back().find(LoadedText(c.closeLine)), std::string::npos) << texts.back();
        EXPECT_EQ(texts.back().find(LoadedText(IDS_LEFT_TRAYS)) != std::string::npos, c.traysTold)
            << texts.back();
        seams_.handlers.MessageBox = nullptr;

        sim_->Requests(true); // the printer back
        EXPECT_EQ(PanelByte(sim_->DumpMit(), 0x9999), 1) << "what it took stays on it";
        PrinterOwed owed;
        ASSERT_TRUE(ReadPrinterOwed(model, kSimQueue, &owed).Ok());
        EXPECT_TRUE(owed.definition);
        EXPECT_EQ(owed.hasEditedMedium, c.mode == kModeEditUserMedia);
        EXPECT_EQ(owed.trays.empty(), !c.traysTold);
        EXPECT_EQ(owed.mediumName, "Canvas Matte");

        // The next connection, as after a restart: no operation's record, only the note.
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeEditMediaList);
        int next = 0;
        seams_.AnswerMessageBox(IDOK);
        ASSERT_EQ(LoadSelectedPrinterMedia(app_.m_currentPrinter, &next), 0);
        EXPECT_EQ(Texts().back(), LoadedFormat(IDS_OWED_PUT_BACK, kSimQueue, "Canvas Matte"));
        EXPECT_EQ(PanelByte(sim_->DumpMit(), 0x9999), 0);
        if (c.mode == kModeEditUserMedia) {
            EXPECT_EQ(PanelByte(sim_->DumpMit(), 0xFF00), 1);
        }
        EXPECT_EQ(TrayCodes(), c.traysAfter);
        ASSERT_TRUE(ReadPrinterOwed(model, kSimQueue, &owed).Ok());
        EXPECT_FALSE(owed.HoldsOurs());
        app_.GetParamMap()->RemoveParam(kParamOperationMode);
    }
}

// An edit or a new user medium whose commit rewrote the base ".med" and whose table then did
// not reach the printer: the files keep the change, so the printer is marked behind them and
// Cancel asks only whether to leave it behind, not whether to throw away what is kept.
TEST_F(RegisterSimTest, ACommitWhoseTableFailsLeavesTheFilesKeepingItAndThePrinterBehind) {
    for (int mode : {kModeAddUserMedia, kModeEditUserMedia}) {
        SCOPED_TRACE(mode);
        const c_printer_model& model = *app_.FindPrinterModel(nullptr);
        const std::string base = ReadFileBytes(model_->BaseMedPath());
        const auto registered = [&] {
            ASSERT_NO_FATAL_FAILURE(Start("201:1:65280;101:1:257"));
            ASSERT_NO_FATAL_FAILURE(Operation(mode));
            DeleteFileA(PrinterBehindFilesPath(model));
            sources_.answers = {101};
            seams_.AnswerMessageBox(IDOK);
            ASSERT_EQ(RegisterUserMedia(app_, sources_), 0);
            sim_->Requests(true);
        };
        // A clean apply first, to find its last job: the table's (the fixture's media have no
        // profiles to install, which is all that fails after it).
        ASSERT_NO_FATAL_FAILURE(registered());
        bool current = false;
        ApplyOperationToPrinter(mode, true, &current);
        ASSERT_NE(ReadFileBytes(model_->BaseMedPath()), base);
        uint32_t jobs = 0;
        for (const SimRequest& request : sim_->Requests(true))
            jobs += std::count(request.targets.begin(), request.targets.end(),
                               std::string(SIM_TARGET_JOB_OPEN));
        ASSERT_GE(jobs, 1u);
        WriteFileBytes(model_->BaseMedPath(), base);
        app_.GetOperationRecord().Clear();

        ASSERT_NO_FATAL_FAILURE(registered());
        sim_->Fault(SIM_TARGET_JOB_OPEN, kSimFaultGone, 0, jobs - 1);
        EXPECT_NE(ApplyOperationToPrinter(mode, true, &current), 0);
        EXPECT_NE(ReadFileBytes(model_->BaseMedPath()), base) << "the commit rewrote it";
        EXPECT_TRUE(IsPrinterBehindFiles(model, kSimQueue));

        seams_.AnswerMessageBox(IDOK);
        const size_t before = seams_.MessageBoxes().size();
        EXPECT_EQ(LeaveOperation(LeaveWay::kPage), LeaveAnswer::kLeft);
        std::vector<std::string> texts = Texts();
        texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(texts, std::vector<std::string>{LoadedText(IDS_LEAVE_FILES_KEEP_CHANGES)});
        EXPECT_NE(ReadFileBytes(model_->BaseMedPath()), base) << "nothing is thrown away";
        EXPECT_TRUE(IsPrinterBehindFiles(model, kSimQueue));
        EXPECT_EQ(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);
        // The model's files as they were, for the next mode's run.
        WriteFileBytes(model_->BaseMedPath(), base);
    }
}

} // namespace
