// A user medium carried out and back through a media archive, in the program's main window
// against a printer-sim process: the export page writes its archive, the computer loses the
// medium (or the program's own delete takes it off printer and computer), and the import page
// brings it back through the update confirmation page. The base
// ".med" and "AddedminiMED" then hold it again under its key and names, and the printer the
// base's entry of it. Each page's screenshot is kept (build/screenshots/ArchiveRoad).
#include "tests/ui/archive/ArchivePagesFixture.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TestResources.h"

#include "app/Function.h"
#include "app/ParamMap.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "mediadata/MitImage.h"
#include "resources/ResourceIds.h"
#include "ui/operations/WizardOperations.h"
#include "ui/WizardCaption.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

constexpr uint32_t kUserId = 0xFF01;
constexpr uint8_t kUserSeed = 0x51;

// The stored 16-byte key of the MIT entry (a big-endian image) whose key it is; -1 for none.
int SlotOfKey(const std::vector<uint8_t>& mit, const std::string& key) {
    for (size_t slot = 0; slot < 128; ++slot) {
        const uint8_t* e = mit.data() + 64 + slot * 5880;
        const uint32_t id = (uint32_t{e[0]} << 24) | (e[1] << 16) | (e[2] << 8) | e[3];
        if (id != 0 &&
            std::string(reinterpret_cast<const char*>(e) + MedMediaRecord::kMediaKey, 16) == key)
            return static_cast<int>(slot);
    }
    return -1;
}

class ArchiveRoad : public testing::Test {
protected:
    void SetUp() override {
        ProgramFolderFiles::EnsureInfoFile();
        SetWizardTitle("Road");
        // Every medium shown names its profiles: the apply installs them.
        FixtureMedium vendor = MakeMedium(0x0101, 3, 0x0101);
        vendor.modeNames = {profile_.Name()};
        media_ = {vendor, ArchivedMedium(kUserId, kUserSeed, "Road user", {profile_.Name()})};
        model_.reset(new RoadModel(app_, MedOf(media_), kSimQueue));
        app_.m_infoFile.SetValue("PrinterPanelMax", "20");
        ASSERT_NO_FATAL_FAILURE(sim_.Start(MitOf(media_), "State=0x00060000\r\n"));
        app_.device = &sim_.Device();
        ASSERT_TRUE(wizard_.Open(IDD_PAGE_TOP));
    }
    void TearDown() override {
        DeleteFileA(DriverFolderCopy(model_->BaseMedName()).c_str());
        SetWizardTitle("");
    }

    // What page 140 does once the printer is chosen for the operation, then the hub.
    void ChoosePrinter(int mode) {
        app_.GetParamMap()->SetParamInt(kParamOperationMode, mode);
        int next = 0;
        ASSERT_EQ(LoadSelectedPrinterMedia(app_.m_currentPrinter, &next), 0);
        ASSERT_EQ(next, IDD_PAGE_USER_MEDIA);
        wizard_.Frame().GoToPage(IDD_PAGE_PRINTER_SELECT);
        wizard_.Frame().GoToPage(next);
        ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_USER_MEDIA));
    }
    MediaEntry UserEntry() {
        for (const MediaEntry& e : app_.Media().list)
            if (e.mediaId == kUserId)
                return e;
        ADD_FAILURE() << "no user medium on the list";
        return MediaEntry();
    }
    std::string KeyName() const {
        const std::string key = StoredKey(kUserSeed);
        return MakeKeyMedFileName(
                   MediaKey::FromStored(reinterpret_cast<const uint8_t*>(key.data())))
            .str();
    }
    void ExportUserMedium(const std::string& archives);
    void ImportUserMedium(const std::string& archives, bool onPrinter);
    std::vector<std::string> MiniMeds() {
        return FolderEntries(model_->Folder() + "AddedminiMED\\");
    }

    DisplayFocusLock focus_;
    ProgramResources resources_;
    SeamRecorder seams_;
    ColourProfile profile_{"Road"};
    RoadApp app_;
    SimHarness sim_;
    std::unique_ptr<RoadModel> model_;
    std::vector<FixtureMedium> media_;
    MediaEntry user_;
    RoadWizard wizard_{"ArchiveRoad"};
};

// Export: the user medium chosen on the hub, its archive saved on page 305 into archives.
void ArchiveRoad::ExportUserMedium(const std::string& archives) {
    ASSERT_NO_FATAL_FAILURE(ChoosePrinter(kModeExportArchive));
    user_ = UserEntry();
    app_.GetParamMap()->GetMediaList(kParamSelectedMedia)->assign(1, user_);
    wizard_.Frame().GoToPage(IDD_PAGE_SAVE_AM1);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_SAVE_AM1));
    EXPECT_EQ(wizard_.Cell(IDC_EXPORT_LIST, 0, 0), "Road user.am1");
    wizard_.SetText(IDC_EXPORT_FOLDER, archives);
    seams_.AnswerMessageBox(IDOK);
    wizard_.Click(IDC_EXPORT_SAVE);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_USER_MEDIA)) << BoxTexts(seams_);
    const ParsedArchive archive = ParseArchive(ReadFileBytes(archives + "Road user.am1"));
    ASSERT_EQ(archive.error, "");
    EXPECT_EQ(archive.kind, '4');
    ASSERT_EQ(archive.entries.size(), 2u);
    EXPECT_EQ(archive.entries[0].path, Utf16(KeyName()));
    EXPECT_EQ(archive.entries[1].path, Utf16(profile_.Name()));
}

