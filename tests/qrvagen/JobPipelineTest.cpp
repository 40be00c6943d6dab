// Whole jobs through the pipeline: job-data files byte for byte, the output's names, and
// every fault that must end a job without leaving a job-data file.
#include "tests/qrvagen/JobRunner.h"

#include "qrvagen/QrvaWriter.h"
#include "qrvagen/VelaHeader.h"

#include <gtest/gtest.h>

using namespace qrvagen_test;
using qg_test::Bytes;

namespace {

// R 10 20, G 30 40, B 50 60: one row of two pixels.
const Bytes kRgbRow = {0x10, 0x30, 0x50, 0x20, 0x40, 0x60};

// Ends with a newline and opens no further section, so an item appended to it, such as
// StartingPositionX, still belongs to this [Image] block. The file name occurs once, which lets
// the fault tests swap it by a search for "rgb.tif".
const std::string kRgbBlock = "[Image]\n"
                              "ColorSpace=2\n"
                              "NumOfPlanes=3\n"
                              "CompressionMode=0\n"
                              "PixelDepthR=8\n"
                              "PixelDepthG=8\n"
                              "PixelDepthB=8\n"
                              "GraphicResolutionH=300\n"
                              "GraphicResolutionV=300\n"
                              "ImageFileRGB=\"rgb.tif\"\n";

// What one such block sends after its configure and resolution commands.
std::string RgbRaster(const std::string& beforeRaster = "") {
    // The single row of kRgbRow taken apart by plane: two bytes of R and of G, each sent with V,
    // then two of B with W, which closes the row. The first two commands are five bytes each, so
    // substr(10) of a result without a prefix starts at the plane data; PositionsAndOffsets
    // depends on that length.
    return beforeRaster + "\033*r1A\033*b0M" + "\033*b2V\x10\x20\033*b2V\x30\x40\033*b2W\x50\x60" +
           "\033*rC";
}

// The length is spelled out because the third data byte is zero and would end a plain C string
// there: five bytes of command and the six it announces make 11.
const std::string kRgbConfigure = std::string("\033*v6W\x02\x03\x00\x08\x08\x08", 11);

// Gives an empty string for equal inputs, so that EXPECT_FILE prints one position instead of two
// whole files. If one input is the start of the other, the position is the shorter length: 10
// bytes against the same 10 and 2 more give "byte 10 of 10 (expected 12)".
std::string Differences(const Bytes& got, const Bytes& want) {
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    // Both ends have to be reached. Testing one alone would pass a file that is cut short or has
    // bytes added at its end.
    if (i == got.size() && i == want.size())
        return "";
    return "first difference at byte " + std::to_string(i) + " of " + std::to_string(got.size()) +
           " (expected " + std::to_string(want.size()) + ")";
}

// Names job twice, so pass a variable and not a call that runs a job. It ends in an open stream
// expression without a semicolon, and callers can add their own text with <<.
#define EXPECT_FILE(job, want) EXPECT_EQ(Differences((job).file, (want)), "") << (job).err

} // namespace

// Three blocks share one configure command because their format stays the same. Resolution is sent
// when it changes: one *t300R command while both directions are 300, then separate X and Y
// commands once the third block asks for 300 by 150.
TEST(JobPipeline, TestPrintBlocksByteForByte) {
    JobFolder folder("testprint");
    folder.Put("rgb.tif", ChannelTiff(2, {kRgbRow}, 3));
    // An alike second block takes the first block's format; a third differs only in its
    // vertical resolution.
    const std::string third = "[Image]\nColorSpace=2\nNumOfPlanes=3\nCompressionMode=0\n"
                              "PixelDepthR=8\nPixelDepthG=8\nPixelDepthB=8\n"
                              "GraphicResolutionH=300\nGraphicResolutionV=150\n"
                              "ImageFileRGB=\"rgb.tif\"\n";
    const Job job = folder.Run(folder.Global() + QrvaVela() + kRgbBlock +
                               "[Image]\nImageFileRGB=\"rgb.tif\"\n" + third);
    ASSERT_EQ(job.status, 0) << job.err;
    const std::string stream = HeaderText() + kRgbConfigure + "\033*t300R" + RgbRaster() +
                               RgbRaster() + "\033$r300X\033$r150Y" + RgbRaster() + "\033$E";
    EXPECT_FILE(job, ExpectedJob(stream));
    // "done.\n" is six characters. With a shorter output the unsigned subtraction wraps round and
    // substr throws std::out_of_range, which also fails the test.
    EXPECT_EQ(job.out.substr(job.out.size() - 6), "done.\n");
    EXPECT_EQ(job.err, "");
    // Nothing but the inputs and the job-data file is left in the folder.
    EXPECT_EQ(testing_support::CountFiles(folder.Dir()), 3);
}

