#include "mediadata/clip/ClipRle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct RleCase {
    const char* what;
    Bytes input;
    Bytes stored;
};

TEST(ClipRle, EncodesRunsAndDecodesThemBack) {
    const RleCase cases[] = {
        {"a single 0xFF", {0xFF}, {0xFF, 1, 0xFF, 0}},
        {"two 0xFF", {0xFF, 0xFF}, {0xFF, 2, 0xFF, 0}},
        {"300 zeros", Bytes(300, 0), {0xFF, 255, 0, 0xFF, 45, 0, 0}},
        {"pairs stay plain", {7, 7, 8}, {7, 7, 8, 0}},
        {"three of a kind", {9, 9, 9, 1}, {0xFF, 3, 9, 1, 0}},
        {"nothing", {}, {0}},
    };
    for (const RleCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out(3 * c.input.size() + 1, 0xEE);
        uint64_t stored = RleEncode(out.data(), c.input.data(), c.input.size());
        ASSERT_EQ(stored, c.stored.size());
        EXPECT_EQ(RleEncode(nullptr, c.input.data(), c.input.size()), stored);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + stored), c.stored);

        Bytes back(c.input.size() + 1, 0xEE);
        size_t produced = 0;
        ASSERT_TRUE(RleDecode(c.stored.data(), back.data(), stored, c.input.size(), &produced));
        ASSERT_EQ(produced, c.input.size());
        EXPECT_EQ(Bytes(back.begin(), back.begin() + produced), c.input);
        EXPECT_EQ(back[produced], 0xEE);
    }
}

TEST(ClipRle, DecodingIsBoundedByTheOutputAndByTheStoredLength) {
    size_t produced = 0;
    uint8_t out[8] = {};
    // A run whose count and value lie behind the stored bytes.
    const uint8_t cut[] = {1, 0xFF, 5, 0};
    EXPECT_FALSE(RleDecode(cut, out, sizeof cut, sizeof out, &produced));
    // A run longer than the output.
    const uint8_t longRun[] = {0xFF, 9, 3, 0};
    EXPECT_FALSE(RleDecode(longRun, out, sizeof longRun, sizeof out, &produced));
    // Plain bytes past the output.
    const uint8_t plain[] = {1, 2, 3, 0};
    EXPECT_FALSE(RleDecode(plain, out, sizeof plain, 2, &produced));
    EXPECT_EQ(produced, 2u);
    // A run of 0 yields nothing.
    const uint8_t empty[] = {0xFF, 0, 4, 6, 0};
    ASSERT_TRUE(RleDecode(empty, out, sizeof empty, sizeof out, &produced));
    EXPECT_EQ(produced, 1u);
    EXPECT_EQ(out[0], 6);
}

} // namespace
