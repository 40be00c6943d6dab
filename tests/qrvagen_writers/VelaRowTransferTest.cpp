#include "qrvagen/VelaRowTransfer.h"

#include "qrvagen/QrvaWriter.h"
#include "tests/support/JobDecoding.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace qg_test;

namespace {

struct Block {
    std::vector<RasterBuffer> buffers;
    PlaneList planes;
    Block(int count, int depth, int width, int rows = kRasterRows) : buffers(count) {
        for (RasterBuffer& b : buffers) {
            EXPECT_TRUE(RasterBuffer_Allocate(b, depth, width, rows));
            planes.push_back({&b, depth});
        }
    }
    void Fill(uint8_t v) {
        for (RasterBuffer& b : buffers)
            std::fill(b.data.begin(), b.data.end(), v);
    }
    // Sends `rows` rows of one fill through a fresh block transfer.
    std::string Send(int dataFormat, int rows, int printableWidth = 0, int numOfPlanes = 0) {
        return StreamOf([&] {
            VelaRowSettings s;
            s.dataFormat = dataFormat;
            s.numOfPlanes = numOfPlanes               ? numOfPlanes
                            : dataFormat / 1000 == 10 ? 1
                                                      : static_cast<int>(planes.size());
            s.printableWidth = printableWidth;
            VELA_BeginRowTransfer(s);
            ASSERT_EQ(VELA_AllocRowBuffers(planes, dataFormat), 0);
            VELA_SendRows(planes, rows, dataFormat);
            VELA_FreeRowBuffers(dataFormat);
        });
    }
};

Bytes RowBytes(const RasterBuffer& b, int i) {
    return Bytes(b.Row(i), b.Row(i) + b.PlaneRowLength());
}

} // namespace

TEST(VelaRowTransfer, Mode256RgbStartsPackBitsAndSwitchesToSeedRows) {
    Block block(3, 8, 16, 3);
    block.Fill(0x10);
    block.buffers[0].Row(1)[5] = 0x77; // R changes in row 1; G and B equal their row 0
    const std::string s = block.Send(3256, 2);
    const std::string packed = "\xF1\x10"; // 16 x 0x10, in the announced mode 2
    const std::string expected = "\033*b2V" + packed + "\033*b2V" + packed + "\033*b2W" + packed +
                                 "\033*b3M"
                                 "\033*b2V"
                                 "\x05\x77"
                                 "\033*b0V"
                                 "\033*b0W";
    EXPECT_EQ(s, expected);
}

TEST(VelaRowTransfer, WhiteRowsOfRgbBecomeRowSkips) {
    Block block(3, 8, 4, 6);
    block.Fill(0xFF);
    for (RasterBuffer& b : block.buffers)
        b.Row(3)[0] = 0x00; // rows 0-2 white, row 3 not, rows 4-5 white
    const std::string s = block.Send(3000, 6);
    // Mode 0 of RGB trims 0x00 bytes only, so the row goes out whole; rows 4 and 5 are not
    // sent at all.
    const std::string row = std::string("\x00\xFF\xFF\xFF", 4);
    EXPECT_EQ(s, "\033*b3Y"
                 "\033*b4V" +
                     row + "\033*b4V" + row + "\033*b4W" + row);
}

TEST(VelaRowTransfer, Mode0EmptyPlaneRows) {
    Block block(4, 8, 10, 1);
    block.Fill(0x00);
    EXPECT_EQ(block.Send(4000, 1), "\033*b0V\033*b0V\033*b0V\033*b0W");
    // Gray rows trim 0xFF.
    Block gray(1, 8, 10, 1);
    gray.Fill(0xFF);
    gray.buffers[0].Row(0)[0] = 0x01;
    EXPECT_EQ(gray.Send(2000, 1), "\033*b1W\x01");
}