// Each case pairs parameter lines with the @PJL lines they must produce, while the raster part of
// the stream stays the same. The header has an order of its own, so the lines of the parameter
// file may come in another.
TEST(JobPipeline, HeaderSettingsByteForByte) {
    struct Case {
        const char* what;
        // What goes in: paper replaces the paper lines of the [Vela] part and velaExtra adds
        // settings to it.
        std::string paper, velaExtra;
        // What must come out. In the last case the settings are written in the reverse of the
        // header's order, from PrintStopOff up to Banner, while the two NewPJL lines keep their
        // own order and come last. InkType 0x80 comes out as -128 and PrintStopOff 0xFE as -2, the
        // values of those bytes read as signed.
        std::string paperLines, extraLines;
    } cases[] = {
        {"custom paper: the length first, no orientation",
         "PaperName=\"CUSTOM\"\nPaperSizeInDeciMilliMeterH=2100\nPaperSizeInDeciMilliMeterV=2970\n",
         "", "@PJL SET PAPER=CUSTOM\n@PJL SET PAPERLENGTH=2970\n@PJL SET PAPERWIDTH=2100\n", ""},
        {"short edge", "PaperName=\"A4\"\nPaperOrient=\"SHORTEDGE\"\n", "",
         "@PJL SET PAPER=A4\n@PJL SET PAPERORIENT=SHORTEDGE\n", ""},
        {"banner 2 and ink type 255 stay unset", "PaperName=\"A4\"\nPaperOrient=\"LONGEDGE\"\n",
         "Banner=\"id_val_input_tray_named\"\nInkType=255\n",
         "@PJL SET PAPER=A4\n@PJL SET PAPERORIENT=LONGEDGE\n", ""},
        {"every setting, in the header's order", "PaperName=\"A4\"\nPaperOrient=\"LONGEDGE\"\n",
         "NewPJL=\"FIRST=1\"\nPrintStopOff=0xFE\nSingleSSC=3\nRollWidth=\"914\"\n"
         "MachineID=\"M1\"\nInkType=0x80\nDMask=\"OFF\"\nRollmediaCenter=0\nCutmediaCenter=2\n"
         "SavePaper=\"ON\"\nBanner=\"OFF\"\nNewPJL=\"" +
             std::string(255, 'x') + "\"\n",
         "@PJL SET PAPER=A4\n@PJL SET PAPERORIENT=LONGEDGE\n",
         "@PJL SET BANNER=OFF\n@PJL SET SAVE_PAPER=ON\n@PJL SET CUTMEDIA_CENTER=2\n"
         "@PJL SET ROLLMEDIA_CENTER=0\n@PJL SET DMASK=OFF\n@PJL SET INKTYPE=-128\n"
         "@PJL SET MACHINEID=M1\n@PJL SET ROLLWIDTH=914\n@PJL SET SINGLE_SSC=3\n"
         "@PJL SET PRINTSTOPOFF=-2\n@PJL SET FIRST=1\n@PJL SET " +
             std::string(255, 'x') + "\n"},
    };
    // A failed ASSERT_EQ returns from the test function, so a case whose job fails also keeps the
    // later cases from running; a mere difference in the bytes does not.
    for (const Case& c : cases) {
        JobFolder folder("header");
        folder.Put("rgb.tif", ChannelTiff(2, {kRgbRow}, 3));
        const Job job =
            folder.Run(folder.Global() + QrvaVela("", c.velaExtra, c.paper) + kRgbBlock);
        ASSERT_EQ(job.status, 0) << c.what << "\n" << job.err;
        const std::string stream = HeaderText(c.paperLines, c.extraLines) + kRgbConfigure +
                                   "\033*t300R" + RgbRaster() + "\033$E";
        EXPECT_FILE(job, ExpectedJob(stream)) << c.what;
    }
}

