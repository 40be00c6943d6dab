// The pieces of the start-up's model set-up over a fixture model: added mini ".med" files
// merged into a list (older ones dropped, a full list warned about), the media of a pending
// package placed in front, support files and help pages copied, and the names of a model's
// files that come from a package kept inside its folder.
#include "app/VelloraApp.h"

#include "base/FileUtil.h"
#include "device/PrinterModel.h"
#include "mediadata/MedMediaList.h"
#include "mediadata/MediaList.h"
#include "tests/app/MediaOpsFixture.h"
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// The id also serves as the 16-bit third argument. The ids used here all fit in 16 bits, so the
// cast drops nothing.
FixtureMedium Medium(uint32_t id, uint16_t kind, uint8_t keySeed) {
    return MakeMedium(id, kind, static_cast<uint16_t>(id), keySeed);
}

// A mini ".med" of one or more media, dated.
std::string MiniOf(const std::vector<FixtureMedium>& media, const std::string& date) {
    // The MIT and the clip data are built from the same vector, so both parts of the file describe
    // the same media in the same order.
    return MedFileBuilder()
        .HeaderId(kFixtureHeaderId)
        .Kind('1')
        .CreatedDate(date)
        .Mit(MitOf(media))
        .Clip(ClipDataOfMedia(media))
        .Build();
}

// Keeps the order of the list, so a comparison with the result checks where each medium stands as
// well as which media are there.
std::vector<uint32_t> IdsOf(const MediaList& list) {
    std::vector<uint32_t> ids;
    for (const MediaEntry& e : list)
        ids.push_back(e.mediaId);
    return ids;
}

// True for a folder as well as a file, since either one has attributes. The tests below use it for
// both.
bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Sorts its own copy, so a check does not depend on the order in which a folder is listed.
// Capitals sort before small letters, which puts "CA" ahead of "keep.txt".
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

const FixtureMedium kPlain = Medium(0x0101, 3, 0x10);
const FixtureMedium kUserA = Medium(0xFF00, 50, 0x40);
// Left out of the base ".med" on purpose: merging it adds an entry, while a file with the id of
// kPlain replaces one.
const FixtureMedium kUserB = Medium(0xFF01, 50, 0x50);

// Each test starts from a list read back from a real base ".med" and passes it through the app's
// set-up calls.
class ModelSetupTest : public testing::Test {
protected:
    void SetUp() override {
        // The base ".med" is dated "24/05/01".
        WriteFileBytes(model.BaseMedPath(), MedOf({kPlain, kUserA}));
        // Leaves the list as 0x0101, 0xFF00, the order that the expectations below build on. A
        // fatal failure here keeps the test body from running.
        ASSERT_EQ(ReadMediaListFromMed(model.BaseMedPath().c_str(), list, nullptr, nullptr, 2), 0);
        app.m_uiLanguage = 2;
        app.m_infoFile.SetValue("PrinterPanelMax", "20");
    }

    // Must stay declared before the model fixture, which is constructed with a reference to it and
    // so also has to be destroyed first.
    MediaOpsApp app;
    ModelFixture model{app, "setup"};
    MediaList list, added;
};

