#include "qrvagen/ImageInput.h"

#include "tests/support/ImageBuilders.h"
#include "tests/support/JobDecoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace qg_test;

namespace {

std::string WriteFixture(const std::string& name, const Bytes& bytes) {
    const std::string path = TempPath(name);
    testing_support::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

RasterBuffer Plane(int depth, int width, int rows = kRasterRows) {
    RasterBuffer b;
    EXPECT_TRUE(RasterBuffer_Allocate(b, depth, width, rows));
    return b;
}

Bytes Row(const RasterBuffer& b, int i) {
    return Bytes(b.Row(i), b.Row(i) + b.PlaneRowLength());
}

TiffSpec Gray(uint32_t width, const std::vector<Bytes>& rows, bool big = false) {
    TiffSpec s;
    s.bigEndian = big;
    s.width = width;
    s.height = static_cast<uint32_t>(rows.size());
    s.strips = {Join(rows)};
    return s;
}

} // namespace

TEST(ImageInput, OpensByTheFirstFourCharactersOfTheExtension) {
    const Bytes tiff = BuildTiff(Gray(1, {{0}}));
    const Bytes bmp = BuildBmp(1, {{0}}, 8);
    struct Case {
        const char* name;
        const Bytes* bytes;
        uint32_t type; // 0: no image
    } cases[] = {
        {"a.tif", &tiff, kImageTypeTiff},
        {"b.TIF", &tiff, kImageTypeTiff},
        {"c.Tiff", &tiff, kImageTypeTiff},
        {"d.tiffany", &tiff, kImageTypeTiff},
        {"e.bmp", &bmp, kImageTypeBmp},
        {"f.jpg", &tiff, 0},
        {"nodot", &tiff, 0},
        {"g.bmpx", &bmp, 0},
    };
    for (const Case& c : cases) {
        const std::string path = WriteFixture(c.name, *c.bytes);
        std::unique_ptr<ImageFile> image = Image_OpenByExtension(path);
        EXPECT_EQ(image ? image->type : 0u, c.type) << c.name;
        if (image) {
            EXPECT_TRUE(image->readable) << c.name;
            EXPECT_EQ(image->path, path);
        }
        Image_Close(image);
        EXPECT_EQ(image, nullptr);
    }
}

TEST(ImageInput, MissingFilesAreReportedWithTheirSource) {
    CapturedErrors errors("missing.txt");
    const std::string path = TempPath("absent.tif");
    EXPECT_EQ(Image_OpenByExtension(path), nullptr);
    EXPECT_EQ(Image_OpenByExtension(TempPath("absent.bmp")), nullptr);
    const std::string text = errors.Text();
    EXPECT_EQ(text.find("ERROR! QZTiff_New can't open '" + path + "'. (errno=2)\n(2) " +
                        "..\\qrvagen\\QZTiff(523)\n"),
              0u)
        << text;
    EXPECT_NE(text.find("(2) ..\\qrvagen\\QZWindowsBMP(78)\n"), std::string::npos);
}

TEST(ImageInput, BothByteOrdersFillTheBuffersAlike) {
    const std::vector<Bytes> rows = {{0, 64, 255}, {10, 20, 30}};
    std::vector<Bytes> got;
    for (bool big : {false, true}) {
        auto tiff = QZTiff_FromBytes("x.tif", BuildTiff(Gray(3, rows, big)));
        ASSERT_TRUE(tiff->readable);
        EXPECT_EQ(tiff->bigEndian, big);
        RasterBuffer plane = Plane(8, 3);
        EXPECT_EQ(QZTiff_ReadNextRasterBlock(*tiff, {&plane}), 2);
        got.push_back(Row(plane, 0));
        got.push_back(Row(plane, 1));
        EXPECT_EQ(QZTiff_ReadNextRasterBlock(*tiff, {&plane}), 0);
    }
    // Photometric 1 holds light values: the ink is 255 - v.
    EXPECT_EQ(got[0], (Bytes{255, 191, 0}));
    EXPECT_EQ(got[1], (Bytes{245, 235, 225}));
    EXPECT_EQ(got[2], got[0]);
    EXPECT_EQ(got[3], got[1]);
}

TEST(ImageInput, InkValuesAndKeptLightValues) {
    for (uint16_t photometric : {0, 5}) {
        TiffSpec s = Gray(2, {{3, 250}});
        s.photometric = photometric;
        auto tiff = QZTiff_FromBytes("x.tif", BuildTiff(s));
        RasterBuffer plane = Plane(8, 2);
        ASSERT_EQ(QZTiff_ReadNextRasterBlock(*tiff, {&plane}), 1);
        EXPECT_EQ(Row(plane, 0), (Bytes{3, 250}));
    }
    // The gray format's K plane keeps light values and is prefilled with 0xFF.
    auto tiff = QZTiff_FromBytes("x.tif", BuildTiff(Gray(2, {{3, 250}})));
    RasterBuffer plane = Plane(8, 2);
    ASSERT_EQ(QZTiff_ReadNextRasterBlock(*tiff, {&plane, nullptr, true}), 1);
    EXPECT_EQ(Row(plane, 0), (Bytes{3, 250}));
    EXPECT_EQ(plane.Row(1)[0], 0xFF);
}

TEST(ImageInput, PackBitsRunsContinueAcrossRows) {
    TiffSpec s;
    s.width = 3;
    s.height = 3;
    s.compression = 32773;
    s.photometric = 0;
    // A run of 5 crosses from row 0 into row 1; a no-op header; a literal crosses too.
    s.strips = {{0xFC, 7, 0x80, 0x03, 1, 2, 3, 4}};
    auto tiff = QZTiff_FromBytes("p.tif", BuildTiff(s));
    RasterBuffer plane = Plane(8, 3);
    ASSERT_EQ(QZTiff_ReadNextRasterBlock(*tiff, {&plane}), 3);
    EXPECT_EQ(Row(plane, 0), (Bytes{7, 7, 7}));
    EXPECT_EQ(Row(plane, 1), (Bytes{7, 7, 1}));
    EXPECT_EQ(Row(plane, 2), (Bytes{2, 3, 4}));
}

TEST(ImageInput, StripsAndFillsOf300Rows) {
    std::vector<Bytes> rows;
    for (int i = 0; i < 301; ++i)
        rows.push_back({static_cast<uint8_t>(i)});
    TiffSpec s = Gray(1, rows);
    s.photometric = 0;
    s.rowsPerStrip = 7;
    s.strips.clear();
    for (size_t at = 0; at < rows.size(); at += 7)
        s.strips.push_back(Join(
            std::vector<Bytes>(rows.begin() + at, rows.begin() + std::min<size_t>(at + 7, 301))));
    auto tiff = QZTiff_FromBytes("s.tif", BuildTiff(s));
    RasterBuffer plane = Plane(8, 1);
    ASSERT_EQ(QZTiff_ReadNextRasterBlock(*tiff, {&plane}), 300);
    EXPECT_EQ(plane.Row(299)[0], 299 & 0xFF);
    ASSERT_EQ(QZTiff_ReadNextRasterBlock(*tiff, {&plane}), 1);
    EXPECT_EQ(plane.Row(0)[0], 300 & 0xFF);
    EXPECT_EQ(plane.Row(1)[0], 0); // prefilled
    EXPECT_EQ(QZTiff_ReadNextRasterBlock(*tiff, {&plane}), 0);
}

TEST(ImageInput, SampleConversionByDepth) {
    // Light values 255, 0, 128, 64, 200 (ink 0, 255, 127, 191, 55).
    const Bytes light = {255, 0, 128, 64, 200};
    auto bmpRow = [&](int depth, const uint8_t* table) {
        auto bmp = QZWindowsBMP_FromBytes("g.bmp", BuildBmp(5, {light}, 8));
        RasterBuffer plane = Plane(depth, 5);
        EXPECT_EQ(QZWindowsBMP_ReadNextRasterBlock(*bmp, {&plane, table}), 1);
        return Row(plane, 0);
    };
    // Depth 1: set where the ink is not 0; bits beyond the width cleared.
    EXPECT_EQ(bmpRow(1, nullptr), (Bytes{0x78}));
    // Depth 2 with the 4-level table: white gives 0, black 3.
    EXPECT_EQ(bmpRow(2, Image_LevelTable(4)), (Bytes{0x36, 0x00}));
    // Depth 4 with the default 16-level table: levels 0, 15, 7, 11, 3.
    EXPECT_EQ(bmpRow(4, nullptr), (Bytes{0x0F, 0x7B, 0x30}));
    // Depth 4 with the 3-level table.
    EXPECT_EQ(bmpRow(4, Image_LevelTable(3)), (Bytes{0x02, 0x12, 0x00}));
    // Depth 10: v x 4 in ten bits, most significant first: 0, 1020, 508, 764, 220.
    EXPECT_EQ(bmpRow(10, nullptr), (Bytes{0x00, 0x3F, 0xC7, 0xF2, 0xFC, 0x37, 0x00}));
    EXPECT_EQ(Image_LevelTable(7), nullptr);
    EXPECT_EQ(Image_LevelTable(3)[85], 0);
    EXPECT_EQ(Image_LevelTable(3)[86], 1);
    EXPECT_EQ(Image_LevelTable(3)[171], 2);
}

TEST(ImageInput, OneBitImagesAreCopied) {
    auto bmp = QZWindowsBMP_FromBytes("b.bmp", BuildBmp(10, {{0xA5, 0xFF}, {0x00, 0x40}}, 1));
    RasterBuffer plane = Plane(1, 10);
    ASSERT_EQ(QZWindowsBMP_ReadNextRasterBlock(*bmp, {&plane}), 2);
    EXPECT_EQ(Row(plane, 0), (Bytes{0xA5, 0xC0})); // top row first; bits past 10 cleared
    EXPECT_EQ(Row(plane, 1), (Bytes{0x00, 0x40}));
    // A 1-bit source cannot feed a deeper plane: reported once, and the image fails.
    CapturedErrors errors("depth.txt");
    auto again = QZWindowsBMP_FromBytes("b.bmp", BuildBmp(10, {{0xA5, 0xFF}, {0, 0}}, 1));
    RasterBuffer deep = Plane(8, 10);
    EXPECT_EQ(QZWindowsBMP_ReadNextRasterBlock(*again, {&deep}), 0);
    EXPECT_TRUE(again->failed);
    EXPECT_EQ(Row(deep, 0), Bytes(10, 0));
    EXPECT_EQ(QZWindowsBMP_ReadNextRasterBlock(*again, {&deep}), 0);
    EXPECT_EQ(errors.Text(), "QZWindowsBMP_ReadNextRasterBlock: unsupported bit depth.\n");
    EXPECT_FALSE(bmp->failed);
}

// Gray samples of fewer than 8 bits (other than 1) fit no plane: the image fails.
TEST(ImageInput, GraySamplesBelowEightBitsFailTheImage) {
    for (uint16_t bits : {2, 4}) {
        TiffSpec s = Gray(4, {{0x12, 0x34}});
        s.bitsPerSample = {bits};
        auto tiff = QZTiff_FromBytes("g.tif", BuildTiff(s));
        ASSERT_TRUE(tiff->readable) << bits;
        RasterBuffer plane = Plane(8, 4);
        EXPECT_EQ(QZTiff_ReadNextRasterBlock(*tiff, {&plane}), 0) << bits;
        EXPECT_TRUE(tiff->failed) << bits;
    }
    auto bmp = QZWindowsBMP_FromBytes("g.bmp", BuildBmp(2, {{0x12}}, 4));
    ASSERT_TRUE(bmp->readable);
    RasterBuffer plane = Plane(8, 2);
    EXPECT_EQ(QZWindowsBMP_ReadNextRasterBlock(*bmp, {&plane}), 0);
    EXPECT_TRUE(bmp->failed);
}

TEST(ImageInput, ThreeAndFourChannelImages) {
    // A 24-bit BMP of 3 x 1 pixels, stored blue, green, red.
    auto bmp = QZWindowsBMP_FromBytes("c.bmp", BuildBmp(3, {{1, 2, 3, 4, 5, 6, 7, 8, 9}}, 24));
    RasterBuffer r = Plane(8, 3), g = Plane(8, 3), b = Plane(8, 3);
    ASSERT_EQ(Image_ReadRgbBlock(*bmp, &r, &g, &b), 1);
    EXPECT_EQ(Row(r, 0), (Bytes{3, 6, 9}));
    EXPECT_EQ(Row(g, 0), (Bytes{2, 5, 8}));
    EXPECT_EQ(Row(b, 0), (Bytes{1, 4, 7}));
    EXPECT_EQ(r.Row(1)[0], 0xFF); // prefilled white
    // A 24-bit TIFF into depth 10: the same values times 4.
    TiffSpec rgb;
    rgb.width = 1;
    rgb.height = 1;
    rgb.bitsPerSample = {8, 8, 8};
    rgb.photometric = 2;
    rgb.strips = {{0x40, 0x80, 0xFF}};
    auto tiff = QZTiff_FromBytes("c.tif", BuildTiff(rgb));
    RasterBuffer r10 = Plane(10, 1), g10 = Plane(10, 1), b10 = Plane(10, 1);
    ASSERT_EQ(Image_ReadRgbBlock(*tiff, &r10, &g10, &b10), 1);
    EXPECT_EQ(Row(r10, 0), (Bytes{0x40, 0x00}));
    EXPECT_EQ(Row(b10, 0), (Bytes{0xFF, 0x00}));
    // A four-channel 8-bit TIFF, separated, stored C, M, Y, K: ink values as stored, each
    // channel into its own plane from one read of the row.
    TiffSpec cmyk;
    cmyk.width = 2;
    cmyk.height = 1;
    cmyk.bitsPerSample = {8, 8, 8, 8};
    cmyk.photometric = 5;
    cmyk.strips = {{1, 2, 3, 4, 5, 6, 7, 8}};
    auto four = QZTiff_FromBytes("k.tif", BuildTiff(cmyk));
    RasterBuffer k = Plane(8, 2), c = Plane(8, 2), m = Plane(8, 2), y = Plane(8, 2);
    const PlaneTarget kcmy[4] = {{&k}, {&c}, {&m}, {&y}};
    ASSERT_EQ(Image_ReadCmykBlock(*four, kcmy), 1);
    EXPECT_EQ(Row(k, 0), (Bytes{4, 8}));
    EXPECT_EQ(Row(c, 0), (Bytes{1, 5}));
    EXPECT_EQ(Row(m, 0), (Bytes{2, 6}));
    EXPECT_EQ(Row(y, 0), (Bytes{3, 7}));
    EXPECT_EQ(Image_ReadCmykBlock(*four, kcmy), 0);
    // 1-bit four-channel: two pixels per byte, channel bits in C, M, Y, K order; a plane
    // without a buffer is left out.
    cmyk.bitsPerSample = {1, 1, 1, 1};
    cmyk.width = 4;
    cmyk.strips = {{0x84, 0x21}}; // pixels 1000, 0100, 0010, 0001
    auto bits = QZTiff_FromBytes("k1.tif", BuildTiff(cmyk));
    RasterBuffer k1 = Plane(1, 4), m1 = Plane(1, 4), y1 = Plane(1, 4);
    const PlaneTarget bitPlanes[4] = {{&k1}, {nullptr}, {&m1}, {&y1}};
    ASSERT_EQ(Image_ReadCmykBlock(*bits, bitPlanes), 1);
    EXPECT_EQ(Row(k1, 0), (Bytes{0x10}));
    EXPECT_EQ(Row(m1, 0), (Bytes{0x40}));
    EXPECT_EQ(Row(y1, 0), (Bytes{0x20}));
    // A BMP cannot give the planes of a four-channel image.
    CapturedErrors errors("cmyk.txt");
    RasterBuffer bk = Plane(8, 3);
    const PlaneTarget fromBmp[4] = {{&bk}, {nullptr}, {nullptr}, {nullptr}};
    EXPECT_EQ(Image_ReadCmykBlock(*bmp, fromBmp), 0);
    EXPECT_TRUE(bmp->failed);
    EXPECT_EQ(errors.Text(), "*.BMP: unsupported file type.\n");
}

// 16-bit samples are read in the file's byte order and count by their high bits.
TEST(ImageInput, SixteenBitSamples) {
    for (bool big : {false, true}) {
        const auto u16 = [&](uint16_t v) {
            return big ? Bytes{static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}
                       : Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        };
        TiffSpec gray;
        gray.bigEndian = big;
        gray.width = 2;
        gray.bitsPerSample = {16};
        gray.photometric = 0; // ink values
        Bytes strip = u16(0x1234);
        const Bytes second = u16(0xFE01);
        strip.insert(strip.end(), second.begin(), second.end());
        gray.strips = {strip};
        auto tiff = QZTiff_FromBytes("g16.tif", BuildTiff(gray));
        RasterBuffer plane = Plane(8, 2);
        ASSERT_EQ(QZTiff_ReadNextRasterBlock(*tiff, {&plane}), 1) << big;
        EXPECT_EQ(Row(plane, 0), (Bytes{0x12, 0xFE})) << big;
        // 48-bit RGB into depth 10: the top ten bits of each sample.
        TiffSpec rgb;
        rgb.bigEndian = big;
        rgb.width = 1;
        rgb.bitsPerSample = {16, 16, 16};
        rgb.photometric = 2;
        Bytes pixel = u16(0xFFC0);
        for (uint16_t v : {uint16_t(0x8040), uint16_t(0x0001)}) {
            const Bytes b = u16(v);
            pixel.insert(pixel.end(), b.begin(), b.end());
        }
        rgb.strips = {pixel};
        auto deep = QZTiff_FromBytes("rgb48.tif", BuildTiff(rgb));
        RasterBuffer r = Plane(10, 1), g = Plane(10, 1), b = Plane(10, 1);
        ASSERT_EQ(Image_ReadRgbBlock(*deep, &r, &g, &b), 1) << big;
        EXPECT_EQ(Row(r, 0), (Bytes{0xFF, 0xC0})) << big; // 0x3FF
        EXPECT_EQ(Row(g, 0), (Bytes{0x80, 0x40})) << big; // 0x201
        EXPECT_EQ(Row(b, 0), (Bytes{0x00, 0x00})) << big;
    }
}

// Files of several windows read from disk, each window read ahead while the one before is
// used, as they read from memory: TIFF rows forwards, plain and PackBits-decoded, and the rows
// of a bottom-up BMP backwards.
TEST(ImageInput, FilesLargerThanTheWindowReadAlikeFromDisk) {
    const uint32_t width = 1500;
    std::vector<Bytes> rows;
    for (uint32_t y = 0; y < 2400; ++y) {
        Bytes row(width);
        for (uint32_t x = 0; x < width; ++x)
            row[x] = static_cast<uint8_t>((x * 7 + y * 13) ^ (x / 200 == y % 7 ? 0 : x));
        rows.push_back(row);
    }
    TiffSpec plain = Gray(width, rows);
    TiffSpec packed = plain;
    packed.compression = 32773;
    Bytes strip;
    for (const Bytes& row : rows) // literal packets of 100 bytes, runs across no row end
        for (size_t at = 0; at < row.size(); at += 100) {
            strip.push_back(99);
            strip.insert(strip.end(), row.begin() + at, row.begin() + at + 100);
        }
    packed.strips = {strip};
    const auto readAll = [&](ImageFile& image) {
        std::vector<Bytes> got;
        RasterBuffer plane = Plane(8, width);
        for (int n; (n = Image_ReadBlock(image, {&plane})) > 0;)
            for (int i = 0; i < n; ++i)
                got.push_back(Row(plane, i));
        return got;
    };
    const Bytes files[] = {BuildTiff(plain), BuildTiff(packed), BuildBmp(width, rows, 8)};
    const char* names[] = {"big.tif", "bigpack.tif", "big.bmp"};
    for (int k = 0; k < 3; ++k) {
        ASSERT_GT(files[k].size(), 3 * BoundedReader::kWindow);
        std::unique_ptr<ImageFile> disk = Image_OpenByExtension(WriteFixture(names[k], files[k]));
        ASSERT_TRUE(disk && disk->readable) << names[k];
        std::unique_ptr<ImageFile> memory =
            k < 2 ? std::unique_ptr<ImageFile>(QZTiff_FromBytes(names[k], files[k]))
                  : std::unique_ptr<ImageFile>(QZWindowsBMP_FromBytes(names[k], files[k]));
        const std::vector<Bytes> fromDisk = readAll(*disk);
        ASSERT_EQ(fromDisk.size(), rows.size()) << names[k];
        EXPECT_TRUE(fromDisk == readAll(*memory)) << names[k];
        EXPECT_EQ(fromDisk[899][5], static_cast<uint8_t>(255 - rows[899][5])) << names[k];
    }
}

// Fills that span several windows of a file on disk are read in parts at once, each part
// through a reader of its own: the RGB rows of a bottom-up and a top-down BMP and of a TIFF
// whose strips cross the parts give each pixel's channels to their planes, row for row. A
// file cut short delivers exactly the rows before the first missing one, whichever part of a
// fill it falls in (the parts after it may have read well), and reports it once.
TEST(ImageInput, FillsReadInPartsKeepTheirRowsAndEndAtTheFirstMissingRow) {
    const int32_t width = 1500; // 4,500 bytes a row: a fill of 300 rows spans more than a window
    const int height = 700;     // fills of 300, 300 and 100 rows
    std::vector<Bytes> rgb(height), bgr(height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t r = static_cast<uint8_t>(x * 7 + y * 13);
            const uint8_t g = static_cast<uint8_t>((x * 3 + y * 5 + 1) ^ (y >> 3));
            const uint8_t b = static_cast<uint8_t>(x ^ (y * 29));
            rgb[y].insert(rgb[y].end(), {r, g, b});
            bgr[y].insert(bgr[y].end(), {b, g, r});
        }
    const auto tiffOf = [&](int rows) { // strips of 64 rows, as many as cover `rows`
        TiffSpec s;
        s.width = width;
        s.height = height;
        s.bitsPerSample = {8, 8, 8};
        s.photometric = 2;
        s.samplesPerPixel = 3;
        s.rowsPerStrip = 64;
        for (int y = 0; y < rows; y += 64)
            s.strips.push_back(
                Join(std::vector<Bytes>(rgb.begin() + y, rgb.begin() + std::min(rows, y + 64))));
        return BuildTiff(s);
    };
    // A TIFF whose ninth strip (rows 512 to 575) starts too near the file's end to hold a row.
    Bytes stripPastTheEnd = tiffOf(height);
    {
        const uint32_t strip1 = 8 + 64 * 4500;
        const Bytes first = {8,
                             0,
                             0,
                             0,
                             static_cast<uint8_t>(strip1),
                             static_cast<uint8_t>(strip1 >> 8),
                             static_cast<uint8_t>(strip1 >> 16),
                             0};
        const auto at =
            std::search(stripPastTheEnd.begin(), stripPastTheEnd.end(), first.begin(), first.end());
        ASSERT_NE(at, stripPastTheEnd.end());
        const uint32_t late = static_cast<uint32_t>(stripPastTheEnd.size() - 100);
        for (int k = 0; k < 4; ++k)
            at[8 * 4 + k] = static_cast<uint8_t>(late >> (8 * k));
    }
    const Bytes bottomUp = BuildBmp(width, bgr, 24), topDown = BuildBmp(width, bgr, 24, true);
    const size_t storedRow = 4500; // already a multiple of four
    struct Case {
        const char* name;
        Bytes bytes;
        int rows; // delivered before the first missing row
    } cases[] = {
        {"parts.bmp", bottomUp, height},
        {"parts-topdown.bmp", topDown, height},
        {"parts.tif", tiffOf(height), height},
        // The last fill's rows lie at the file's start; its first fill's at its end.
        {"cut-bottomup.bmp", Bytes(bottomUp.begin(), bottomUp.end() - storedRow / 2), 0},
        // Row 450 is half there: the third part of the second fill.
        {"cut-topdown.bmp", Bytes(topDown.begin(), topDown.begin() + 54 + 450 * storedRow + 100),
         450},
        // No strip holds rows 448 on: the second part of the second fill.
        {"few-strips.tif", tiffOf(448), 448},
        {"late-strip.tif", stripPastTheEnd, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), BoundedReader::kWindow);
        CapturedErrors errors("parts.txt");
        std::unique_ptr<ImageFile> image = Image_OpenByExtension(WriteFixture(c.name, c.bytes));
        ASSERT_TRUE(image && image->readable);
        RasterBuffer r = Plane(8, width), g = Plane(8, width), b = Plane(8, width);
        int delivered = 0;
        for (int n; (n = Image_ReadRgbBlock(*image, &r, &g, &b)) > 0; delivered += n)
            for (int i = 0; i < n; ++i) {
                const Bytes& want = rgb[delivered + i];
                for (int x = 0; x < width; x += 149) // pixels spread over the row, both ends
                    ASSERT_EQ((Bytes{r.Row(i)[x], g.Row(i)[x], b.Row(i)[x]}),
                              Bytes(want.begin() + 3 * x, want.begin() + 3 * x + 3))
                        << "row " << delivered + i << " pixel " << x;
                ASSERT_EQ(Row(b, i).back(), want.back()) << "row " << delivered + i;
            }
        EXPECT_EQ(delivered, c.rows);
        EXPECT_EQ(image->failed, c.rows < height);
        const std::string text = errors.Text();
        size_t reports = 0;
        for (size_t at = text.find("end early"); at != std::string::npos;
             at = text.find("end early", at + 1))
            ++reports;
        EXPECT_EQ(reports, c.rows < height ? 1u : 0u) << text;
        EXPECT_EQ(text.find(c.name) != std::string::npos, c.rows < height) << text;
    }
}

