// The parameter file of a test-print job, as the job-data generator reads it: the whole file
// against a golden copy, then the items that depend on the job's values.
#include "device/TestPrint.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using namespace testing_support;

namespace {

// Goes on searching behind the inserted text, never inside it. That matters when the new text
// contains the old one, as with LF replaced by CR CR LF, where the search would otherwise find the
// same LF for ever. The text to find must not be empty, since an empty one matches at every
// position.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The golden file is kept with LF line ends; the program writes CR CR LF (its text-mode
// stream turns every CR LF it is given into CR CR LF).
std::string Golden() {
    // The folder macro is joined directly to the relative path, so it has to end with a separator.
    std::string text =
        ReadFileBytes(std::string(VLR_TEST_SRC_DIR) + "device\\golden\\TestPrint.cfg");
    char user[257] = {}, computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // Both calls read the buffer size from these variables and write a length back, so each needs
    // a variable of its own.
    DWORD userSize = sizeof user, computerSize = sizeof computer;
    GetUserNameA(user, &userSize);
    GetComputerNameA(computer, &computerSize);
    text = Replaced(text, "{TEMP}", ProcessTempFolder());
    text = Replaced(text, "{USER}", user);
    text = Replaced(text, "{COMPUTER}", computer);
    // Expects the golden file to hold bare LFs. One saved with CR LF would come out as CR CR CR LF
    // and differ on every line.
    return Replaced(text, "\n", "\r\r\n");
}

class TestPrintConfig : public testing::Test {
protected:
    // Sets the base job that the tests then vary one item at a time. The golden file matches
    // exactly these values, so a change here has to be made there too.
    void SetUp() override {
        // Each paper source has bounds of its own, so that taking another's shows.
        info_.SetValue("CutTrayWidth_Min", "1000");
        info_.SetValue("CutTrayWidth_Max", "3000");
        info_.SetValue("CutTrayHeight_Min", "500");
        info_.SetValue("CutTrayHeight_Max", "50000");
        info_.SetValue("RollTrayWidth_Min", "1100");
        info_.SetValue("RollTrayWidth_Max", "3100");
        info_.SetValue("RollTrayHeight_Min", "600");
        info_.SetValue("RollTrayHeight_Max", "60000");
        info_.SetValue("FrontTrayWidth_Min", "1200");
        info_.SetValue("FrontTrayWidth_Max", "3200");
        info_.SetValue("FrontTrayHeight_Min", "700");
        info_.SetValue("FrontTrayHeight_Max", "70000");
        // Fills in the file paths, among them the cfgPath that the write tests use; if it fails,
        // the test body is not run.
        ASSERT_TRUE(SetTestPrintPaths(context_, TestPrintJobRecord(), TestPrintClipRecord()));
        // The context holds a pointer, not a copy. The bounds are read through it whenever the
        // text is formatted, so the object has to outlive that use.
        context_.target.printerInfo = &info_;

        settings_.quality = 2;
        settings_.priority = 4;
        settings_.cuttingType = 1;
        settings_.trayAlias = 18;
        settings_.savePaper = 1;
        settings_.fileCaption = 1;
        settings_.medium = 5;
        settings_.mediumType = 0x9999;
        settings_.resolution = 300;
        // 12 cm by 9 cm becomes 1200 by 900 in tenths of a millimetre, inside the cut sheet's
        // bounds, so the base job is written without being clamped.
        settings_.paperWidthCm = 12;
        settings_.paperLengthCm = 9;
        settings_.jobCreatorId = kTestPrintJobCreatorId;
        settings_.marginFlag = 0;
    }

    // Formats anew at each call, so a change to the settings or the context shows in the next
    // value read.
    std::string Text() { return FormatTestPrintConfig(context_, settings_).str(); }
    // The value of the first line "name=value".
    std::string Value(const std::string& name) {
        const std::string text = Text();
        // The line end in front and the equals sign behind pin down the whole name: "Quality"
        // matches neither the tail of a longer name nor "QualityOptimizedLevel". An item on the
        // very first line has no line end before it and is not found.
        const size_t at = text.find("\r\r\n" + name + "=");
        if (at == std::string::npos)
            return "<none>";
        // Skips the three bytes of the line end, the name and the equals sign. The value runs to
        // the next CR, and quotes around it are kept.
        const size_t begin = at + 3 + name.size() + 1;
        return text.substr(begin, text.find('\r', begin) - begin);
    }

