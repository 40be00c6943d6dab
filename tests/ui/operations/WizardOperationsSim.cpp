// The wizard operations against a printer-sim process through the real stand-in library:
// the chosen printer's media read, an unfinished user medium abandoned (and a printer that
// fails while it is taken back), and an operation applied with and without the printer,
// with the driver folder, the deleted-identifier list and a driver that takes no file.
#include "ui/operations/WizardOperations.h"

#include "tests/app/MediaOpsFixture.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/PrinterQueue.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TempFolder.h"

#include "app/ErrorMessage.h"
#include "app/PrinterBehind.h"
#include "app/ParamMap.h"
#include "base/ResultCodes.h"
#include "base/ProgramFolders.h"
#include "mediadata/MediaList.h"
#include "mediadata/MedMediaList.h"
#include "resources/ResourceIds.h"
#include "standins/ovwndx6/SimFrame.h"

#include <icm.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

FixtureMedium Medium(uint32_t id, uint16_t kind, uint16_t clipId) {
    FixtureMedium m;
    m.mediaId = id;
    m.kind = kind;
    m.clipId = clipId;
    m.keySeed = static_cast<uint8_t>(id);
    m.panelName = "Panel " + std::to_string(id);
    m.clipName = "Medium " + std::to_string(id);
    m.modeNames = {"Mode" + std::to_string(id)};
    return m;
}

class OperationsSimTest : public testing::Test {
protected:
    void SetUp() override {
        media_ = {Medium(50, 3, 50), Medium(0x0101, 3, 0x0101), Medium(0xFF00, 50, 0xFF00)};
        model_.reset(new RoadModel(app_, MedOf(media_), kSimQueue));
    }
    void TearDown() override { DeleteFileA(DriverFolderCopy(model_->BaseMedName()).c_str()); }

    // The printer holds the model's media and the extra ones given.
    void StartPrinter(const std::vector<FixtureMedium>& extra = {}) {
        std::vector<FixtureMedium> all = media_;
        all.insert(all.end(), extra.begin(), extra.end());
        ASSERT_NO_FATAL_FAILURE(
            sim_.Start(MitOf(all), "State=0x00060000\r\nTrays=201:1:65280;101:1:257\r\n"));
        app_.device = &sim_.Device();
        ASSERT_EQ(sim_.Device().ConnectByAddress(kSimQueue), 0);
    }
    void ReadList() {
        ASSERT_EQ(ReadMediaListFromMed(model_->BaseMedPath().c_str(), app_.Media().list, nullptr,
                                       nullptr, 2),
                  0);
        app_.Media().copy = app_.Media().list;
    }

    ProgramResources resources_;
    SeamRecorder seams_;
    RoadApp app_;
    SimHarness sim_;
    std::unique_ptr<RoadModel> model_;
    std::vector<FixtureMedium> media_;
};

TEST_F(OperationsSimTest, TheChosenPrintersMediaAreReadAndTheListPageFollows) {
    ASSERT_NO_FATAL_FAILURE(StartPrinter({Medium(0x0202, 3, 0x0202)}));
    app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeEditMediaList);
    app_.Media().added.push_back(MediaEntry());
    int next = 0;
    ASSERT_EQ(LoadSelectedPrinterMedia(app_.m_currentPrinter, &next), 0);
    EXPECT_EQ(next, IDD_PAGE_EDIT_MEDIA_LIST);
    ASSERT_EQ(app_.Media().list.size(), 3u);
    EXPECT_TRUE(IsSameMediaList(app_.Media().list, app_.Media().copy));
    EXPECT_TRUE(app_.Media().added.empty());
    ASSERT_EQ(app_.Media().printerOnly.size(), 1u);
    EXPECT_EQ(app_.Media().printerOnly[0].mediaId, 0x0202u);

    // Without an operation nothing is read; another mode goes on to the user-media hub.
    app_.GetParamMap()->RemoveParam(kParamOperationMode);
    EXPECT_EQ(LoadSelectedPrinterMedia(app_.m_currentPrinter, &next), kResultInvalidArgument);
    app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeUserMediaMenu);
    EXPECT_EQ(LoadSelectedPrinterMedia(app_.m_currentPrinter, &next), 0);
    EXPECT_EQ(next, IDD_PAGE_USER_MEDIA);
}