// Three mini files lie around the base date: one older, one newer with a known id, and one newer
// with an unknown id. A single merge therefore shows the drop, the replacement and the addition
// side by side.
TEST_F(ModelSetupTest, MiniMedsReplaceOrJoinTheListAndOlderOnesAreLeftForDeletion) {
    FixtureMedium renamed = kPlain;
    // Only the panel name changes. The id stays 0x0101, so the merge finds the existing entry and
    // the new name shows that it was replaced.
    renamed.panelName = "Renamed";
    WriteFileBytes(model.MiniFolder() + "old.med", MiniOf({kUserA}, "20/01/01"));
    WriteFileBytes(model.MiniFolder() + "renamed.med", MiniOf({renamed}, "25/02/02"));
    WriteFileBytes(model.MiniFolder() + "new.med", MiniOf({kUserB}, "25/01/01"));
    std::vector<CString> older;
    c_medianame_def names;

    // The date passed is that of the base ".med": "20/01/01" falls before it and the two files of
    // 2025 after it. The 1 asks for new media in front.
    ASSERT_EQ(app.MergeAddedMiniMeds(model.MiniFolder().c_str(), list, added, "24/05/01", &older, 1,
                                     &names),
              0);
    // From 0x0101, 0xFF00 the new 0xFF01 goes to the front, while 0x0101 is replaced where it
    // stands and only moves one place because of the insertion.
    EXPECT_EQ(IdsOf(list), (std::vector<uint32_t>{0xFF01, 0x0101, 0xFF00}));
    // The edit state tells the three outcomes apart: 1 for a medium that joined, 3 for one that
    // was replaced, 0 for one left as it was.
    EXPECT_EQ(list[0].editState, 1);
    EXPECT_EQ(std::string(list[1].panelName.GetString()), "Renamed");
    EXPECT_EQ(list[1].editState, 3);
    EXPECT_EQ(list[2].editState, 0) << "the older file is not merged";
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].mediaId, 0x0101u);
    // The second list receives the replaced entry as it was before the merge, so it still has the
    // old panel name and not "Renamed".
    EXPECT_EQ(std::string(added[0].panelName.GetString()), kPlain.panelName);
    ASSERT_EQ(older.size(), 1u);
    // The merge only reports the full path of the older file. Files that were merged stay in the
    // folder too, which is why the second merge below can read them again.
    EXPECT_EQ(std::string(older[0].GetString()), model.MiniFolder() + "old.med");
    EXPECT_NE(names.FindRecord(0x0101), nullptr);

    // Appended at the end when the switch is 0.
    MediaList again;
    // A fresh list is needed, because the first one already holds 0xFF01 and would no longer show
    // where a new medium is put.
    ASSERT_EQ(ReadMediaListFromMed(model.BaseMedPath().c_str(), again, nullptr, nullptr, 2), 0);
    MediaList none;
    // The list of older files and the media names are optional outputs; null is accepted for both.
    ASSERT_EQ(app.MergeAddedMiniMeds(model.MiniFolder().c_str(), again, none, "24/05/01", nullptr,
                                     0, nullptr),
              0);
    // The replaced 0x0101 keeps its first place whatever the switch says; only the new 0xFF01 is
    // affected by it and comes last.
    EXPECT_EQ(IdsOf(again), (std::vector<uint32_t>{0x0101, 0xFF00, 0xFF01}));

    // Newer than the base and with ids the list does not have, so the number of media in the file
    // is what makes the merge below return 160.
    WriteFileBytes(model.MiniFolder() + "two.med",
                   MiniOf({Medium(0xFF05, 50, 0x60), Medium(0xFF06, 50, 0x61)}, "25/01/01"));
    EXPECT_EQ(app.MergeAddedMiniMeds(model.MiniFolder().c_str(), list, added, "24/05/01", nullptr,
                                     0, nullptr),
              160);
    // A null folder has a code of its own, 184, the same one CopySupportFiles gives for a null
    // model.
    EXPECT_EQ(app.MergeAddedMiniMeds(nullptr, list, added, "", nullptr, 0, nullptr), 184);
}

TEST_F(ModelSetupTest, AFullListTakesNoNewMediumButStillTakesReplacements) {
    // The list starts with two media, so the loop adds 125 fillers, for i from 0 to 124, and stops
    // at 127.
    for (uint32_t i = 0; list.size() < 127; ++i) {
        MediaEntry filler;
        // The filler ids run from 0x2000 to 0x207C and meet none of the fixture media, so no merge
        // can take a filler for the medium it replaces.
        filler.mediaId = 0x2000 + i;
        filler.clipMediaId = 0x2000 + i;
        filler.mediaName = ("Filler " + std::to_string(i)).c_str();
        list.push_back(filler);
    }
    FixtureMedium renamed = kPlain;
    renamed.panelName = "Renamed";
    WriteFileBytes(model.MiniFolder() + "renamed.med", MiniOf({renamed}, "25/02/02"));
    WriteFileBytes(model.MiniFolder() + "new.med", MiniOf({kUserB}, "25/01/01"));
    std::vector<CString> older;

    // The result 165 reports the medium that found no room, but it does not undo or prevent the
    // replacement checked below.
    EXPECT_EQ(app.MergeAddedMiniMeds(model.MiniFolder().c_str(), list, added, "24/05/01", &older, 0,
                                     nullptr),
              165);
    EXPECT_EQ(list.size(), 127u);
    // A replacement reuses the place of its entry, so it needs no room in a full list.
    EXPECT_EQ(std::string(list[0].panelName.GetString()), "Renamed");
    EXPECT_TRUE(older.empty()) << "the file that found no room stays for a later start";
    EXPECT_TRUE(Exists(model.MiniFolder() + "new.med"));
}

