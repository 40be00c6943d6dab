// The [Image] section of the parameter file: the items of a block, and the tests a finished
// block must pass before the raster writer may act on it.
#include "qrvagen/ParamReader.h"

#include "qrvagen/ParamText.h"

namespace {

using B = ImageBlock;

// Ties an item name to the block field it fills. One table then serves the parsing, inheriting,
// comparing and counting loops, so a depth added here reaches them all.
struct DepthRow {
    const char* name;
    int32_t ImageBlock::*field;
};

// The row order is part of the contract: kNeeds refers to rows by index, and AllAtLeastZero tests
// the first 4, 6 or 11 of them. Moving a row silently changes which depths those checks look at.
const DepthRow kDepths[] = {
    {"PixelDepthK", &B::PixelDepthK},     {"PixelDepthC", &B::PixelDepthC},
    {"PixelDepthM", &B::PixelDepthM},     {"PixelDepthY", &B::PixelDepthY},
    {"PixelDepthc", &B::PixelDepthc},     {"PixelDepthm", &B::PixelDepthm},
    {"PixelDepthR", &B::PixelDepthR},     {"PixelDepthG", &B::PixelDepthG},
    {"PixelDepthB", &B::PixelDepthB},     {"PixelDepthGy", &B::PixelDepthGy},
    {"PixelDepthPgy", &B::PixelDepthPgy},
};

struct FileRow {
    const char* name;
    std::string ImageBlock::*field;
};

const FileRow kFiles[] = {
    {"ImageFileCMYK", &B::ImageFileCMYK}, {"ImageFileK", &B::ImageFileK},
    {"ImageFileC", &B::ImageFileC},       {"ImageFileM", &B::ImageFileM},
    {"ImageFileY", &B::ImageFileY},       {"ImageFilec", &B::ImageFilec},
    {"ImageFilem", &B::ImageFilem},       {"ImageFileRGB", &B::ImageFileRGB},
    {"ImageFileGy", &B::ImageFileGy},     {"ImageFilePgy", &B::ImageFilePgy},
    {"ImageFileR", &B::ImageFileR},       {"ImageFileG", &B::ImageFileG},
    {"ImageFileB", &B::ImageFileB},
};

struct LevelRow {
    const char* name;
    int32_t ImageBlock::*field;
};

// Names that differ only in case, such as IndexLevelC and IndexLevelc, are separate items; Claims
// keeps them apart by exact comparison.
const LevelRow kLevels[] = {
    {"IndexLevelK", &B::IndexLevelK}, {"IndexLevelC", &B::IndexLevelC},
    {"IndexLevelM", &B::IndexLevelM}, {"IndexLevelY", &B::IndexLevelY},
    {"IndexLevelc", &B::IndexLevelc}, {"IndexLevelm", &B::IndexLevelm},
};

// False means the line belongs to some other item, so the caller can try the next name. An empty
// value is a fault as soon as the name matches, which is what lets ImageItem_Signed read text[0]
// without a length test.
bool Claims(ParamReader& r, const ParamLine& line, const char* item) {
    if (line.name != item) {
        return false;
    }
    if (line.value.empty()) {
        ParamFault_InvalidValue(r, line);
    }
    return true;
}

// An optional sign ('-' only where `minusAllowed`), then decimal digits only.
int ImageItem_Signed(ParamReader& r, ParamLine& line, const char* item, int32_t& field,
                     int32_t& sign, bool minusAllowed) {
    // -1 says "not this item" and 1 says "taken"; ParamFile_ImageItem chains its attempts on the
    // result being above 0.
    if (!Claims(r, line, item)) {
        return -1;
    }
    const std::string& text = line.value;
    size_t i = 0;
    // Stays 0 for a number without a sign, so "12", "+12" and "-12" give 0, 1 and -1. The sign is
    // stored beside the number because the number alone cannot tell "12" from "+12".
    int32_t written = 0;
    if (text[0] == '+') {
        written = 1;
        i = 1;
    } else if (text[0] == '-') {
        if (!minusAllowed) {
            ParamFault_InvalidValue(r, line);
        }
        written = -1;
        i = 1;
    }
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            ParamFault_InvalidValue(r, line);
        }
    }
    // The sign field also records that the item was given, so a second line for the same field in
    // one block is a fault. The test must come before the field and its sign are overwritten
    // below.
    if (ImageBlock_PositionGiven(sign)) {
        ParamFault_InvalidValue(r, line);
    }
    field = ParamText_ToInt32(text);
    sign = written;
    line.number = field;
    // %d prints no plus, so the format puts it back: "+12" is echoed as "+12", not "12".
    r.log.Out(written == 1 ? "%s=+%d\n" : "%s=%d\n", line.name.c_str(), field);
    return 1;
}