class AbandonSimTest : public OperationsSimTest {
protected:
    void SetUp() override {
        OperationsSimTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartPrinter());
        ASSERT_NO_FATAL_FAILURE(ReadList());
        app_.m_infoFile.SetValue("PrinterPanelMax", "20");
        // The edited user medium's temporary definition is on the printer.
        ASSERT_NO_FATAL_FAILURE(EditTheUserMedium());
        ASSERT_EQ(app_.GetFunction()->SendUserMediaDefinition(app_.GetUserMedia()), 0);
        ASSERT_EQ(app_.GetOperationRecord().definition, OnPrinter::kYes);
        ASSERT_EQ(MitEntryOf(sim_.DumpMit(), 0xFF00)[402], 0);
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeEditUserMedia);
        app_.Media().list.clear();
    }

    // A new operation's user medium: the edit of 0xFF00 on the base of the list's second medium.
    void EditTheUserMedium() {
        ASSERT_EQ(app_.CreateUserMedia(), 1);
        CInfoUserMedia& user = *app_.GetUserMedia();
        user.baseMedia = app_.Media().list[1];
        user.SetUserMediaEntry(app_.Media().list[2]);
        user.mediaName = "Edited Gloss";
        user.panelName = "Edited";
        user.asciiPanelName = "Edited";
    }

    // The definition taken off again, then a calibration of 0xFF00 on the printer (byte 412
    // set to 99) with the entry from before saved for its undo, in mode 8; *before: that entry.
    void CalibrationOnThePrinter(std::string* before) {
        seams_.AnswerMessageBox(IDOK);
        ASSERT_EQ(AbandonOperation(), 0);
        *before = MitEntryOf(sim_.DumpMit(), 0xFF00);
        MedMediaRecord entry;
        std::memcpy(entry.bytes, before->data(), MedMediaRecord::kSize);
        entry.bytes[412] = 99;
        ASSERT_EQ(sim_.Device().OpenAdmin(), 1);
        ASSERT_EQ(sim_.Device().SendMediaInfoJob(entry.bytes, 0x10, 1), 0);
        ASSERT_EQ(sim_.Device().CloseAdmin(), 1);
        std::memcpy(entry.bytes, before->data(), MedMediaRecord::kSize);
        app_.GetOperationRecord().savedEntries.push_back(entry);
        app_.GetOperationRecord().entryChanged = OnPrinter::kYes;
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeCalibrateUserMedia);
    }
};

TEST_F(AbandonSimTest, TheTemporaryDefinitionLeavesThePanelAndTheEditedMediumComesBack) {
    seams_.AnswerMessageBox(IDOK); // the question of string 108
    EXPECT_EQ(AbandonOperation(), 0);
    const std::vector<uint8_t> mit = sim_.DumpMit();
    EXPECT_EQ(MitEntryOf(mit, 0x9999)[402], 0);
    EXPECT_EQ(MitEntryOf(mit, 0xFF00)[402], 1);
    // The entry stays in the printer's table, hidden: the notice says so, not that it is gone.
    EXPECT_EQ(LoadedText(IDS_TEMPORARY_DEFINITION_REMOVED).find("removed"), std::string::npos);
    const std::vector<MessageBoxCall> boxes = seams_.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, LoadedText(IDS_ABANDON_EDITED_MEDIUM));
    EXPECT_EQ(boxes[1].text, LoadedText(IDS_TEMPORARY_DEFINITION_REMOVED));
    EXPECT_EQ(app_.Media().list.size(), 3u) << "the list is read again";
    EXPECT_EQ(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);
}