// Eight files are named and the first six count, the empty one among them. The stream therefore
// carries five tables, t0, t1, t3, t4 and t5, and t6 does not move up into the place of t2. The
// two refused files are reported, yet the job still ends with status 0.
TEST(JobPipeline, TableFilesSixAtMostAndAnEmptyOneSendsNothing) {
    JobFolder folder("tables");
    folder.Put("rgb.tif", ChannelTiff(2, {kRgbRow}, 3));
    std::string global = folder.Global();
    std::string tables;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "t" + std::to_string(i) + ".tbl";
        // Table 2 is empty; the others hold bytes of their own.
        const std::string content = i == 2 ? "" : std::string(i + 1, static_cast<char>('a' + i));
        // The content differs in both length and letter, so a table that is missing, repeated or
        // out of order shows in the comparison: t0 holds "a", t3 holds "dddd", t5 holds "ffffff".
        folder.PutText(name, content);
        global += "ImageProcessingFile=\"" + folder.Path(name) + "\"\n";
        // Tests the index and not the number of tables sent so far, because the empty table uses
        // up one of the six places. For t5 this adds the command $b6W followed by six bytes.
        if (i < 6 && !content.empty())
            tables += "\033$b" + std::to_string(content.size()) + "W" + content;
    }
    const Job job = folder.Run(global + QrvaVela() + kRgbBlock);
    ASSERT_EQ(job.status, 0) << job.err;
    EXPECT_FILE(job, ExpectedJob(HeaderText(kA4Lines, "", tables) + kRgbConfigure + "\033*t300R" +
                                 RgbRaster() + "\033$E"));
    // The numbers in brackets are the zero-based indices of the refused files, t6 and t7. The
    // whole error text is compared, so a message about the empty table would fail here too.
    EXPECT_EQ(job.err,
              "ERROR! VELA_SetImageProcessingFile: too many files(6) ..\\qrvagen\\VELALib(395)\n"
              "ERROR! VELA_SetImageProcessingFile: too many files(7) ..\\qrvagen\\VELALib(395)\n");
}

// The sign in the parameter file decides the form: "+7" goes out as +7, a relative move, and "0"
// as the absolute position 0. StartingPositionX=+0 sends nothing, while a YOffset or YOffsetC of
// +0 goes out as 0 without its sign.
TEST(JobPipeline, PositionsAndOffsets) {
    JobFolder folder("positions");
    folder.Put("rgb.tif", ChannelTiff(2, {kRgbRow}, 3));
    const std::string image = "[Image]\nImageFileRGB=\"rgb.tif\"\n";
    const Job job =
        folder.Run(folder.Global() + QrvaVela() + kRgbBlock + "StartingPositionX=+0\nYOffset=+0\n" +
                   image + "YOffsetC=4\nStartingPositionX=0\nStartingPositionY=+7\n" + image +
                   "StartingPositionX=-5\nYOffsetC=+2\nYOffset=+3\n" + image +
                   "StartingPositionY=-1\nYOffsetC=+0\n" + image +
                   "StartingPositionX=-2\nStartingPositionY=+1\n");
    ASSERT_EQ(job.status, 0) << job.err;
    // YOffset belongs inside the raster, after the compression command, so for the first and third
    // blocks the two opening commands are written out, the offset follows, and substr(10) supplies
    // the rest. YOffsetC and the starting positions go before the raster instead and can stand in
    // front of a whole RgbRaster().
    const std::string stream =
        HeaderText() + kRgbConfigure + "\033*t300R" + "\033*r1A\033*b0M\033*b0Y" +
        RgbRaster().substr(10) + "\033*b4Y\033*p0X\033*p+7Y" + RgbRaster() + "\033*p-5X\033*b+2Y" +
        "\033*r1A\033*b0M\033*b+3Y" + RgbRaster().substr(10) +
        // -1 is a relative position like any other, and YOffsetC after it is positioned.
        "\033*p-1Y\033*b0Y" + RgbRaster() + "\033*p-2X\033*p+1Y" + RgbRaster() + "\033$E";
    EXPECT_FILE(job, ExpectedJob(stream));
}

