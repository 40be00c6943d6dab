// The reconciliation of custom identifiers: model media that collide with the printer's are
// renumbered in their mini ".med" (made from the base ".med" when there is none) and in the
// list; placeholders of the printer take no part; each request gets an identifier of its own;
// a printer whose media cannot be read stops it before anything changes.
#include "app/Function.h"

#include "mediadata/MedMediaList.h"
#include "tests/app/MediaOpsFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

MediaKey KeyOf(uint8_t seed) {
    const std::string stored = StoredKey(seed);
    return MediaKey::FromStored(reinterpret_cast<const uint8_t*>(stored.data()));
}

MediaIdKey Request(uint32_t id, uint8_t seed) {
    MediaIdKey r;
    r.mediaId = id;
    r.mediaKey = KeyOf(seed);
    return r;
}

MediaList ReadList(const std::string& path) {
    MediaList list;
    EXPECT_EQ(ReadMediaListFromMed(path.c_str(), list, nullptr, nullptr, 2), 0) << path;
    return list;
}

class ReconcileTest : public testing::Test {
protected:
    void SetUp() override {
        app.device = &printer;
        app.GetParamMap()->SetParamString("VENDOR_ID_LOWER1", "300");
        app.GetParamMap()->SetParamString("VENDOR_ID_UPPER1", "399");
        // 0xFF00 has its own mini ".med"; 0xFF01, without CLIP record, has none.
        const std::vector<FixtureMedium> media = {MakeMedium(0xFF00, 50, 0xFF00, 0x10),
                                                  MakeMedium(0xFF01, 50, 0, 0x20)};
        WriteFileBytes(model.BaseMedPath(), MedOf({media[0], media[1]}));
        WriteFileBytes(ownMini, MedOf({media[0]}, '1'));
        list = ReadList(model.BaseMedPath());
    }

    StubPrinter printer;
    MediaOpsApp app;
    ModelFixture model{app, "reconcile"};
    CFunction& function = *app.GetFunction();
    std::string ownMini = model.MiniFolder() + "own.med";
    MediaList list, added;
};

TEST_F(ReconcileTest, WithoutThePrinterRequestsGetFreeIdentifiersOfTheirOwn) {
    MediaIdKey requests[] = {Request(0, 0x30), Request(0, 0x40), Request(350, 0x50),
                             Request(0xFF00, 0x60)};
    const MediaList before = list;
    ASSERT_EQ(function.ReconcileCustomMediaIds(requests, 4, list, added, false), 0);
    EXPECT_EQ(requests[0].mediaId, 0xFF02u);
    EXPECT_EQ(requests[1].mediaId, 0xFF03u) << "two requests for one free identifier";
    EXPECT_EQ(requests[2].mediaId, 350u) << "a vendor identifier stays";
    EXPECT_EQ(requests[3].mediaId, 0xFF04u) << "a custom identifier another medium holds";
    EXPECT_EQ(printer.opened, 0);
    EXPECT_TRUE(list == before);
    EXPECT_TRUE(added.empty());
}

TEST_F(ReconcileTest, MediaThePrinterHoldsUnderTheirIdentifiersAreRenumbered) {
    printer.Add(0xFF00, 50, KeyOf(0x70)); // another medium under the first one's identifier
    printer.Add(0xFF01, 50, KeyOf(0x71)); // and under the second one's
    printer.Add(0xFF02, 50,
                MediaKey{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                          0xFF, 0xFF, 0xFF, 0xFF}});
    printer.Add(0xFF03, 3, KeyOf(0x72)); // not a user medium
    MediaIdKey request = Request(0, 0x30);

    ASSERT_EQ(function.ReconcileCustomMediaIds(&request, 1, list, added, true), 0);
    EXPECT_EQ(printer.opened, 1);
    EXPECT_EQ(printer.closed, 1);

    // The placeholder's and the other kind's identifiers are free.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].mediaId, 0xFF02u);
    EXPECT_EQ(list[0].clipMediaId, 0xFF02u);
    EXPECT_EQ(std::string(list[0].sourcePath.GetString()), ownMini);
    EXPECT_EQ(list[1].mediaId, 0xFF03u);
    EXPECT_EQ(list[1].clipMediaId, 0u);
    for (const MediaEntry& e : list) {
        EXPECT_EQ(e.editState, kEditChanged);
        EXPECT_EQ(e.mitPosition, 0);
    }
    EXPECT_EQ(request.mediaId, 0xFF04u);

    // The old CLIP record goes through the unchanged copy; the medium without one has none.
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].mediaId, 0xFF00u);
    EXPECT_EQ(added[0].editState, kEditUnchanged);

    MediaList own = ReadList(ownMini);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].mediaId, 0xFF02u);
    EXPECT_EQ(own[0].clipMediaId, 0xFF02u);
    // The second medium got a mini ".med" named after its key.
    const std::string made = model.MiniFolder() + "202122232425262728292A2B2C2D2E2F.med";
    EXPECT_EQ(std::string(list[1].sourcePath.GetString()), made);
    MediaList second = ReadList(made);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].mediaId, 0xFF03u);
    EXPECT_EQ(second[0].noClipRecord, 1);
    EXPECT_TRUE(second[0].mitParams.mediaKey == KeyOf(0x20));
}

TEST_F(ReconcileTest, APrinterThatCannotBeReadEndsItWith159AndChangesNothing) {
    printer.Add(0xFF00, 50, KeyOf(0x70));
    const std::string mini = FileBytes(ownMini);
    const MediaList before = list;
    MediaIdKey request = Request(0, 0x30);
    printer.failRead = true;
    EXPECT_EQ(function.ReconcileCustomMediaIds(&request, 1, list, added, true), 159);
    EXPECT_EQ(printer.closed, 1) << "the session it opened";
    printer.failRead = false;
    printer.openResult = 0;
    EXPECT_EQ(function.ReconcileCustomMediaIds(&request, 1, list, added, true), 159);
    EXPECT_TRUE(list == before);
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(FileBytes(ownMini), mini);
    EXPECT_EQ(FolderEntries(model.MiniFolder()).size(), 1u);
}

} // namespace