// Each part of the undo is marked undone only once the printer took it; a part the printer
// refused (twice: once more over a new session) is told, and the operation stays open so that
// the next Cancel tries again what is left.
TEST_F(AbandonSimTest, WhatThePrinterRefusesIsToldAndTheNextCancelTriesAgain) {
    const struct {
        const char* what;
        const char* target;
        int faults; // the hide reads the media list once before the edited medium is shown
        UINT told;
        int definitionSent, edited402;
    } cases[] = {
        {"the hide", SIM_TARGET_JOB_OPEN, 2, IDS_DEFINITION_NOT_REMOVED, 1, 0},
        {"the edited medium shown again", "qelvo.MitMediaInfo", 3, IDS_EDITED_NOT_SHOWN_AGAIN, 0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (app_.GetOperationRecord().definition == OnPrinter::kNo) {
            ASSERT_EQ(app_.GetFunction()->SendUserMediaDefinition(app_.GetUserMedia()), 0);
            app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeEditUserMedia);
        }
        for (int i = 0; i < c.faults; ++i)
            sim_.Fault(c.target, kSimFaultFail, 7);
        seams_.AnswerMessageBox(IDOK);
        const size_t before = seams_.MessageBoxes().size();
        EXPECT_EQ(AbandonOperation(), kResultNotPutBack);
        const std::vector<std::string> texts = seams_.MessageBoxTexts();
        EXPECT_EQ(texts.back(), LoadedText(c.told));
        const bool removedTold =
            std::find(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end(),
                      LoadedText(IDS_TEMPORARY_DEFINITION_REMOVED)) != texts.end();
        EXPECT_EQ(removedTold, c.definitionSent == 0);
        EXPECT_EQ(app_.GetOperationRecord().definition == OnPrinter::kYes ? 1 : 0,
                  c.definitionSent);
        const std::vector<uint8_t> mit = sim_.DumpMit();
        EXPECT_EQ(MitEntryOf(mit, 0x9999)[402], c.definitionSent);
        EXPECT_EQ(MitEntryOf(mit, 0xFF00)[402], c.edited402);
        EXPECT_NE(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr) << "still open";

        seams_.AnswerMessageBox(IDOK);
        EXPECT_EQ(AbandonOperation(), 0);
        EXPECT_EQ(MitEntryOf(sim_.DumpMit(), 0x9999)[402], 0);
        EXPECT_EQ(MitEntryOf(sim_.DumpMit(), 0xFF00)[402], 1);
        EXPECT_EQ(app_.GetOperationRecord().definition, OnPrinter::kNo);
        EXPECT_EQ(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);
        EXPECT_EQ(app_.Media().list.size(), 3u);
    }
}

// The entry saved before a page changed the printer goes back at Cancel; one that cannot is
// kept for the next Cancel, and the operator hears that the printer still holds the change.
TEST_F(AbandonSimTest, ASavedEntryThatCannotGoBackIsKeptForTheNextCancel) {
    std::string saved;
    ASSERT_NO_FATAL_FAILURE(CalibrationOnThePrinter(&saved));

    for (const char* target : {SIM_TARGET_OPEN_SESSION, SIM_TARGET_JOB_DATA}) {
        SCOPED_TRACE(target);
        sim_.Fault(target, kSimFaultFail, 7);
        sim_.Fault(target, kSimFaultFail, 7);
        seams_.AnswerMessageBox(IDOK);
        EXPECT_EQ(AbandonOperation(), kResultNotPutBack);
        EXPECT_EQ(seams_.MessageBoxTexts().back(), LoadedText(IDS_EDITED_NOT_RESTORED));
        EXPECT_EQ(MitEntryOf(sim_.DumpMit(), 0xFF00)[412], 99);
        EXPECT_EQ(app_.GetOperationRecord().savedEntries.size(), 1u);
        EXPECT_NE(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);
    }
    seams_.AnswerMessageBox(IDOK);
    EXPECT_EQ(AbandonOperation(), 0);
    EXPECT_TRUE(MitEntryOf(sim_.DumpMit(), 0xFF00) == saved);
    EXPECT_TRUE(app_.GetOperationRecord().savedEntries.empty());
    EXPECT_EQ(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);
}

// A calibration whose Execute went through ends its operation: a deletion started next (it
// makes no user medium of its own) and cancelled leaves the calibrated entry on the printer,
// not the one the calibration saved before it changed the printer.
TEST_F(AbandonSimTest, AnEndedOperationLeavesNothingForTheNextCancelToPutBack) {
    std::string before;
    ASSERT_NO_FATAL_FAILURE(CalibrationOnThePrinter(&before));
    app_.GetOperationRecord().definition = OnPrinter::kYes;
    ASSERT_EQ(EndOperation(), 0);

    app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeDeleteUserMedia);
    const size_t boxes = seams_.MessageBoxes().size();
    EXPECT_EQ(AbandonOperation(), 0);
    EXPECT_EQ(MitEntryOf(sim_.DumpMit(), 0xFF00)[412], 99);
    EXPECT_EQ(seams_.MessageBoxes().size(), boxes) << "nothing to put back, nothing to say";
    EXPECT_EQ(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);
}

