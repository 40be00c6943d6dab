/*
 * Checks how an information file becomes a map of text pairs and, for the derived manager, five
 * integers as well. The tests that load a file write it into a scratch folder, point an object at
 * the path, call Load and then look at the map or the fields. Load passes on what the virtual
 * OnLoaded returns, and an empty path or a missing file ends it before that call. A counting
 * subclass makes this visible.
 */
#include "mediadata/InfoFile.h"

#include "tests/support/InfoFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::InfoFileText;
using testing_support::MakeScratchFolder;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;
using testing_support::WriteInfoFile;

namespace {

// Counts its digests, so a test can tell whether Load reached OnLoaded.
class CountingInfoFile : public c_info_file {
public:
    using c_info_file::c_info_file;
    // Gives back whatever the test has set, so Load's return value can be traced to this call.
    int OnLoaded() override {
        ++loads;
        return result;
    }
    int loads = 0;
    int result = 1;
};

// Writes the text byte for byte, so a case can mix CRLF, LF and a missing last line end.
std::string WriteText(const std::string& text) {
    std::string path = MakeScratchFolder("info") + "vlr_info";
    WriteFileBytes(path, text);
    return path;
}

} // namespace

TEST(InfoFile, LinesSplitAtTheirFirstCommaAndAreTrimmed) {
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, std::string>> expected; // every key of the map
    };
    // Only the first comma splits, so the value of the first case keeps its own comma. A line
    // without a comma is dropped, a repeated key keeps its last value, and an empty key is stored
    // like any other. A leading ; or # does not mark a comment, and vertical tabs and form feeds
    // are trimmed too.
    const Case cases[] = {
        {"Title, Paper, Roll \r\n", {{"Title", "Paper, Roll"}}},
        {" PrinterPanelMax , 20 \n", {{"PrinterPanelMax", "20"}}},
        {"Title=A\r\n\r\n   \r\n\t\r\n", {}},
        {"Title,A\r\nTitle,B\r\n", {{"Title", "B"}}},
        {",empty key\n", {{"", "empty key"}}},
        {"; comment,1\n# also,2\n", {{"; comment", "1"}, {"# also", "2"}}},
        {"Key,\r\n", {{"Key", ""}}},
        {"A,1\nB,2", {{"A", "1"}, {"B", "2"}}}, // last line without a line end
        {"A,1\r\nB,\t2\t\r\n", {{"A", "1"}, {"B", "2"}}},
        {"A,\v1\f\n", {{"A", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary string is gone after this statement, so Load depends on the object holding
        // its own copy of the path.
        c_info_file info(WriteText(c.text).c_str());
        ASSERT_EQ(info.Load(), 1);
        // The count catches pairs that should not be there, such as one made from a line without a
        // comma.
        EXPECT_EQ(info.GetValues().GetCount(), static_cast<INT_PTR>(c.expected.size()));
        for (const auto& [key, value] : c.expected) {
            CString stored;
            // Lookup tells a key stored with empty text from an absent one; GetValue gives empty
            // text for both.
            EXPECT_TRUE(info.GetValues().Lookup(key.c_str(), stored)) << key;
            EXPECT_STREQ(stored, value.c_str());
        }
    }
}

TEST(InfoFile, KeysAreCaseSensitiveAndAbsentKeysGiveEmptyText) {
    c_info_file info(WriteText(InfoFileText({{"Title", "Main"}})).c_str());
    ASSERT_EQ(info.Load(), 1);
    EXPECT_STREQ(info.GetValue("Title"), "Main");
    EXPECT_STREQ(info.GetValue("title"), "");
    EXPECT_STREQ(info.GetValue("Missing"), "");
}

TEST(InfoFile, LoadFailsWithoutReachingOnLoadedForEmptyPathOrMissingFile) {
    CountingInfoFile none;
    EXPECT_EQ(none.Load(), 0);
    CountingInfoFile missing((MakeScratchFolder("info") + "absent").c_str());
    EXPECT_EQ(missing.Load(), 0);
    // Neither counter can fall below zero, so a sum of 0 means that neither object reached
    // OnLoaded.
    EXPECT_EQ(none.loads + missing.loads, 0);
}

TEST(InfoFile, LoadReturnsWhatOnLoadedReturns) {
    CountingInfoFile info(WriteText("A,1\n").c_str());
    // A value other than the usual 1 shows that Load hands the result through and does not just
    // report success.
    info.result = 7;
    EXPECT_EQ(info.Load(), 7);
    EXPECT_EQ(info.loads, 1);
}

TEST(InfoFile, SecondLoadAddsToTheMapAndSetValueStaysInMemory) {
    std::string folder = MakeScratchFolder("info");
    WriteInfoFile(folder + "a", {{"A", "1"}, {"B", "2"}});
    WriteInfoFile(folder + "b", {{"B", "3"}, {"C", "4"}});
    c_info_file info((folder + "a").c_str());
    ASSERT_EQ(info.Load(), 1);
    info.SetValue("D", "5");
    // The second Load reads into the same map: B changes from 2 to 3, C is added, and A and D stay
    // because nothing clears the map.
    info.SetPath((folder + "b").c_str());
    ASSERT_EQ(info.Load(), 1);
    EXPECT_STREQ(info.GetValue("A"), "1");
    EXPECT_STREQ(info.GetValue("B"), "3");
    EXPECT_STREQ(info.GetValue("C"), "4");
    EXPECT_STREQ(info.GetValue("D"), "5");
    EXPECT_EQ(ReadFileBytes(folder + "b"), InfoFileText({{"B", "3"}, {"C", "4"}}));
}

TEST(InfoFile, CopyFromTakesPathAndExactlyTheOtherPairs) {
    c_info_file source("source");
    source.SetValue("A", "1");
    source.SetValue("B", "2");
    c_info_file copy("copy");
    // Z must be gone after the copy; merging the pairs would leave three of them.
    copy.SetValue("Z", "9");
    copy.CopyFrom(source);
    EXPECT_STREQ(copy.GetPath(), "source");
    EXPECT_EQ(copy.GetValues().GetCount(), 2);
    EXPECT_STREQ(copy.GetValue("A"), "1");
    EXPECT_STREQ(copy.GetValue("B"), "2");
    EXPECT_STREQ(copy.GetValue("Z"), "");
}

TEST(InfoFile, OverLongLinesAndStrayBytesAreReadWhole) {
    // A value of a megabyte, a NUL inside a line and a lone CR: nothing is cut short and
    // the lines after them still count.
    std::string big(1 << 20, 'v');
    // The NUL is added as a string of its own, because a literal appended here would end at its
    // first NUL.
    std::string text = "Big," + big + "\r\nNul,a" + std::string(1, '\0') + "b\r\nCr,x\ry\nLast,1";
    c_info_file info(WriteText(text).c_str());
    ASSERT_EQ(info.Load(), 1);
    EXPECT_EQ(info.GetValue("Big").GetLength(), 1 << 20);
    // EXPECT_STREQ compares up to the first NUL, so "a" matches whatever follows it.
    EXPECT_STREQ(info.GetValue("Nul"), "a");
    EXPECT_STREQ(info.GetValue("Cr"), "x\ry");
    EXPECT_STREQ(info.GetValue("Last"), "1");
}

TEST(VLRInfoMgr, UpdateTimeSplitsIntoFiveIntegers) {
    struct Case {
        const char* line; // null: no "UpdateTime" line
        int expected[5];
    };
    // Each number followed by a comma fills the next of the first four integers, and the text left
    // over goes to the fifth. So "30,10" gives 30 first and 10 last, with zeros between. With six
    // numbers the leftover is "3,9", which reads as 3. Text that does not start with a number
    // counts as 0, and "5s" as 5.
    const Case cases[] = {
        {"UpdateTime,30,10,12,5,3", {30, 10, 12, 5, 3}},
        {"UpdateTime,30, 10 ,12,5,3,9", {30, 10, 12, 5, 3}},
        {"UpdateTime,7", {0, 0, 0, 0, 7}},
        {"UpdateTime,30,10", {30, 0, 0, 0, 10}},
        {"UpdateTime,-2,+4,x,5s,", {-2, 4, 0, 5, 0}},
        {"UpdateTime,", {0, 0, 0, 0, 0}},
        {nullptr, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "(absent)");
        CVLRInfoMgr info;
        // Values left from a previous file must not survive into this one.
        info.UpdateWaitBeforeQuery = info.UpdateWaitWhenCurrent = 99;
        // For the null case only the title and a blank line are written, so the 99s must be
        // cleared even when there is nothing to split.
        info.SetPath(
            WriteText(std::string("Title,T\r\n") + (c.line ? c.line : "") + "\r\n").c_str());
        ASSERT_EQ(info.Load(), 1);
        const int got[5] = {info.UpdateWaitBeforeQuery, info.UpdateQueryInterval,
                            info.UpdateQueryCount, info.UpdateWaitAfterSend,
                            info.UpdateWaitWhenCurrent};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(got[i], c.expected[i]) << "integer " << i + 1;
    }
}

TEST(VLRInfoMgr, IsAnInformationFileThroughItsBase) {
    CVLRInfoMgr info;
    c_info_file& base = info;
    base.SetPath(WriteText("UpdateTime,1,2,3,4,5\nTitle,T\n").c_str());
    EXPECT_EQ(base.Load(), 1); // the override runs through the base
    EXPECT_EQ(info.UpdateWaitWhenCurrent, 5);
    // The pairs stay readable from the map after the override has taken its integers.
    EXPECT_STREQ(info.GetValue("Title"), "T");
}