// An image replaced by another file of the same size after it was opened (where the system
// lets an open file be replaced): the parts of its fills are read from the file the image was
// opened from, never some rows from one file and some from the other.
TEST(ImageInput, AFileReplacedAfterItsOpeningIsReadFromOneFile) {
    const int32_t width = 1500; // a fill of 300 rows spans more than a window
    const int height = 300;
    const auto rowsOf = [&](uint8_t seed) {
        std::vector<Bytes> rows(height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 3 * width; ++x)
                rows[y].push_back(static_cast<uint8_t>(x * 7 + y * 13 + seed));
        return rows;
    };
    const std::vector<Bytes> first = rowsOf(0), second = rowsOf(100);
    const std::string path = WriteFixture("replaced.bmp", BuildBmp(width, first, 24, true));
    const std::string other = WriteFixture("replacing.bmp", BuildBmp(width, second, 24, true));
    std::unique_ptr<ImageFile> image = Image_OpenByExtension(path);
    ASSERT_TRUE(image && image->readable);
    if (std::rename(other.c_str(), path.c_str()) != 0)
        GTEST_SKIP() << "an open file cannot be replaced here";
    RasterBuffer r = Plane(8, width), g = Plane(8, width), b = Plane(8, width);
    ASSERT_EQ(Image_ReadRgbBlock(*image, &r, &g, &b), height);
    for (int y = 0; y < height; ++y) // stored blue, green, red: the third byte is red
        ASSERT_EQ(r.Row(y)[5], first[y][3 * 5 + 2]) << "row " << y;
}