// The close box on a printer that refuses every session: the abandon's question, then what
// stays on the printer and whether to leave all the same. Declined, the operation stays open
// (not "declined": the printer could not be put back); accepted, it ends with the printer as
// it is. A page's Cancel never leaves so: it says what to do and stays.
TEST_F(AbandonSimTest, TheCloseBoxSaysWhatStaysOnThePrinterAndLeavesWhenTheOperatorAccepts) {
    for (int i = 0; i < 40; ++i)
        sim_.Fault(SIM_TARGET_OPEN_SESSION, kSimFaultFail, 7);
    // The edited medium stays off the panel while the definition is on it.
    const std::string question =
        LoadedFormat(IDS_LEAVE_NOT_PUT_BACK, kSimQueue, "Edited Gloss",
                     LoadedText(IDS_LEFT_DEFINITION) + LoadedText(IDS_LEFT_EDITED_HIDDEN));

    seams_.AnswerMessageBox(IDOK); // the question of string 108
    EXPECT_EQ(LeaveOperation(LeaveWay::kPage), LeaveAnswer::kNotPutBack);
    EXPECT_EQ(seams_.MessageBoxTexts().back(), LoadedText(IDS_DEFINITION_NOT_REMOVED));

    seams_.AnswerMessageBox(IDOK);
    seams_.AnswerMessageBox(IDCANCEL);
    const size_t before = seams_.MessageBoxes().size();
    EXPECT_EQ(LeaveOperation(LeaveWay::kCloseBox), LeaveAnswer::kNotPutBack);
    std::vector<std::string> texts = seams_.MessageBoxTexts();
    texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(texts, (std::vector<std::string>{LoadedText(IDS_ABANDON_EDITED_MEDIUM), question}));
    EXPECT_NE(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);

    seams_.AnswerMessageBox(IDOK);
    seams_.AnswerMessageBox(IDOK);
    EXPECT_EQ(LeaveOperation(LeaveWay::kCloseBox), LeaveAnswer::kLeft);
    EXPECT_EQ(seams_.MessageBoxTexts().back(), question);
    EXPECT_EQ(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);
    EXPECT_EQ(app_.Media().list.size(), 3u) << "the list is read again";
    sim_.Requests(true);
    EXPECT_EQ(MitEntryOf(sim_.DumpMit(), 0x9999)[402], 1) << "the printer as it is";
    // What stays on it is kept with the model's files for the next start.
    PrinterOwed owed;
    ASSERT_TRUE(
        ReadPrinterOwed(*app_.FindPrinterModel(nullptr), app_.m_currentPrinter.name, &owed).Ok());
    EXPECT_TRUE(owed.definition);
    EXPECT_TRUE(owed.hasEditedMedium);
    EXPECT_EQ(owed.mediumName, "Edited Gloss");
}

// A put-back whose answer was lost, the printer gone since, may have been taken: the way out
// after it does not say the part stays, but that it may, and leaves the printer as it is.
TEST_F(AbandonSimTest, APutBackWhoseAnswerWasLostIsSaidAsOneThatMayHaveBeenTaken) {
    const struct {
        const char* what;
        uint32_t skip; // the job closes before the lost one: the hide's comes first
        std::string left;
        int definition402, edited402; // what printer-sim holds afterwards
    } cases[] = {
        {"the hide", 0, LoadedText(IDS_LEFT_DEFINITION_MAYBE) + LoadedText(IDS_LEFT_EDITED_HIDDEN),
         0, 0},
        {"the edited medium shown again", 1, LoadedText(IDS_LEFT_EDITED_MAYBE_HIDDEN), 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (app_.GetOperationRecord().definition == OnPrinter::kNo) {
            ASSERT_EQ(app_.GetFunction()->SendUserMediaDefinition(app_.GetUserMedia()), 0);
            app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeEditUserMedia);
        }
        sim_.Fault(SIM_TARGET_JOB_CLOSE, kSimFaultLost, 0, c.skip);
        seams_.AnswerMessageBox(IDOK);
        EXPECT_EQ(LeaveOperation(LeaveWay::kPage), LeaveAnswer::kNotPutBack);

        seams_.AnswerMessageBox(IDOK);
        seams_.AnswerMessageBox(IDOK);
        EXPECT_EQ(LeaveOperation(LeaveWay::kCloseBox), LeaveAnswer::kLeft);
        EXPECT_EQ(seams_.MessageBoxTexts().back(),
                  LoadedFormat(IDS_LEAVE_NOT_PUT_BACK, kSimQueue, "Edited Gloss", c.left));
        sim_.Requests(true); // the printer back
        const std::vector<uint8_t> mit = sim_.DumpMit();
        EXPECT_EQ(MitEntryOf(mit, 0x9999)[402], c.definition402);
        EXPECT_EQ(MitEntryOf(mit, 0xFF00)[402], c.edited402);

        // What may stay is put back at the next connection.
        int next = 0;
        app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeEditMediaList);
        seams_.AnswerMessageBox(IDOK);
        ASSERT_EQ(LoadSelectedPrinterMedia(app_.m_currentPrinter, &next), 0);
        EXPECT_EQ(MitEntryOf(sim_.DumpMit(), 0xFF00)[402], 1);
        app_.GetParamMap()->RemoveParam(kParamOperationMode);
        ASSERT_NO_FATAL_FAILURE(EditTheUserMedium());
    }
}