int ImageItem_IndexLevel(ParamReader& r, ParamLine& line, const char* item, int32_t& field) {
    if (!Claims(r, line, item)) {
        return -1;
    }
    // The echo comes before the table lookup, so a rejected level still shows on the output ahead
    // of its fault.
    r.log.Out("%s=%s\n", line.name.c_str(), line.value.c_str());
    int32_t levels = ParamText_ToInt32(line.value);
    line.number = levels;
    // Zero is accepted but leaves the field as it was, so SetsAnyFormatItem does not see such a
    // line as a format setting.
    if (levels == 0) {
        return 1;
    }
    if (!QuantisationTable_ForLevels(levels)) {
        ParamFault_InvalidValue(r, line);
    }
    field = levels;
    return 1;
}

// Tells whether a later block describes its own format. File names, positions and offsets are not
// looked at, so a block giving just those still inherits.
bool SetsAnyFormatItem(const ImageBlock& b) {
    if (b.ColorSpace != -1 || b.NumOfPlanes != -1 || b.CompressionMode != -1 ||
        b.GraphicResolutionH != -1 || b.GraphicResolutionV != -1) {
        return true;
    }
    for (const DepthRow& d : kDepths) {
        if (b.*d.field != -1) {
            return true;
        }
    }
    for (const LevelRow& l : kLevels) {
        if (b.*l.field != kIndexLevelNone) {
            return true;
        }
    }
    return false;
}

// DataFormat is not copied; ImageBlock_SetDataFormat works it out afterwards from the copied
// values.
void ImageBlock_InheritFromFirst(ImageBlock& b, const ImageBlock& first) {
    b.ColorSpace = first.ColorSpace;
    b.NumOfPlanes = first.NumOfPlanes;
    b.CompressionMode = first.CompressionMode;
    for (const DepthRow& d : kDepths) {
        b.*d.field = first.*d.field;
    }
    for (const LevelRow& l : kLevels) {
        b.*l.field = first.*l.field;
    }
    b.GraphicResolutionH = first.GraphicResolutionH;
    b.GraphicResolutionV = first.GraphicResolutionV;
}

// The flags are 1 for equal and -1 for different. Layout covers colour space, plane count and all
// depths; compression mode and index levels do not enter into it, and each resolution has its own
// flag.
void ImageBlock_CompareWithFirst(ImageBlock& b, const ImageBlock& first) {
    bool same = b.ColorSpace == first.ColorSpace && b.NumOfPlanes == first.NumOfPlanes;
    for (const DepthRow& d : kDepths) {
        same = same && b.*d.field == first.*d.field;
    }
    b.SameLayoutAsFirst = same ? 1 : -1;
    b.SameResolutionHAsFirst = b.GraphicResolutionH == first.GraphicResolutionH ? 1 : -1;
    b.SameResolutionVAsFirst = b.GraphicResolutionV == first.GraphicResolutionV ? 1 : -1;
}

void ImageBlock_CheckPixelDepths(ParamReader& r, const ImageBlock& b, int fromLine) {
    // Constant data, not made at the first call: nothing here can fail for want of memory.
    struct Need {
        std::string ImageBlock::*file;
        // Unused slots are zero, which is also the index of PixelDepthK, so loops must stop at
        // `count`.
        size_t depths[4]; // indexes into kDepths
        size_t count;
    };
    // K C M Y c m R G B Gy Pgy = 0 .. 10
    static constexpr Need kNeeds[] = {
        {&B::ImageFileRGB, {6, 7, 8}, 3}, {&B::ImageFileCMYK, {0, 1, 2, 3}, 4},
        {&B::ImageFileK, {0}, 1},         {&B::ImageFileC, {1}, 1},
        {&B::ImageFileM, {2}, 1},         {&B::ImageFileY, {3}, 1},
        {&B::ImageFilec, {4}, 1},         {&B::ImageFilem, {5}, 1},
        {&B::ImageFileGy, {9}, 1},        {&B::ImageFilePgy, {10}, 1},
        {&B::ImageFileR, {6}, 1},         {&B::ImageFileG, {7}, 1},
        {&B::ImageFileB, {8}, 1},
    };
    for (const Need& need : kNeeds) {
        if ((b.*need.file).empty()) {
            continue;
        }
        // One depth below 1 makes every depth of that file a required item. Depths inherited from
        // the first block are already in the fields, so a block without depth lines of its own
        // passes when they are all at least 1.
        bool below = false;
        for (size_t k = 0; k < need.count; ++k) {
            below = below || b.*kDepths[need.depths[k]].field < 1;
        }
        if (!below) {
            continue;
        }
        for (size_t k = 0; k < need.count; ++k) {
            ParamReader_RequireItem(r, fromLine, kDepths[need.depths[k]].name);
        }
    }
}