// Import: page 304 lists the archive by its medium's panel name; Next, then Execute. The base
// ".med" and "AddedminiMED" hold the medium again, same key and names, and the printer holds
// the base ".med"'s entry of it.
void ArchiveRoad::ImportUserMedium(const std::string& archives, bool onPrinter) {
    const std::string key = StoredKey(kUserSeed);
    ASSERT_NO_FATAL_FAILURE(ChoosePrinter(kModeImportArchive));
    ASSERT_EQ(app_.Media().list.size(), 1u);
    ASSERT_EQ(app_.Media().printerOnly.size(), onPrinter ? 1u : 0u);
    app_.GetParamMap()->SetParamString(kParamAddPath, archives.c_str());
    wizard_.Frame().GoToPage(IDD_PAGE_SELECT_AM1);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_SELECT_AM1));
    ASSERT_EQ(wizard_.RowCount(IDC_ARCHIVE_LIST), 1);
    EXPECT_EQ(wizard_.Cell(IDC_ARCHIVE_LIST, 0, 3), "Road user");
    if (onPrinter)
        seams_.AnswerMessageBox(IDOK); // the medium is on the printer already: replace it
    wizard_.Click(IDC_ARCHIVE_NEXT);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_UPDATE_CONFIRMATION)) << BoxTexts(seams_);
    wizard_.Click(IDC_UPDATE_EXECUTE);
    ASSERT_TRUE(wizard_.WaitForPage(IDD_PAGE_USER_MEDIA, 60000)) << BoxTexts(seams_);
    const std::vector<MessageBoxCall> boxes = seams_.MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, LoadedText(IDS_CAPTION_NOTICE)) << boxes.back().text;

    std::vector<uint8_t> section;
    ASSERT_TRUE(CMEDFile(model_->BaseMedPath().c_str()).ReadMitSection(section));
    const int slot = SlotOfKey(section, key);
    ASSERT_GE(slot, 0);
    const std::vector<uint8_t> printer = sim_.DumpMit();
    const int printerSlot = SlotOfKey(printer, key);
    ASSERT_GE(printerSlot, 0);
    auto entry = [](const std::vector<uint8_t>& mit, int at) {
        return std::string(reinterpret_cast<const char*>(mit.data()) + 64 + at * 5880, 5880);
    };
    EXPECT_EQ(entry(printer, printerSlot), entry(section, slot));
    MediaList rebuilt;
    ASSERT_EQ(ReadMediaListFromMed(model_->BaseMedPath().c_str(), rebuilt, nullptr, nullptr, 2), 0);
    ASSERT_EQ(rebuilt.size(), 2u);
    const MediaEntry& back = rebuilt[0].mediaId == 0x0101 ? rebuilt[1] : rebuilt[0];
    EXPECT_EQ(back.panelName.str(), user_.panelName.str());
    EXPECT_EQ(back.mediaName.str(), user_.mediaName.str());
    EXPECT_TRUE(back.mitParams.mediaKey == user_.mitParams.mediaKey);
    EXPECT_EQ(MiniMeds(), (std::vector<std::string>{KeyName()}));
    EXPECT_FALSE(PathExists(ProcessTempFolder() + "ArcvFile"));
}

TEST_F(ArchiveRoad, AnExportedUserMediumComesBackThroughItsArchive) {
    const std::string archives = MakeScratchFolder("road");
    ASSERT_NO_FATAL_FAILURE(ExportUserMedium(archives));

    // This computer loses the medium (its base ".med" as written for the model alone); the
    // printer keeps it, so the import replaces it there.
    WriteFileBytes(model_->BaseMedPath(), MedOf({media_[0]}));
    ASSERT_GE(SlotOfKey(sim_.DumpMit(), StoredKey(kUserSeed)), 0);

    ASSERT_NO_FATAL_FAILURE(ImportUserMedium(archives, true));
}

// The program's own delete takes the medium off the printer and out of the model's files; the
// archive brings it back all the same.
TEST_F(ArchiveRoad, AUserMediumDeletedByTheProgramComesBackThroughItsArchive) {
    const std::string archives = MakeScratchFolder("road");
    ASSERT_NO_FATAL_FAILURE(ExportUserMedium(archives));

    ASSERT_NO_FATAL_FAILURE(ChoosePrinter(kModeDeleteUserMedia));
    app_.GetParamMap()->GetMediaList(kParamSelectedMedia)->assign(1, UserEntry());
    bool tableCurrent = false;
    ASSERT_EQ(ApplyOperationToPrinter(kModeDeleteUserMedia, true, &tableCurrent), 0)
        << BoxTexts(seams_);
    ASSERT_LT(SlotOfKey(sim_.DumpMit(), StoredKey(kUserSeed)), 0);
    ASSERT_TRUE(MiniMeds().empty());

    ASSERT_NO_FATAL_FAILURE(ImportUserMedium(archives, false));
}

} // namespace