TEST_F(AbandonSimTest, DecliningKeepsEverything) {
    seams_.AnswerMessageBox(IDCANCEL);
    EXPECT_EQ(AbandonOperation(), kResultCancelled);
    EXPECT_EQ(MitEntryOf(sim_.DumpMit(), 0x9999)[402], 1);
    EXPECT_NE(app_.GetParamMap()->GetParam(kParamOperationMode), nullptr);
}

class ApplySimTest : public OperationsSimTest {
protected:
    void SetUp() override {
        OperationsSimTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartPrinter());
        ASSERT_NO_FATAL_FAILURE(ReadList());
        ASSERT_EQ(app_.GetPrinter()->ConnectByAddress(kSimQueue), 0);
        deletedList_ = model_->Path(kModelDeletedIdList);
        WriteFileBytes(deletedList_, std::string("\x01\x02\0\0", 4));
    }

    std::string deletedList_;
};

// The queue of the simulator's name on the road's driver, whose list of dependent files is
// made one that the registration will not rewrite (other tests may have filled it); the list
// as it was comes back afterwards.
class UnwritableDependentFiles {
public:
    UnwritableDependentFiles() {
        installed_ = InstallPrinterQueue(kSimQueue, kRoadDriver);
        const std::string key = std::string("SYSTEM\\CurrentControlSet\\Control\\Print\\"
                                            "Environments\\Windows x64\\Drivers\\Version-3\\") +
                                kRoadDriver;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_SET_VALUE, &key_) !=
            ERROR_SUCCESS)
            return;
        DWORD size = 0;
        had_ = RegQueryValueExA(key_, kValue, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS;
        saved_.resize(size);
        if (had_ && size > 0)
            RegQueryValueExA(key_, kValue, nullptr, &type_, saved_.data(), &size);
        RegSetValueExA(key_, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
    }
    ~UnwritableDependentFiles() {
        if (!key_)
            return;
        if (had_)
            RegSetValueExA(key_, kValue, 0, type_, saved_.data(),
                           static_cast<DWORD>(saved_.size()));
        else
            RegDeleteValueA(key_, kValue);
        RegCloseKey(key_);
    }
    bool Ready() const { return installed_ && key_; }

private:
    static constexpr const char* kValue = "Dependent Files";
    bool installed_ = false;
    HKEY key_ = nullptr;
    bool had_ = false;
    DWORD type_ = REG_MULTI_SZ;
    std::vector<BYTE> saved_;
};

TEST_F(ApplySimTest, WithThePrinterTheDeletedListGoesAndAFailedRegistrationIsAWarning) {
    UnwritableDependentFiles driver;
    ASSERT_TRUE(driver.Ready());
    bool current = true;
    // Export (mode 3) has no apply step of its own: the rest of the apply is seen alone.
    EXPECT_EQ(ApplyOperationToPrinter(kModeExportArchive, true, &current), 0);
    EXPECT_FALSE(PathExists(deletedList_));
    ASSERT_TRUE(PathExists(DriverFolderCopy(model_->BaseMedName())));
    EXPECT_EQ(ReadFileBytes(DriverFolderCopy(model_->BaseMedName())),
              ReadFileBytes(model_->BaseMedPath()));
    EXPECT_EQ(ReadFileBytes(model_->BaseMedPath())[79], 1) << "the applied mark";
    // The driver's list cannot be rewritten: the registration fails and is told.
    const std::vector<MessageBoxCall> boxes = seams_.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, LoadedText(IDS_CAPTION_WARNING));
    EXPECT_NE(boxes[0].text.find(kSimQueue), std::string::npos) << boxes[0].text;
    const int registration = app_.GetFunction()->AddDriverDependentFile(
        app_.m_currentPrinter, *app_.FindPrinterModel(nullptr));
    ASSERT_NE(registration, 0);
    EXPECT_NE(boxes[0].text.find(GetErrorMessageText(registration).str()), std::string::npos)
        << boxes[0].text;
}