// Passes a set-up package and an add package in one call, then a file that is no package with the
// strict flag on and off.
TEST_F(ModelSetupTest, APackagesMediaGoInFrontInTheirOwnOrder) {
    const std::string folder = MakeScratchFolder("packages");
    const std::string package = folder + "add.amf";
    WriteFileBytes(package,
                   ArchiveBuilder()
                       .Kind('1')
                       .HeaderId(kFixtureHeaderId)
                       .Add("VJ\\first.med", MiniOf({Medium(0x0201, 3, 0x21)}, "25/01/01"))
                       .Add("VJ\\second.med", MiniOf({Medium(0x0202, 3, 0x22)}, "25/01/01"))
                       .Build());
    const std::string setUp = folder + "setup.amf";
    // Kind '0', a foreign header and no content: it is passed first to show that such a package
    // neither stops the call nor adds media.
    WriteFileBytes(setUp, ArchiveBuilder().Kind('0').HeaderId("ANYHEAD0").Build());
    const std::string broken = folder + "broken.amf";
    WriteFileBytes(broken, "no package");

    // Asks for added media in front. The merge tests above pass this choice as an argument
    // instead.
    app.m_infoFile.SetValue("miniMEDPosition", "1");
    MediaList copy;
    std::vector<ArchiveItem> items;
    CString version = "0000";
    ASSERT_EQ(app.ProcessPackageFilesAtStart({setUp.c_str(), package.c_str()}, list, copy, added,
                                             items, *model.Model(), true, version),
              0);
    // The package's media keep their order as a block. Putting each one in front singly would give
    // 0x0202, 0x0201.
    EXPECT_EQ(IdsOf(list), (std::vector<uint32_t>{0x0201, 0x0202, 0x0101, 0xFF00}));
    // Both items come from the add package, one for each ".med" in it.
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(std::string(version.GetString()), "0001");

    // A file that is no package is told in a strict start, passed over otherwise.
    EXPECT_EQ(app.ProcessPackageFilesAtStart({broken.c_str()}, list, copy, added, items,
                                             *model.Model(), true, version),
              167);
    EXPECT_EQ(app.ProcessPackageFilesAtStart({broken.c_str()}, list, copy, added, items,
                                             *model.Model(), false, version),
              0);
}