    c_printer_info info_;
    TestPrintContext context_;
    TestPrintJobSettings settings_;
};

TEST_F(TestPrintConfig, WrittenFileIsTheGoldenOne) {
    ASSERT_EQ(WriteTestPrintConfig(context_, settings_), 1);
    EXPECT_EQ(ReadFileBytes(ProcessTempFolder() + "TestPrint.cfg"), Golden());
    DeleteFileA(context_.cfgPath);
}

TEST_F(TestPrintConfig, QualityAndPriorityItems) {
    struct Case {
        uint16_t quality;
        int32_t priority;
        const char* qualityValue;
        const char* priorityValue;
    };
    // Quality 1, 2 and 4 become 1, 2 and 3, while priority 1, 2 and 4 become 3, 4 and 2. The
    // values outside these sets, 0 and 8 for quality and 3 and 8 for priority, give 255.
    for (const Case& c : {Case{0, 3, "255", "255"}, Case{1, 1, "1", "3"}, Case{2, 2, "2", "4"},
                          Case{4, 4, "3", "2"}, Case{8, 8, "255", "255"}}) {
        SCOPED_TRACE(c.quality);
        settings_.quality = c.quality;
        settings_.priority = c.priority;
        EXPECT_EQ(Value("Quality"), c.qualityValue);
        EXPECT_EQ(Value("QualityOptimizedLevel"), c.priorityValue);
    }
}

TEST_F(TestPrintConfig, MediumIsSignedAndCuttingTypeIsThePosition) {
    // As a signed 16-bit number 0xFF00 is 65280 - 65536 = -256; printed as unsigned it would read
    // 65280.
    settings_.medium = static_cast<int16_t>(0xFF00);
    settings_.cuttingType = 2;
    settings_.savePaper = 0;
    EXPECT_EQ(Value("Medium"), "-256");
    EXPECT_EQ(Value("MediumCuttingType"), "2");
    EXPECT_EQ(Value("SavePaper"), "\"OFF\"");
}

TEST_F(TestPrintConfig, PaperSizeIsHeldWithinTheBoundsOfItsPaperSource) {
    struct Case {
        uint16_t tray;
        int32_t widthCm, lengthCm;
        const char* width;
        const char* length;
    };
    // Centimetres are multiplied by 100 and then clamped: 40 cm is 4000 and falls to 3000 for
    // source 18 but to 3100 for source 201. Since the bounds differ between the sources, a mix-up
    // changes the result.
    const Case cases[] = {
        {18, 40, 9, "3000", "900"}, // wider than the cut sheet's maximum
        {19, 5, 4, "1000", "500"},  // below both minimums
        {18, 20, 600, "2000", "50000"}, {201, 40, 4, "3100", "600"}, // the roll's own bounds
        {101, 5, 800, "1200", "70000"}, // any other source: the front tray's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tray);
        settings_.trayAlias = c.tray;
        settings_.paperWidthCm = c.widthCm;
        settings_.paperLengthCm = c.lengthCm;
        EXPECT_EQ(Value("PaperSizeInDeciMilliMeterH"), c.width);
        EXPECT_EQ(Value("PaperSizeInDeciMilliMeterV"), c.length);
    }
    // A model without a maximum: every positive size is held at 0.
    c_printer_info bare;
    // Only a minimum is given. The width still comes out as 0 and is not lifted back to 1000, so a
    // missing maximum counts as 0 and wins over the minimum.
    bare.SetValue("CutTrayWidth_Min", "1000");
    context_.target.printerInfo = &bare;
    settings_.trayAlias = 18;
    settings_.paperWidthCm = 40;
    EXPECT_EQ(Value("PaperSizeInDeciMilliMeterH"), "0");
    EXPECT_EQ(Value("PaperSizeInDeciMilliMeterV"), "0");
}

TEST_F(TestPrintConfig, MarginsByFlagAndRoll) {
    struct Case {
        int32_t flag;
        uint16_t tray;
        const char* top;
        const char* bottom;
    };
    // The top margin follows the flag alone, 320 or 50. The bottom one follows the flag for
    // sheets, 720 or 230, but is 50 on the roll source 201 either way.
    for (const Case& c : {Case{1, 18, "320", "720"}, Case{1, 201, "320", "50"},
                          Case{0, 19, "50", "230"}, Case{0, 201, "50", "50"}}) {
        // Gives each case a number of its own in a failure message, such as 1018 for flag 1 and
        // source 18.
        SCOPED_TRACE(c.flag * 1000 + c.tray);
        settings_.marginFlag = c.flag;
        settings_.trayAlias = c.tray;
        EXPECT_EQ(Value("MarginTop"), c.top);
        EXPECT_EQ(Value("MarginBottom"), c.bottom);
        EXPECT_EQ(Value("MarginLeft"), "50");
        EXPECT_EQ(Value("MarginRight"), "50");
    }
}

TEST_F(TestPrintConfig, FileCaptionBlockOnlyWithTheFlag) {
    const std::string temp = ProcessTempFolder();
    // Lists the image file names in the order they stand in the text, so that both a missing block
    // and a misplaced one show.
    auto order = [&] {
        std::string found;
        const std::string text = Text();
        for (size_t at = text.find("ImageFileRGB=\""); at != std::string::npos;
             at = text.find("ImageFileRGB=\"", at + 1)) {
            // 14 is the length of the search text with its opening quote. Skipping the temporary
            // folder as well leaves the bare name, which works only while the images are given by
            // their full path in that folder.
            const size_t begin = at + 14 + temp.size();
            found += text.substr(begin, text.find('"', begin) - begin) + " ";
        }
        return found;
    };
    EXPECT_EQ(order(), "image.tiff file.tiff level.tiff HeadHeight.tiff absorption.tiff ");
    settings_.fileCaption = 0;
    EXPECT_EQ(order(), "image.tiff level.tiff HeadHeight.tiff absorption.tiff ");
}

TEST_F(TestPrintConfig, AFileThatCannotBeWrittenIsNoParameterFile) {
    const std::string folder = MakeScratchFolder("cfg");
    // A folder where the file should go: neither created nor replaced.
    context_.cfgPath = (folder + "TestPrint.cfg").c_str();
    ASSERT_TRUE(CreateDirectoryA(context_.cfgPath, nullptr));
    EXPECT_EQ(WriteTestPrintConfig(context_, settings_), 0);
    // Here the parent folder is missing, so the file cannot be created; this too has to be
    // reported as 0.
    context_.cfgPath = (folder + "missing\\TestPrint.cfg").c_str();
    EXPECT_EQ(WriteTestPrintConfig(context_, settings_), 0);
}

} // namespace