// A profile step that fails after the failed registration: both are the operator's to hear,
// the registration's warning from the operation and the step's code from its caller.
TEST_F(ApplySimTest, AFailedRegistrationIsToldAlsoWhenTheProfilesFailAfterIt) {
    UnwritableDependentFiles driver;
    ASSERT_TRUE(driver.Ready());
    // A shown medium whose print modes the base ".med"'s CLIP data cannot name.
    MediaEntry unnamed = app_.Media().list.front();
    unnamed.clipMediaId = 0x7777;
    unnamed.flags |= kMediaFlagShown;
    app_.Media().list.push_back(unnamed);
    bool current = true;
    EXPECT_EQ(ApplyOperationToPrinter(kModeExportArchive, true, &current), 186);
    const std::vector<MessageBoxCall> boxes = seams_.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(kSimQueue), std::string::npos) << boxes[0].text;
}

TEST_F(ApplySimTest, OnlyTheComputerKeepsTheDeletedListAndSendsNothing) {
    app_.m_currentPrinter.driverName = ""; // no driver: nothing to register
    const uint32_t jobs = sim_.JobCount();
    bool current = true;
    EXPECT_EQ(ApplyOperationToPrinter(kModeExportArchive, false, &current), 0);
    EXPECT_TRUE(PathExists(deletedList_)) << "kept for the next synchronisation";
    EXPECT_EQ(sim_.JobCount(), jobs);
    EXPECT_TRUE(PathExists(DriverFolderCopy(model_->BaseMedName())));
    EXPECT_TRUE(seams_.MessageBoxes().empty());
}

// A deletion writes the model's files before the printer: a table that does not reach the
// printer leaves it behind them, marked with the files (a restart knows it), and the next
// table sent clears the mark.
TEST_F(ApplySimTest, ADeletionWhoseTableFailsLeavesThePrinterMarkedBehindItsFiles) {
    MediaList* selected = app_.GetParamMap()->GetMediaList(kParamSelectedMedia);
    ASSERT_NE(selected, nullptr);
    selected->assign(1, app_.Media().list[2]); // the user medium 0xFF00
    DeleteFileA(deletedList_.c_str());         // the deletion's own list, nothing else in it
    const c_printer_model& model = *app_.FindPrinterModel(nullptr);
    ASSERT_FALSE(IsPrinterBehindFiles(model, kSimQueue));
    sim_.Fault(SIM_TARGET_JOB_DATA, kSimFaultDrop);
    bool current = true;
    EXPECT_NE(ApplyOperationToPrinter(kModeDeleteUserMedia, true, &current), 0);
    EXPECT_FALSE(MitEntryOf(sim_.DumpMit(), 0xFF00).empty()) << "the printer keeps it";
    EXPECT_TRUE(IsPrinterBehindFiles(model, kSimQueue));
    EXPECT_FALSE(IsPrinterBehindFiles(model, "Another Queue"));

    EXPECT_EQ(ApplyOperationToPrinter(kModeEditMediaList, true, &current), 0);
    EXPECT_TRUE(MitEntryOf(sim_.DumpMit(), 0xFF00).empty());
    EXPECT_FALSE(IsPrinterBehindFiles(model, kSimQueue));
}