// The driver's support folder of a model of this test's own, below the 32-bit Program Files.
TEST_F(ModelSetupTest, HelpPagesOfTheLanguageGoToTheDriversSupportFolders) {
    // Built on the fixture model's name, and used for both the driver name and the support folder.
    // The two must agree, or the copy would go to a folder that the test does not look at.
    const std::string modelName = "Support " + model.Name();
    WriteInfoFile(model.Folder() + "prn_info", {{"DriverName", "Orvik " + modelName},
                                                {"MEDHeader", kFixtureHeaderId},
                                                {"BaseMEDName", "QZW1BASE.med"}});
    // The model keeps what it loaded earlier, so the rewritten prn_info counts only after this
    // call. Here 0 means failure, unlike the app calls in this file.
    ASSERT_NE(model.Model()->LoadModelInfo(model.Name().c_str()), 0);
    const std::string support = FreshDriverSupportFolder(modelName);
    const std::string from = MakeScratchFolder("pages");
    CreateDirectoryA((from + "US").c_str(), nullptr);
    CreateDirectoryA((from + "FR").c_str(), nullptr);
    const std::string mini = from + "extra.med";
    WriteFileBytes(mini, MiniOf({Medium(0x0105, 3, 0x55)}, "25/01/01"));
    auto item = [](const std::string& path, int kind, int region) {
        ArchiveItem i;
        i.path = path.c_str();
        i.kind = kind;
        i.regionId = region;
        return i;
    };
    // With region code 3 the pages of regions 6 and 3 are taken and that of region 1 is not. The
    // two pages named care and entretien share region 3, so only the US or FR folder in their path
    // separates them.
    std::vector<ArchiveItem> items = {item(from + "US\\Paper_Reference_Guide.html", 7, 6),
                                      item(from + "US\\care.html", 7, 3),
                                      item(from + "US\\elsewhere.html", 7, 1),
                                      item(from + "FR\\entretien.html", 7, 3), item(mini, 5, 0)};
    // Only the pages are written here. The ".med" item already has its real content, which "page"
    // would overwrite.
    for (const ArchiveItem& i : items)
        if (i.kind == 7)
            WriteFileBytes(i.path.GetString(), "page");
    app.m_regionCode = 3;
    c_medianame_def names;

    ASSERT_EQ(app.CopySupportFiles(items, model.Model(), &names), 0);
    EXPECT_TRUE(Exists(support + "Paper_Reference_Guide.html"));
    EXPECT_TRUE(Exists(support + "User\\care.html"));
    EXPECT_FALSE(Exists(support + "User\\elsewhere.html")) << "another region";
    EXPECT_FALSE(Exists(support + "User\\entretien.html")) << "another language";
    // An item of kind 5 goes to the model's folder of mini files, not to the support folder, and
    // its medium gets a name record.
    EXPECT_TRUE(Exists(model.MiniFolder() + "extra.med"));
    EXPECT_NE(names.FindRecord(0x0105), nullptr);
    EXPECT_EQ(app.CopySupportFiles(items, nullptr, nullptr), 184);

    // A model name from a package that would climb out of the support folders.
    WriteInfoFile(model.Folder() + "prn_info", {{"DriverName", "Orvik ..\\..\\Elsewhere"},
                                                {"MEDHeader", kFixtureHeaderId},
                                                {"BaseMEDName", "QZW1BASE.med"}});
    // Loading accepts the climbing name, so the refusal with 149 comes from the copy itself.
    ASSERT_NE(model.Model()->LoadModelInfo(model.Name().c_str()), 0);
    EXPECT_EQ(app.CopySupportFiles(items, model.Model(), nullptr), 149);
}