// 24-bit BMP rows of widths about the sixteen pixels the byte shuffles take at once, read into
// planes wider than the image whose buffers still hold the last fill's rows: each pixel's
// blue, green and red go to their own planes, and what the rows leave is white.
TEST(ImageInput, BgrRowsOfOddWidthsSplitIntoTheirPlanes) {
    for (int32_t width : {15, 16, 17, 31, 33, 47, 50}) {
        SCOPED_TRACE(width);
        std::vector<Bytes> rows(3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width * 3; ++x)
                rows[y].push_back(static_cast<uint8_t>(x * 5 + y * 101 + 1));
        auto bmp = QZWindowsBMP_FromBytes("o.bmp", BuildBmp(width, rows, 24));
        RasterBuffer r = Plane(8, width + 3, 2), g = Plane(8, width + 3, 2),
                     b = Plane(8, width + 3, 2);
        for (RasterBuffer* p : {&r, &g, &b})
            std::fill(p->data.begin(), p->data.end(), 0x5A); // the rows of an earlier fill
        ASSERT_EQ(Image_ReadRgbBlock(*bmp, &r, &g, &b), 2);
        ASSERT_EQ(Image_ReadRgbBlock(*bmp, &r, &g, &b), 1);
        Bytes wantR, wantG, wantB;
        for (int x = 0; x < width; ++x) {
            wantB.push_back(rows[2][x * 3]);
            wantG.push_back(rows[2][x * 3 + 1]);
            wantR.push_back(rows[2][x * 3 + 2]);
        }
        for (Bytes* want : {&wantR, &wantG, &wantB})
            want->insert(want->end(), 3, 0xFF);
        EXPECT_EQ(Row(r, 0), wantR);
        EXPECT_EQ(Row(g, 0), wantG);
        EXPECT_EQ(Row(b, 0), wantB);
        for (RasterBuffer* p : {&r, &g, &b})
            EXPECT_EQ(Row(*p, 1), Bytes(width + 3, 0xFF)); // no row of the earlier fill stays
    }
    // One plane of an 8-bit BMP, its second fill shorter than the buffer: ink values, blank 0.
    auto gray = QZWindowsBMP_FromBytes("o.bmp", BuildBmp(4, {{0, 1, 2, 3}, {4, 5, 6, 7}}, 8));
    RasterBuffer plane = Plane(8, 4, 1);
    ASSERT_EQ(QZWindowsBMP_ReadNextRasterBlock(*gray, {&plane}), 1);
    std::fill(plane.data.begin(), plane.data.end(), 0x5A);
    RasterBuffer tall = Plane(8, 4, 2);
    std::fill(tall.data.begin(), tall.data.end(), 0x5A);
    ASSERT_EQ(QZWindowsBMP_ReadNextRasterBlock(*gray, {&tall}), 1);
    EXPECT_EQ(Row(tall, 0), (Bytes{251, 250, 249, 248}));
    EXPECT_EQ(Row(tall, 1), Bytes(4, 0x00));
}

