// The user medium's temporary definition and the reconciliation against a real printer-sim:
// the definition goes in as 0x9999, the edited medium is hidden and its trays told they hold a
// user medium; a printer whose media list cannot be read stops the reconciliation with 159.
#include "app/Function.h"

#include "app/InfoUserMedia.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "tests/app/MediaOpsFixture.h"
#include "tests/support/SimHarness.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPrintFixtures.h"

#include "base/ResultCodes.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

class UserMediaSimTest : public testing::Test {
protected:
    void SetUp() override {
        media = {MakeMedium(50, 3, 50), MakeMedium(0x0101, 3, 0x0101),
                 MakeMedium(0xFF00, 50, 0xFF00)};
        WriteFileBytes(model.BaseMedPath(), MedOf(media));
        ASSERT_EQ(ReadMediaListFromMed(model.BaseMedPath().c_str(), app.Media().list, nullptr,
                                       nullptr, 2),
                  0);
        app.m_uiLanguage = 2;
        // Roll paper and the rear tray hold the edited medium, the front tray another one.
        ASSERT_NO_FATAL_FAILURE(
            sim.Start(MitOf(media), "Trays=201:1:65280;101:1:257;18:1:65280\r\n"));
        ASSERT_EQ(sim.Device().ConnectByAddress(kSimQueue), 0);
        app.device = &sim.Device();
    }

    SimHarness sim;
    MediaOpsApp app;
    ModelFixture model{app, "sim", "10"};
    CFunction& function = *app.GetFunction();
    std::vector<FixtureMedium> media;
};

TEST_F(UserMediaSimTest, TheDefinitionGoesInAs9999AndTheEditedMediumIsHidden) {
    CInfoUserMedia user;
    user.baseMedia = app.Media().list[1];
    user.SetUserMediaEntry(app.Media().list[2]);
    user.mediaName = "Edited Gloss";
    user.panelName = "Edited";
    user.asciiPanelName = "Edited";

    ASSERT_EQ(function.SendUserMediaDefinition(&user), 0);
    EXPECT_EQ(app.GetOperationRecord().definition, OnPrinter::kYes);
    EXPECT_FALSE(sim.Device().IsAdminOpen()) << "the session it opened is closed";

    const std::vector<uint8_t> mit = sim.DumpMit();
    const std::string edited = MitEntryOf(mit, 0xFF00);
    ASSERT_FALSE(edited.empty());
    EXPECT_EQ(edited[402], 0) << "hidden on the panel";
    EXPECT_EQ(edited.substr(403), MitRecordOf(media[2]).substr(403));
    const std::string definition = MitEntryOf(mit, 0x9999);
    ASSERT_FALSE(definition.empty());
    EXPECT_EQ(GetU16BE(definition, 8), 50);
    EXPECT_EQ(GetU16BE(definition, 6), 0x0101);
    EXPECT_EQ(definition[402], 1);
    EXPECT_EQ(definition.substr(384, 16), std::string(16, '\xFF'));
    EXPECT_EQ(definition.substr(380, 4), std::string(4, '\0'));
    EXPECT_EQ(definition[406], 0x21) << "taken from medium 50";
    EXPECT_EQ(definition.substr(32, 7), std::string("Edited\0", 7));

    LoadedMediaRecord* raw = nullptr;
    ASSERT_EQ(sim.Device().OpenAdmin(), 1);
    const int count = sim.Device().GetLoadedMedia(&raw);
    std::unique_ptr<LoadedMediaRecord[]> trays(raw);
    ASSERT_EQ(count, 3);
    // A user medium on a tray is the one under definition while the printer holds it.
    EXPECT_EQ(trays[0].mediumCode, 0x9999);
    EXPECT_EQ(trays[1].mediumCode, 257);
    EXPECT_EQ(trays[2].mediumCode, 0x9999);
}

