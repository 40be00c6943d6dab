/*
 * Checks how the [Image] sections of a job configuration are read: the data format derived for a
 * block, what a later block takes over from the first, and which settings are refused with which
 * message. The cases hand their text to ReadImages, which sets it into a full configuration and
 * returns the status, the parsed record, the echoed items and the error text. Line numbers in the
 * messages count from the start of the whole configuration, so they also depend on what CfgBuilder
 * writes ahead of the image text. The last test covers the tables that turn a byte into a
 * quantisation level.
 */
#include "tests/qrvagen/QrvagenFixtures.h"

#include <gmock/gmock.h>

#include <string>

using namespace qrvagen_test;
using testing::HasSubstr;

namespace {

ReadResult ReadImages(const std::string& images) {
    CfgBuilder cfg;
    cfg.image = images;
    return ReadCfg(cfg.Text());
}

const char* kRgbBlock = "[Image]\n"
                        "ColorSpace=2\nNumOfPlanes=3\nCompressionMode=3\n"
                        "PixelDepthR=8\nPixelDepthG=8\nPixelDepthB=8\n"
                        "GraphicResolutionH=300\nGraphicResolutionV=300\n"
                        "ImageFileRGB=\"C:\\a.tif\"\n";

} // namespace

// A data format is a base for the kind of planes plus the compression mode: 2000 + 3 for one grey
// plane, 10000 + 256 for RGB by pixel, 5000 + 128 for six planes.
TEST(ImageBlocks, DataFormatCodes) {
    struct Case {
        const char* name;
        std::string block;
        int32_t dataFormat;
        // Just the "kcmy index" case sets IndexLevelK itself. Of the others, the grey block ends
        // with all bits set and the rest with no level, so the value of an absent item depends on
        // the block's format.
        int32_t indexLevelK;
    } const cases[] = {
        {"grey index", "ColorSpace=2\nNumOfPlanes=1\nCompressionMode=3\nPixelDepthK=8\n", 2003,
         kIndexLevelAllBitsSet},
        {"rgb rows",
         "ColorSpace=2\nNumOfPlanes=3\nCompressionMode=0\nPixelDepthR=8\n"
         "PixelDepthG=8\nPixelDepthB=8\n",
         3000, kIndexLevelNone},
        {"rgb pixels",
         "ColorSpace=18\nNumOfPlanes=1\nCompressionMode=256\nPixelDepthR=8\n"
         "PixelDepthG=8\nPixelDepthB=8\n",
         10256, kIndexLevelNone},
        {"kcmy index",
         "ColorSpace=4\nNumOfPlanes=4\nCompressionMode=2\nPixelDepthK=2\n"
         "PixelDepthC=2\nPixelDepthM=2\nPixelDepthY=2\nIndexLevelK=3\n",
         4002, 3},
        {"six planes",
         "ColorSpace=3\nNumOfPlanes=6\nCompressionMode=128\nPixelDepthK=1\n"
         "PixelDepthC=1\nPixelDepthM=1\nPixelDepthY=1\nPixelDepthc=1\n"
         "PixelDepthm=1\n",
         5128, kIndexLevelNone},
        {"kcmy from depths of 0 or more",
         "ColorSpace=5\nNumOfPlanes=1\nCompressionMode=0\nPixelDepthK=1\nPixelDepthC=0\n"
         "PixelDepthM=0\nPixelDepthY=0\n",
         4000, kIndexLevelNone},
    };
    for (const Case& c : cases) {
        // Both resolutions are required items; without them these blocks would be refused whatever
        // their format.
        ReadResult r =
            ReadImages("[Image]\n" + c.block + "GraphicResolutionH=300\nGraphicResolutionV=300\n");
        ASSERT_EQ(0, r.status) << c.name << "\n" << r.err;
        // The count must stop the test, not just report, because the next lines index the vector.
        ASSERT_EQ(1u, r.record.ImageBlocks.size());
        EXPECT_EQ(c.dataFormat, r.record.ImageBlocks[0].DataFormat) << c.name;
        EXPECT_EQ(c.indexLevelK, r.record.ImageBlocks[0].IndexLevelK) << c.name;
    }
}