TEST(ImageInput, TopDownBmpIsDeliveredInStoredOrder) {
    auto bmp = QZWindowsBMP_FromBytes("t.bmp", BuildBmp(1, {{10}, {20}}, 8, true));
    ASSERT_TRUE(bmp->readable);
    RasterBuffer plane = Plane(8, 1);
    ASSERT_EQ(QZWindowsBMP_ReadNextRasterBlock(*bmp, {&plane}), 2);
    EXPECT_EQ(plane.Row(0)[0], 245);
    EXPECT_EQ(plane.Row(1)[0], 235);
}

// Damaged and hostile files: the image is refused or fails where its rows end, never read
// out of bounds.
TEST(ImageInput, HostileTiffs) {
    const Bytes good = BuildTiff(Gray(4, {{1, 2, 3, 4}, {5, 6, 7, 8}}));
    struct Case {
        const char* what;
        std::function<Bytes()> make;
        bool readable;
        int rows;
        bool failed; // rows ended before the image's height
    };
    const auto patchTag = [&](uint16_t tag, uint32_t value) {
        Bytes b = good;
        const uint32_t dir = b[4] | b[5] << 8 | b[6] << 16 | b[7] << 24;
        const uint16_t n = static_cast<uint16_t>(b[dir] | b[dir + 1] << 8);
        for (uint16_t e = 0; e < n; ++e) {
            const size_t at = dir + 2 + e * 12;
            if ((b[at] | b[at + 1] << 8) == tag)
                for (int k = 0; k < 4; ++k)
                    b[at + 8 + k] = static_cast<uint8_t>(value >> (8 * k));
        }
        return b;
    };
    const Case cases[] = {
        {"not a TIFF",
         [&] {
             Bytes b = good;
             b[2] = 43;
             return b;
         },
         false, 0, false},
        {"too short", [&] { return Bytes(good.begin(), good.begin() + 6); }, false, 0, false},
        {"directory past the end",
         [&] {
             Bytes b = good;
             b[7] = 0x7F;
             return b;
         },
         false, 0, false},
        {"directory cut", [&] { return Bytes(good.begin(), good.end() - 20); }, false, 0, false},
        {"strip past the end", [&] { return patchTag(273, 0xFFFFFFF0u); }, true, 0, true},
        {"strip in the last bytes", [&] { return patchTag(273, good.size() - 6); }, true, 1, true},
        {"huge width", [&] { return patchTag(256, 0xFFFFFFFFu); }, false, 0, false},
        {"zero height", [&] { return patchTag(257, 0); }, false, 0, false},
        // Rows run on over the directory's bytes up to the end of the file, and stop there.
        {"huge height", [&] { return patchTag(257, 0x7FFFFFFF); }, true,
         static_cast<int>((good.size() - 8) / 4), true},
        {"directory loop",
         [&] {
             Bytes b = good;
             const uint32_t dir = b[4] | b[5] << 8 | b[6] << 16 | b[7] << 24;
             const size_t next = dir + 2 + (b[dir] | b[dir + 1] << 8) * 12;
             for (int k = 0; k < 4; ++k)
                 b[next + k] = static_cast<uint8_t>(dir >> (8 * k));
             return b;
         },
         true, 2, false},
    };
    for (const Case& c : cases) {
        CapturedErrors errors("hostile.txt");
        auto tiff = QZTiff_FromBytes("h.tif", c.make());
        EXPECT_EQ(tiff->readable, c.readable) << c.what;
        RasterBuffer plane = Plane(8, 4);
        int total = 0;
        for (int pass = 0; pass < 3; ++pass)
            total += QZTiff_ReadNextRasterBlock(*tiff, {&plane});
        EXPECT_EQ(total, c.rows) << c.what;
        EXPECT_EQ(tiff->failed, c.failed) << c.what;
        // Every refusal and every early end is reported, naming the file.
        EXPECT_EQ(errors.Text().find("'h.tif'") != std::string::npos, !c.readable || c.failed)
            << c.what << "\n"
            << errors.Text();
    }
    // A PackBits literal that promises more bytes than the file holds ends the image at the
    // row it cannot fill, with a report.
    TiffSpec s;
    s.width = 4;
    s.height = 100;
    s.compression = 32773;
    s.photometric = 0;
    s.strips = {{0xFD, 9, 0x7F, 5}};
    CapturedErrors errors("cut.txt");
    auto cut = QZTiff_FromBytes("c.tif", BuildTiff(s));
    RasterBuffer plane = Plane(8, 4);
    const int rows = QZTiff_ReadNextRasterBlock(*cut, {&plane});
    EXPECT_GE(rows, 2);
    EXPECT_LT(rows, 100);
    EXPECT_EQ(Row(plane, 0), (Bytes{9, 9, 9, 9}));
    EXPECT_EQ(QZTiff_ReadNextRasterBlock(*cut, {&plane}), 0);
    EXPECT_TRUE(cut->failed);
    EXPECT_NE(errors.Text().find("end early"), std::string::npos);
}

