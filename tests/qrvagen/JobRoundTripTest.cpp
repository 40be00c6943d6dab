// Every row format and compression mode through the whole pipeline: images of more than one
// fill, read back out of the job-data file by the printer's decoders (written from the
// formats), give the planes the images hold.
#include "tests/qrvagen/JobRunner.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace qrvagen_test;
using qg_test::Bytes;

namespace {

// Neither four nor eight divides 37, so packed rows end in a partly filled byte: 37 one-bit pixels
// take 5 bytes, 37 two-bit pixels take 10.
constexpr uint32_t kWidth = 37;
constexpr int kHeight = 650; // fills of 300, 300 and 50 rows

// What a row of the images holds, by its index: blank rows (a run across the first fill's
// end, a few here and there, the last three), rows blank but for one byte right after
// blank ones, runs, rows equal to the row before, rows blank at their end, noise.
enum class RowKind { Blank, NearBlank, Runs, Repeat, BlankEnd, Noise };

// The order of the tests matters. Row 305 leaves remainder 6 by 23 but stays blank, because the
// range 290 to 310 is tested first; row 311 leaves 12 and so needs its own test to follow that
// run. Row 300, the first of the second fill, lies inside the blank run.
RowKind KindOf(int i) {
    if ((i >= 290 && i <= 310) || i >= kHeight - 3 || i % 23 == 5)
        return RowKind::Blank;
    if (i == 311 || i % 23 == 6)
        return RowKind::NearBlank;
    switch (i % 7) {
    case 1:
        return RowKind::Runs;
    case 2:
        return RowKind::Repeat;
    case 3:
        return RowKind::BlankEnd;
    default:
        return RowKind::Noise;
    }
}

// Rows of samples, `channels` per pixel, where `white` is the value of an empty pixel.
std::vector<Bytes> Samples(int channels, uint8_t white, uint32_t seed) {
    // The sequence of mt19937 is fixed by the standard, so a seed gives the same noise on each run
    // and a failure can be repeated.
    std::mt19937 rng(seed);
    std::vector<Bytes> rows;
    const size_t length = kWidth * channels;
    for (int i = 0; i < kHeight; ++i) {
        Bytes row(length, white);
        switch (KindOf(i)) {
        case RowKind::Blank:
            break;
        case RowKind::NearBlank:
            // The byte moves with the row: in a 37-byte row, row 6 sets byte 30 and row 311 sets
            // byte 1. The XOR with a nonzero value makes it differ from `white`.
            row[(i * 5) % length] = static_cast<uint8_t>(white ^ 0x5A);
            break;
        case RowKind::Runs:
            // Runs of seven equal bytes, each 13 above the one before, modulo 256. Row 1 starts
            // with seven times 1, then seven times 14.
            for (size_t k = 0; k < length; ++k)
                row[k] = static_cast<uint8_t>(k / 7 * 13 + i);
            break;
        case RowKind::Repeat:
            // Row 0 is noise, so there is always a row to copy here. The copied row need not be a
            // Runs row: row 30 repeats the near-blank row 29.
            row = rows.back();
            break;
        case RowKind::BlankEnd:
            // The last five pixels keep `white`. The value depends on the channel alone, so each
            // plane of an RGB row is constant up to there: 0x33, 0x34 and 0x35.
            for (size_t k = 0; k < length - 5 * channels; ++k)
                row[k] = static_cast<uint8_t>(0x33 + k % channels);
            break;
        case RowKind::Noise:
            for (uint8_t& b : row)
                b = static_cast<uint8_t>(rng());
            break;
        }
        rows.push_back(row);
    }
    return rows;
}

// One channel of interleaved rows.
std::vector<Bytes> Channel(const std::vector<Bytes>& rows, int channels, int channel) {
    std::vector<Bytes> out;
    for (const Bytes& r : rows) {
        Bytes plane;
        // Starts at the channel's own byte and steps over whole pixels, so a 111-byte RGB row
        // gives 37 bytes.
        for (size_t x = channel; x < r.size(); x += channels)
            plane.push_back(r[x]);
        out.push_back(plane);
    }
    return out;
}

Bytes Tiff(const std::vector<Bytes>& rows, std::vector<uint16_t> bits, uint16_t photometric) {
    qg_test::TiffSpec s;
    s.width = kWidth;
    s.height = kHeight;
    s.bitsPerSample = bits;
    s.photometric = photometric;
    // 650 rows make ten strips of 64 and a last one of 10. The fills end at rows 300 and 600,
    // which are not multiples of 64, so a fill has to stop inside a strip and go on from there.
    s.rowsPerStrip = 64;
    for (size_t at = 0; at < rows.size(); at += 64)
        s.strips.push_back(qg_test::Join(std::vector<Bytes>(
            rows.begin() + at, rows.begin() + std::min<size_t>(at + 64, rows.size()))));
    return qg_test::BuildTiff(s);
}

// Light values at two bits per pixel: the ink 255 - v through the 4-level table.
std::vector<Bytes> TwoBitLevels(const std::vector<Bytes>& light) {
    std::vector<Bytes> out;
    for (const Bytes& r : light) {
        Bytes plane((kWidth * 2 + 7) / 8, 0);
        for (uint32_t x = 0; x < kWidth; ++x) {
            // The integer division maps light 255 to level 0, light 128 to 127 * 4 / 256 = 1, and
            // light 0 to 1020 / 256 = 3.
            const uint32_t level = (255u - r[x]) * 4 / 256;
            // The leftmost pixel sits in the top two bits. Pixel 36 lands in bits 7 and 6 of byte
            // 9, and the six bits below it stay 0.
            plane[x / 4] |= static_cast<uint8_t>(level << (6 - 2 * (x % 4)));
        }
        out.push_back(plane);
    }
    return out;
}

// One image block and what must come out of it. The defaults of `pad` and `skipped` suit ink
// values, where an empty pixel is 0; formats that keep light values override them.
struct Format {
    const char* name;
    int group;
    // The test appends the CompressionMode line straight after this text, so it must end with a
    // line break.
    std::string items;                      // the block's format items, without its mode
    std::map<std::string, Bytes> files;     // written beside the parameter file
    // Indexed by plane, then row, then byte. The test takes the row length from the first row of
    // the first plane, so all rows of a format must be equally long.
    std::vector<std::vector<Bytes>> planes; // what the printer must rebuild, in sending order
    uint8_t pad = 0x00;                     // what trimmed bytes were
    uint8_t skipped = 0x00;                 // what skipped rows hold
    bool interleaved = false;
};

std::vector<Format> Formats() {
    std::vector<Format> formats;
    const std::vector<Bytes> gray = Samples(1, 0xFF, 1);
    formats.push_back({"gray at 8 bits keeps light values",
                       2000,
                       "ColorSpace=2\nNumOfPlanes=1\nPixelDepthK=8\nImageFileK=\"k.tif\"\n",
                       {{"k.tif", Tiff(gray, {8}, 1)}},
                       {gray},
                       0xFF,
                       0xFF});
    formats.push_back({"gray at 2 bits",
                       2000,
                       "ColorSpace=2\nNumOfPlanes=1\nPixelDepthK=2\nIndexLevelK=4\n"
                       "ImageFileK=\"k.tif\"\n",
                       {{"k.tif", Tiff(gray, {8}, 1)}},
                       {TwoBitLevels(gray)}});
    // Samples makes rows of 37 bytes, and cutting them to 5 changes some kinds: near-blank row 6
    // has its odd byte at 30 and becomes blank, while row 311 keeps the one at byte 1.
    std::vector<Bytes> bits = Samples(1, 0x00, 2);
    for (Bytes& r : bits) {
        r.resize((kWidth + 7) / 8);
        r.back() &= 0xF8; // 37 pixels: the last byte holds five
    }
    formats.push_back({"gray bi-level",
                       2000,
                       "ColorSpace=2\nNumOfPlanes=1\nPixelDepthK=1\nImageFileK=\"k.tif\"\n",
                       {{"k.tif",
                         [&] {
                             // Photometric 0 means white is zero in TIFF, so the set bits are ink
                             // and the expected plane equals the stored rows. All 650 rows go into
                             // a single strip here.
                             qg_test::TiffSpec s;
                             s.width = kWidth;
                             s.height = kHeight;
                             s.bitsPerSample = {1};
                             s.photometric = 0;
                             s.strips = {qg_test::Join(bits)};
                             return qg_test::BuildTiff(s);
                         }()}},
                       {bits}});
    // Shared by the next two formats, which send the same pixels once as three planes and once
    // interleaved.
    const std::vector<Bytes> rgb = Samples(3, 0xFF, 3);
    // Trimmed bytes count as 0x00 but skipped rows as 0xFF, so the white end of a BlankEnd row has
    // to come back as real 0xFF bytes, not as a trimmed end.
    formats.push_back({"rgb rows",
                       3000,
                       "ColorSpace=2\nNumOfPlanes=3\nPixelDepthR=8\nPixelDepthG=8\n"
                       "PixelDepthB=8\nImageFileRGB=\"rgb.tif\"\n",
                       {{"rgb.tif", Tiff(rgb, {8, 8, 8}, 2)}},
                       {Channel(rgb, 3, 0), Channel(rgb, 3, 1), Channel(rgb, 3, 2)},
                       0x00,
                       0xFF});
    formats.push_back({"rgb pixels",
                       10000,
                       "ColorSpace=18\nNumOfPlanes=1\nPixelDepthR=8\nPixelDepthG=8\n"
                       "PixelDepthB=8\nImageFileRGB=\"rgb.tif\"\n",
                       {{"rgb.tif", Tiff(rgb, {8, 8, 8}, 2)}},
                       {rgb},
                       0x00,
                       0xFF,
                       true});
    const std::vector<Bytes> cmyk = Samples(4, 0x00, 4);
    // The samples lie in the order C, M, Y, K, so black is channel 3, although it is the first
    // plane in the expected sending order.
    const auto k = Channel(cmyk, 4, 3), c = Channel(cmyk, 4, 0), m = Channel(cmyk, 4, 1),
               y = Channel(cmyk, 4, 2);
    formats.push_back({"kcmy",
                       4000,
                       "ColorSpace=4\nNumOfPlanes=4\nPixelDepthK=8\nPixelDepthC=8\n"
                       "PixelDepthM=8\nPixelDepthY=8\nImageFileCMYK=\"cmyk.tif\"\n",
                       {{"cmyk.tif", Tiff(cmyk, {8, 8, 8, 8}, 5)}},
                       {k, c, m, y}});
    // Different seeds give the two light inks different noise, so swapping their planes would fail
    // the comparison.
    const std::vector<Bytes> light = Samples(1, 0x00, 5), lightM = Samples(1, 0x00, 6);
    formats.push_back({"kccmmy",
                       5000,
                       "ColorSpace=3\nNumOfPlanes=6\nPixelDepthK=8\nPixelDepthC=8\n"
                       "PixelDepthM=8\nPixelDepthY=8\nPixelDepthc=8\nPixelDepthm=8\n"
                       "ImageFileCMYK=\"cmyk.tif\"\nImageFilec=\"lc.tif\"\nImageFilem=\"lm.tif\"\n",
                       {{"cmyk.tif", Tiff(cmyk, {8, 8, 8, 8}, 5)},
                        {"lc.tif", Tiff(light, {8}, 0)},
                        {"lm.tif", Tiff(lightM, {8}, 0)}},
                       {k, c, light, m, lightM, y}});
    return formats;
}

bool IsBlank(const Bytes& row, uint8_t blank) {
    return std::all_of(row.begin(), row.end(), [&](uint8_t b) { return b == blank; });
}

} // namespace

