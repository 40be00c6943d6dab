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
#include "tests/support/ProgramResources.h"
#include "tests/support/TempFolder.h"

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
        ASSERT_EQ(
            ReadMediaListFromMed(model.BaseMedPath().c_str(), app.m_mediaList, nullptr, nullptr, 2),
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
    user.baseMedia = app.m_mediaList[1];
    user.SetUserMediaEntry(app.m_mediaList[2]);
    user.mediaName = "Edited Gloss";
    user.panelName = "Edited";
    user.asciiPanelName = "Edited";

    ASSERT_EQ(function.SendUserMediaDefinition(&user), 0);
    EXPECT_EQ(user.definitionSent, 1);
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
    user.baseMedia = app.m_mediaList[1];
    user.SetUserMediaEntry(app.m_mediaList[2]);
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

TEST_F(UserMediaSimTest, AFailingMediaListReadGives159AndChangesNoFile) {
    const std::string mini = model.MiniFolder() + "own.med";
    WriteFileBytes(mini, MedOf({media[2]}, '1'));
    const std::string before = FileBytes(mini), base = FileBytes(model.BaseMedPath());
    MediaIdKey request = {};
    MediaList list = app.m_mediaList, added;
    sim.Fault("qelvo.MitMediaInfo", kSimFaultFail, 5);
    EXPECT_EQ(function.ReconcileCustomMediaIds(&request, 1, list, added, true), 159);
    EXPECT_EQ(FileBytes(mini), before);
    EXPECT_EQ(FileBytes(model.BaseMedPath()), base);
    EXPECT_TRUE(list == app.m_mediaList);
    EXPECT_TRUE(added.empty());
}

} // namespace