// Unset (-1) and zero depths both count as absent. ColorSpace 3 with NumOfPlanes=4 and K, C, M, Y
// at 8 counts 4 and passes; a fifth positive depth would fail. Colour space 18 needs three depths
// although ImageBlock_CheckColorSpace allows it just one plane.
void ImageBlock_CheckPlaneCount(ParamReader& r, const ImageBlock& b) {
    int count = 0;
    for (const DepthRow& d : kDepths) {
        count += b.*d.field > 0 ? 1 : 0;
    }
    bool ok = true;
    if (b.ColorSpace == 18) {
        ok = count == 3;
    } else if (b.ColorSpace >= 2 && b.ColorSpace <= 5) {
        ok = count == b.NumOfPlanes;
    }
    if (!ok) {
        r.log.Err("INVALID VALUE OF ITEM!: The NumOfPlanes and the number of non zero "
                  "PixelDepthXXX does not match.\nNumOfPlanes=%d, the number of "
                  "PixelDepthXXX=%d\n",
                  b.NumOfPlanes, count);
        throw JobFault();
    }
}

[[noreturn]] void CombinationFault(ParamReader& r, const ImageBlock& b) {
    r.log.Err("INVALID VALUE OF ITEM!: The combination of following values are "
              "invalid.\nColorSpace=%d, NumOfPlanes=%d\n",
              b.ColorSpace, b.NumOfPlanes);
    throw JobFault();
}

void ImageBlock_CheckColorSpace(ParamReader& r, const ImageBlock& b) {
    int n = b.NumOfPlanes;
    // Starts false so that a colour space without a case, the unset -1 included, ends in the
    // fault.
    bool ok = false;
    switch (b.ColorSpace) {
    case 2:
        ok = n == 1 || n == 3;
        break;
    case 3:
        ok = n == 4 || n == 6;
        break;
    case 4:
        ok = n == 1 || n == 4 || n == 6;
        break;
    case 5:
        ok = (n >= 1 && n <= 7) || n == 11;
        break;
    case 18:
    case 19:
    case 20:
    case 21:
        ok = n == 1;
        break;
    default:
        break;
    }
    if (!ok) {
        CombinationFault(r, b);
    }
}

// Zero passes here: the question is whether the depths were written, not whether they are used. A
// count of 4 covers K, C, M, Y, and 6 adds c and m.
bool AllAtLeastZero(const ImageBlock& b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (b.*kDepths[i].field < 0) {
            return false;
        }
    }
    return true;
}

void ImageBlock_SetDataFormat(ParamReader& r, ImageBlock& b, int fromLine) {
    int32_t base = -1;
    int cs = b.ColorSpace;
    int n = b.NumOfPlanes;
    if (cs == 2) {
        if (n == 1) {
            base = 2000;
            if (b.PixelDepthK == 8 || b.PixelDepthK == 10) {
                // Replaces whatever level the block had for K.
                b.IndexLevelK = kIndexLevelAllBitsSet;
            }
        } else if (n == 3) {
            base = 3000;
        }
    } else if (cs == 3 || cs == 4 || cs == 5 || cs == 19 || cs == 20 || cs == 21) {
        // The six-depth test must come first, since six written depths also satisfy the four-depth
        // one. With NumOfPlanes=4, writing c and m as 0 gives 5000, while leaving them out gives
        // 4000. A single-plane block with K=8 alone matches neither and faults; adding C, M and Y
        // as 0 gives 4000.
        if (n == 6 || AllAtLeastZero(b, 6)) {
            base = 5000;
        } else if (n == 4 || AllAtLeastZero(b, 4) || n == 11 || AllAtLeastZero(b, 11)) {
            base = 4000;
        }
    } else if (cs == 18) {
        // The plane count accepts any three positive depths; this insists that they are R, G and
        // B.
        if (b.PixelDepthR > 0 && b.PixelDepthG > 0 && b.PixelDepthB > 0) {
            base = 10000;
        }
    }
    int cm = b.CompressionMode;
    bool knownMode = cm == 0 || cm == 2 || cm == 3 || cm == 128 || cm == 256;
    // A block without a data format has no row format the raster start could announce: its
    // rows would reach the printer as something else than it was told.
    if (!knownMode) {
        // A later block that sets some format item but no CompressionMode arrives here with -1, as
        // only the first block has its required items checked. Without a line to quote, the item
        // is reported as missing.
        const ParamLine* line = ParamReader_FindLine(r, fromLine, "CompressionMode");
        if (line) {
            ParamFault_InvalidValue(r, *line);
        }
        ParamFault_RequiredItem(r, "CompressionMode");
    }
    if (base < 0) {
        CombinationFault(r, b);
    }
    // ColorSpace 2 with three planes and CompressionMode 2 gives 3000 + 2 = 3002.
    b.DataFormat = base + cm;
}

} // namespace

