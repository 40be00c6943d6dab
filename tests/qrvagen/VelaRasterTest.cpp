// The configure-image-data command of a block, by the first of its five cases that applies.
#include "qrvagen/QrvaWriter.h"
#include "qrvagen/VelaRaster.h"
#include "tests/qrvagen/JobRunner.h"

#include <gtest/gtest.h>

using namespace qrvagen_test;

namespace {

// The writer takes no block: it works from the settings the call before it stored, so the order of
// the two calls matters.
std::string ConfigureOf(const ImageBlock& block) {
    return qg_test::StreamOf([&] {
        VELA_TakeBlockSettings(block);
        VELA_WriteConfigureImageData();
    });
}

// Depths that differ plane by plane.
ImageBlock Block(int colorSpace, int planes) {
    // No two depths set here are equal, so a plane left out or swapped shows in the bytes.
    ImageBlock b;
    b.ColorSpace = colorSpace;
    b.NumOfPlanes = planes;
    b.PixelDepthK = 1;
    b.PixelDepthC = 2;
    b.PixelDepthM = 3;
    b.PixelDepthY = 4;
    b.PixelDepthc = 5;
    b.PixelDepthm = 6;
    b.PixelDepthGy = 7;
    b.PixelDepthPgy = 9;
    return b;
}

} // namespace

TEST(VelaRaster, ConfigureImageDataByCase) {
    struct Case {
        const char* what;
        ImageBlock block;
        std::string data;
    };
    ImageBlock gray;
    gray.ColorSpace = 2;
    gray.NumOfPlanes = 1;
    gray.PixelDepthK = 8;
    ImageBlock grayWithR = gray;
    grayWithR.PixelDepthR = 0; // given: no longer the gray case
    // Colour space 18 is the 0x12 that opens the data; one zero follows the plane count instead of
    // four, then the depths 8, 10 and 12.
    ImageBlock pixels;
    pixels.ColorSpace = 18;
    pixels.NumOfPlanes = 1;
    pixels.PixelDepthR = 8;
    pixels.PixelDepthG = 10;
    pixels.PixelDepthB = 12;
    ImageBlock noGy = Block(5, 6);
    // With a zero here the expected data end at the 6 of PixelDepthm, though PixelDepthPgy is
    // still 9.
    noGy.PixelDepthGy = 0;
    ImageBlock noM = Block(3, 4);
    // With -1 here they end at the 4 of PixelDepthY, though PixelDepthc is still 5.
    noM.PixelDepthm = -1;
    const Case cases[] = {
        {"gray", gray, std::string("\x02\x01\x00\x00\x00\x00\x08\x00\x00\x00", 10)},
        {"gray with an R depth", grayWithR, std::string("\x02\x01\x00\x00\x00\x00", 6)},
        {"rgb pixels", pixels, std::string("\x12\x01\x00\x08\x0A\x0C", 6)},
        {"seven planes", Block(5, 11),
         std::string("\x05\x0B\x00\x00\x00\x00\x01\x02\x03\x04\x05\x06\x07\x09", 14)},
        {"light inks", noGy, std::string("\x05\x06\x00\x00\x00\x00\x01\x02\x03\x04\x05\x06", 12)},
        {"four inks", noM, std::string("\x03\x04\x00\x00\x00\x00\x01\x02\x03\x04", 10)},
    };
    for (const Case& c : cases) {
        // The command gives the data's byte count in decimal: ten bytes make ESC*v10W, then the
        // data.
        EXPECT_EQ(ConfigureOf(c.block), "\033*v" + std::to_string(c.data.size()) + "W" + c.data)
            << c.what;
    }
}