// A count of 0 gives a file with the header and no images. With 2, the configure and resolution
// commands are expected again in the second copy, so the format remembered from the first must not
// suppress them after the closing $E.
TEST(JobPipeline, ImpressionsRepeatTheImageSequence) {
    for (int impressions : {0, 2}) {
        JobFolder folder("impressions");
        folder.Put("rgb.tif", ChannelTiff(2, {kRgbRow}, 3));
        const Job job = folder.Run(
            folder.Global() + QrvaVela("JobImpressions=" + std::to_string(impressions) + "\n") +
            kRgbBlock + "[Image]\nImageFileRGB=\"rgb.tif\"\n");
        ASSERT_EQ(job.status, 0) << job.err;
        std::string stream = HeaderText();
        for (int copy = 0; copy < impressions; ++copy)
            stream += kRgbConfigure + "\033*t300R" + RgbRaster() + RgbRaster() + "\033$E";
        EXPECT_FILE(job, ExpectedJob(stream, static_cast<uint16_t>(impressions))) << impressions;
    }
}

// An unusable definition file must cost nothing but a notice. The same parameters are run once
// without the file and once with it, in separate folders because it is picked up from beside the
// parameter file, and the two job files have to be equal.
TEST(JobPipeline, CommandDefinitionFileWithErrorsIsIgnored) {
    JobFolder plain("nocmd");
    plain.Put("rgb.tif", ChannelTiff(2, {kRgbRow}, 3));
    JobFolder folder("cmd");
    folder.Put("rgb.tif", ChannelTiff(2, {kRgbRow}, 3));
    // Beside the parameter file: a command whose ParamCount is missing.
    folder.PutText("qrvagencmd.inf",
                   "[MyCommand]\nSimplePacket=qrva_id_val_packet_type_job_attr,\n");
    const std::string cfg = QrvaVela() + kRgbBlock;
    const Job without = plain.Run(plain.Global() + cfg);
    const Job job = folder.Run(folder.Global() + cfg);
    ASSERT_EQ(job.status, 0) << job.err;
    // Position 0 is required, so the notice and its ruler of 70 dashes come before all other
    // output of the job. The details, which name ParamCount, may stand anywhere in it.
    EXPECT_EQ(job.out.find("Some errors are found in the command definition file. The file is "
                           "ignored.\n" +
                           std::string(70, '-') + "\n"),
              0u)
        << job.out;
    EXPECT_NE(job.out.find("ParamCount"), std::string::npos) << job.out;
    EXPECT_EQ(job.file, without.file);
}

TEST(JobPipeline, DefaultOutputNames) {
    // The part from folder.Global(), which other tests put in front, is left out, so the output
    // gets its name from the parameter file: "cfg" gives "cfg.dat" and "TestPrint.cfg" gives
    // "TestPrint.dat".
    const std::string cfg = QrvaVela() + kRgbBlock;
    // A folder name with a dot: the output stays in the folder, named after the file.
    JobFolder parent("dotted");
    const std::string dotted = parent.Path("dir.v2\\");
    ASSERT_TRUE(CreateDirectoryA(dotted.c_str(), nullptr));
    const Bytes rgb = ChannelTiff(2, {kRgbRow}, 3);
    testing_support::WriteFileBytes(dotted + "rgb.tif", std::string(rgb.begin(), rgb.end()));
    testing_support::WriteFileBytes(dotted + "cfg", cfg);
    {
        qg_test::CapturedStreams streams("names");
        JobLog log;
        Win32JobFiles files;
        EXPECT_EQ(JobPipeline_MakeJob(dotted + "cfg", log, files), 0) << streams.Err();
    }
    EXPECT_TRUE(FileExists(dotted + "cfg.dat"));
    // This is the name that would result if the last dot of the whole path were taken for the
    // start of an extension: "dir.v2\cfg" would be cut to "dir".
    EXPECT_FALSE(FileExists(parent.Path("dir.dat")));
    // A path without a backslash: the folder is ".", the current one.
    JobFolder current("current");
    current.Put("rgb.tif", ChannelTiff(2, {kRgbRow}, 3));
    current.PutText("TestPrint.cfg", cfg);
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    // The current directory belongs to the whole process. Nothing between here and the restoring
    // call may return early, which is why the status is kept in a variable and checked afterwards.
    ASSERT_TRUE(SetCurrentDirectoryA(current.Dir().c_str()));
    int status = -1;
    {
        qg_test::CapturedStreams streams("names");
        JobLog log;
        Win32JobFiles files;
        status = JobPipeline_MakeJob("TestPrint.cfg", log, files);
    }
    // Goes back before any check, so that a failure cannot leave later tests in this folder.
    // Windows also refuses to remove a directory that is the current one of a process.
    SetCurrentDirectoryA(before);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(VelaStreamOf(qg_test::ReadAll(current.Path("TestPrint.dat"))),
              HeaderText() + kRgbConfigure + "\033*t300R" + RgbRaster() + "\033$E");
}

