// What the archive pages decide without their windows: which archives of a folder are listed,
// in which order and whether the model can use them; the proposed archive names; the checks of
// the names the operator leaves on the export page; the pages' run-time class records.
#include "ui/pages/ArchivePageRules.h"
#include "ui/pages/DlgPageSaveAm1.h"
#include "ui/pages/DlgPageSelectAm1.h"

#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/RoadApp.h"
#include "tests/ui/archive/ArchivePagesFixture.h"

#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

class FindMediaArchivesTest : public testing::Test {
protected:
    // Each test gets a model and a scratch folder of its own. The folder path ends in a backslash,
    // so the tests append file names to it directly.
    void SetUp() override {
        ProgramFolderFiles::EnsureInfoFile();
        model_.reset(new RoadModel(app_, MedOf({MakeMedium(0x10, 3, 0x10)}), "Archive Queue"));
        folder_ = MakeScratchFolder("archives");
    }
    // Scans for the test model and returns what FindMediaArchives returns: the number of archives
    // listed, or -1 when no folder is given. The archives themselves land in found_.
    int Find(const char* folder) {
        return FindMediaArchives(*app_.GetFunction(), folder, model_->Name().c_str(), 2, found_);
    }

    // The model is built on app_ and declared after it, so it is destroyed first. Keep this order.
    RoadApp app_;
    std::unique_ptr<RoadModel> model_;
    std::string folder_;
    std::vector<FoundArchive> found_;
};

