// CLIP data for ink test prints, written from the format with the builders of ClipBuilders.h:
// every medium gets table items of its own whose texts name the table and the medium, so a
// job shows which medium's tables it carries. The input gamma is one item for all media.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Resolution codes of a level record: 0 150 dpi, 1 300, 2 600, 3 1200.
struct TestPrintLevel {
    uint16_t levelBit;
    uint32_t resolutionCode;
};
struct TestPrintQuality {
    uint16_t bit;
    std::vector<TestPrintLevel> levels;
};
struct TestPrintPriority {
    uint32_t bit;
    uint32_t flags = 0; // 0x100: the other quality names; 0x10000: not offered
    std::vector<TestPrintQuality> qualities;
};
struct TestPrintClipMedium {
    uint16_t id;
    uint32_t flags = 1;
    // Empty: priority 4 with quality 1 at 300 dpi (level bit 1) and 600 dpi (level bit 2).
    std::vector<TestPrintPriority> priorities = {};
};

// The text of a medium's table: "colour conversion of 0x0503" (the csc2 table; a text that
// began with "csc2" would be read as a compressed table), "ED of 0x0503", "index of ...",
// "o_gamma of ...", "Res of ..."; the input gamma is "i_gamma of all".
std::string TestPrintTableText(const std::string& table, uint16_t mediaId);
constexpr char kTestPrintInputGamma[] = "i_gamma of all";

std::string BuildTestPrintClip(const std::vector<TestPrintClipMedium>& media);

// An uncompressed 24-bit RGB TIFF at dpi (PackBits when compressed): colour bars across, a
// shade from top to bottom, so that a mirrored, flipped or channel-swapped copy shows.
std::string TestPrintImage(uint32_t width, uint32_t height, uint32_t dpi, bool compressed = false);

} // namespace testing_support
