// The archive export worker over an exporter and a progress window that record what they
// are asked: one archive per medium at its own source path, the text and bar per medium, and
// the first failure ending the run.
#include "device/ExportArchives.h"

#include "resources/ResourceIds.h"

#include "tests/support/ProgramResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

// GetProgressPos answers with the last position set, or 0 before the first, so a worker that
// advances from the current position sees its own updates.
struct RecordingProgress : IConnectionProgress {
    void SetProgressPos(int percent) override { positions.push_back(percent); }
    int GetProgressPos() override { return positions.empty() ? 0 : positions.back(); }
    void SetProgressText(const char* text) override { texts.push_back(text); }
    std::vector<int> positions;
    std::vector<std::string> texts;
};

struct RecordingExporter : IMediaArchiveExporter {
    int ExportMediaToArchive(const MediaEntry& media, const char* archivePath,
                             const char* baseMedPath) override {
        // The id is written in decimal, so 0x101 shows as 257 in the expected lines.
        calls.push_back(std::to_string(media.mediaId) + " " + archivePath + " " + baseMedPath);
        // The call is recorded before the comparison, so failAt counts from 1 and the failing call
        // is itself in the list.
        return calls.size() == failAt ? 171 : 0;
    }
    std::vector<std::string> calls;
    size_t failAt = 0; // 0: never
};

class ExportArchivesTest : public testing::Test {
protected:
    // Calls the thread procedure directly on the test's thread, so the stack context outlives the
    // work and the return value is the thread's exit code.
    unsigned Run(int count) {
        media_.clear();
        for (int k = 1; k <= count; ++k) {
            MediaEntry entry;
            entry.mediaId = 0x100 + k;
            entry.sourcePath.Format("C:\\out\\medium%d.am1", k);
            media_.push_back(entry);
        }
        target_ = {&media_, "C:\\model\\base.med", &exporter_};
        ExportArchivesContext context = {nullptr, &progress_, 0, &target_, 0};
        return ExportArchivesThreadProc(&context);
    }
    std::string Text(int n, int count) {
        // Built from the same string resource as the worker's text, so the wording can change
        // without breaking the tests.
        CString format, text;
        format.LoadString(IDS_EXPORT_ARCHIVE_PROGRESS);
        text.Format(format, n, count);
        return std::string(text);
    }

    ProgramResources resources_;
    MediaList media_;
    ExportArchivesTarget target_ = {};
    RecordingExporter exporter_;
    RecordingProgress progress_;
};

TEST_F(ExportArchivesTest, EachMediumGoesToItsOwnArchiveAndTheBarEndsAt100) {
    EXPECT_EQ(0u, Run(3));
    EXPECT_EQ((std::vector<std::string>{"257 C:\\out\\medium1.am1 C:\\model\\base.med",
                                        "258 C:\\out\\medium2.am1 C:\\model\\base.med",
                                        "259 C:\\out\\medium3.am1 C:\\model\\base.med"}),
              exporter_.calls);
    // The step is 100 / 3 = 33, so three media reach 99 and the 100 is set separately at the end.
    EXPECT_EQ((std::vector<int>{33, 66, 99, 100}), progress_.positions);
    EXPECT_EQ((std::vector<std::string>{Text(1, 3), Text(2, 3), Text(3, 3)}), progress_.texts);
    // Guards the comparison above: if the string failed to load or ignored its numbers, all texts
    // would be equal.
    EXPECT_NE(Text(1, 3), Text(2, 3));
}

TEST_F(ExportArchivesTest, StepIsAtLeastOneAndTheBarStaysBelow100UntilTheEnd) {
    EXPECT_EQ(0u, Run(150));
    // 100 / 150 is 0 and is raised to 1. The first 99 media move the bar from 1 to 99, the other
    // 51 set no position, and the end adds 100, which makes 100 entries.
    ASSERT_EQ(100u, progress_.positions.size());
    EXPECT_EQ(1, progress_.positions.front());
    EXPECT_EQ(99, progress_.positions[98]);
    EXPECT_EQ(100, progress_.positions.back());
    EXPECT_EQ(150u, exporter_.calls.size());
}

TEST_F(ExportArchivesTest, FirstFailureEndsTheRunWithItsCode) {
    exporter_.failAt = 2;
    EXPECT_EQ(171u, Run(3));
    EXPECT_EQ(2u, exporter_.calls.size());
    // The failing second medium adds no 66, yet the bar is still brought to 100.
    EXPECT_EQ((std::vector<int>{33, 100}), progress_.positions);
}

TEST_F(ExportArchivesTest, EmptyListExportsNothing) {
    EXPECT_EQ(0u, Run(0));
    EXPECT_TRUE(exporter_.calls.empty());
    // A count of zero must not be divided by; the run succeeds and just fills the bar.
    EXPECT_EQ(std::vector<int>{100}, progress_.positions);
}

} // namespace
