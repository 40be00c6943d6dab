// The image work of a test print over GDI+ and the GDI: TIFF conversion at a job's
// resolution, image sizes and checks, the caption strips and the preparation dialog's
// layout. Fixture images are written from the formats (tests/support).
#include "device/CaptionBitmap.h"
#include "device/GdiTiff.h"
#include "app/TestPrintLayout.h"

#include "tests/support/ImageBuilders.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TiffReader.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// Describes one small test image. The compression value only sets the tag, while packBits decides
// how the strip is really written, so the two have to be set together for a file that is to be
// decoded. The bits list has one entry per sample: three give RGB, one gives grey.
struct TiffFixture {
    uint32_t width = 8, height = 4;
    uint32_t dpiNumerator = 72, dpiDenominator = 1;
    bool bigEndian = false;
    uint16_t compression = 1;
    bool packBits = false; // the strip written as PackBits literal runs
    std::vector<uint16_t> bits = {8, 8, 8};
};

// Left half red, right half blue: a swapped channel or a mirrored row shows.
Rgb Pixel(uint32_t x, uint32_t width) {
    return x < width / 2 ? Rgb{200, 10, 20} : Rgb{15, 30, 220};
}

// Builds the whole file in memory as a single strip. Rows are packed one at a time, so no PackBits
// run crosses a row, as the TIFF format requires.
std::string Tiff(const TiffFixture& f) {
    qg_test::TiffSpec spec;
    spec.bigEndian = f.bigEndian;
    spec.width = f.width;
    spec.height = f.height;
    spec.bitsPerSample = f.bits;
    spec.samplesPerPixel = static_cast<uint16_t>(f.bits.size());
    // 2 is RGB and 1 is grey with black at zero.
    spec.photometric = f.bits.size() == 3 ? 2 : 1;
    spec.compression = f.compression;
    spec.xResolution[0] = spec.yResolution[0] = f.dpiNumerator;
    // The resolution is a fraction, which lets a test state 25.4 dpi exactly as 127/5 or a
    // billionth as 1/1000000000.
    spec.xResolution[1] = spec.yResolution[1] = f.dpiDenominator;
    spec.resolutionUnit = 2;
    std::vector<uint8_t> strip;
    for (uint32_t y = 0; y < f.height; ++y) {
        std::vector<uint8_t> row;
        for (uint32_t x = 0; x < f.width; ++x) {
            const Rgb p = Pixel(x, f.width);
            if (f.bits.size() == 3) {
                row.insert(row.end(), {p.r, p.g, p.b});
            } else {
                // A grey image takes the green channel: 10 on the left half, 30 on the right.
                row.push_back(p.g);
            }
        }
        if (f.packBits) // literal runs of at most 128 bytes
            for (size_t at = 0; at < row.size(); at += 128) {
                const size_t n = std::min<size_t>(128, row.size() - at);
                // The leading byte of a literal run holds its length less one. A row of 8 RGB
                // pixels has 24 bytes and becomes one run led by 23.
                strip.push_back(static_cast<uint8_t>(n - 1));
                strip.insert(strip.end(), row.begin() + at, row.begin() + at + n);
            }
        else
            strip.insert(strip.end(), row.begin(), row.end());
    }
    spec.strips = {strip};
    const std::vector<uint8_t> bytes = qg_test::BuildTiff(spec);
    return std::string(bytes.begin(), bytes.end());
}

