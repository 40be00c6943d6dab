/*
 * Checks that a new archive item is empty, and the two functions that classify a path inside a
 * container. One takes the extension and the container's kind character and gives an item kind,
 * the other looks for a region code among the folders.
 */
#include "mediadata/archive/ArchiveItem.h"

#include <gtest/gtest.h>

TEST(ArchiveItem, StartsEmpty) {
    ArchiveItem item;
    EXPECT_TRUE(item.path.IsEmpty() && item.dateText.IsEmpty() && item.containerPath.IsEmpty() &&
                item.displayName.IsEmpty() && item.folderInContainer.IsEmpty());
    EXPECT_EQ(item.kind, 0);
    EXPECT_EQ(item.regionId, 0);
}

// Extensions are compared without case and as a whole: 7A01.MED is a med item, a.medx is not.
TEST(ArchiveItem, KindByExtensionAndContainerKind) {
    const struct {
        const char* path;
        char container;
        int kind;
    } cases[] = {
        {"Model\\common\\base.med", '0', kItemPackageBaseMed},
        {"Model\\7A01.MED", '1', kItemMed},
        {"7A01.med", '4', kItemMed},
        {"a.icc", '4', kItemIcc},
        {"common/US/EN/guide.HTML", '0', kItemHtml},
        {"Model\\JP\\index.csv", '2', kItemCsv},
        {"x.mit", '0', kItemMit},
        {"Model\\README", '0', kItemNoExtension},
        {"folder.d\\README", '0', kItemNoExtension}, // a dot in a folder is no extension
        {"notes.txt", '4', kItemOther},
        {"a.medx", '4', kItemOther},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArchiveItemKindFor(c.path, c.container), c.kind) << c.path;
}

// The first folder goes to the caller and is not searched itself; the search starts at the second,
// so X/sub/EU/a.med still finds EU.
TEST(ArchiveItem, RegionOfTheFoldersBelowTheFirst) {
    const struct {
        const char* path;
        const char* folder;
        int region;
    } cases[] = {
        {"X\\US\\a.med", "X", 2},
        {"X/sub/EU/a.med", "X", 3},
        {"common\\US\\a.med", "common", 0}, // "common" takes no region
        {"X\\a.med", "X", 0},
        {"a.med", "", 0},
        {"X\\AL\\JP\\guide.html", "X", 6}, // the first known one counts
        {"X\\sub\\JP", "X", 0},            // the file's own name is no folder
    };
    for (const auto& c : cases) {
        // Filled beforehand, so that a path without a folder must empty the string rather than
        // leave it.
        CString folder = "left over";
        EXPECT_EQ(ArchiveFolderRegion(c.path, folder), c.region) << c.path;
        EXPECT_STREQ(folder, c.folder) << c.path;
    }
}