TEST(ImageInput, HostileBmps) {
    const Bytes good = BuildBmp(4, {{1, 2, 3, 4}, {5, 6, 7, 8}}, 8);
    const auto patch32 = [&](size_t at, uint32_t v) {
        Bytes b = good;
        for (int k = 0; k < 4; ++k)
            b[at + k] = static_cast<uint8_t>(v >> (8 * k));
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        bool readable;
        int rows;
        bool failed;
    } cases[] = {
        {"no BM",
         [&] {
             Bytes b = good;
             b[0] = 'X';
             return b;
         }(),
         false, 0, false},
        {"short header", Bytes(good.begin(), good.begin() + 40), false, 0, false},
        {"data past the end", patch32(10, 0xFFFFFF00u), true, 0, true},
        {"huge width", patch32(18, 0x7FFFFFFF), false, 0, false},
        {"zero width", patch32(18, 0), false, 0, false},
        {"huge height", patch32(22, 0x7FFFFFFF), true, 0, true}, // bottom rows lie past the end
        {"truncated rows", Bytes(good.begin(), good.end() - 4), true, 0, true},
    };
    for (const Case& c : cases) {
        CapturedErrors errors("hostile-bmp.txt");
        auto bmp = QZWindowsBMP_FromBytes("h.bmp", c.bytes);
        EXPECT_EQ(bmp->readable, c.readable) << c.what;
        RasterBuffer plane = Plane(8, 4);
        int total = 0;
        for (int pass = 0; pass < 3; ++pass)
            total += QZWindowsBMP_ReadNextRasterBlock(*bmp, {&plane});
        EXPECT_EQ(total, c.rows) << c.what;
        EXPECT_EQ(bmp->failed, c.failed) << c.what;
        EXPECT_EQ(errors.Text().find("'h.bmp'") != std::string::npos, !c.readable || c.failed)
            << c.what << "\n"
            << errors.Text();
    }
}