class TestPrintImage : public testing::Test {
protected:
    std::string folder = MakeScratchFolder("images");
    // Returns the full path by value, so a c_str() taken straight from the result is valid only
    // within the same expression.
    std::string Write(const std::string& name, const std::string& bytes) {
        WriteFileBytes(folder + name, bytes);
        return folder + name;
    }
    bool Exists(const std::string& path) {
        return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
};

TEST_F(TestPrintImage, CompressionIsReadFromTheFirstDirectory) {
    struct Case {
        const char* what;
        std::string bytes;
        bool uncompressed;
    };
    TiffFixture big;
    big.bigEndian = true;
    TiffFixture lzw = big;
    // Only the tag changes here and in the PackBits case; the strip still holds plain samples.
    // That is enough because the check goes by the directory and never decodes the image.
    lzw.compression = 5;
    TiffFixture little;
    TiffFixture packBits;
    packBits.compression = 32773;
    qg_test::TiffSpec noTag;
    noTag.withoutCompressionTag = true;
    noTag.strips = {{0}};
    const std::vector<uint8_t> bare = qg_test::BuildTiff(noTag);
    std::string pastEnd = Tiff(little);
    // Bytes 4 to 7 hold the offset of the first directory, lowest byte first, so the directory
    // itself stays untouched and only the way to it is changed.
    pastEnd[4] = '\xF0'; // the directory lies past the end of the file
    const Case cases[] = {
        {"big-endian, Compression 1", Tiff(big), true},
        {"big-endian, LZW", Tiff(lzw), false},
        {"little-endian, Compression 1", Tiff(little), true},
        {"PackBits", Tiff(packBits), false},
        {"no Compression tag", std::string(bare.begin(), bare.end()), false},
        {"directory past the end", pastEnd, false},
        {"mixed byte-order mark", "IM\x2A" + std::string(20, '\0'), false},
        {"a bitmap", "BM" + std::string(60, '\0'), false},
    };
    // Whatever cannot be followed to a Compression tag of 1 counts as not uncompressed: a missing
    // tag, a bad header or another format gives false, not an error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CGdi_Tiff::IsUncompressedTiff(Write("t.tif", c.bytes).c_str()), c.uncompressed);
    }
    EXPECT_FALSE(CGdi_Tiff::IsUncompressedTiff((folder + "none.tif").c_str()));
}

TEST_F(TestPrintImage, ConversionScalesToTheJobResolutionIntoThreeUncompressedSamples) {
    TiffFixture f;
    f.width = 36;
    f.height = 18;
    const std::string source = Write("source.tif", Tiff(f));
    CGdi_Tiff gdi;
    const std::string target = folder + "out.tiff";
    // The two resolutions differ so that swapped axes would show in the size.
    ASSERT_EQ(gdi.SaveImageAsTiff(600, 300, source.c_str(), target.c_str()), 1);

    const TiffImage out = ReadTiffFile(target);
    ASSERT_TRUE(out.read);
    EXPECT_EQ(out.width, 300u); // 36 x 600 / 72
    EXPECT_EQ(out.height, 75u); // 18 x 300 / 72
    EXPECT_EQ(out.samplesPerPixel, 3u);
    EXPECT_EQ(out.bitsPerSample, (std::vector<uint32_t>{8, 8, 8}));
    EXPECT_EQ(out.compression, 1u);
    EXPECT_EQ(out.photometric, 2u);
    EXPECT_DOUBLE_EQ(out.xResolution, 600);
    EXPECT_DOUBLE_EQ(out.yResolution, 300);
    EXPECT_TRUE(CGdi_Tiff::IsUncompressedTiff(target.c_str()));
    ASSERT_EQ(out.rows.size(), 75u);
    // Well inside each half, the source's colours in R, G, B order.
    const std::vector<uint8_t>& row = out.rows[37];
    // Pixel 30 of 300 lies far from the colour change at 150, where scaling mixes the halves.
    // Pixel 270 does the same for the other side.
    EXPECT_EQ(std::vector<uint8_t>(row.begin() + 30 * 3, row.begin() + 30 * 3 + 3),
              (std::vector<uint8_t>{200, 10, 20}));
    EXPECT_EQ(std::vector<uint8_t>(row.begin() + 270 * 3, row.begin() + 270 * 3 + 3),
              (std::vector<uint8_t>{15, 30, 220}));
    // Measured at its new resolution it keeps its size in inches.
    double w = 0, h = 0;
    ASSERT_TRUE(gdi.GetImageSizeCm(target.c_str(), &w, &h));
    // 300 pixels at 600 dpi are half an inch, just as 36 at 72 dpi were: 1.27 cm.
    EXPECT_NEAR(w, 36 / 72.0 * 2.54, 1e-6);
    EXPECT_NEAR(h, 18 / 72.0 * 2.54, 1e-6);
}