// While the printer's note says something of an earlier operation's stands on the printer, or
// the note cannot be read or is damaged, the media list is never called up to date, though the
// printer's table is the files' own; the connection names the note it cannot read and why.
TEST_F(ApplySimTest, WhatThePrinterMayStillOweKeepsTheListFromBeingUpToDate) {
    const c_printer_model& model = *app_.FindPrinterModel(nullptr);
    const std::string note = PrinterBehindFilesPath(model).str();
    const std::string printer = kSimQueue;
    bool current = false;
    DeleteFileA(note.c_str());
    ASSERT_EQ(ApplyOperationToPrinter(kModeEditMediaList, true, &current), 0);
    ASSERT_EQ(ApplyOperationToPrinter(kModeEditMediaList, true, &current), 0);
    ASSERT_TRUE(current) << "the printer holds the files' table";

    const struct {
        const char* what;
        std::string bytes;
        bool held;  // another program keeps the note open
        UINT cause; // what the connection says of the note; 0: it reads
    } cases[] = {
        {"a definition left on the panel",
         printer + "\tmedium Canvas Matte\r\n" + printer + "\tdefinition\r\n", false, 0},
        {"a line ended by CR alone", printer + "\r", false, IDS_OWED_FILE_DAMAGED},
        {"a Ctrl-Z at its end", printer + "\r\n\x1a", false, IDS_OWED_FILE_DAMAGED},
        {"a note held open", printer + "\r\n", true, IDS_OWED_FILE_UNREADABLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(note, c.bytes);
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.held) {
            held = CreateFileA(note.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        seams_.AnswerMessageBox(IDOK);
        if (c.cause) {
            const size_t before = seams_.MessageBoxTexts().size();
            EXPECT_TRUE(PutOwedBackOnConnection()) << "the printer may be behind";
            const std::vector<std::string> texts = seams_.MessageBoxTexts();
            ASSERT_GT(texts.size(), before);
            const std::string head = LoadedFormat(c.cause, note, std::string("\x01"));
            EXPECT_EQ(texts[before].substr(0, head.find('\x01')), head.substr(0, head.find('\x01')))
                << texts[before];
        }
        current = true;
        EXPECT_EQ(ApplyOperationToPrinter(kModeEditMediaList, true, &current), 0);
        EXPECT_FALSE(current);
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        app_.GetOperationRecord().Clear();
    }
    DeleteFileA(note.c_str());
}

// A mark that cannot be cleared after a table reached the printer (another program holds the
// file) is said with its file: the next start would warn falsely. The file stays as it was.
TEST_F(ApplySimTest, AMarkThatCannotBeClearedIsSaid) {
    const c_printer_model& model = *app_.FindPrinterModel(nullptr);
    const std::string mark = PrinterBehindFilesPath(model).str();
    ASSERT_TRUE(MarkPrinterBehindFiles(model, kSimQueue, true));
    const std::string before = ReadFileBytes(mark);
    HANDLE held = CreateFileA(mark.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    bool current = true;
    EXPECT_EQ(ApplyOperationToPrinter(kModeEditMediaList, true, &current), 0);
    CloseHandle(held);
    const std::string head = LoadedFormat(IDS_BEHIND_NOT_CLEARED, mark, std::string("\x01"));
    const std::vector<std::string> texts = seams_.MessageBoxTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().substr(0, head.find('\x01')), head.substr(0, head.find('\x01')))
        << texts.back();
    EXPECT_EQ(ReadFileBytes(mark), before);
    EXPECT_TRUE(IsPrinterBehindFiles(model, kSimQueue));
}

// A mark that cannot be written (its place taken by a folder) is said with its file: after a
// restart nothing would warn.
TEST_F(ApplySimTest, AMarkThatCannotBeWrittenIsSaid) {
    MediaList* selected = app_.GetParamMap()->GetMediaList(kParamSelectedMedia);
    ASSERT_NE(selected, nullptr);
    selected->assign(1, app_.Media().list[2]);
    const c_printer_model& model = *app_.FindPrinterModel(nullptr);
    const std::string mark = PrinterBehindFilesPath(model).str();
    ASSERT_TRUE(CreateDirectoryA(mark.c_str(), nullptr)) << mark;
    sim_.Fault(SIM_TARGET_JOB_DATA, kSimFaultDrop);
    bool current = true;
    EXPECT_NE(ApplyOperationToPrinter(kModeDeleteUserMedia, true, &current), 0);
    const std::vector<std::string> texts = seams_.MessageBoxTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), LoadedFormat(IDS_BEHIND_NOT_MARKED, mark)),
              texts.end());
    RemoveDirectoryA(mark.c_str());
}

// The job of the deletion's table opened too late for the library: the printer stays behind
// the files, and Execute again sends the table.
TEST_F(ApplySimTest, ADeletionWhoseJobOpenedTooLateIsSentByTheNextExecute) {
    MediaList* selected = app_.GetParamMap()->GetMediaList(kParamSelectedMedia);
    ASSERT_NE(selected, nullptr);
    selected->assign(1, app_.Media().list[2]);
    DeleteFileA(deletedList_.c_str());
    const c_printer_model& model = *app_.FindPrinterModel(nullptr);
    sim_.Fault(SIM_TARGET_JOB_OPEN, kSimFaultDelay, 6000);
    bool current = true;
    EXPECT_NE(ApplyOperationToPrinter(kModeDeleteUserMedia, true, &current), 0);
    EXPECT_TRUE(IsPrinterBehindFiles(model, kSimQueue));
    EXPECT_EQ(ApplyOperationToPrinter(kModeDeleteUserMedia, true, &current), 0);
    EXPECT_TRUE(MitEntryOf(sim_.DumpMit(), 0xFF00).empty());
    EXPECT_FALSE(IsPrinterBehindFiles(model, kSimQueue));
}