// A block for which no data format applies has no row format to send its rows in.
TEST(ImageBlocks, BlocksWithoutADataFormatAreRefused) {
    // A bad compression mode fails on its own line: 16 is the fourth line from the header on 13.
    // The other two blocks fail as a whole, so their messages name items and no line. The bi-level
    // block sets K alone; with C, M and Y given as 0, the same colour space and plane count yield
    // 4000 in DataFormatCodes.
    struct Case {
        const char* name;
        std::string images;
        std::string message;
    } const cases[] = {
        {"unknown compression",
         "[Image]\nColorSpace=2\nNumOfPlanes=3\nCompressionMode=7\nPixelDepthR=8\n"
         "PixelDepthG=8\nPixelDepthB=8\nGraphicResolutionH=1\nGraphicResolutionV=1\n",
         "INVALID VALUE OF ITEM!: line 16.\nCompressionMode=7\n"},
        {"one bi-level plane of no plane set",
         "[Image]\nColorSpace=5\nNumOfPlanes=1\nCompressionMode=0\nPixelDepthK=1\n"
         "GraphicResolutionH=1\nGraphicResolutionV=1\n",
         "INVALID VALUE OF ITEM!: The combination of following values are invalid.\n"
         "ColorSpace=5, NumOfPlanes=1\n"},
        {"a later block without its compression",
         std::string(kRgbBlock) + "[Image]\nColorSpace=2\nNumOfPlanes=3\nPixelDepthR=8\n"
                                  "PixelDepthG=8\nPixelDepthB=8\n",
         "REQUIRED ITEM NOT FOUND!: The item \"CompressionMode\" must be set.\n"},
    };
    for (const Case& c : cases) {
        ReadResult r = ReadImages(c.images);
        EXPECT_EQ(1, r.status) << c.name;
        // The whole error text is compared, so a second message after the expected one would fail
        // too.
        EXPECT_EQ(r.err, c.message) << c.name;
    }
}

// Inheritance is all or nothing: one format item in a later block, even CompressionMode alone, and
// it takes none of them from the first.
TEST(ImageBlocks, LaterBlockInheritsOnlyWhenItSetsNoFormatItem) {
    ReadResult r =
        ReadImages(std::string(kRgbBlock) + "[Image]\nStartingPositionX=10\nStartingPositionY=+20\n"
                                            "ImageFileRGB=\"C:\\b.tif\"\n");
    ASSERT_EQ(0, r.status) << r.err;
    ASSERT_EQ(2u, r.record.ImageBlocks.size());
    const ImageBlock& second = r.record.ImageBlocks[1];
    EXPECT_EQ(2, second.ColorSpace);
    EXPECT_EQ(3, second.NumOfPlanes);
    EXPECT_EQ(8, second.PixelDepthB);
    EXPECT_EQ(300, second.GraphicResolutionV);
    // Derived from the inherited items: 3000 for RGB rows plus compression mode 3.
    EXPECT_EQ(3003, second.DataFormat);
    EXPECT_EQ(1, second.SameLayoutAsFirst);
    EXPECT_EQ(1, second.SameResolutionHAsFirst);
    EXPECT_EQ(1, second.SameResolutionVAsFirst);
    // The first block keeps -1, which is also what a block that differs from it gets.
    EXPECT_EQ(-1, r.record.ImageBlocks[0].SameLayoutAsFirst);
    EXPECT_EQ(20, second.StartingPositionY);
    // The sign fields keep how the number was written: 1 for "+20", 0 for the bare "10" and, in
    // PositionsAndOffsets, -1 for "-20".
    EXPECT_EQ(1, second.StartingPositionYSign);
    EXPECT_EQ(0, second.StartingPositionXSign);

    // The block now stands on its own, so its colour space and plane count are still at the unset
    // value -1, which the message prints.
    ReadResult own = ReadImages(std::string(kRgbBlock) + "[Image]\nCompressionMode=0\n");
    EXPECT_EQ(1, own.status);
    EXPECT_THAT(own.err, HasSubstr("The combination of following values are invalid.\n"
                                   "ColorSpace=-1, NumOfPlanes=-1\n"));
}

// A block of its own format that differs only in its compression has the first block's
// layout: the compression mode is announced when each raster starts.
TEST(ImageBlocks, LayoutComparisonIgnoresTheCompression) {
    ReadResult r = ReadImages(std::string(kRgbBlock) +
                              "[Image]\nColorSpace=2\nNumOfPlanes=3\nCompressionMode=0\n"
                              "PixelDepthR=8\nPixelDepthG=8\nPixelDepthB=8\n"
                              "GraphicResolutionH=300\nGraphicResolutionV=150\n"
                              "[Image]\nColorSpace=2\nNumOfPlanes=3\nCompressionMode=3\n"
                              "PixelDepthR=8\nPixelDepthG=8\nPixelDepthB=10\n"
                              "GraphicResolutionH=300\nGraphicResolutionV=300\n");
    ASSERT_EQ(0, r.status) << r.err;
    const ImageBlock& second = r.record.ImageBlocks[1];
    EXPECT_EQ(3000, second.DataFormat);
    EXPECT_EQ(1, second.SameLayoutAsFirst);
    EXPECT_EQ(1, second.SameResolutionHAsFirst);
    EXPECT_EQ(-1, second.SameResolutionVAsFirst);
    // Blocks are compared with the first, not with the one before: the 300 here matches the first
    // block, while the second has 150.
    const ImageBlock& third = r.record.ImageBlocks[2];
    EXPECT_EQ(-1, third.SameLayoutAsFirst); // one depth differs
    EXPECT_EQ(1, third.SameResolutionVAsFirst);
}

