// What the add-media pages work out without a window: which files of a folder are listed, of
// what kind and in what order; the confirmation lines of an Add; the description of a colour
// profile; and the work folders of separate Adds.
#include "ui/pages/AddMediaFiles.h"

#include "tests/app/MediaOpsFixture.h"
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/IccProfileBuilder.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/TempFolder.h"

#include "app/StartUp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

constexpr char kOtherHeader[] = "OTHRHEAD";

std::string Package(char kind, const std::string& header) {
    return ArchiveBuilder().Kind(kind).HeaderId(header).Add("common\\a.txt", "x").Build();
}

std::string Mini(const std::string& header) {
    return MedFileBuilder()
        .HeaderId(header)
        .Kind('1')
        .Mit(MitOf({MakeMedium(0x0201, 3, 0x0201)}))
        .Clip(ClipDataOfMedia({MakeMedium(0x0201, 3, 0x0201)}))
        .Build();
}

struct Listed {
    std::string name;
    int kind;
    bool operator==(const Listed& o) const { return name == o.name && kind == o.kind; }
};

std::vector<Listed> Names(const std::vector<ArchiveItem>& items, const std::string& folder) {
    std::vector<Listed> names;
    for (const ArchiveItem& item : items)
        names.push_back({std::string(item.path.GetString()).substr(folder.size()), item.kind});
    return names;
}

TEST(AddMediaScan, ListsTheFittingFilesByKindThenPath) {
    const std::string folder = MakeScratchFolder("scan");
    // Written out of order, so that the order listed is the scan's own.
    WriteFileBytes(folder + "z_setup.amf", Package('0', kFixtureHeaderId));
    WriteFileBytes(folder + "b_add2.amf", Package('2', kFixtureHeaderId));
    WriteFileBytes(folder + "a_other_setup.amf", Package('0', kOtherHeader));
    WriteFileBytes(folder + "c_add1.amf", Package('1', kFixtureHeaderId));
    WriteFileBytes(folder + "d_add_other.amf", Package('1', kOtherHeader));
    WriteFileBytes(folder + "e_archive.amf", Package('4', kFixtureHeaderId));
    WriteFileBytes(folder + "mini.med", Mini(kFixtureHeaderId));
    WriteFileBytes(folder + "amini.med", Mini(kFixtureHeaderId));
    WriteFileBytes(folder + "other.med", Mini(kOtherHeader));
    WriteFileBytes(folder + "base.med", MedOf({MakeMedium(0x0101, 3, 0x0101)}));
    WriteFileBytes(folder + "long.amfx", Package('1', kFixtureHeaderId));
    WriteFileBytes(folder + "broken.amf", "no package");
    CreateDirectoryA((folder + "x.amf").c_str(), nullptr);

    const std::vector<ArchiveItem> found =
        ScanMediaFolder(folder.c_str(), {kFixtureHeaderId, kOtherHeader}, kFixtureHeaderId);
    EXPECT_EQ(Names(found, folder), (std::vector<Listed>{{"a_other_setup.amf", 1},
                                                         {"z_setup.amf", 1},
                                                         {"b_add2.amf", 2},
                                                         {"c_add1.amf", 2},
                                                         {"amini.med", 5},
                                                         {"mini.med", 5}}));
    for (const ArchiveItem& item : found) {
        const std::string date = item.dateText.GetString();
        EXPECT_EQ(date.size(), 16u) << date;
        EXPECT_EQ(date[4], '/');
        EXPECT_EQ(date[13], ':');
    }
    EXPECT_TRUE(
        ScanMediaFolder(MakeScratchFolder("empty").c_str(), {kFixtureHeaderId}, kFixtureHeaderId)
            .empty());
}

TEST(AddMediaScan, DateTextOfATimeThatCannotBeConverted) {
    FILETIME bad = {0xFFFFFFFF, 0xFFFFFFFF};
    EXPECT_EQ(std::string(FileDateText(bad).GetString()), "0000/00/00 -1:-1");
    SYSTEMTIME t = {2025, 3, 0, 7, 9, 5, 0, 0};
    FILETIME local, utc;
    ASSERT_TRUE(SystemTimeToFileTime(&t, &local));
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
    EXPECT_EQ(std::string(FileDateText(utc).GetString()), "2025/03/07 09:05");
}

ArchiveItem Item(const std::string& path, int kind, const std::string& container = "",
                 int region = 0) {
    ArchiveItem item;
    item.path = path.c_str();
    item.kind = kind;
    item.containerPath = container.c_str();
    item.regionId = region;
    return item;
}

MediaEntry Entry(const std::string& name, const std::string& panel, const std::string& source) {
    MediaEntry e;
    e.mediaName = name.c_str();
    e.panelName = panel.c_str();
    e.sourcePath = source.c_str();
    return e;
}

// Each line as its three columns: "file | media name | panel name".
std::vector<std::string> Lines(const AddConfirmationInput& input) {
    std::vector<std::string> lines;
    const std::vector<ConfirmationRow> composed = ComposeConfirmationRows(input);
    for (size_t i = 0; i < composed.size(); ++i) {
        const ConfirmationRow& row = composed[i];
        const std::string line =
            row.file.str() + " | " + row.mediaName.str() + " | " + row.panelName.str();
        // Every line is followed by an empty one.
        if (i % 2)
            EXPECT_EQ(line, " |  | ") << i;
        else
            lines.push_back(line);
    }
    return lines;
}

