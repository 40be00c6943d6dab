// VLR.exe's model set-up on fixture program folders: a set-up package with "region.txt" and a
// pending media archive update the models before the main window opens, a missing region
// file stops the start and keeps every pending file, added mini ".med" files merge into the
// whole base list, and lists that are full are warned about once.
#include "app/StartUp.h"

#include "base/FileUtil.h"
#include "mediadata/MedMediaList.h"
#include "tests/app/MediaOpsFixture.h"
#include "tests/app/StartUpValues.h"
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/ConverterWorld.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// A control of the start page: the main window is up.
constexpr int kStartPageControl = 11312;

FixtureMedium Medium(uint32_t id, uint16_t kind, uint8_t keySeed, bool withClip = true) {
    return MakeMedium(id, kind, withClip ? static_cast<uint16_t>(id) : 0, keySeed);
}

const FixtureMedium kPlain = Medium(0x0101, 3, 0x10);
const FixtureMedium kOther = Medium(0x0102, 3, 0x20);
const FixtureMedium kUserA = Medium(0xFF00, 50, 0x40);
const FixtureMedium kUserB = Medium(0xFF01, 50, 0x50);

std::string MiniOf(const std::vector<FixtureMedium>& media, const std::string& date) {
    return MedFileBuilder()
        .HeaderId(kFixtureHeaderId)
        .Kind('1')
        .CreatedDate(date)
        .Mit(MitOf(media))
        .Clip(ClipDataOfMedia(media))
        .Build();
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<uint32_t> BaseIds(const std::string& path) {
    MediaList list;
    EXPECT_EQ(ReadMediaListFromMed(path.c_str(), list, nullptr, nullptr, 2), 0) << path;
    std::vector<uint32_t> ids;
    for (const MediaEntry& e : list)
        ids.push_back(e.mediaId);
    return ids;
}

InfoPairs ModelInfo(const std::string& model) {
    return {{"DriverName", "Orvik " + model},
            {"MITID", "10"},
            {"MEDHeader", kFixtureHeaderId},
            {"BaseMEDName", "QZW1.med"}};
}

// A set-up package that carries one model: its shared base ".med" and its "prn_info".
std::string SetUpPackage(const std::string& model) {
    return ArchiveBuilder()
        .Kind('0')
        .HeaderId("SETUP000")
        .Add("common\\shared.med", MedOf({kPlain, kOther}))
        .Add(model + "\\prn_info", InfoFileText(ModelInfo(model)))
        .Build();
}

// A user's media archive of the fixture model's header.
std::string UserArchive(const FixtureMedium& medium) {
    return ArchiveBuilder()
        .Kind('4')
        .HeaderId(kFixtureHeaderId)
        .Add("user.med", MedOf({medium}, '1'))
        .Build();
}

class ModelSetupRunTest : public testing::Test {
protected:
    void SetUp() override {
        SetUpStartUpValues();
        WriteInfoFile(
            folder + "vlr_info",
            {{"Title", kProgramTitle}, {"miniMEDPosition", "0"}, {"PrinterPanelMax", "20"}});
    }
    void TearDown() override {
        DeleteValue(kLocaleKey, "LocaleInfo");
        DeleteValue(kOneShotKey, "VlrPrtType");
    }

    // A model folder of the program folder with its base ".med" and "prn_info".
    std::string AddModel(const std::string& name, const std::string& baseMed) {
        const std::string model = folder + name + "\\";
        EXPECT_EQ(EnsureDirectory(model.c_str()), 0);
        EXPECT_EQ(EnsureDirectory((model + "AddedminiMED").c_str()), 0);
        WriteInfoFile(model + "prn_info", ModelInfo(name));
        WriteFileBytes(model + "QZW1.med", baseMed);
        return model;
    }

    void ExpectMainWindow() { ExpectMainWindowAlone(folder, kStartPageControl); }
    std::string WarningBeforeMainWindow() {
        return MessageBeforeMainWindow(folder, kStartPageControl);
    }

    // Starts the program and expects it to end with the code, its text and the cause.
    void ExpectFailure(DWORD code, UINT textId, const std::string& cause) {
        Program program(folder);
        ASSERT_TRUE(program.Started());
        const Window box = program.WaitForMessageOrControl(kStartPageControl);
        ASSERT_TRUE(box.isMessageBox);
        EXPECT_EQ(Narrow(WideText(GetDlgItem(box.handle, 0xFFFF))),
                  LibraryString(textId) + "\n\n" + cause);
        PostMessageA(box.handle, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(program.WaitForExit(), code);
    }

    std::string folder = MakeProgramFolder(true, false);
};

TEST_F(ModelSetupRunTest, TheFirstSetUpPackageAndAPendingArchiveUpdateTheModels) {
    WriteFileBytes(folder + "first.amf", SetUpPackage("VJ628"));
    WriteFileBytes(folder + "second.amf", SetUpPackage("VJ629"));
    WriteFileBytes(folder + "region.txt", "EU\r\n1\r\n");
    WriteFileBytes(folder + "user.am1", UserArchive(kUserA));

    ASSERT_NO_FATAL_FAILURE(ExpectMainWindow());
    // Only one of the two packages was set up; which one the folder listing gave first.
    const bool first = Exists(folder + "VJ628\\prn_info");
    EXPECT_NE(first, Exists(folder + "VJ629\\prn_info"));
    const std::string model = folder + (first ? "VJ628\\" : "VJ629\\");
    EXPECT_EQ(BaseIds(model + "QZW1.med"), (std::vector<uint32_t>{0x0101, 0x0102, 0xFF00}));
    EXPECT_TRUE(Exists(model + "MediaName.def"));
    EXPECT_NE(ReadFileBytes(model + "prn_info").find("MediaArcVersion,"), std::string::npos);
    for (const char* done : {"first.amf", "second.amf", "region.txt", "user.am1"})
        EXPECT_FALSE(Exists(folder + done)) << done;
}

TEST_F(ModelSetupRunTest, ASetUpPackageWithoutAKnownRegionStopsTheStartAndKeepsItsFiles) {
    WriteFileBytes(folder + "first.amf", SetUpPackage("VJ628"));
    WriteFileBytes(folder + "user.am1", UserArchive(kUserA));
    const std::string region = folder + "region.txt";
    // The message says the pending files stay, for there are some.
    const std::string kept = " " + LibraryString(12256);
    ASSERT_NO_FATAL_FAILURE(ExpectFailure(156, 10035, LibraryString(12240, {region}) + kept));
    WriteFileBytes(region, "XX\r\n1\r\n");
    ASSERT_NO_FATAL_FAILURE(ExpectFailure(156, 10035, LibraryString(12244, {region}) + kept));
    for (const char* kept : {"first.amf", "user.am1", "region.txt"})
        EXPECT_TRUE(Exists(folder + kept)) << kept;
    EXPECT_FALSE(Exists(folder + "VJ628"));
}

TEST_F(ModelSetupRunTest, AnArchiveConvertedForOneModelStaysAsItCameForTheNext) {
    // TX10 and TX11 take archives of SR20 converted, SR20 takes them as they are: in whatever
    // order the models come, one that converted the pending file itself would leave a later
    // one a file of another model.
    ConverterWorld world;
    world.program = folder;
    world.archive = folder + "user.am1";
    world.vlrInfo.push_back({"Title", kProgramTitle});
    world.Install();
    const struct {
        const char* name;
        const char* header;
        bool converts;
    } others[] = {{"TX11", "TX11HEAD", true}, {"SR20", "SR20HEAD", false}};
    std::vector<std::string> bases = {folder + "TX10\\" + world.baseName};
    for (const auto& o : others) {
        std::string med = world.BaseMed();
        med.replace(15, 8, o.header);
        const std::string model = AddModel(o.name, med);
        InfoPairs info = {{"DriverName", std::string("Orvik ") + o.name},
                          {"MEDHeader", o.header},
                          {"BaseMEDName", "QZW1.med"}};
        if (o.converts)
            info.push_back({"Conversion1", "SR20HEAD,SR30"});
        WriteInfoFile(model + "prn_info", info);
        bases.push_back(model + "QZW1.med");
    }

    ASSERT_NO_FATAL_FAILURE(ExpectMainWindow());
    for (const std::string& base : bases) {
        const std::vector<uint32_t> ids = BaseIds(base);
        EXPECT_NE(std::find(ids.begin(), ids.end(), kConverterUserId), ids.end()) << base;
    }
    EXPECT_FALSE(Exists(world.archive)) << "processed, so removed";
}

TEST_F(ModelSetupRunTest, AddedMiniMedsMergeIntoTheWholeBaseList) {
    // The base ".med" is dated "24/05/01".
    const std::string model = AddModel("VJ628", MedOf({kPlain, kOther, kUserA}));
    WriteFileBytes(model + "AddedminiMED\\new.med", MiniOf({kUserB}, "25/01/01"));
    WriteFileBytes(model + "AddedminiMED\\old.med", MiniOf({kOther}, "20/01/01"));

    ASSERT_NO_FATAL_FAILURE(ExpectMainWindow());
    EXPECT_EQ(BaseIds(model + "QZW1.med"), (std::vector<uint32_t>{0x0101, 0x0102, 0xFF00, 0xFF01}));
    EXPECT_FALSE(Exists(model + "AddedminiMED\\old.med"));
    EXPECT_TRUE(Exists(model + "AddedminiMED\\new.med"));
}

// The warning's second part, naming the media that found no room.
std::string Unplaced(const std::string& names) {
    std::string text = LibraryString(12200);
    const size_t at = text.find("%s");
    return at == std::string::npos ? text : text.replace(at, 2, names);
}

// A package of media added at start-up.
std::string MediaPackage(const std::vector<FixtureMedium>& media) {
    ArchiveBuilder package;
    package.Kind('1').HeaderId(kFixtureHeaderId);
    for (const FixtureMedium& m : media)
        package.Add("common\\" + std::to_string(m.mediaId) + ".med", MedOf({m}, '1'));
    return package.Build();
}

TEST_F(ModelSetupRunTest, PendingMediaPlacedInFrontOfAnEmptyListStartTheProgram) {
    WriteInfoFile(folder + "vlr_info",
                  {{"Title", kProgramTitle}, {"miniMEDPosition", "1"}, {"PrinterPanelMax", "20"}});
    const std::string model = AddModel("VJ628", EmptyBaseMed());
    WriteFileBytes(folder + "add.amf",
                   MediaPackage({Medium(0x0201, 3, 0x21), Medium(0x0202, 3, 0x22)}));
    WriteFileBytes(folder + "user.am1", UserArchive(kUserA));

    const std::vector<uint32_t> expected = {0xFF00, 0x0201, 0x0202};
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_NO_FATAL_FAILURE(ExpectMainWindow());
        EXPECT_EQ(BaseIds(model + "QZW1.med"), expected);
        EXPECT_FALSE(Exists(folder + "add.amf"));
        EXPECT_FALSE(Exists(folder + "user.am1"));
    }
}

TEST_F(ModelSetupRunTest, FullListsAreWarnedAboutOnceAndStillRebuilt) {
    std::vector<FixtureMedium> full = {kPlain};
    for (uint32_t i = 1; full.size() < 127; ++i)
        full.push_back(Medium(0x2000 + i, 3, static_cast<uint8_t>(i), false));
    FixtureMedium renamed = kPlain;
    renamed.panelName = "Renamed";
    std::vector<std::string> models;
    for (const char* name : {"VJ628", "VJ629"}) {
        models.push_back(AddModel(name, MedOf(full)));
        WriteFileBytes(models.back() + "AddedminiMED\\renamed.med", MiniOf({renamed}, "25/02/02"));
        WriteFileBytes(models.back() + "AddedminiMED\\new.med", MiniOf({kUserB}, "25/01/01"));
    }

    // Both models' new medium is named once.
    EXPECT_EQ(WarningBeforeMainWindow(), LibraryString(10036) + "\n\n" + Unplaced("Panel 65281"));
    for (const std::string& model : models) {
        MediaList list;
        ASSERT_EQ(ReadMediaListFromMed((model + "QZW1.med").c_str(), list, nullptr, nullptr, 2), 0);
        EXPECT_EQ(list.size(), 127u);
        EXPECT_EQ(std::string(list[0].panelName.GetString()), "Renamed") << model;
        EXPECT_TRUE(Exists(model + "AddedminiMED\\new.med"));
    }
}

// A full list as the issue met it: a package with a new medium and a replacement of entry 5,
// and a pending archive. The replacement goes in, the files whose media found no room stay
// and are taken in at the first start that finds room.
TEST_F(ModelSetupRunTest, AFullListTakesReplacementsAndKeepsWhatFoundNoRoomForALaterStart) {
    std::vector<FixtureMedium> full = {kPlain};
    for (uint32_t i = 1; full.size() < 127; ++i)
        full.push_back(Medium(0x2000 + i, 3, static_cast<uint8_t>(i), false));
    FixtureMedium renamed = full[5];
    renamed.panelName = "Renamed";
    const std::string model = AddModel("VJ628", MedOf(full));
    WriteFileBytes(folder + "add.amf", MediaPackage({Medium(0x0201, 3, 0x21), renamed}));
    WriteFileBytes(folder + "user.am1", UserArchive(kUserA));

    EXPECT_EQ(WarningBeforeMainWindow(),
              LibraryString(10036) + "\n\n" + Unplaced("Panel 513, Panel 65280"));
    MediaList list;
    ASSERT_EQ(ReadMediaListFromMed((model + "QZW1.med").c_str(), list, nullptr, nullptr, 2), 0);
    ASSERT_EQ(list.size(), 127u);
    EXPECT_EQ(std::string(list[5].panelName.GetString()), "Renamed");
    EXPECT_TRUE(Exists(folder + "add.amf"));
    EXPECT_TRUE(Exists(folder + "user.am1"));

    // Two media deleted meanwhile: the next start takes both in and the files go.
    full.resize(125);
    WriteFileBytes(model + "QZW1.med", MedOf(full));
    ASSERT_NO_FATAL_FAILURE(ExpectMainWindow());
    ASSERT_EQ(ReadMediaListFromMed((model + "QZW1.med").c_str(), list, nullptr, nullptr, 2), 0);
    std::vector<uint32_t> ids;
    for (const MediaEntry& e : list)
        ids.push_back(e.mediaId);
    EXPECT_EQ(ids.size(), 127u);
    EXPECT_NE(std::find(ids.begin(), ids.end(), 0x0201u), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), 0xFF00u), ids.end());
    EXPECT_EQ(std::string(list[5].panelName.GetString()), "Renamed");
    EXPECT_FALSE(Exists(folder + "add.amf"));
    EXPECT_FALSE(Exists(folder + "user.am1"));
}

TEST_F(ModelSetupRunTest, WithAPrinterTypeAFullListEndsTheStartAndThePendingFilesStay) {
    std::vector<FixtureMedium> full = {kPlain};
    for (uint32_t i = 1; full.size() < 127; ++i)
        full.push_back(Medium(0x2000 + i, 3, static_cast<uint8_t>(i), false));
    const std::string model = AddModel("VJ628", MedOf(full));
    WriteFileBytes(model + "AddedminiMED\\new.med", MiniOf({kUserB}, "25/01/01"));
    WriteFileBytes(folder + "other.am1", UserArchive(kUserA));
    SetHklmString(kOneShotKey, "VlrPrtType", "IPv4");
    ASSERT_NO_FATAL_FAILURE(ExpectFailure(165, 10036, Unplaced("Panel 65281")));
    EXPECT_TRUE(Exists(folder + "other.am1")) << "the start ended before it was taken in";
    EXPECT_TRUE(Exists(model + "AddedminiMED\\new.med"));
}

} // namespace