// Seven entries go into the folder and two come out. Each of the other five fails for a reason of
// its own, so a wrong count points at one rule.
TEST_F(FindMediaArchivesTest, ListsTheUnpackableArchivesInByteOrderWithTheirAvailability) {
    // "Zed" sorts before "other" in byte order, not in the order of letters.
    WriteFileBytes(folder_ + "other.am1",
                   UserArchive(ArchivedMedium(0xFF02, 20, "Other panel"), "OTHRHEAD"));
    WriteFileBytes(folder_ + "Zed.am1", UserArchive(ArchivedMedium(0xFF01, 10, "Zed panel")));
    // Its index is sound and only unpacking fails, so this one shows that a scan does more than
    // read the index.
    WriteFileBytes(folder_ + "broken.am1", UnpackableArchive(ArchivedMedium(0xFF03, 30, "B")));
    // A well-formed archive of kind '1'; the user-media archives that are listed have kind '4'.
    WriteFileBytes(folder_ + "package.am1",
                   ArchiveBuilder()
                       .Kind('1')
                       .Add("p.med", MiniMedOf(ArchivedMedium(0xFF04, 40, "P"), kFixtureHeaderId))
                       .Build());
    WriteFileBytes(folder_ + "notes.txt", "not an archive");
    // A directory whose name matches the pattern must not be taken for an archive.
    CreateDirectoryA((folder_ + "folder.am1").c_str(), nullptr);
    // "*.am1" also matches its short name, which ends in ".AM1".
    WriteFileBytes(folder_ + "longer.am1x", UserArchive(ArchivedMedium(0xFF05, 50, "Longer")));

    ASSERT_EQ(Find(folder_.c_str()), 2);
    ASSERT_EQ(found_.size(), 2u);
    EXPECT_EQ(found_[0].item.path.str(), folder_ + "Zed.am1");
    EXPECT_EQ(found_[1].item.path.str(), folder_ + "other.am1");
    // Both archives are listed, and only the header id tells them apart here: Zed carries the
    // fixture's, other carries "OTHRHEAD".
    EXPECT_TRUE(found_[0].available);
    EXPECT_FALSE(found_[1].available) << "made for another model, with no conversion for it";
    EXPECT_EQ(found_[0].item.displayName.str(), "Zed panel");
    EXPECT_EQ(found_[1].item.displayName.str(), "Other panel");
    for (const FoundArchive& archive : found_) {
        EXPECT_EQ(archive.item.kind, kItemMediaArchive);
        // Only the shape is checked, not the time itself. regex_match needs the whole text to fit,
        // so added seconds would fail.
        EXPECT_TRUE(std::regex_match(archive.item.dateText.str(),
                                     std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d)")))
            << archive.item.dateText.str();
    }
    EXPECT_FALSE(PathExists(ProcessTempFolder() + "ArcvFile")) << "the unpacked files go";
}

// The same archive is available in the test above, so the null model name alone makes the
// difference. It is still listed and counted.
TEST_F(FindMediaArchivesTest, WithoutAModelEveryArchiveIsUnavailable) {
    WriteFileBytes(folder_ + "Zed.am1", UserArchive(ArchivedMedium(0xFF01, 10, "Zed panel")));
    ASSERT_EQ(FindMediaArchives(*app_.GetFunction(), folder_.c_str(), nullptr, 2, found_), 1);
    EXPECT_FALSE(found_[0].available);
}

// Callers can tell "nothing found" (0) from "no folder to look in" (-1); an empty path and a null
// one count alike.
TEST_F(FindMediaArchivesTest, AnEmptyFolderGivesNoneAndNoFolderMinusOne) {
    EXPECT_EQ(Find(folder_.c_str()), 0);
    EXPECT_EQ(Find(""), -1);
    EXPECT_EQ(Find(nullptr), -1);
    EXPECT_TRUE(found_.empty());
}

TEST_F(FindMediaArchivesTest, HostileArchivesAreNotListedAndLeaveNothingOutside) {
    // The process tag in the leaf keeps a file of another test process from being mistaken for one
    // that escaped here.
    const std::string leaf = "hostile" + testing_support::ProgramFolderFiles::ProcessTag() + ".med";
    const std::vector<std::string> paths = HostileEntryPaths(leaf);
    // One archive per path, h0.am1 to h3.am1, around the same usable medium. Only the entry path
    // differs from an archive that would be listed, so the path must be what keeps it out.
    for (size_t i = 0; i < paths.size(); ++i)
        WriteFileBytes(folder_ + "h" + std::to_string(i) + ".am1",
                       UserArchive(ArchivedMedium(0xFF01, 10, "H"), kFixtureHeaderId, paths[i]));
    EXPECT_EQ(Find(folder_.c_str()), 0);

    const std::string temp = ProcessTempFolder();
    const std::string program = ProgramFolderFiles::Folder();
    // The climbing paths would land above the folder they are unpacked into and the rooted ones at
    // the root of a drive, so the likely folders, their parents and the root of C: are all
    // searched.
    for (const std::string& place :
         {folder_, ParentFolder(folder_), temp, ParentFolder(temp),
          ParentFolder(ParentFolder(temp)), program, ParentFolder(program), std::string("C:\\")})
        EXPECT_FALSE(PathExists(place + leaf)) << place;
}

// The proposal follows panelNameEn, not panelName, and both the slash and the comma become
// underscores.
TEST(ArchiveNames, AProposalIsOnePlainFileNameAfterTheAsciiPanelName) {
    MediaEntry medium;
    medium.panelName = "Own/name";
    medium.panelNameEn = "a/b,c";
    EXPECT_EQ(ProposedArchiveName(medium).str(), "a_b_c.am1");
}

TEST(ArchiveNames, TheFirstUnusableNameStopsTheCheck) {
    // Row is the zero-based index of the first bad name; -1 with message 0 means that all names
    // pass. The formatted flag is set for the messages that quote the name. The first case also
    // shows that the extension may be in capitals.
    const struct {
        std::vector<const char*> names;
        int row;
        UINT message;
        bool formatted;
    } cases[] = {
        {{"a_b_c.am1", "A.AM1"}, -1, 0, false},
        {{"ok.am1", "CON.am1"}, 1, IDS_EXPORT_NAME_UNUSABLE, true},
        {{".x.am1"}, 0, IDS_EXPORT_NAME_UNUSABLE, true},
        {{"  "}, 0, IDS_EXPORT_NAME_UNUSABLE, true},
        {{"a\\..\\x.am1"}, 0, IDS_EXPORT_NAME_BAD_CHAR, false},
        {{"x.amf"}, 0, IDS_EXPORT_NOT_AM1, false},
        {{"x"}, 0, IDS_EXPORT_NOT_AM1, false},
        {{"x.am1.txt"}, 0, IDS_EXPORT_NOT_AM1, false},
        {{"x.am1", "y.am1", "x.am1"}, 2, IDS_EXPORT_NAME_TWICE, true},
        // One file on Windows: the second export would replace the first.
        {{"x.am1", "X.am1"}, 1, IDS_EXPORT_NAME_TWICE, true},
        // Stops at the first failure, before the repeat.
        {{"ok.am1", "bad.amf", "ok.am1"}, 1, IDS_EXPORT_NOT_AM1, false},
    };
    for (const auto& c : cases) {
        std::vector<CString> names;
        for (const char* name : c.names)
            names.push_back(name);
        // The last name is enough to identify most cases in a failure's message.
        SCOPED_TRACE(c.names.back());
        const ArchiveNameProblem problem = CheckArchiveNames(names);
        EXPECT_EQ(problem.row, c.row);
        EXPECT_EQ(problem.messageId, c.message);
        EXPECT_EQ(problem.formatted, c.formatted);
    }
}

TEST(ArchivePages, CarryTheirOwnRunTimeClassRecords) {
    // Neither page gets a window; the class records can be read from the bare objects.
    CDlgPageSelectAm1 import(nullptr);
    CDlgPageSaveAm1 exportPage(nullptr);
    const CRuntimeClass* a = import.GetRuntimeClass();
    const CRuntimeClass* b = exportPage.GetRuntimeClass();
    EXPECT_STREQ(a->m_lpszClassName, "CDlgPageSelectAm1");
    EXPECT_STREQ(b->m_lpszClassName, "CDlgPageSaveAm1");
    // A page without a record of its own would answer with its base class's name and size, so both
    // are compared.
    EXPECT_EQ(a->m_nObjectSize, static_cast<int>(sizeof(CDlgPageSelectAm1)));
    EXPECT_EQ(b->m_nObjectSize, static_cast<int>(sizeof(CDlgPageSaveAm1)));
    EXPECT_TRUE(a->IsDerivedFrom(DialogRuntimeClass()));
    // The two pages are siblings: each leads up to the dialog class, not to the other.
    EXPECT_FALSE(a->IsDerivedFrom(b));
}

} // namespace