// Runs the same items three times: for one named model, for all models, and without the base
// ".med". Each run is checked against what the one before it left behind.
TEST_F(ModelSetupTest, APackagesModelFoldersRefreshTheProgramAndTheDriversSupportFolders) {
    // An extracted package: "common" with its base ".med", and the folders of two models,
    // each with region folders, ".mit" files and files of its own.
    const std::string root = MakeScratchFolder("package");
    const std::string one = "One" + model.Name(), two = "Two" + model.Name();
    CreateDirectoryA((root + "common").c_str(), nullptr);
    WriteFileBytes(root + "common\\base.med", "base");
    for (const std::string& name : {one, two}) {
        CreateDirectoryA((root + name).c_str(), nullptr);
        for (const char* sub : {"AL", "JP", "US", "EU", "AS", "CA"}) {
            CreateDirectoryA((root + name + "\\" + sub).c_str(), nullptr);
            WriteFileBytes(root + name + "\\" + sub + "\\region.txt", sub);
        }
        WriteFileBytes(root + name + "\\old.mit", "mit");
        WriteFileBytes(root + name + "\\keep.txt", "keep");
    }
    CreateDirectoryA((root + "pages").c_str(), nullptr);
    CreateDirectoryA((root + "pages\\US").c_str(), nullptr);
    CreateDirectoryA((root + "pages\\FR").c_str(), nullptr);
    // The folder in the container ties a page to its model; the path on disk does not, as all
    // pages lie under "pages".
    auto item = [](const std::string& path, int kind, int region, const std::string& folder) {
        ArchiveItem i;
        i.path = path.c_str();
        i.kind = kind;
        i.regionId = region;
        i.folderInContainer = folder.c_str();
        return i;
    };
    // The base ".med" has to stay first: the last run drops it by starting at the second item.
    const std::vector<ArchiveItem> items = {
        item(root + "common\\base.med", kItemPackageBaseMed, 0, "common"),
        item(root + "profile.icc", kItemIcc, 0, ""),
        item(root + "pages\\US\\guide.html", kItemHtml, 6, one),
        item(root + "pages\\US\\care.html", kItemHtml, 3, two),
        item(root + "pages\\US\\far.html", kItemHtml, 1, one),       // another region
        item(root + "pages\\FR\\entretien.html", kItemHtml, 3, one), // another language
    };
    // Starts at 1 because the base ".med" was already written above with its own content.
    for (size_t i = 1; i < items.size(); ++i)
        WriteFileBytes(items[i].path.GetString(), "file");
    app.m_regionCode = 3;
    const std::string program = ProgramFolderFiles::Folder();
    const std::string supportOne = FreshDriverSupportFolder(one),
                      supportTwo = FreshDriverSupportFolder(two);

    // The model named: its folder alone, without region folders and ".mit" files.
    ASSERT_EQ(app.UpdateDriverSupportFolders(items, one.c_str()), 0);
    // Of the six region folders only "CA" stays, along with the plain file. The other five and
    // "old.mit" are left out.
    EXPECT_EQ(Sorted(FolderEntries(program + one + "\\")),
              (std::vector<std::string>{"CA", "keep.txt"}));
    EXPECT_TRUE(Exists(program + one + "\\CA\\region.txt"));
    EXPECT_FALSE(Exists(program + two)) << "another model's folder";
    EXPECT_FALSE(Exists(program + "common"));
    // The profile belongs to no model folder and is copied even when a single model is named.
    EXPECT_TRUE(Exists(program + "icc\\profile.icc"));
    // Of the three pages for this model, region 1 and the FR folder rule out two, which leaves the
    // guide.
    EXPECT_EQ(FolderEntries(supportOne), std::vector<std::string>{"guide.html"});
    EXPECT_TRUE(FolderEntries(supportTwo).empty()) << "a page of another model";
    // The package keeps what it brought.
    EXPECT_TRUE(Exists(root + one + "\\US\\region.txt"));

    // No model named: every model of the package.
    ASSERT_EQ(app.UpdateDriverSupportFolders(items, nullptr), 0);
    EXPECT_EQ(Sorted(FolderEntries(program + two + "\\")),
              (std::vector<std::string>{"CA", "keep.txt"}));
    EXPECT_EQ(FolderEntries(supportTwo), std::vector<std::string>{"care.html"});

    // Without the base ".med" of "common" no folder is taken, support files still are.
    DeleteFolderTree((program + two).c_str());
    // Removes what the second run copied, so the checks below can only be met by the third.
    DeleteFileA((supportTwo + "care.html").c_str());
    // The base ".med" is still on disk under "common"; only its item is missing. The choice to
    // take model folders thus rests on the item list.
    ASSERT_EQ(app.UpdateDriverSupportFolders({items.begin() + 1, items.end()}, nullptr), 0);
    EXPECT_FALSE(Exists(program + two));
    EXPECT_EQ(FolderEntries(supportTwo), std::vector<std::string>{"care.html"});
}

// Tries one plain name, then a parent path, a subfolder, an absolute path and an empty name.
TEST_F(ModelSetupTest, TheBaseMedNameMustBeAPlainFileName) {
    for (const char* name : {"QZW1BASE.med", "..\\up.med", "sub\\in.med", "C:\\abs.med", ""}) {
        WriteInfoFile(model.Folder() + "prn_info",
                      {{"MEDHeader", kFixtureHeaderId}, {"BaseMEDName", name}});
        // Loading succeeds for each of these names. A bad one shows only afterwards, as an empty
        // path from ModelDataPath.
        ASSERT_NE(model.Model()->LoadModelInfo(model.Name().c_str()), 0);
        const CString path = model.Model()->ModelDataPath(kModelBaseMed);
        if (std::string(name) == "QZW1BASE.med")
            EXPECT_EQ(std::string(path.GetString()), model.BaseMedPath());
        else
            EXPECT_TRUE(path.IsEmpty()) << name;
    }
}

} // namespace