class AddConfirmationLines : public testing::Test {
protected:
    AddConfirmationLines() {
        input.chosen = &chosen;
        input.added = &added;
        input.supportFiles = &support;
        input.regionCode = 2; // "US"
        input.uiLanguage = 2; // country "us"
        input.describe = [](const char* path) {
            const std::string p = path;
            return CString(p.find("plain") != std::string::npos ? "" : ("about " + p).c_str());
        };
        input.kindText = [](int kind) {
            return CString(kind == 1 ? "SET" : kind == 2 ? "ADD" : "OTHER");
        };
    }
    std::vector<ArchiveItem> chosen, support;
    MediaList added;
    AddConfirmationInput input;
};

TEST_F(AddConfirmationLines, APackagesMediaStandUnderItAndHideItsProfiles) {
    chosen = {Item("D:\\in\\one.med", 5), Item("D:\\in\\p.amf", 2), Item("D:\\in\\s.amf", 1)};
    support = {Item("W:\\p\\a.med", 5, "D:\\in\\p.amf"), Item("W:\\p\\c.icc", 6, "D:\\in\\p.amf"),
               Item("W:\\p\\b.med", 5, "D:\\in\\p.amf"), Item("W:\\q\\x.med", 5, "D:\\in\\q.amf")};
    added = {Entry("B name", "B", "W:\\p\\b.med"), Entry("Mini", "M", "D:\\in\\one.med"),
             Entry("A name", "A", "W:\\p\\a.med"), Entry("X", "X", "W:\\q\\x.med")};
    EXPECT_EQ(Lines(input),
              (std::vector<std::string>{"- one.med | Mini | M", "- p.amf [ADD] |  | ",
                                        " | A name | A", " | B name | B", "- s.amf [SET] |  | "}));
}

TEST_F(AddConfirmationLines, WithoutMediaProfilesAndGuidesOfTheRegionAndLanguage) {
    const std::string p = "D:\\in\\p.amf";
    chosen = {Item(p, 2)};
    support = {Item("W:\\p\\one.icc", 6, p),
               Item("W:\\p\\plain.icc", 6, p),
               Item("W:\\p\\US\\us\\guide.html", 7, p, 2),
               Item("W:\\p\\AL\\US\\all.html", 7, p, 6),
               Item("W:\\p\\EU\\us\\europe.html", 7, p, 3),
               Item("W:\\p\\US\\fr\\french.html", 7, p, 2),
               Item("W:\\q\\foreign.icc", 6, "D:\\in\\q.amf")};
    EXPECT_EQ(Lines(input),
              (std::vector<std::string>{"- p.amf [ADD] |  | ", "     - ICC Profile |  | ",
                                        "          one.icc [about W:\\p\\one.icc] |  | ",
                                        "          plain.icc [] |  | ", "     - Paper Guide |  | ",
                                        "          guide.html |  | ", "          all.html |  | "}));
}

TEST_F(AddConfirmationLines, FilesOfEqualNamesEachFindTheirOwnMedium) {
    chosen = {Item("D:\\in\\m.med", 5), Item("D:\\in\\m.med", 5), Item("D:\\in\\gone.med", 5)};
    added = {Entry("First", "1", "D:\\in\\m.med"), Entry("Second", "2", "D:\\in\\m.med")};
    EXPECT_EQ(Lines(input),
              (std::vector<std::string>{"- m.med | First | 1", "- m.med | Second | 2"}));
}

TEST(IccProfileDescription, TheTextOfTheDescriptionElement) {
    const std::string folder = MakeScratchFolder("icc");
    WriteFileBytes(folder + "named.icc", IccProfileBytes("Glossy profile"));
    WriteFileBytes(folder + "plain.icc", IccProfileBytes(""));
    WriteFileBytes(folder + "junk.icc", "not a profile at all, not even close to one");
    EXPECT_EQ(std::string(GetIccProfileDescription((folder + "named.icc").c_str()).GetString()),
              "Glossy profile");
    for (const char* name : {"plain.icc", "junk.icc", "missing.icc"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(GetIccProfileDescription((folder + name).c_str()).IsEmpty());
    }
}

TEST(AddWorkFolder, EachAddHasAFolderOfItsOwnBelowTheWorkFolder) {
    CString first, second, work;
    ASSERT_EQ(MakeAddWorkFolder(first), 0);
    ASSERT_EQ(MakeAddWorkFolder(second), 0);
    ASSERT_EQ(GetArchiveWorkFolder(work), 0);
    EXPECT_STRNE(first, second);
    for (const CString& folder : {first, second}) {
        EXPECT_EQ(std::string(folder.GetString()).rfind(work.GetString(), 0), 0u)
            << folder.GetString();
        EXPECT_NE(GetFileAttributesA(folder), INVALID_FILE_ATTRIBUTES) << folder.GetString();
    }
    DeleteArchiveWorkFolder();
}

} // namespace