void ParamFile_ImageItem(ParamReader& r, ParamLine& line) {
    if (line.isHeader) {
        return;
    }
    ParamRecord& rec = r.record;
    // The block is created by the first item after a header, not by the header line itself, so a
    // header without items adds no block here.
    if (r.newBlock) {
        r.newBlock = false;
        rec.ImageBlocks.emplace_back();
        ImageBlock_Init(rec.ImageBlocks.back());
        r.blockPending = true;
        r.blockHeaderLine = r.lastImageHeaderLine;
    }
    if (rec.ImageBlocks.empty()) {
        ParamFault_UnknownItem(r, line); // cannot happen: items follow a header
    }
    ImageBlock& b = rec.ImageBlocks.back();
    if (ImageItem_Signed(r, line, "StartingPositionX", b.StartingPositionX, b.StartingPositionXSign,
                         true) > 0 ||
        ImageItem_Signed(r, line, "StartingPositionY", b.StartingPositionY, b.StartingPositionYSign,
                         true) > 0 ||
        ImageItem_Signed(r, line, "YOffset", b.YOffset, b.YOffsetSign, false) > 0) {
        return;
    }
    // The target depends on line order: before any StartingPositionX or StartingPositionY the
    // value goes to YOffsetC, after one it goes to YOffsetCPositioned. Each has its own sign
    // field, so one YOffsetC line on either side of the position is not a repeat.
    if (line.name == "YOffsetC") {
        bool unpositioned = !ImageBlock_PositionGiven(b.StartingPositionXSign) &&
                            !ImageBlock_PositionGiven(b.StartingPositionYSign);
        if (unpositioned) {
            ImageItem_Signed(r, line, "YOffsetC", b.YOffsetC, b.YOffsetCSign, false);
        } else {
            ImageItem_Signed(r, line, "YOffsetC", b.YOffsetCPositioned, b.YOffsetCPositionedSign,
                             false);
        }
        return;
    }
    for (const FileRow& f : kFiles) {
        if (ParamItem_String(r, line, f.name, b.*f.field, 259) > 0) {
            return;
        }
    }
    if (ParamItem_NumberOrSymbol(r, line, "ColorSpace", b.ColorSpace) > 0 ||
        ParamItem_NumberOrSymbol(r, line, "CompressionMode", b.CompressionMode) > 0 ||
        ParamItem_Number(r, line, "NumOfPlanes", b.NumOfPlanes) > 0 ||
        ParamItem_Number(r, line, "GraphicResolutionH", b.GraphicResolutionH) > 0 ||
        ParamItem_Number(r, line, "GraphicResolutionV", b.GraphicResolutionV) > 0) {
        return;
    }
    for (const DepthRow& d : kDepths) {
        if (ParamItem_Number(r, line, d.name, b.*d.field) > 0) {
            // A depth the raster's byte cannot hold would lose its plane there while the
            // plane count still saw it.
            if (b.*d.field < 0 || b.*d.field > kMaxPixelDepth) {
                ParamFault_InvalidValue(r, line);
            }
            return;
        }
    }
    for (const LevelRow& l : kLevels) {
        if (ImageItem_IndexLevel(r, line, l.name, b.*l.field) > 0) {
            return;
        }
    }
    ParamFault_UnknownItem(r, line);
}

// Runs once a block's items are all read. The order matters: inheriting fills the fields that the
// comparison and the checks read, and the data format comes last because it builds on values
// already checked. Block 0 must have its items before a later block is finished against it.
void ParamFile_FinishImageBlock(ParamReader& r, size_t blockIndex, int fromLine) {
    std::vector<ImageBlock>& blocks = r.record.ImageBlocks;
    ImageBlock& b = blocks[blockIndex];
    if (blockIndex == 0) {
        static const char* const kRequired[] = {"ColorSpace", "NumOfPlanes", "CompressionMode",
                                                "GraphicResolutionH", "GraphicResolutionV"};
        for (const char* item : kRequired) {
            ParamReader_RequireItem(r, fromLine, item);
        }
    } else {
        const ImageBlock& first = blocks[0];
        // Inheritance is all or nothing. A second block that sets only PixelDepthK=8 takes nothing
        // from the first, keeps ColorSpace at -1 and is rejected by ImageBlock_CheckColorSpace at
        // the latest.
        if (!SetsAnyFormatItem(b)) {
            ImageBlock_InheritFromFirst(b, first);
        }
        ImageBlock_CompareWithFirst(b, first);
    }
    ImageBlock_CheckPixelDepths(r, b, fromLine);
    ImageBlock_CheckPlaneCount(r, b);
    ImageBlock_CheckColorSpace(r, b);
    ImageBlock_SetDataFormat(r, b, fromLine);
}