// GDI+ here reports a file's resolution of 0 as 96 dpi, so the rule for 0 is shown on the
// arithmetic the class applies to what GDI+ reports.
TEST(TestPrintImageArithmetic, ResolutionZeroCountsAs72DpiAndAHostileOneIsRefused) {
    struct Case {
        double reported;
        bool usable;
        double dpi;
    };
    // Only negative and non-finite values are refused at this stage. A tiny positive one such as
    // 1e-9 passes, and it is left to the size calculations to refuse the huge side it leads to.
    for (const Case& c : {Case{0, true, 72}, Case{300, true, 300}, Case{1e-9, true, 1e-9},
                          Case{-72, false, 0}, Case{NAN, false, 0}, Case{INFINITY, false, 0}}) {
        SCOPED_TRACE(c.reported);
        // No case expects -1, so an output that was not written would show. A refused value has to
        // set it to 0.
        double dpi = -1;
        EXPECT_EQ(UsableDpi(c.reported, &dpi), c.usable);
        EXPECT_EQ(dpi, c.dpi);
    }
    // Pixels times the target resolution divided by the source's: 36 x 600 / 72 = 300. A result of
    // 0 stands for a side that cannot be used, whether it is too large, below one pixel or has no
    // resolution.
    EXPECT_EQ(ScaledSide(36, 600, 72), 300);
    EXPECT_EQ(ScaledSide(36, 600, 100), 216);  // 216.0, truncated
    EXPECT_EQ(ScaledSide(100, 1200, 1e-6), 0); // 1.2e11 pixels do not fit an int
    // 72 / 600 is 0.12 of a pixel, which truncates to 0.
    EXPECT_EQ(ScaledSide(1, 72, 600), 0);      // below one pixel
    EXPECT_EQ(ScaledSide(10, 600, 0), 0);
    double cm = -1;
    EXPECT_TRUE(SideCm(36, 72, &cm));
    EXPECT_DOUBLE_EQ(cm, 1.27);
    EXPECT_FALSE(SideCm(10, 1e-6, &cm)); // 25,400 km
    // A refused side also clears the output, so the 1.27 of the previous call does not linger.
    EXPECT_EQ(cm, 0);
}