TEST(ImageBlocks, PositionsAndOffsets) {
    // YOffsetC is written in two ways: bare and ahead of StartingPositionX in the first block,
    // with a plus sign and after it in the second. The first fills YOffsetC, the second
    // YOffsetCPositioned.
    ReadResult r =
        ReadImages(std::string(kRgbBlock) + "YOffsetC=5\nStartingPositionX=-20\nYOffset=+7\n"
                                            "[Image]\nStartingPositionX=1\nYOffsetC=+6\n");
    ASSERT_EQ(0, r.status) << r.err;
    const ImageBlock& first = r.record.ImageBlocks[0];
    EXPECT_EQ(5, first.YOffsetC);
    EXPECT_EQ(-1, first.YOffsetCPositioned);
    EXPECT_EQ(-20, first.StartingPositionX);
    EXPECT_EQ(-1, first.StartingPositionXSign);
    EXPECT_EQ(7, first.YOffset);
    EXPECT_EQ(1, first.YOffsetSign);
    EXPECT_EQ(6, r.record.ImageBlocks[1].YOffsetCPositioned);
    EXPECT_EQ(1, r.record.ImageBlocks[1].YOffsetCPositionedSign);
    // Accepted items are echoed in the order of the file and with their sign as written.
    EXPECT_THAT(r.out, HasSubstr("StartingPositionX=-20\nYOffset=+7\n"));
}

// Covers faults found on a line, which quote its number, and faults found once the block is
// complete, which name the items concerned. A header with no item is refused here because it is
// the sole block; EdgeFormsThatPass has one that is accepted after a finished block.
TEST(ImageBlocks, FaultsOfTheSection) {
    struct Case {
        const char* name;
        std::string images;
        std::string error;
    } const cases[] = {
        {"minus in an offset", std::string(kRgbBlock) + "YOffset=-3\n",
         "INVALID VALUE OF ITEM!: line 23.\nYOffset=-3\n"},
        {"letter in a position", std::string(kRgbBlock) + "StartingPositionX=1a\n",
         "INVALID VALUE OF ITEM!: line 23."},
        {"index level 7", std::string(kRgbBlock) + "IndexLevelC=7\n",
         "INVALID VALUE OF ITEM!: line 23.\nIndexLevelC=7\n"},
        {"unknown item", std::string(kRgbBlock) + "Colour=2\n", "UNKNOWN ITEM!: line 23."},
        {"required missing", "[Image]\nColorSpace=2\nNumOfPlanes=3\nCompressionMode=3\n",
         "REQUIRED ITEM NOT FOUND!: The item \"GraphicResolutionH\" must be set.\n"},
        {"depth of a named plane missing",
         "[Image]\nColorSpace=5\nNumOfPlanes=1\nCompressionMode=0\nGraphicResolutionH=1\n"
         "GraphicResolutionV=1\nPixelDepthK=1\nImageFilem=\"C:\\m.tif\"\n",
         "REQUIRED ITEM NOT FOUND!: The item \"PixelDepthm\" must be set.\n"},
        {"plane count",
         "[Image]\nColorSpace=18\nNumOfPlanes=1\nCompressionMode=0\n"
         "GraphicResolutionH=1\nGraphicResolutionV=1\nPixelDepthR=8\nPixelDepthG=8\n",
         "INVALID VALUE OF ITEM!: The NumOfPlanes and the number of non zero PixelDepthXXX does "
         "not match.\nNumOfPlanes=1, the number of PixelDepthXXX=2\n"},
        {"colour space and planes",
         "[Image]\nColorSpace=2\nNumOfPlanes=2\nCompressionMode=0\n"
         "GraphicResolutionH=1\nGraphicResolutionV=1\nPixelDepthR=8\n"
         "PixelDepthG=8\n",
         "ColorSpace=2, NumOfPlanes=2\n"},
        {"header with no item", "[Image]\n",
         "REQUIRED ITEM NOT FOUND!: The item \"ColorSpace\" must be set.\n"},
        // -1 is a position like any other: a second line is one too many.
        {"position given twice, first as -1",
         std::string(kRgbBlock) + "StartingPositionX=-1\nStartingPositionX=-1\n",
         "INVALID VALUE OF ITEM!: line 24.\nStartingPositionX=-1\n"},
    };
    for (const Case& c : cases) {
        ReadResult r = ReadImages(c.images);
        EXPECT_EQ(1, r.status) << c.name;
        // Some cases give just a part of the message, hence the substring.
        EXPECT_THAT(r.err, HasSubstr(c.error)) << c.name;
    }
}