// The gray format's K plane holds light values at depth 8 and 10 but ink bits below: an
// all-black row is no blank row there, and an empty one is all zeros.
TEST(VelaRowTransfer, GrayRowsBelowDepth8KeepTheirBlack) {
    for (int depth : {1, 2, 4}) {
        Block block(1, depth, 16, 3);
        block.Fill(0x00);
        const size_t length = block.buffers[0].PlaneRowLength();
        std::fill(block.buffers[0].Row(1), block.buffers[0].Row(1) + length, 0xFF); // black
        const std::string black(length, '\xFF');
        // Mode 3: the empty row 0 is skipped, the black row 1 sent, the empty row 2 not sent.
        EXPECT_EQ(block.Send(2003, 3),
                  "\033*b1Y\033*b0M\033*b" + std::to_string(black.size()) + "W" + black)
            << depth;
        // Mode 0: the black row goes out whole, the empty rows as nothing.
        EXPECT_EQ(block.Send(2000, 3),
                  "\033*b0W\033*b" + std::to_string(black.size()) + "W" + black + "\033*b0W")
            << depth;
    }
    // At depth 8 white is 0xFF.
    Block gray(1, 8, 4, 2);
    gray.Fill(0xFF);
    gray.buffers[0].Row(1)[0] = 0x00;
    EXPECT_EQ(gray.Send(2003, 2), std::string("\033*b1Y\033*b0M\033*b4W\x00\xFF\xFF\xFF", 19));
}

// The row's last transfer is that of plane NumOfPlanes, which need not be the list's last:
// a pixel format of one plane with four depths sends its first plane only.
TEST(VelaRowTransfer, TheLastTransferIsPlaneNumOfPlanes) {
    Block block(4, 8, 2, 1);
    for (int p = 0; p < 4; ++p)
        std::fill(block.buffers[p].data.begin(), block.buffers[p].data.end(), 0x10 + p);
    EXPECT_EQ(block.Send(4000, 1, 0, 1), "\033*b2W\x10\x10");
    EXPECT_EQ(block.Send(4000, 1, 0, 2), "\033*b2V\x10\x10\033*b2W\x11\x11");
}

TEST(VelaRowTransfer, Mode128BlocksOf128RowsWithTheWidthHead) {
    Block block(1, 8, 1000);
    block.Fill(0x00);
    for (int i = 0; i < kRasterRows; ++i)
        block.buffers[0].Row(i)[i % 1000] = static_cast<uint8_t>(i + 1);
    const std::string s = block.Send(4128, kRasterRows, 1000);
    RasterPrinter printer;
    printer.planes = 1;
    printer.rowLength = 1000;
    printer.mode = 128;
    printer.Run(s);
    ASSERT_FALSE(printer.failed);
    EXPECT_EQ(printer.transfers.size(), 3u);
    EXPECT_EQ(printer.blockHeads, (std::vector<uint32_t>{1000, 1000, 1000}));
    ASSERT_EQ(printer.rows.size(), static_cast<size_t>(kRasterRows));
    for (int i = 0; i < kRasterRows; ++i)
        EXPECT_EQ(printer.rows[i][0], RowBytes(block.buffers[0], i)) << i;
    EXPECT_EQ(s.compare(0, 3, "\033*b"), 0);
    EXPECT_EQ(s.substr(s.find('W') + 1, 4), std::string("\x00\x00\x03\xE8", 4));
}