// A file of the apply held open by another program: a reader that lets others write and
// delete (the driver reading its copy, a viewer the base ".med"), or one that lets nobody in
// (a profile another program has open). The file cannot be replaced while it is held: the
// apply fails with the file named, and what the holder reads before and after is the old file
// whole, the installed profile as it was.
class HeldFile {
public:
    HeldFile(const std::string& path, DWORD share) : old_(ReadFileBytes(path)) {
        handle_ =
            CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
        seen_ = ReadSome(old_.size() / 2);
    }
    ~HeldFile() {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE && !old_.empty(); }
    // All that the holder read, from its first read before the apply to the end after it.
    std::string Seen() { return seen_ + ReadSome(SIZE_MAX); }
    const std::string& Old() const { return old_; }

private:
    std::string ReadSome(size_t most) {
        std::string read;
        char buffer[4096];
        DWORD got = 0;
        while (read.size() < most &&
               ReadFile(handle_, buffer,
                        static_cast<DWORD>(std::min(sizeof buffer, most - read.size())), &got,
                        nullptr) &&
               got > 0)
            read.append(buffer, got);
        return read;
    }
    std::string old_, seen_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

TEST_F(ApplySimTest, AFileThatCannotBeReplacedIsTheApplysFailureNamedWithItsFileAndKeptWhole) {
    app_.m_currentPrinter.driverName = ""; // no driver: nothing to register
    const std::string base = model_->BaseMedPath();
    const std::string copy = DriverFolderCopy(model_->BaseMedName());
    // The first medium's print mode names a profile, installed before and new in "icc".
    const std::string icc = std::string(GetProgramPath(kPathIccFolder).GetString()) + "\\";
    char colour[520] = {};
    DWORD size = sizeof colour;
    ASSERT_TRUE(GetColorDirectoryA(nullptr, colour, &size));
    const std::string profile = "Mode50";
    const std::string installed = std::string(colour) + "\\" + profile;
    CreateDirectoryA(icc.c_str(), nullptr);

    const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const struct {
        const char* what;
        std::string held;
        DWORD share;
        int code;
        std::string cause;
    } cases[] = {
        {"the driver's copy", copy, shareAll, kResultDriverCopyFailed,
         LoadedFormat(IDS_START_DRIVER_COPY, base, copy)},
        {"the base .med", base, shareAll, kResultMedRead, LoadedFormat(IDS_CAUSE_FILE, base)},
        {"the new profile", icc + profile, 0, kResultIccNotInstalled,
         LoadedFormat(IDS_CAUSE_FILE, installed)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(copy, std::string(5000, 'o'));
        WriteFileBytes(installed, "installed profile");
        WriteFileBytes(icc + profile, "new profile");
        const std::string baseBefore = ReadFileBytes(base);
        std::string heldBefore;
        {
            HeldFile holder(c.held, c.share);
            ASSERT_TRUE(holder.Held());
            bool current = true;
            EXPECT_EQ(ApplyOperationToPrinter(kModeExportArchive, false, &current), c.code);
            EXPECT_EQ(TakeFailureCause(c.code).str(), c.cause);
            EXPECT_TRUE(holder.Seen() == holder.Old()) << "rewritten under its reader";
            heldBefore = holder.Old();
        }
        EXPECT_TRUE(ReadFileBytes(c.held) == heldBefore) << "rewritten";
        EXPECT_EQ(ReadFileBytes(installed), "installed profile");
        if (c.held != base)
            EXPECT_EQ(ReadFileBytes(base)[79], 1) << "the steps before are done";
        else
            EXPECT_TRUE(ReadFileBytes(base) == baseBefore) << "marked";
        // The step that failed comes again at the next Execute.
        ASSERT_EQ(ApplyOperationToPrinter(kModeExportArchive, false, nullptr), 0);
        EXPECT_TRUE(ReadFileBytes(copy) == ReadFileBytes(base));
        EXPECT_EQ(ReadFileBytes(installed), "new profile");
        WriteFileBytes(base, baseBefore); // each case starts unmarked
    }
    DeleteFileA(installed.c_str());
    DeleteFileA((icc + profile).c_str());
}

TEST_F(ApplySimTest, APrinterThatIsNotReadyStopsBeforeAnythingChanges) {
    const struct {
        int32_t state;
        int result;
    } cases[] = {{0x00080000, kResultPrinterNotReadyState8}, {0x00030000, kResultPrinterNotReady}};
    for (const auto& c : cases) {
        sim_.SetInt("qelvo.PrinterStateAndReason", c.state);
        bool current = false;
        EXPECT_EQ(ApplyOperationToPrinter(kModeExportArchive, true, &current), c.result);
        EXPECT_TRUE(PathExists(deletedList_));
        EXPECT_FALSE(PathExists(DriverFolderCopy(model_->BaseMedName())));
    }
}

} // namespace