// A platform that hands out a file that cannot be written, or cannot put the file in place.
class FailingFiles : public JobFiles {
public:
    // With true, writes fail; with false, writing works and the job gets as far as Replace, which
    // fails in either case.
    explicit FailingFiles(bool failWrite) : failWrite_(failWrite) {}
    std::FILE* CreateBeside(const std::string& target, std::string* name) override {
        std::string path;
        // The real platform makes the temporary file, so there is something on disk that the job
        // has to clean up. If that fails, the null pointer is passed on unchanged.
        std::FILE* file = real_.CreateBeside(target, &path);
        *name = path;
        if (file && failWrite_) {
            std::fclose(file);
            // Reopening for reading gives a valid FILE, so the job believes the opening worked and
            // meets the fault when its output is written or flushed.
            file = std::fopen(path.c_str(), "rb"); // every write to it fails
        }
        return file;
    }
    // Touches neither file: after a refusal both the temporary and the older job are still on
    // disk, and the job has to deal with them.
    bool Replace(const std::string&, const std::string&) override { return false; }
    // Notes the path and then really deletes it, so a test can check both the number of removals
    // and what is left in the folder.
    void Remove(const std::string& path) override {
        removed.push_back(path);
        real_.Remove(path);
    }
    std::vector<std::string> removed;

private:
    bool failWrite_;
    Win32JobFiles real_;
};

// Every fault that ends a job after the output was opened returns 1 and leaves nothing at
// the output's name: not the new file, nor the older one the job would have replaced.
TEST(JobPipeline, FaultsLeaveNoJobDataFile) {
    // Swaps the file name in a copy of the block; 7 is the length of "rgb.tif".
    const auto rgbBlockOf = [](const std::string& file) {
        std::string block = kRgbBlock;
        block.replace(block.find("rgb.tif"), 7, file);
        return block;
    };
    struct Case {
        const char* what;
        std::string blocks;
        // A PrintableWidthInPixel here makes the pre-scan of the images unnecessary, so the same
        // bad file is met later, while the blocks are being sent. Without it the width must come
        // from the images first.
        std::string velaExtra;
        std::string message; // a part of the standard error stream
        int failingFiles;    // 0 none, 1 a file that cannot be written, 2 no replace
    } cases[] = {
        {"an image of no image type", kRgbBlock + "[Image]\nImageFileRGB=\"rgb.png\"\n",
         "PrintableWidthInPixel=2\n", "only BMP and TIFF files are read", 0},
        {"an image of no image type, found by the pre-scan",
         kRgbBlock + "[Image]\nImageFileRGB=\"rgb.png\"\n", "", "only BMP and TIFF files are read",
         0},
        {"no width for the pre-scan",
         "[Image]\nColorSpace=2\nNumOfPlanes=1\nCompressionMode=0\nPixelDepthK=8\n"
         "GraphicResolutionH=300\nGraphicResolutionV=300\n",
         "", "The printable width is unknown", 0},
        {"a raster buffer that cannot be had", rgbBlockOf("wide.tif"), "PrintableWidthInPixel=2\n",
         "ERROR! QZewGWorld failed.(12) ..\\qrvagen\\QZGWorldLib(79)\n", 0},
        {"a write that fails", kRgbBlock, "", "ERROR!: Can't write the file", 1},
        {"a replace that fails", kRgbBlock, "", "ERROR!: Can't write the file", 2},
    };
    // One row of a width no raster buffer takes: the reader needs no more than its header.
    qg_test::TiffSpec wide;
    wide.width = (1u << 24) + 1;
    wide.strips = {{}};
    for (const Case& c : cases) {
        JobFolder folder("faults");
        folder.Put("rgb.tif", ChannelTiff(2, {kRgbRow}, 3));
        folder.Put("rgb.png", ChannelTiff(2, {kRgbRow}, 3));
        folder.Put("wide.tif", qg_test::BuildTiff(wide));
        // Without an older file, the check that nothing exists at the output's name would hold
        // even if the job left an old one in place. Once it is gone, the three images and the
        // parameter file make the four files counted below.
        folder.PutText("out.prn", "an older job");
        FailingFiles failing(c.failingFiles == 1);
        const Job job = folder.Run(folder.Global() + QrvaVela("", c.velaExtra) + c.blocks,
                                   c.failingFiles ? &failing : nullptr);
        EXPECT_EQ(job.status, 1) << c.what;
        EXPECT_FALSE(job.exists) << c.what;
        EXPECT_NE(job.err.find(c.message), std::string::npos) << c.what << "\n" << job.err;
        EXPECT_EQ(job.out.find("done."), std::string::npos) << c.what;
        // The inputs and the parameter file only: no temporary file stays behind.
        EXPECT_EQ(testing_support::CountFiles(folder.Dir()), 4) << c.what;
        if (c.failingFiles) {
            // The two removals are the temporary file handed out by CreateBeside and the older
            // out.prn, which the refused Replace left where it was.
            EXPECT_EQ(failing.removed.size(), 2u) << c.what;
        }
    }
}