TEST(JobRoundTrip, EveryFormatAndModeGivesBackThePlanes) {
    for (const Format& f : Formats()) {
        // Seven formats by five modes make 35 jobs, each with a folder object and a printer of its
        // own.
        for (int mode : {0, 2, 3, 128, 256}) {
            const std::string what = std::string(f.name) + ", mode " + std::to_string(mode);
            JobFolder folder("roundtrip");
            for (const auto& file : f.files)
                folder.Put(file.first, file.second);
            const Job job = folder.Run(folder.Global() + QrvaVela() + "[Image]\n" + f.items +
                                       "CompressionMode=" + std::to_string(mode) +
                                       "\nGraphicResolutionH=300\nGraphicResolutionV=300\n");
            ASSERT_EQ(job.status, 0) << what << "\n" << job.err;
            // The sequence is five bytes long, hence `start + 5` below: decoding begins right
            // behind it.
            const size_t start = job.stream.find("\033*r1A");
            ASSERT_NE(start, std::string::npos) << what;
            qg_test::RasterPrinter printer;
            printer.planes = f.interleaved ? 1 : static_cast<int>(f.planes.size());
            // Counted in bytes: 37 for an 8-bit plane, 10 at two bits, 5 at one bit and 111 for
            // interleaved RGB.
            printer.rowLength = f.planes[0][0].size();
            printer.padByte = f.pad;
            printer.skippedByte = f.skipped;
            printer.zeroSeed = f.interleaved;
            printer.Run(job.stream, start + 5);
            ASSERT_FALSE(printer.failed) << what;
            if (mode == 128) {
                // The width is in pixels whatever the format, so interleaved RGB also has to give
                // 37, not 111.
                for (uint32_t head : printer.blockHeads)
                    EXPECT_EQ(head, kWidth) << what; // the pre-scan's printable width
            }
            // Rows not sent at the end are blank ones.
            ASSERT_LE(printer.rows.size(), static_cast<size_t>(kHeight)) << what;
            // Runs over the image's rows, not the decoded ones, so that rows absent at the end are
            // checked too. The last three image rows are blank and may be absent; an absent row
            // with content fails.
            for (size_t i = 0; i < static_cast<size_t>(kHeight); ++i)
                for (size_t p = 0; p < f.planes.size(); ++p) {
                    const Bytes& want = f.planes[p][i];
                    if (i >= printer.rows.size()) {
                        ASSERT_TRUE(IsBlank(want, f.skipped)) << what << " row " << i;
                        continue;
                    }
                    ASSERT_EQ(printer.rows[i][f.interleaved ? 0 : p], want)
                        << what << " row " << i << " plane " << p;
                }
        }
    }
}
