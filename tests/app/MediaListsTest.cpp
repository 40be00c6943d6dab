// The media an operation works on start afresh, are told edited, read back from the base
// ".med" and go back to a kept copy as one record: each list, each of the three archive item
// lists and the names distinct, so a list left out or taken for another shows.
#include "app/MediaLists.h"

#include "tests/app/MediaOpsFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

MediaEntry Entry(uint32_t id) {
    MediaEntry e;
    e.mediaId = id;
    e.mediaName = ("Medium " + std::to_string(id)).c_str();
    return e;
}

std::vector<uint32_t> Ids(const MediaList& list) {
    std::vector<uint32_t> ids;
    for (const MediaEntry& e : list)
        ids.push_back(e.mediaId);
    return ids;
}

ArchiveItem Item(const char* path) {
    ArchiveItem item;
    item.path = path;
    return item;
}

std::vector<std::string> Paths(const std::vector<ArchiveItem>& items) {
    std::vector<std::string> paths;
    for (const ArchiveItem& item : items)
        paths.push_back(item.path.GetString());
    return paths;
}

void Name(c_medianame_def& names, const wchar_t* id, const wchar_t* text) {
    MediaNameRecord record = {};
    SetMediaNameText(record, 0, id);
    SetMediaNameText(record, MediaNameTextIndex(1), text);
    names.StoreMediaNameRecord(record);
}

// Every part of the record different from every other.
void Fill(MediaLists& media) {
    media.list = {Entry(11), Entry(12)};
    media.copy = {Entry(21)};
    media.added = {Entry(31)};
    media.printerOnly = {Entry(41)};
    media.archiveItems[kItemsAddedPackages] = {Item("package.amf")};
    media.archiveItems[kItemsSupportFiles] = {Item("profile.icc"), Item("guide.html")};
    media.archiveItems[kItemsAddedMiniMeds] = {Item("mini.med")};
    media.names.SetPath("kept\\MediaName.def");
    Name(media.names, L"0x0101", L"Kept paper");
}

} // namespace

TEST(MediaLists, GoingBackToTheCopyRestoresEveryPartItKept) {
    MediaLists media;
    Fill(media);
    MediaLists::Kept copy;
    media.KeepCopy(copy);
    c_medianame_def keptNames;
    keptNames.MergeMediaNameMap(media.names);

    // A step that changes every part, the names' file among them.
    media.list = {Entry(12)};
    media.added.push_back(Entry(32));
    for (std::vector<ArchiveItem>& items : media.archiveItems)
        items.push_back(Item("new.amf"));
    media.names.RemoveAll();
    Name(media.names, L"0x0102", L"New paper");
    media.names.SetPath("other\\MediaName.def");
    media.copy = {Entry(22)};
    media.printerOnly = {Entry(42)};

    media.BackToCopy(copy);
    EXPECT_EQ(Ids(media.list), (std::vector<uint32_t>{11, 12}));
    EXPECT_EQ(Ids(media.added), std::vector<uint32_t>{31});
    EXPECT_EQ(Paths(media.archiveItems[kItemsAddedPackages]),
              std::vector<std::string>{"package.amf"});
    EXPECT_EQ(Paths(media.archiveItems[kItemsSupportFiles]),
              (std::vector<std::string>{"profile.icc", "guide.html"}));
    EXPECT_EQ(Paths(media.archiveItems[kItemsAddedMiniMeds]), std::vector<std::string>{"mini.med"});
    EXPECT_TRUE(media.names.IsSameMediaNameMap(keptNames));
    EXPECT_EQ(std::string(media.names.GetPath().GetString()), "kept\\MediaName.def");
    // The copy edits are told by and the printer's own media are not the step's.
    EXPECT_EQ(Ids(media.copy), std::vector<uint32_t>{22});
    EXPECT_EQ(Ids(media.printerOnly), std::vector<uint32_t>{42});

    // Going back again gives the same: the copy is not used up.
    media.list.clear();
    media.BackToCopy(copy);
    EXPECT_EQ(Ids(media.list), (std::vector<uint32_t>{11, 12}));
}

TEST(MediaLists, StartingAfreshEmptiesTheOperationsWorkAndKeepsThePrintersMediaAndTheNames) {
    MediaLists media;
    Fill(media);
    media.StartAfresh();
    EXPECT_TRUE(media.list.empty());
    EXPECT_TRUE(media.copy.empty());
    EXPECT_TRUE(media.added.empty());
    for (const std::vector<ArchiveItem>& items : media.archiveItems)
        EXPECT_TRUE(items.empty());
    EXPECT_EQ(Ids(media.printerOnly), std::vector<uint32_t>{41});
    EXPECT_EQ(std::string(media.names.GetPath().GetString()), "kept\\MediaName.def");
    EXPECT_FALSE(media.Edited());
}

TEST(MediaLists, TheListIsEditedWhenItDiffersFromItsCopyOrMediaWereAdded) {
    const struct {
        const char* change;
        MediaList list, copy, added;
        bool edited;
    } cases[] = {
        {"none", {Entry(11), Entry(12)}, {Entry(11), Entry(12)}, {}, false},
        {"reordered", {Entry(12), Entry(11)}, {Entry(11), Entry(12)}, {}, true},
        {"one deleted", {Entry(11)}, {Entry(11), Entry(12)}, {}, true},
        {"a medium replaced in place",
         {Entry(11), Entry(12)},
         {Entry(11), Entry(12)},
         {Entry(12)},
         true},
    };
    for (const auto& c : cases) {
        MediaLists media;
        media.list = c.list;
        media.copy = c.copy;
        media.added = c.added;
        EXPECT_EQ(media.Edited(), c.edited) << c.change;
    }
}

TEST(MediaLists, ReadingTheStoredListMakesItTheCopyAndAFailedReadKeepsTheEdits) {
    const std::string folder = MakeScratchFolder("medialists");
    const std::string base = folder + "base.med";
    WriteFileBytes(base, MedOf({MakeMedium(0x0101, 3, 0x0101), MakeMedium(50, 3, 50)}));
    MediaLists media;
    Fill(media);
    ASSERT_TRUE(media.Edited());

    EXPECT_NE(media.ReadStored((folder + "missing.med").c_str(), 1), 0);
    EXPECT_EQ(Ids(media.copy), std::vector<uint32_t>{21});
    EXPECT_EQ(Ids(media.added), std::vector<uint32_t>{31});

    ASSERT_EQ(media.ReadStored(base.c_str(), 1), 0);
    EXPECT_EQ(Ids(media.list), (std::vector<uint32_t>{0x0101, 50}));
    EXPECT_EQ(Ids(media.copy), Ids(media.list));
    EXPECT_TRUE(media.added.empty());
    EXPECT_FALSE(media.Edited());
    // What the printer holds: the model's list first, then its own media.
    EXPECT_EQ(Ids(media.OnPrinter()), (std::vector<uint32_t>{0x0101, 50, 41}));
}