// An image that cannot be read whole would send a job with rows or planes missing, which
// the test print would report as printed: each ends the job with its reader's message.
TEST(JobPipeline, DamagedAndUnsupportedImagesEndTheJob) {
    // Stops after the equals sign; each case adds the quoted file name and the newline.
    const std::string grayBlock = "[Image]\nColorSpace=2\nNumOfPlanes=1\nCompressionMode=0\n"
                                  "PixelDepthK=8\nGraphicResolutionH=300\nGraphicResolutionV=300\n"
                                  "ImageFileK=";
    const auto rgb = [](const std::string& file) {
        std::string block = kRgbBlock;
        block.replace(block.find("rgb.tif"), 7, file);
        return block;
    };
    // Two bytes fill a row of four pixels at 4 bits and are more than enough at 2 bits, so the
    // depth is what gets refused and not a lack of data.
    const auto gray = [](uint16_t bits) {
        qg_test::TiffSpec s;
        s.width = 4;
        s.bitsPerSample = {bits};
        s.strips = {{0x12, 0x34}};
        return qg_test::BuildTiff(s);
    };
    // 30 rows, of which its strips hold 10.
    qg_test::TiffSpec cut;
    // A row takes 6 bytes, so the single strip holds 60 of the 180 bytes that 30 rows need, and
    // the other two strips are absent.
    cut.width = 2;
    cut.height = 30;
    cut.bitsPerSample = {8, 8, 8};
    cut.photometric = 2;
    cut.rowsPerStrip = 10;
    cut.strips = {qg_test::Join(std::vector<Bytes>(10, kRgbRow))};
    const Bytes bmp = qg_test::BuildBmp(2, {kRgbRow, kRgbRow, kRgbRow}, 24);
    // The four bytes from offset 10 of a BMP give the start of its pixels, low byte first. The
    // rest of the file stays intact, so the header still reads well and the fault shows when the
    // rows are read.
    Bytes farPixels = bmp;
    farPixels[10] = 0x00;
    farPixels[11] = 0xFF; // the pixel data at 0xFF00, past the end
    std::string bigPacket = "[QRVA_Raw]\nSimplePacket=qrva_id_val_packet_type_job_attr,\n";
    // 66 is the smallest count that serves: 65 such lines give 65,000 bytes, still within the
    // 65,535 that 16 bits hold.
    for (int i = 0; i < 66; ++i) // 66,000 bytes after the head: more than 16 bits can count
        bigPacket += "\"" + std::string(1000, 'x') + "\"\n";
    struct Case {
        const char* what;
        std::string file;
        Bytes bytes;
        // Messages that quote a file stop at the opening quote, because the path of the test
        // folder follows. The truncated BMP loses four bytes: a row of two 24-bit pixels is 6
        // bytes padded to 8, so two bytes of real pixel data go with the padding.
        std::string block, qrvaExtra, message;
    } cases[] = {
        {"a .tif that is no TIFF", "bad.tif", qg_test::ToBytes("no image"), rgb("bad.tif"), "",
         "QZTiff_New: '"},
        {"a 4-sample TIFF as RGB", "cmyk.tif", ChannelTiff(2, {Bytes(8, 1)}, 4), rgb("cmyk.tif"),
         "", "QZTiff_ReadNextRasterBlock: unsupported bit depth.\n"},
        {"a 4-bit gray TIFF", "g4.tif", gray(4), grayBlock + "\"g4.tif\"\n", "",
         "QZTiff_ReadNextRasterBlock: unsupported bit depth.\n"},
        {"a 2-bit gray TIFF", "g2.tif", gray(2), grayBlock + "\"g2.tif\"\n", "",
         "QZTiff_ReadNextRasterBlock: unsupported bit depth.\n"},
        {"a TIFF whose strips hold 10 of its 30 rows", "cut.tif", qg_test::BuildTiff(cut),
         rgb("cut.tif"), "", "QZTiff_ReadNextRasterBlock: the strips of '"},
        {"a .bmp that is no BMP", "bad.bmp", qg_test::ToBytes("no image"), rgb("bad.bmp"), "",
         "QZWindowsBMP_New: '"},
        {"a truncated BMP", "cut.bmp", Bytes(bmp.begin(), bmp.end() - 4), rgb("cut.bmp"), "",
         "QZWindowsBMP_ReadNextRasterBlock: the rows of '"},
        {"a BMP whose pixels lie past its end", "far.bmp", farPixels, rgb("far.bmp"), "",
         "QZWindowsBMP_ReadNextRasterBlock: the rows of '"},
        {"a 4-bit BMP", "g4.bmp", qg_test::BuildBmp(2, {{0x12}}, 4), grayBlock + "\"g4.bmp\"\n", "",
         "QZWindowsBMP_ReadNextRasterBlock: unsupported bit depth.\n"},
        {"a BMP as the CMYK image", "rgb.bmp", bmp,
         "[Image]\nColorSpace=4\nNumOfPlanes=4\nCompressionMode=0\nPixelDepthK=8\n"
         "PixelDepthC=8\nPixelDepthM=8\nPixelDepthY=8\nGraphicResolutionH=300\n"
         "GraphicResolutionV=300\nImageFileCMYK=\"rgb.bmp\"\n",
         "", "*.BMP: unsupported file type.\n"},
        {"a raw packet over 64 KB", "rgb.tif", ChannelTiff(2, {kRgbRow}, 3), kRgbBlock, bigPacket,
         "TOO LARGE RAW-QRVA PACKET!: line 7.\n"},
    };
    // Runs every case twice, since a damaged image can be met at two points of a job. Either way
    // the older job file must be gone, so a fault found as early as the pre-scan counts as one
    // after the output was opened.
    for (const Case& c : cases) {
        // Where the printable width is given and where the pre-scan opens the images first.
        for (const char* width : {"PrintableWidthInPixel=2\n", ""}) {
            SCOPED_TRACE(std::string(c.what) + (*width ? ", width given" : ", pre-scan"));
            JobFolder folder("damaged");
            folder.Put(c.file, c.bytes);
            folder.PutText("out.prn", "an older job");
            const Job job = folder.Run(folder.Global() + QrvaVela(c.qrvaExtra, width) + c.block);
            EXPECT_EQ(job.status, 1);
            EXPECT_FALSE(job.exists);
            EXPECT_NE(job.err.find(c.message), std::string::npos) << job.err;
            EXPECT_EQ(job.out.find("done."), std::string::npos);
        }
    }
}

