/*
 * Builds the input of ink test prints in memory: CLIP data for a list of media, and a TIFF picture
 * to print. BuildTestPrintClip walks media, priorities, qualities and levels, gathers the bit
 * masks on the way up, and adds one item per medium to each of five table lists. The records refer
 * to those items by number, so records and lists must stay in the same order. TestPrintImage
 * stands apart and shares no state with it.
 */
#include "tests/support/TestPrintFixtures.h"

#include "tests/support/ClipBuilders.h"
#include "tests/support/Csc2Builders.h"
#include "tests/support/ImageBuilders.h"

#include <cstdio>

namespace testing_support {

namespace {

// A container whose standard entry holds the text, beside an input-gamma decoy.
std::string Container(const std::string& standard, const std::string& input = "x_08 decoy") {
    return StoredItem(BuildColorContainer({{"x_08", input}, {"x_std", standard}}));
}

std::vector<TestPrintPriority> DefaultPriorities() {
    return {{4, 0, {{1, {{1, 1}, {2, 2}}}}}};
}

} // namespace

std::string TestPrintTableText(const std::string& table, uint16_t mediaId) {
    char text[64];
    std::snprintf(text, sizeof text, "%s of 0x%04X", table.c_str(), mediaId);
    return text;
}

std::string BuildTestPrintClip(const std::vector<TestPrintClipMedium>& media) {
    std::vector<std::string> records;
    std::vector<std::string> csc2, outputGamma, index, res, ed;
    for (size_t m = 0; m < media.size(); ++m) {
        const TestPrintClipMedium& medium = media[m];
        // Item numbers count from 1, and each list below gets exactly one item per medium, so this
        // one number finds the medium's entry in all of them: the first medium uses item 1
        // everywhere, the second item 2.
        const uint16_t item = static_cast<uint16_t>(m + 1);
        ClipRecordBuilder record;
        record.Id(medium.id).Flags(medium.flags);
        const std::vector<TestPrintPriority> priorities =
            medium.priorities.empty() ? DefaultPriorities() : medium.priorities;
        // Each level, quality and priority adds its bit to the mask one step above. The default
        // medium ends with levels 1 | 2 = 3, qualities 1 and priorities 4.
        uint32_t mask = 0;
        for (const TestPrintPriority& p : priorities) {
            ClipPriorityBuilder builder;
            builder.Key(p.bit).Flags(p.flags);
            uint16_t qualities = 0;
            for (const TestPrintQuality& q : p.qualities) {
                qualities |= q.bit;
                uint16_t levels = 0;
                for (const TestPrintLevel& l : q.levels) {
                    levels |= l.levelBit;
                    builder.LevelField(q.bit, l.levelBit, 8, l.resolutionCode);
                    builder.LevelField(q.bit, l.levelBit, 24, item)
                        .LevelField(q.bit, l.levelBit, 26, item);
                    builder.ModeField(q.bit, l.levelBit, 4, 0x01)
                        .ModeField(q.bit, l.levelBit, 14, item);
                    builder.ModeField(q.bit, l.levelBit, 20, item)
                        .ModeField(q.bit, l.levelBit, 22, item);
                }
                builder.LevelMask(q.bit, levels);
            }
            builder.QualityMask(qualities);
            record.Priority(builder);
            mask |= p.bit;
        }
        // The mask is complete only after the loop. The first priority listed becomes the current
        // one; there is always one, since an empty list was replaced by the default.
        record.PriorityMask(mask).CurrentPriority(priorities.front().bit);
        records.push_back(record.Build());
        // These five lists must grow together, once per medium, or the item numbers in the records
        // would point at another medium's tables.
        csc2.push_back(Container(TestPrintTableText("colour conversion", medium.id)));
        outputGamma.push_back(Container(TestPrintTableText("o_gamma", medium.id)));
        index.push_back(Container(TestPrintTableText("index", medium.id)));
        res.push_back(Container(TestPrintTableText("Res", medium.id)));
        ed.push_back(Container(TestPrintTableText("ED", medium.id)));
    }
    ClipFileBuilder file;
    ClipBlockSet& blocks = file.Blocks();
    blocks.Block(1, 1, "ABCD").Records(records).Languages({"JA", "EN"});
    blocks.Items(4, csc2).Items(5, outputGamma).Items(6, index).Items(8, res).Items(9, ed);
    // The roles are swapped here: the wanted text sits in the "x_08" entry and the decoy in
    // "x_std", so a reader that takes the wrong entry shows up in the job.
    blocks.Items(14, {Container("x_std decoy", kTestPrintInputGamma)});
    return file.Build();
}

std::string TestPrintImage(uint32_t width, uint32_t height, uint32_t dpi, bool compressed) {
    static const uint8_t kBars[6][3] = {{230, 20, 30},  {20, 200, 40},  {30, 40, 220},
                                        {240, 230, 20}, {20, 210, 220}, {60, 60, 60}};
    qg_test::TiffSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bitsPerSample = {8, 8, 8};
    spec.samplesPerPixel = 3;
    // In TIFF terms: 2 is RGB, compression 32773 is PackBits and 1 is none, and resolution unit 2
    // is the inch, which makes the ratio dpi / 1 dots per inch.
    spec.photometric = 2;
    spec.compression = compressed ? 32773 : 1;
    spec.xResolution[0] = spec.yResolution[0] = dpi;
    spec.xResolution[1] = spec.yResolution[1] = 1;
    spec.resolutionUnit = 2;
    std::vector<uint8_t> strip;
    for (uint32_t y = 0; y < height; ++y) {
        std::vector<uint8_t> row;
        // Runs from 0 in the top row to 160 in the bottom one; with 5 rows it is 0, 40, 80, 120,
        // 160. A single row gets 0, which avoids dividing by zero. At 160 a channel of 230 becomes
        // 230 * 95 / 255 = 85.
        const uint32_t shade = height > 1 ? y * 160 / (height - 1) : 0;
        for (uint32_t x = 0; x < width; ++x) {
            // Splits the width into six bars: at width 12 each bar is 2 pixels wide, and x = 11
            // gives 66 / 12 = 5, the last bar.
            const uint8_t* bar = kBars[x * 6 / width];
            for (int c = 0; c < 3; ++c)
                row.push_back(static_cast<uint8_t>(bar[c] * (255 - shade) / 255));
        }
        if (compressed) { // PackBits literal runs of at most 128 bytes
            // Each row is packed by itself, so no run crosses a row end. The header byte is the
            // run length less one: a row of 50 pixels, 150 bytes, becomes runs of 128 and 22 with
            // headers 127 and 21.
            for (size_t at = 0; at < row.size(); at += 128) {
                const size_t n = row.size() - at < 128 ? row.size() - at : 128;
                strip.push_back(static_cast<uint8_t>(n - 1));
                strip.insert(strip.end(), row.begin() + at, row.begin() + at + n);
            }
        } else {
            strip.insert(strip.end(), row.begin(), row.end());
        }
    }
    spec.strips = {strip};
    const std::vector<uint8_t> bytes = qg_test::BuildTiff(spec);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace testing_support