// Every mode and group rebuilt by the test printer gives back the rows that were sent: a fill
// of 300 rows, whose skips fall on either side of the stretches the planes are encoded in.
TEST(VelaRowTransfer, EveryModeRoundTripsThroughThePrinter) {
    struct Case {
        int group, planes;
        uint8_t blank; // trailing bytes dropped by trimming
    } groups[] = {{2000, 1, 0xFF}, {3000, 3, 0x00}, {4000, 4, 0x00}, {5000, 6, 0x00}};
    std::mt19937 rng(11);
    for (const Case& g : groups) {
        for (int mode : {0, 2, 3, 128, 256}) {
            const int width = 37;
            Block block(g.planes, 8, width);
            const uint8_t white = g.group == 3000 ? 0xFF : g.blank;
            for (size_t p = 0; p < block.buffers.size(); ++p)
                for (int i = 0; i < kRasterRows; ++i) {
                    RasterBuffer& b = block.buffers[p];
                    uint8_t* row = b.Row(i);
                    // Blank in every plane at once, then nearly blank, whose seed-row form is
                    // short against the blank row but must be taken against none after the
                    // skip; otherwise each plane a kind of its own, so that the planes of one
                    // row go out in different forms.
                    const int kind = i % 7 == 0   ? 0
                                     : i % 7 == 1 ? 7
                                                  : 1 + static_cast<int>(i + p) % 6;
                    for (int x = 0; x < width; ++x)
                        row[x] = kind == 0            ? white // blank
                                 : kind == 7          ? (x % 13 == 5 ? 0x42 : white)
                                 : kind == 1          ? static_cast<uint8_t>(x / 5) // runs
                                 : kind == 2 && i > 0 ? b.Row(i - 1)[x]             // repeat
                                 : kind == 3          ? (x > 30 ? g.blank : 0x33)   // trailing
                                                      : static_cast<uint8_t>(rng());
                }
            // The last rows are blank: they are not sent at all.
            for (RasterBuffer& b : block.buffers)
                for (int i = kRasterRows - 3; i < kRasterRows; ++i)
                    std::fill(b.Row(i), b.Row(i) + width, white);
            const std::string s = block.Send(g.group + mode, kRasterRows, width);
            RasterPrinter printer;
            printer.planes = g.planes;
            printer.rowLength = width;
            printer.padByte = g.blank;
            printer.skippedByte = white;
            printer.mode = mode == 256 ? 2 : mode;
            printer.Run(s);
            ASSERT_FALSE(printer.failed) << g.group + mode;
            const bool skips = g.group == 3000 || mode == 3 || mode == 256;
            ASSERT_EQ(printer.rows.size(),
                      static_cast<size_t>(skips ? kRasterRows - 3 : kRasterRows))
                << g.group + mode;
            for (size_t i = 0; i < printer.rows.size(); ++i)
                for (int p = 0; p < g.planes; ++p)
                    ASSERT_EQ(printer.rows[i][p], RowBytes(block.buffers[p], static_cast<int>(i)))
                        << "format " << g.group + mode << " row " << i << " plane " << p;
            if (mode == 256 || mode == 3) {
                // The mode command is sent only when the mode changes.
                for (size_t k = 1; k < printer.modeChanges.size(); ++k)
                    EXPECT_NE(printer.modeChanges[k], printer.modeChanges[k - 1]);
                EXPECT_FALSE(printer.modeChanges.empty());
            } else {
                EXPECT_TRUE(printer.modeChanges.empty());
            }
        }
    }
}

// Rows of every width around the sixteen pixels the interleave takes at once: each pixel's
// three bytes in plane order, whichever part of the row (whole sixteens or the rest) it is in.
TEST(VelaRowTransfer, InterleavedRgbRowsOfAnyWidthAreTheirPixelsInOrder) {
    for (int width : {1, 15, 16, 17, 31, 32, 37, 100}) {
        SCOPED_TRACE(width);
        Block block(3, 8, width, 1);
        std::string pixels;
        for (int x = 0; x < width; ++x)
            for (int p = 0; p < 3; ++p) {
                const uint8_t v = static_cast<uint8_t>(1 + x + 101 * p);
                block.buffers[static_cast<size_t>(p)].Row(0)[x] = v;
                pixels += static_cast<char>(v);
            }
        EXPECT_EQ(block.Send(10000, 1), "\033*b" + std::to_string(3 * width) + "W" + pixels);
    }
}

TEST(VelaRowTransfer, InterleavedRgbIsOneRowOfPixels) {
    Block block(3, 8, 2, 2);
    block.Fill(0x00);
    const uint8_t r[2] = {1, 2}, g[2] = {3, 4}, b[2] = {5, 6};
    for (int i = 0; i < 2; ++i)
        for (int x = 0; x < 2; ++x) {
            block.buffers[0].Row(i)[x] = r[x];
            block.buffers[1].Row(i)[x] = g[x];
            block.buffers[2].Row(i)[x] = b[x];
        }
    EXPECT_EQ(block.Send(10000, 1), std::string("\033*b6W\x01\x03\x05\x02\x04\x06"));
    // In modes 3 and 256 an interleave row is encoded against zero bytes, not against the
    // row before it: an equal second row is sent again.
    const std::string row("\033*b6W\x01\x03\x05\x02\x04\x06", 11);
    EXPECT_EQ(block.Send(10003, 2), "\033*b0M" + row + row);
    block.Fill(0x00);
    for (int i = 0; i < 2; ++i)
        block.buffers[0].Row(i)[1] = 0x09; // R of the second pixel
    const std::string sparse("\033*b6W\x00\x00\x00\x09\x00\x00", 11);
    EXPECT_EQ(block.Send(10003, 2),
              "\033*b0M" + sparse + std::string("\033*b3M\033*b2W\x03\x09", 12));
    EXPECT_EQ(block.Send(10256, 2), std::string("\033*b6W\xFE\x00\x02\x09\x00\x00", 11) +
                                        std::string("\033*b3M\033*b2W\x03\x09", 12));
}