// The counterpart of the fault tests above: an error in the parameters, or an output that cannot
// be opened, ends the job with status 1 but must leave the existing file byte for byte as it was.
TEST(JobPipeline, FaultsBeforeTheOutputLeaveTheOlderFileAlone) {
    JobFolder folder("early");
    folder.Put("rgb.tif", ChannelTiff(2, {kRgbRow}, 3));
    folder.PutText("out.prn", "an older job");
    Job job = folder.Run(folder.Global() + QrvaVela() + kRgbBlock + "NoSuchItem=1\n");
    EXPECT_EQ(job.status, 1);
    EXPECT_NE(job.err.find("UNKNOWN ITEM!"), std::string::npos);
    EXPECT_EQ(qg_test::ReadAll(folder.Path("out.prn")), qg_test::ToBytes("an older job"));
    // A read-only job-data file cannot be replaced, as it could not be truncated.
    SetFileAttributesA(folder.Path("out.prn").c_str(), FILE_ATTRIBUTE_READONLY);
    // The parameters are valid this time, so the read-only attribute is the one thing that can
    // stop the job.
    job = folder.Run(folder.Global() + QrvaVela() + kRgbBlock);
    EXPECT_EQ(job.status, 1);
    EXPECT_NE(job.err.find("ERROR!: Can't open the file \"" + folder.Path("out.prn") + "\".\n"),
              std::string::npos)
        << job.err;
    EXPECT_EQ(qg_test::ReadAll(folder.Path("out.prn")), qg_test::ToBytes("an older job"));
    // Windows does not delete a read-only file, so the attribute is reset for the folder to be
    // cleared. The checks above are EXPECT and not ASSERT, which lets this line run even when one
    // of them fails.
    SetFileAttributesA(folder.Path("out.prn").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Calls the header function directly instead of running a job, so its state is reset first and its
// stream is caught by StreamOf. A table that cannot be opened is an error with status 1, unlike
// the empty table, which is passed over.
TEST(JobPipeline, HeaderTableFileThatFailsEndsTheHeader) {
    JobFolder folder("tablefault");
    qg_test::CapturedErrors errors("tablefault");
    JobPipeline_ResetState();
    ParamRecord record;
    record.PrintableWidthInPixel = 10;
    record.ImageProcessingFiles = {folder.Path("missing.tbl")};
    int status = -1;
    const std::string stream =
        qg_test::StreamOf([&] { status = VELA_SetImageProcessingFile(record); });
    EXPECT_EQ(status, 1);
    // The &a1N command must not follow a table that failed: its absence shows that the function
    // returned at the fault instead of finishing its output.
    EXPECT_EQ(stream.find("\033&a1N"), std::string::npos);
    EXPECT_NE(errors.Text().find("QZBMP_New can't open '" + folder.Path("missing.tbl") + "'."),
              std::string::npos);
}

// A plane whose depth is given without a file sends blank rows; an image wider than the
// printable width the file gives goes out whole.
TEST(JobPipeline, PlanesWithoutFilesAndImagesWiderThanThePrintableWidth) {
    // The Y plane has a depth of 8 but no file, and the images are two pixels wide against a
    // printable width of 1.
    JobFolder folder("planes");
    folder.Put("k.tif", ChannelTiff(2, {{1, 2}}, 1));
    folder.Put("c.tif", ChannelTiff(2, {{3, 4}}, 1));
    folder.Put("m.tif", ChannelTiff(2, {{5, 6}}, 1));
    const Job job =
        folder.Run(folder.Global() + QrvaVela("", "PrintableWidthInPixel=1\n") +
                   "[Image]\nColorSpace=4\nNumOfPlanes=4\nCompressionMode=2\n"
                   "PixelDepthK=8\nPixelDepthC=8\nPixelDepthM=8\nPixelDepthY=8\n"
                   "GraphicResolutionH=300\nGraphicResolutionV=300\n"
                   "ImageFileK=\"k.tif\"\nImageFileC=\"c.tif\"\nImageFileM=\"m.tif\"\n");
    ASSERT_EQ(job.status, 0) << job.err;
    // Six bytes of command and ten of data make 16; the length is given because four of the data
    // bytes are zero.
    const std::string configure("\033*v10W\x04\x04\x00\x00\x00\x00\x08\x08\x08\x08", 16);
    // In mode 2 a row is PackBits: a first byte of 1 announces two literal bytes, so two pixels
    // take three bytes and both are sent despite the printable width of 1. The plane without a
    // file becomes an empty W command, which still has to go out because W closes the row.
    EXPECT_EQ(job.stream, HeaderText() + configure + "\033*t300R\033*r1A\033*b2M" +
                              std::string("\033*b3V\x01\x01\x02\033*b3V\x01\x03\x04", 16) +
                              std::string("\033*b3V\x01\x05\x06\033*b0W", 13) + "\033*rC\033$E");
}