// The raster settings hold a depth in a signed byte: a depth beyond it, or one that reads as
// -1 (no depth), is refused on its line.
TEST(ImageBlocks, DepthsBeyondASignedByteAreRefused) {
    // Cut to a signed byte, 256 would become 0, 128 would become -128, and 255 and 0x7FFFFFFF
    // would become -1, the mark of an absent depth.
    for (const char* depth : {"PixelDepthG=256", "PixelDepthR=0x7FFFFFFF", "PixelDepthK=255",
                              "PixelDepthB=128", "PixelDepthGy=0xFFFFFFFF"}) {
        // The block lacks its resolutions as well, so the expected message shows that the depth is
        // refused as its line is read, before the block is checked as a whole.
        ReadResult r = ReadImages("[Image]\nColorSpace=2\nNumOfPlanes=3\nCompressionMode=3\n"
                                  "PixelDepthc=0\n" +
                                  std::string(depth) + "\n");
        EXPECT_EQ(1, r.status) << depth;
        EXPECT_THAT(r.err,
                    HasSubstr("INVALID VALUE OF ITEM!: line 18.\n" + std::string(depth) + "\n"));
    }
    // 127 is the largest depth that fits. The zero depths complete the plane set but are not
    // counted, so one non-zero depth agrees with NumOfPlanes=1.
    ReadResult r = ReadImages("[Image]\nColorSpace=5\nNumOfPlanes=1\nCompressionMode=0\n"
                              "GraphicResolutionH=1\nGraphicResolutionV=1\nPixelDepthK=127\n"
                              "PixelDepthC=0\nPixelDepthM=0\nPixelDepthY=0\n");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(127, r.record.ImageBlocks[0].PixelDepthK);
}

TEST(ImageBlocks, EdgeFormsThatPass) {
    // A zero depth satisfies the depth test; IndexLevel 0 is printed and changes nothing.
    ReadResult r = ReadImages("[Image]\nColorSpace=5\nNumOfPlanes=1\nCompressionMode=0\n"
                              "GraphicResolutionH=1\nGraphicResolutionV=1\nPixelDepthK=1\n"
                              "PixelDepthC=0\nPixelDepthM=0\nPixelDepthY=0\n"
                              "PixelDepthm=0\nImageFilem=\"C:\\m.tif\"\nIndexLevelK=0\n"
                              "IndexLevelK=16\n[Image]\n");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(1u, r.record.ImageBlocks.size()); // the last header adds no block
    // The second IndexLevelK line is no duplicate, since the 0 before it set nothing.
    EXPECT_EQ(16, r.record.ImageBlocks[0].IndexLevelK);
    EXPECT_THAT(r.out, HasSubstr("IndexLevelK=0\nIndexLevelK=16\n"));
}

TEST(ImageBlocks, BlockFollowedByAnotherSectionIsStillChecked) {
    // A block whose section is left for [VELA] is finished there, so a second block after
    // it cannot slip through unchecked.
    CfgBuilder cfg;
    // The repeated value equals the first, and is refused all the same.
    cfg.image = std::string(kRgbBlock) + "NumOfPlanes=3\n";
    EXPECT_EQ(1, ReadCfg(cfg.Text()).status); // given twice

    // With no PixelDepth item at all the count is 0, against the 2 planes announced.
    cfg.image = "[Image]\nColorSpace=2\nNumOfPlanes=2\nCompressionMode=3\n"
                "GraphicResolutionH=1\nGraphicResolutionV=1\n[VELA]\n";
    ReadResult r = ReadCfg(cfg.Text());
    EXPECT_EQ(1, r.status);
    EXPECT_THAT(r.err, HasSubstr("NumOfPlanes=2, the number of PixelDepthXXX=0"));
}

// The level of value v among n is v * n / 256, rounded down: for n = 3, 85 gives 255 / 256 = 0 and
// 86 gives 258 / 256 = 1.
TEST(QuantisationTables, EntriesAreTheLevelOfEachValue) {
    const uint8_t* three = QuantisationTable_ForLevels(3);
    ASSERT_NE(nullptr, three);
    EXPECT_EQ(0, three[85]);
    EXPECT_EQ(1, three[86]);
    EXPECT_EQ(1, three[170]);
    EXPECT_EQ(2, three[171]);
    EXPECT_EQ(2, three[255]);
    EXPECT_EQ(15, QuantisationTable_ForLevels(16)[255]);
    // A level count without a table yields null, so callers have to check; 7 is also refused as an
    // IndexLevel.
    EXPECT_EQ(nullptr, QuantisationTable_ForLevels(7));
}
