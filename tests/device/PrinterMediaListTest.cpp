// LoadPrinterMediaList against a scripted device object: the paths a live simulator cannot
// be made to take (a later definition failing, a session the caller already holds counted
// by calls, a printer without media).
#include "device/PrinterMediaList.h"

#include "tests/device/ScriptedPrinter.h"
#include "tests/support/MediaFileBuilders.h"

#include <gtest/gtest.h>

#include <vector>

using namespace testing_support;

namespace {

MitMediaRecord Record(uint32_t id, uint16_t kind) {
    MitMediaRecord r = {};
    r.mediaId = id;
    r.mediaKind = kind;
    return r;
}

std::vector<uint8_t> Entry(uint32_t id, const std::string& panel) {
    std::string bytes = MedRecordBuilder().MediaId(id).Kind(3).PanelName(2, panel).Build();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

class Progress : public IConnectionProgress {
public:
    void SetProgressPos(int percent) override { positions.push_back(percent); }
    int GetProgressPos() override { return positions.empty() ? 0 : positions.back(); }
    void SetProgressText(const char*) override {}
    std::vector<int> positions;
};

// Holds `count` media with ids from 0x101 upwards, all of kind 3, and stores their definitions
// under the same ids. The model's list stays empty, so the loader finds them all missing.
struct Fixture {
    ScriptedPrinter printer;
    MediaList current;
    MediaList found;
    Progress progress;

    explicit Fixture(int count) {
        for (int i = 1; i <= count; ++i) {
            printer.records.push_back(Record(0x100 + i, 3));
            printer.entries[0x100 + i] = Entry(0x100 + i, "P" + std::to_string(i));
        }
    }
    int Load() { return LoadPrinterMediaList(printer, current, found, &progress, nullptr, 2); }
};

} // namespace

TEST(LoadPrinterMediaList, ThreeMediaMoveTheBarInThirds) {
    Fixture f(3);
    ASSERT_EQ(f.Load(), 0);
    // The step is 100 / 3 cut to 33, so the third medium ends at 99; the closing 100 is a position
    // of its own.
    EXPECT_EQ(f.progress.positions, (std::vector<int>{33, 66, 99, 100}));
    ASSERT_EQ(f.found.size(), 3u);
    EXPECT_STREQ(f.found[2].panelName, "P3");
    EXPECT_EQ(f.printer.closes, 1);
}

TEST(LoadPrinterMediaList, LaterDefinitionFailureClearsTheListAndClosesTheSession) {
    Fixture f(3);
    f.found.push_back(MediaEntry());
    // Keyed by the number of the fetch, not by id: the second fetch, for 0x102, fails. Its 184 is
    // passed on unchanged, and 0x103 is not asked for.
    f.printer.appointFailures[2] = 184;
    EXPECT_EQ(f.Load(), 184);
    EXPECT_TRUE(f.found.empty()) << "the first medium was fetched, then dropped";
    EXPECT_EQ(f.printer.appointed, (std::vector<uint32_t>{0x101, 0x102}));
    EXPECT_EQ(f.printer.closes, 1);
    EXPECT_EQ(f.progress.positions, (std::vector<int>{33, 66}));
}

TEST(LoadPrinterMediaList, SessionHeldByTheCallerStaysOpen) {
    Fixture f(2);
    // An open result of 2 stands for a session that was already there, so the loader must not
    // close it, whether the load succeeds or fails.
    f.printer.openResult = 2;
    EXPECT_EQ(f.Load(), 0);
    EXPECT_EQ(f.printer.closes, 0);
    f.printer.appointFailures[3] = 151; // the first fetch of this second load
    EXPECT_EQ(f.Load(), 151);
    EXPECT_EQ(f.printer.closes, 0);
}

TEST(LoadPrinterMediaList, NoSessionWithAFullPrinterGives152) {
    Fixture f(127);
    f.printer.openResult = 0;
    f.found.push_back(MediaEntry());
    // Starts at 5 to show that the flag is reset even when the load ends before any definition is
    // fetched.
    int32_t trial = 5;
    EXPECT_EQ(LoadPrinterMediaList(f.printer, f.current, f.found, &f.progress, &trial, 2), 152);
    EXPECT_TRUE(f.found.empty());
    EXPECT_EQ(trial, 0);
    EXPECT_TRUE(f.printer.appointed.empty());
    EXPECT_EQ(f.printer.closes, 0);
}

TEST(LoadPrinterMediaList, PrinterWithoutMediaOrWithAnUnreadableList) {
    Fixture empty(0);
    EXPECT_EQ(empty.Load(), 0);
    // Without media there is no share of the bar to hand out, so the closing 100 comes alone.
    EXPECT_EQ(empty.progress.positions, (std::vector<int>{100}));
    EXPECT_EQ(empty.printer.closes, 1);

    // A list that cannot be read is a failed read, not a printer without media.
    Fixture broken(2);
    broken.printer.mediaListFails = true;
    EXPECT_EQ(broken.Load(), 151);
    EXPECT_TRUE(broken.progress.positions.empty());
    EXPECT_EQ(broken.printer.closes, 1);
}

TEST(LoadPrinterMediaList, VendorMediumWithIdZeroIsNeverMissing) {
    Fixture f(0);
    // The model's list is empty, so id 0 would count as missing if it were looked up like the
    // others; it is passed over without a fetch.
    f.printer.records.push_back(Record(0, 3));
    EXPECT_EQ(f.Load(), 0);
    EXPECT_TRUE(f.found.empty());
    EXPECT_TRUE(f.printer.appointed.empty());
}
