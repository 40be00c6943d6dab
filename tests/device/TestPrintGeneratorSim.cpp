// A test-print job with the built job-data generator beside this program, against a
// printer-sim process: a job whose image the generator cannot read whole is never sent.
#include "tests/device/TestPrintSim.h"

#include "tests/support/ImageBuilders.h"

using namespace testing_support;

namespace {

// The job that follows the first of a set: it prints the "image.tiff" the first job made of
// the operator's image, which lies in the temporary folder for the rest of the set.
class LaterJobTest : public TestPrintSimTest {
protected:
    int RunLaterJob(const std::vector<uint8_t>& imageTiff) {
        WriteFileBytes(ProcessTempFolder() + "image.tiff",
                       std::string(imageTiff.begin(), imageTiff.end()));
        TestPrintContext context;
        context.target = Target();
        context.imageConverted = 1;
        context.lastJob = 1; // the job removes "image.tiff" with its other files
        TestPrintJobRecord job;
        job.mediaId = medium_.mediaId;
        job.mediumType = medium_.mediumType;
        job.imagePath = medium_.imagePath;
        job.position = 2;
        job.trayAlias = static_cast<uint16_t>(medium_.trayAlias);
        TestPrintClipRecord clip;
        clip.firstJob = 1;
        clip.clipPath = set_.clipPath;
        clip.quality = set_.quality;
        clip.priority = set_.priority;
        clip.mediaId = set_.baseMediaId;
        clip.resolution = set_.resolution;
        return RunTestPrintJob(context, job, clip, 0, "Low", "Strong");
    }

    // 30 rows of 8-bit RGB at 300 dpi, of which its strips hold `stored`.
    static std::vector<uint8_t> RgbTiff(uint32_t stored) {
        qg_test::TiffSpec s;
        s.width = 40;
        s.height = 30;
        s.bitsPerSample = {8, 8, 8};
        s.samplesPerPixel = 3;
        s.photometric = 2;
        s.rowsPerStrip = 10;
        for (uint32_t at = 0; at < stored; at += 10)
            s.strips.push_back(std::vector<uint8_t>(40 * 3 * 10, static_cast<uint8_t>(at)));
        return qg_test::BuildTiff(s);
    }
};

TEST_F(LaterJobTest, AnImageTheGeneratorCannotReadWholeIsNeverSent) {
    // The whole image prints: the generator beside this program is the built one.
    ASSERT_EQ(RunLaterJob(RgbTiff(30)), 0);
    ASSERT_EQ(sim_.JobCount(), 1u);
    EXPECT_NE(sim_.JobBytes(0).find("\033*r1A"), std::string::npos) << "a raster of the image";
    // Cut after 10 of its 30 rows: the generator fails the job and nothing reaches the printer.
    EXPECT_NE(RunLaterJob(RgbTiff(10)), 0);
    EXPECT_EQ(sim_.JobCount(), 1u);
    EXPECT_FALSE(InTemp("TestPrint.prn"));
    EXPECT_EQ(TempFiles(), tempBefore_);
}

} // namespace
