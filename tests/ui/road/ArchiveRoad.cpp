// The road of a user medium carried out through a media archive and back in, walked by VLR.exe
// itself in a program folder and TEMP of its own over the simulator behind the installed
// queue: the start page, the printer on page 140, the user-media hub; Export to a folder of
// the test's, typed on the export page; Delete and Execute; Import from that folder, chosen in
// the folder picker, Next and Execute. The simulated printer, the model's base ".med" and
// "AddedminiMED" then hold the medium again under its key and names, and the archive work
// folder is gone. Each page's screenshot is kept (build/screenshots/ArchiveRoad).
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/archive/ArchivePagesFixture.h"

#include "app/ErrorMessage.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "mediadata/MitImage.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

constexpr uint32_t kUserId = 0xFF01;
constexpr uint8_t kUserSeed = 0x51;
const char kPanelName[] = "Road user";

// A user medium's own ".med" is named after its key: the 16 stored bytes in hexadecimal.
std::string KeyMedName(uint8_t seed) {
    std::string name;
    for (int i = 0; i < 16; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", (seed + i) & 0xFF);
        name += hex;
    }
    return name + ".med";
}

// The MIT entry (5,880 bytes of a big-endian image) that holds the key; empty for none.
std::string EntryOfKey(const std::vector<uint8_t>& mit, const std::string& key) {
    for (size_t slot = 0; slot < 128 && 64 + (slot + 1) * MedMediaRecord::kSize <= mit.size();
         ++slot) {
        const char* e =
            reinterpret_cast<const char*>(mit.data()) + 64 + slot * MedMediaRecord::kSize;
        const bool used = e[0] || e[1] || e[2] || e[3];
        if (used && std::string(e + MedMediaRecord::kMediaKey, 16) == key)
            return std::string(e, MedMediaRecord::kSize);
    }
    return std::string();
}

std::vector<uint8_t> BaseMit(const std::string& path) {
    std::vector<uint8_t> section;
    EXPECT_TRUE(CMEDFile(path.c_str()).ReadMitSection(section)) << path;
    return section;
}

class ArchiveRoad : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InstallSimQueue()); }
    static void TearDownTestSuite() { RemoveSimQueue(); }

    void SetUp() override {
        // Every medium shown names its profile: the apply installs it, the export carries it.
        FixtureMedium vendor = MakeMedium(0x0101, 3, 0x0101);
        vendor.modeNames = {profile_.Name()};
        // The hub lists a user medium whose CLIP record is of the user range too.
        user_ = MakeMedium(kUserId, 50, static_cast<uint16_t>(kUserId), kUserSeed);
        user_.panelName = kPanelName;
        user_.modeNames = {profile_.Name()};
        const std::vector<FixtureMedium> media = {vendor, user_};
        ASSERT_NO_FATAL_FAILURE(sim_.Start(MitOf(media), "State=0x00060000\r\n"));

        program_ = MakeProgramFolder();
        model_ = MakeProgramModel(program_, baseName_, MedOf(media));
        CreateDirectoryA((model_ + "AddedminiMED").c_str(), nullptr);
        WriteFileBytes(model_ + "AddedminiMED\\" + KeyMedName(kUserSeed),
                       MiniMedOf(user_, kFixtureHeaderId));
        temp_ = MakeScratchFolder("programtemp");
        archives_ = MakeScratchFolder("archives");
    }
    void TearDown() override { DeleteFileA(DriverFolderCopy(baseName_).c_str()); }

    std::string BaseMed() const { return model_ + baseName_; }
    std::vector<std::string> MiniMeds() const { return FolderEntries(model_ + "AddedminiMED\\"); }

    ProgramResources resources_; // the page captions and texts the harness compares
    ColourProfile profile_{"ProgramRoad"};
    SimHarness sim_;
    FixtureMedium user_;
    std::string baseName_ = ProgramFolderFiles::UniqueName("ArchiveRoad") + ".med";
    std::string program_, model_, temp_, archives_;
};