TEST_F(UserMediaSimTest, ACommittedDefinitionBecomesTheEditedMediumsOwn) {
    ProgramResources resources;
    ASSERT_EQ(app.CreateUserMedia(), 1);
    CInfoUserMedia& user = *app.GetUserMedia();
    user.baseMedia = app.Media().list[1];
    user.SetUserMediaEntry(app.Media().list[2]);
    user.mediaName = "Edited Gloss";
    user.panelName = "Edited";
    user.asciiPanelName = "Edited";
    int rows = 0;
    user.inkLevelText = GetChoiceText(GetChoiceTable(kChoiceInkLevel, rows)[0]);
    ASSERT_EQ(function.SendUserMediaDefinition(&user), 0);
    sim.SetInt("qelvo.PrinterStateAndReason", 6 << 16);

    ASSERT_EQ(function.CommitUserMedia(), 0);
    EXPECT_EQ(user.assignedMediaId, 0xFF00u) << "the edited medium keeps its identifier";
    const std::vector<uint8_t> mit = sim.DumpMit();
    EXPECT_TRUE(MitEntryOf(mit, 0x9999).empty());
    const std::string own = MitEntryOf(mit, 0xFF00);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own[402], 1) << "the definition, not the hidden entry";
    EXPECT_EQ(own.substr(32, 7), std::string("Edited\0", 7));

    LoadedMediaRecord* raw = nullptr;
    ASSERT_EQ(sim.Device().OpenAdmin(), 1);
    const int count = sim.Device().GetLoadedMedia(&raw);
    std::unique_ptr<LoadedMediaRecord[]> trays(raw);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(trays[0].mediumCode, 0xFF00);

    CMEDFile base(model.BaseMedPath().c_str());
    MedMediaRecord record;
    ASSERT_TRUE(base.FindMitEntry(0xFF00, &record));
    const std::string stored(reinterpret_cast<const char*>(record.bytes), MedMediaRecord::kSize);
    EXPECT_EQ(GetU16BE(stored, 6), 0x0101) << "the base medium";
    EXPECT_EQ(stored.substr(384, 16), StoredKey(media[2].keySeed)) << "the edited medium's key";
    EXPECT_EQ(stored.substr(32, 7), std::string("Edited\0", 7));
    EXPECT_FALSE(FileBytes(model.MiniFolder() +
                           MakeKeyMedFileName(user.editedMedia->mitParams.mediaKey).GetString())
                     .empty());
}

// The user medium of an operation, on base medium 0x0101, with its temporary definition on the
// printer; the edited medium 0xFF00 when edited is set.
CInfoUserMedia& DefinedUserMedium(MediaOpsApp& app, bool edited, int inkLevelRow) {
    EXPECT_EQ(app.CreateUserMedia(), 1);
    CInfoUserMedia& user = *app.GetUserMedia();
    user.baseMedia = app.Media().list[1];
    if (edited)
        user.SetUserMediaEntry(app.Media().list[2]);
    user.mediaName = "Edited Gloss";
    user.panelName = "Edited";
    user.asciiPanelName = "Edited";
    int rows = 0;
    user.inkLevelText = GetChoiceText(GetChoiceTable(kChoiceInkLevel, rows)[inkLevelRow]);
    EXPECT_EQ(app.GetFunction()->SendUserMediaDefinition(&user), 0);
    return user;
}

// Everything the computer's files need is tried before the printer takes the medium: an ink
// level without its reference CLIP record leaves the printer holding the definition as it
// did, the files as they were, and the check names what is missing.
TEST_F(UserMediaSimTest, ACommitWhoseFilesCannotBeBuiltLeavesThePrinterAsItWas) {
    ProgramResources resources;
    SeamRecorder seams;
    ProgramFolderFiles files;
    const std::string reference = ProgramFolderFiles::UniqueName("QZWREF") + "U.cip";
    files.Write("Custom\\" + reference, BuildTestPrintClip({{0x0301}, {0x0303}}));
    sim.SetInt("qelvo.PrinterStateAndReason", 6 << 16);
    const struct {
        std::string referenceName;
        UserMediaBuildProblem problem;
    } cases[] = {{"", UserMediaBuildProblem::kNoReferenceClip},
                 {reference, UserMediaBuildProblem::kNoReferenceLevel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.referenceName);
        app.m_infoFile.SetValue("ReferenceCLIPName", c.referenceName.c_str());
        for (bool edited : {false, true}) {
            CInfoUserMedia& user = DefinedUserMedium(app, edited, 2);
            user.inkLevelCode = 0x0302; // the ink-quantity page comes after the registration
            const std::vector<uint8_t> mit = sim.DumpMit();
            const std::string base = FileBytes(model.BaseMedPath());
            UserMediaBuildProblem problem = UserMediaBuildProblem::kNone;
            EXPECT_EQ(function.CheckUserMediaBuild(&user, 0xFF00, &problem), kResultMedWrite);
            EXPECT_EQ(problem, c.problem);

            EXPECT_EQ(function.CommitUserMedia(), kResultMedWrite) << edited;
            EXPECT_TRUE(sim.DumpMit() == mit) << edited;
            EXPECT_EQ(FileBytes(model.BaseMedPath()), base);
            EXPECT_EQ(app.GetOperationRecord().definition, OnPrinter::kYes);
            EXPECT_EQ(app.Media().list.size(), media.size());
        }
    }
    EXPECT_TRUE(seams.MessageBoxes().empty());
}