TEST_F(TestPrintImage, AHostileResolutionIsRefusedEverywhere) {
    TiffFixture f;
    f.dpiNumerator = 1;
    f.dpiDenominator = 1000000000; // a billionth of a dot per inch: kilometres wide
    const std::string source = Write("tiny.tif", Tiff(f));
    const std::string target = Write("kept.tiff", "kept");
    CGdi_Tiff gdi;
    // 8 pixels at 1200 dpi over a billionth would be 9.6e12 pixels wide. The conversion has to
    // give up before it opens the target, whose old content is checked next.
    EXPECT_EQ(gdi.SaveImageAsTiff(1200, 1200, source.c_str(), target.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(target), "kept");
    double w = -1, h = -1;
    EXPECT_FALSE(gdi.GetImageSizeCm(source.c_str(), &w, &h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    RECT rect;
    EXPECT_FALSE(gdi.GetImageRectCm(source.c_str(), &rect));
    // Without a usable size the rectangle falls back to 1 by 1, so a caller that ignores the
    // result still does not get an empty one.
    EXPECT_EQ(rect.right, 1);
    EXPECT_EQ(rect.bottom, 1);
    // The preparation dialog's layout of such an image stays finite.
    const TestPrintLayout layout = ComputeTestPrintLayout(source.c_str(), 6, 1, 0);
    EXPECT_TRUE(std::isfinite(layout.totalMetres));
    // The layout adds 10 mm to the width in any case, so 10 is the least it can give, even when
    // the image contributes nothing.
    EXPECT_GE(layout.widthMm, 10);
    EXPECT_LT(layout.lengthMm, 1000);
}

TEST_F(TestPrintImage, AMissingSourceLeavesTheTargetAlone) {
    const std::string target = Write("kept.tiff", "kept");
    CGdi_Tiff gdi;
    // The source is missing, so the existing target must be neither truncated nor deleted.
    EXPECT_EQ(gdi.SaveImageAsTiff(600, 600, (folder + "none.tif").c_str(), target.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(target), "kept");
    double w = -1, h = -1;
    EXPECT_FALSE(gdi.GetImageSizeCm((folder + "none.tif").c_str(), &w, &h));
    // Both sizes are cleared on failure; the -1 set before the call must not survive.
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(TestPrintImage, RectCountsEveryBegunCentimetre) {
    TiffFixture f;
    f.width = 50;
    f.height = 51;
    f.dpiNumerator = 127; // 25.4 dpi: 50 pixels are 5.0 cm
    f.dpiDenominator = 5;
    CGdi_Tiff gdi;
    RECT rect;
    ASSERT_TRUE(gdi.GetImageRectCm(Write("five.tif", Tiff(f)).c_str(), &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    // A side of exactly 5.0 cm gives 6, the same as 5.1 cm: the centimetre that starts at the edge
    // is counted too.
    EXPECT_EQ(rect.right, 6);
    EXPECT_EQ(rect.bottom, 6); // 5.1 cm
}

TEST_F(TestPrintImage, OwnImageCheck) {
    TiffFixture plain;
    TiffFixture packBits;
    packBits.compression = 32773;
    // This image has to be decoded and not just looked up by its tag, so the strip is really
    // packed to match the tag.
    packBits.packBits = true;
    TiffFixture grey;
    grey.bits = {8};
    const std::vector<uint8_t> bmp =
        qg_test::BuildBmp(2, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}, 24);
    struct Case {
        const char* what;
        std::string bytes;
        int check;
    };
    // Usable takes both an uncompressed TIFF and RGB samples. A colour image that can be read but
    // is no such TIFF is reported as compressed, and that includes a bitmap. Grey is unusable even
    // when uncompressed, and so is a file that is no image or is missing.
    const Case cases[] = {
        {"uncompressed RGB TIFF", Tiff(plain), kTestPrintImageUsable},
        {"PackBits RGB TIFF", Tiff(packBits), kTestPrintImageCompressed},
        {"24-bit bitmap", std::string(bmp.begin(), bmp.end()), kTestPrintImageCompressed},
        {"grey TIFF", Tiff(grey), kTestPrintImageUnusable},
        {"not an image", "not an image at all", kTestPrintImageUnusable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckTestPrintImage(Write("own.tif", c.bytes).c_str()), c.check);
    }
    EXPECT_EQ(CheckTestPrintImage((folder + "none.tif").c_str()), kTestPrintImageUnusable);
}

// The caption file as the format defines it.
struct Bmp {
    uint32_t fileSize = 0, offset = 0, headerSize = 0, sizeImage = 0, xPpm = 0, yPpm = 0;
    int32_t width = 0, height = 0;
    uint16_t planes = 0, bits = 0;
    // Starts at a value the tests do not expect, because 0 is the right answer for an uncompressed
    // bitmap and would hide a file that was never read.
    uint32_t compression = 99;
    std::string pixels;
};

// Returns the defaults when the file is shorter than its two headers, 14 + 40 = 54 bytes, or lacks
// the BM mark; the checks on the fields then fail.
Bmp ReadBmp(const std::string& path) {
    const std::string b = ReadFileBytes(path);
    Bmp m;
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        return m;
    auto u32 = [&](size_t at) {
        // Each char goes through uint8_t first, since a signed one above 127 would spread its sign
        // bits over the other bytes. The top byte is widened before the shift by 24 so that it
        // cannot overflow an int.
        return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) |
                                     static_cast<uint8_t>(b[at + 1]) << 8 |
                                     static_cast<uint8_t>(b[at + 2]) << 16 |
                                     static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
    };
    auto u16 = [&](size_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                       << 8);
    };
    m.fileSize = u32(2);
    m.offset = u32(10);
    m.headerSize = u32(14);
    m.width = static_cast<int32_t>(u32(18));
    m.height = static_cast<int32_t>(u32(22));
    m.planes = u16(26);
    m.bits = u16(28);
    m.compression = u32(30);
    m.sizeImage = u32(34);
    m.xPpm = u32(38);
    m.yPpm = u32(42);
    // Takes the pixels from byte 54 whatever the header says, so the offset has to be checked
    // separately, as the caption test does.
    m.pixels = b.substr(54);
    return m;
}

TEST_F(TestPrintImage, CaptionBitmapHoldsTheTextsWidthAt300Dpi) {
    const std::string path = folder + "caption.bmp";
    ASSERT_TRUE(WriteTextBitmap(path.c_str(), "Ink level : Standard", kCaptionBlack, 600));
    const Bmp m = ReadBmp(path);
    EXPECT_EQ(m.offset, 54u);
    EXPECT_EQ(m.headerSize, 40u);
    EXPECT_EQ(m.height, 55);
    EXPECT_EQ(m.planes, 1);
    EXPECT_EQ(m.bits, 24);
    EXPECT_EQ(m.compression, 0u);
    // 300 dpi in pixels per metre: 300 / 0.0254 = 11811.02, stored as a whole number.
    EXPECT_EQ(m.xPpm, 11811u);
    EXPECT_EQ(m.yPpm, 11811u);
    EXPECT_GT(m.width, 50);
    EXPECT_LT(m.width, 2000);
    // Bitmap rows are padded to a multiple of four bytes: 101 pixels take 303 bytes and are stored
    // in 304.
    const uint32_t stride = (static_cast<uint32_t>(m.width) * 3 + 3) & ~3u;
    EXPECT_EQ(m.sizeImage, stride * 55);
    EXPECT_EQ(m.fileSize, 54 + stride * 55);
    ASSERT_EQ(m.pixels.size(), stride * 55);
    int dark = 0;
    for (char c : m.pixels)
        dark += static_cast<uint8_t>(c) < 100;
    EXPECT_GT(dark, 100) << "the text is drawn";

    // Drawn in another colour, no black is left.
    ASSERT_TRUE(WriteTextBitmap(path.c_str(), "Ink level : Standard", {0, 0, 255}, 600));
    const Bmp red = ReadBmp(path);
    int black = 0, redPixels = 0;
    for (int32_t y = 0; y < red.height; ++y)
        for (int32_t x = 0; x < red.width; ++x) {
            // The stride comes from the black caption above. It fits here only while the same text
            // at the same size gives the same width.
            const size_t at = y * stride + x * 3;
            const uint8_t b = red.pixels[at], g = red.pixels[at + 1], r = red.pixels[at + 2];
            black += b == 0 && g == 0 && r == 0;
            redPixels += b == 0 && g == 0 && r == 255;
        }
    EXPECT_EQ(black, 0);
    EXPECT_GT(redPixels, 0);
}

TEST_F(TestPrintImage, CaptionIsCutAtTheCanvas) {
    const std::string path = folder + "long.bmp";
    ASSERT_TRUE(WriteTextBitmap(path.c_str(), std::string(2000, 'W').c_str(), kCaptionBlack, 600));
    // Text wider than the canvas is cut at 10000 pixels and still succeeds.
    EXPECT_EQ(ReadBmp(path).width, 10000);
    ASSERT_TRUE(WriteTextBitmap(path.c_str(), "", kCaptionBlack, 600));
    // An empty text gives a bitmap one pixel wide, not one without width.
    EXPECT_EQ(ReadBmp(path).width, 1);
    // A caption converts at the job's resolution: 300 dpi to 600 doubles it.
    ASSERT_TRUE(WriteTextBitmap(path.c_str(), "Head height : Low", kCaptionBlack, 600));
    const Bmp caption = ReadBmp(path);
    CGdi_Tiff gdi;
    ASSERT_EQ(gdi.SaveImageAsTiff(600, 600, path.c_str(), (folder + "long.tiff").c_str()), 1);
    const TiffImage tiff = ReadTiffFile(folder + "long.tiff");
    // 11811 pixels per metre is only nearly 300 dpi, so truncation may move a side by one pixel.
    EXPECT_NEAR(tiff.width, caption.width * 2, 1);
    EXPECT_NEAR(tiff.height, 110, 1);
    EXPECT_EQ(tiff.samplesPerPixel, 3u);
}

TEST_F(TestPrintImage, LayoutFromTheImageAndTheMeasuredCaption) {
    TiffFixture f;
    f.width = 200; // 5.08 cm x 2.54 cm at 100 dpi
    f.height = 100;
    f.dpiNumerator = 100;
    const std::string image = Write("chart.tif", Tiff(f));
    // The caption as the layout measures it: the path drawn as one.
    const std::string caption = folder + "measure.bmp";
    // The caption's size depends on the font drawn on this computer, so it is measured here and
    // built into the expected values, not written down as a number.
    ASSERT_TRUE(WriteTextBitmap(caption.c_str(), image.c_str(), kCaptionBlack, 600));
    double cw = 0, ch = 0;
    {
        CGdi_Tiff gdi;
        ASSERT_TRUE(gdi.GetImageSizeCm(caption.c_str(), &cw, &ch));
    }
    // 55 rows at 300 dpi are about 0.47 cm. Without this check a height of 0 would drop out of the
    // sums below unnoticed.
    ASSERT_GT(ch, 0.4);
    struct Case {
        int own, roll, jobs;
        double length; // of one pattern, cm
    };
    // An own image adds a fourth caption line. The last two terms are the top and bottom margins,
    // the same figures as in the parameter file: 0.5 or 3.2 cm above, and 2.3 or 7.2 cm below on
    // sheets but 0.5 on the roll.
    const Case cases[] = {
        {1, 1, 6, 4 * ch + 2.54 + 0.5 + 0.5},
        {1, 0, 2, 4 * ch + 2.54 + 0.5 + 2.3},
        {0, 1, 1, 3 * ch + 2.54 + 3.2 + 0.5},
        {0, 0, 6, 3 * ch + 2.54 + 3.2 + 7.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own * 10 + c.roll);
        const TestPrintLayout l = ComputeTestPrintLayout(image.c_str(), c.jobs, c.own, c.roll);
        // Cut to whole millimetres, not rounded: with a caption of 0.466 cm the first case is 5.40
        // cm long and gives 54.
        EXPECT_EQ(l.lengthMm, static_cast<int>(c.length * 10));
        // The wider of caption and image decides, plus the fixed 10 mm. A long folder path can
        // make the caption the wider one.
        EXPECT_EQ(l.widthMm, 10 + static_cast<int>(std::max(cw, 5.08) * 10));
        EXPECT_DOUBLE_EQ(l.widthInches, l.widthMm / 25.4);
        EXPECT_DOUBLE_EQ(l.lengthInches, l.lengthMm / 25.4);
        // The total is at least 0.3 m. One pattern of about 7.6 cm is raised to that, while six of
        // 5.4 cm make 0.324 m and stay.
        const double total = std::max(0.3, c.jobs * c.length / 100);
        EXPECT_NEAR(l.totalMetres, total, 1e-9);
        // Taken from the unrounded total and then cut: 0.3 m is 11.8 inches and gives 11.
        EXPECT_EQ(l.totalInches, static_cast<int>(total * 100 / 2.54));
    }
    // The measuring caption is not left behind.
    EXPECT_EQ(GetFileAttributesA((ProcessTempFolder() + "caption.bmp").c_str()),
              INVALID_FILE_ATTRIBUTES);
}

} // namespace