TEST_F(ArchiveRoad, AUserMediumGoesOutToItsArchiveAndComesBackAfterItsDeletion) {
    const std::string key = StoredKey(kUserSeed);
    MediaList before;
    ASSERT_EQ(ReadMediaListFromMed(BaseMed().c_str(), before, nullptr, nullptr, 2), 0);
    ASSERT_EQ(before.size(), 2u);
    const MediaEntry original = before[1];
    ASSERT_EQ(original.mediaId, kUserId);

    RoadProgram vlr(program_, temp_, "ArchiveRoad");
    ASSERT_NO_FATAL_FAILURE(WalkToOperation(vlr, IDC_TOP_USER_MEDIA, IDD_PAGE_USER_MEDIA));
    ASSERT_EQ(vlr.RowCount(IDC_USER_MEDIA_LIST), 1);
    EXPECT_EQ(vlr.Cell(IDC_USER_MEDIA_LIST, 0, 2), kPanelName);

    // Export: the hub's first row is chosen; its archive goes to the folder typed on page 305.
    EXPECT_EQ(ExportFirstUserMedium(vlr, archives_), std::string(kPanelName) + ".am1");
    const ParsedArchive archive =
        ParseArchive(ReadFileBytes(archives_ + kPanelName + std::string(".am1")));
    ASSERT_EQ(archive.error, "");
    EXPECT_EQ(archive.kind, '4');
    ASSERT_EQ(archive.entries.size(), 2u);
    EXPECT_EQ(archive.entries[0].path, Utf16(KeyMedName(kUserSeed)));
    EXPECT_EQ(archive.entries[1].path, Utf16(profile_.Name()));

    // Delete: asked by its names, then executed on page 141; the printer and the model lose it.
    vlr.Click(IDC_USER_MEDIA_DELETE);
    const std::string question = vlr.AnswerMessageBox();
    EXPECT_NE(question.find(kPanelName), std::string::npos) << question;
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION));
    vlr.Click(IDC_UPDATE_EXECUTE);
    ASSERT_EQ(vlr.AnswerMessageBox(), LoadedText(IDS_UPDATED_TABLE_SENT));
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_USER_MEDIA)) << vlr.AnswerMessageBox(0);
    EXPECT_EQ(vlr.RowCount(IDC_USER_MEDIA_LIST), 0);
    vlr.Shot("deleted");
    EXPECT_EQ(EntryOfKey(sim_.DumpMit(), key), "");
    EXPECT_EQ(EntryOfKey(BaseMit(BaseMed()), key), "");
    EXPECT_TRUE(MiniMeds().empty());

    // Import: page 304 lists the archive of the folder chosen in the picker by its medium's
    // panel name; Next, then Execute.
    ASSERT_NO_FATAL_FAILURE(
        ImportArchiveFrom(vlr, archives_, std::string(kPanelName) + ".am1", kPanelName));
    EXPECT_EQ(vlr.RowCount(IDC_USER_MEDIA_LIST), 1);
    vlr.Shot("imported");

    // The model's base ".med" and "AddedminiMED" hold it again, same key and names, and the
    // printer holds the base ".med"'s entry of it.
    const std::string entry = EntryOfKey(BaseMit(BaseMed()), key);
    ASSERT_NE(entry, "");
    EXPECT_EQ(EntryOfKey(sim_.DumpMit(), key), entry);
    MediaList after;
    ASSERT_EQ(ReadMediaListFromMed(BaseMed().c_str(), after, nullptr, nullptr, 2), 0);
    ASSERT_EQ(after.size(), 2u);
    const MediaEntry& back = after[0].mediaId == 0x0101 ? after[1] : after[0];
    EXPECT_EQ(back.panelName.str(), original.panelName.str());
    EXPECT_EQ(back.mediaName.str(), original.mediaName.str());
    EXPECT_TRUE(back.mitParams.mediaKey == original.mitParams.mediaKey);
    EXPECT_EQ(MiniMeds(), (std::vector<std::string>{KeyMedName(kUserSeed)}));
    EXPECT_FALSE(PathExists(temp_ + "ArcvFile"));

    vlr.Click(IDC_PAGE_CANCEL);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_TOP));
    vlr.Click(IDC_TOP_CANCEL);
    EXPECT_EQ(vlr.WaitForExit(), 0u);
}

// An export whose medium names a profile the colour folder lacks says which one and where it
// was looked for; one that names a profile not ending in ".icc" (which no import would list)
// is refused with the name. Neither leaves an archive behind.
TEST_F(ArchiveRoad, AnExportStoppedByAProfileNamesIt) {
    char colour[MAX_PATH] = {};
    DWORD size = sizeof colour;
    ASSERT_TRUE(GetColorDirectoryA(nullptr, colour, &size));
    const std::string missing = "Missing" + profile_.Name();
    const std::string other = profile_.Name().substr(0, profile_.Name().size() - 4) + ".icm";
    WriteFileBytes(std::string(colour) + "\\" + other, "a profile of another extension");
    auto baseNaming = [this](const std::string& mode) {
        FixtureMedium vendor = MakeMedium(0x0101, 3, 0x0101);
        vendor.modeNames = {profile_.Name()};
        FixtureMedium user = user_;
        user.modeNames = {profile_.Name(), mode};
        WriteFileBytes(BaseMed(), MedOf({vendor, user}));
    };
    baseNaming(missing);

    RoadProgram vlr(program_, temp_, "ArchiveRoad");
    ASSERT_NO_FATAL_FAILURE(WalkToOperation(vlr, IDC_TOP_USER_MEDIA, IDD_PAGE_USER_MEDIA));
    vlr.Click(IDC_USER_MEDIA_EXPORT);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_SAVE_AM1));
    vlr.SetText(IDC_EXPORT_FOLDER, archives_);
    const std::string failed = GetErrorMessageText(171).str() + "\n\n";
    vlr.Click(IDC_EXPORT_SAVE);
    EXPECT_EQ(vlr.AnswerMessageBox(),
              failed + LoadedFormat(IDS_CAUSE_PROFILE_MISSING, missing.c_str(), colour));
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_SAVE_AM1));

    baseNaming(other);
    vlr.Click(IDC_EXPORT_SAVE);
    EXPECT_EQ(vlr.AnswerMessageBox(),
              failed + LoadedFormat(IDS_CAUSE_PROFILE_NOT_ICC, other.c_str()));
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_SAVE_AM1));
    EXPECT_TRUE(FolderEntries(archives_).empty());
    DeleteFileA((std::string(colour) + "\\" + other).c_str());

    vlr.Click(IDC_PAGE_CANCEL);
    ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_USER_MEDIA));
}

} // namespace