// The medium's own mini ".med" that cannot be written after the base ".med" was rebuilt: the
// base ".med" goes back to what it was, so that the printer given back and the files agree,
// and the failure is returned.
TEST_F(UserMediaSimTest, AMiniMedThatCannotBeWrittenTakesBackTheBaseMedAndThePrinter) {
    ProgramResources resources;
    SeamRecorder seams;
    sim.SetInt("qelvo.PrinterStateAndReason", 6 << 16);
    CInfoUserMedia& user = DefinedUserMedium(app, true, 0);
    const std::vector<uint8_t> mit = sim.DumpMit();
    const std::string base = FileBytes(model.BaseMedPath());
    // A folder in the place of the medium's file: no file can replace it.
    const std::string blocked =
        model.MiniFolder() + MakeKeyMedFileName(user.editedMedia->mitParams.mediaKey).GetString();
    ASSERT_TRUE(CreateDirectoryA(blocked.c_str(), nullptr));

    EXPECT_EQ(function.CommitUserMedia(), kResultMedWrite);
    EXPECT_EQ(FileBytes(model.BaseMedPath()), base);
    EXPECT_TRUE(sim.DumpMit() == mit) << "the printer holds the definition again";
    EXPECT_EQ(app.GetOperationRecord().definition, OnPrinter::kYes);
    EXPECT_EQ(app.Media().list.size(), media.size());
    ASSERT_EQ(seams.MessageBoxes().size(), 1u);
    EXPECT_EQ(seams.MessageBoxes()[0].text, LoadedText(IDS_COMMIT_TAKEN_BACK));
    RemoveDirectoryA(blocked.c_str());
}

// A step after the fix that still fails gives the printer back its MIT and trays (the fix
// whose answer came too late was made all the same), and the operator hears whether it did,
// with the printer as the cause; trays that alone could not be set back are said on their own.
TEST_F(UserMediaSimTest, AFixThatIsNotConfirmedIsTakenBackAndSaid) {
    ProgramResources resources;
    SeamRecorder seams;
    sim.SetInt("qelvo.PrinterStateAndReason", 6 << 16);
    const struct {
        int jobOpenFaults, trayFaults;
        std::vector<UINT> texts;
    } cases[] = {{0, 0, {IDS_COMMIT_PRINTER_TAKEN_BACK}},
                 {2, 0, {IDS_COMMIT_PRINTER_NOT_TAKEN_BACK}},
                 {0, 2, {IDS_COMMIT_PRINTER_TAKEN_BACK, IDS_TRAYS_NOT_PUT_BACK}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jobOpenFaults);
        SCOPED_TRACE(c.trayFaults);
        DefinedUserMedium(app, true, 0);
        const std::vector<uint8_t> mit = sim.DumpMit();
        const std::string base = FileBytes(model.BaseMedPath());
        const size_t boxes = seams.MessageBoxes().size();
        // Past the reply time-out of the library.
        sim.Fault("qelvo.KTXFixCustomMedia", kSimFaultDelay, 6000);
        for (int i = 0; i < c.jobOpenFaults; ++i)
            sim.Fault(SIM_TARGET_JOB_OPEN, kSimFaultFail, 7);
        for (int i = 0; i < c.trayFaults; ++i)
            sim.Fault("qelvo.KTXSetMediaType", kSimFaultFail, 7);

        EXPECT_EQ(function.CommitUserMedia(), kResultPrinterWrite);
        ASSERT_EQ(seams.MessageBoxes().size(), boxes + c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(seams.MessageBoxes()[boxes + i].text, LoadedText(c.texts[i]));
        EXPECT_EQ(FileBytes(model.BaseMedPath()), base) << "the files never knew it";
        EXPECT_EQ(app.Media().list.size(), media.size());
        const std::vector<uint8_t> now = sim.DumpMit();
        ASSERT_EQ(sim.Device().OpenAdmin(), 1);
        LoadedMediaRecord* raw = nullptr;
        const int count = sim.Device().GetLoadedMedia(&raw);
        std::unique_ptr<LoadedMediaRecord[]> trays(raw);
        ASSERT_EQ(sim.Device().CloseAdmin(), 1);
        ASSERT_EQ(count, 3);
        if (c.jobOpenFaults == 0) {
            EXPECT_TRUE(now == mit);
            EXPECT_EQ(trays[0].mediumCode, c.trayFaults ? 0xFF00 : 0x9999);
            EXPECT_EQ(app.GetOperationRecord().definition, OnPrinter::kYes);
        } else {
            EXPECT_TRUE(MitEntryOf(now, 0x9999).empty()) << "the printer keeps the fix";
            EXPECT_EQ(trays[0].mediumCode, 0xFF00);
        }
    }
}

TEST_F(UserMediaSimTest, AFailingMediaListReadGives159AndChangesNoFile) {
    const std::string mini = model.MiniFolder() + "own.med";
    WriteFileBytes(mini, MedOf({media[2]}, '1'));
    const std::string before = FileBytes(mini), base = FileBytes(model.BaseMedPath());
    MediaIdKey request = {};
    MediaList list = app.Media().list, added;
    sim.Fault("qelvo.MitMediaInfo", kSimFaultFail, 5);
    EXPECT_EQ(function.ReconcileCustomMediaIds(&request, 1, list, added, true), 159);
    EXPECT_EQ(FileBytes(mini), before);
    EXPECT_EQ(FileBytes(model.BaseMedPath()), base);
    EXPECT_TRUE(list == app.Media().list);
    EXPECT_TRUE(added.empty());
}

} // namespace
