#include "mediadata/clip/ClipRle.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        // Given exactly the room it needs the bounded encoder writes the same; given a byte
        // less it refuses, and nothing lands past the room it was given.
        Bytes exact(stored + 1, 0xEE);
        EXPECT_EQ(RleEncodeInto(exact.data(), stored, c.input.data(), c.input.size()), stored);
        EXPECT_EQ(exact, [&] {
            Bytes want = c.stored;
            want.push_back(0xEE);
            return want;
        }());
        Bytes less(stored, 0xEE);
        EXPECT_EQ(RleEncodeInto(less.data(), stored - 1, c.input.data(), c.input.size()), 0u);
        EXPECT_EQ(less[stored - 1], 0xEE);

        Bytes back(c.input.size() + 1, 0xEE);
        size_t produced = 0;
        ASSERT_TRUE(RleDecode(c.stored.data(), back.data(), stored, c.input.size(), &produced));
        ASSERT_EQ(produced, c.input.size());
        EXPECT_EQ(Bytes(back.begin(), back.begin() + produced), c.input);
        EXPECT_EQ(back[produced], 0xEE);
    }
}

// The stored form from its definition, a byte at a time: a run of n equal bytes v (at most
// 255) is 0xFF, n, v when n >= 3 or v is 0xFF, else v written n times; then a zero byte.
Bytes StoredForm(const Bytes& in) {
    Bytes out;
    for (size_t i = 0; i < in.size();) {
        size_t n = 1;
        while (i + n < in.size() && n < 255 && in[i + n] == in[i])
            ++n;
        if (n >= 3 || in[i] == 0xFF)
            out.insert(out.end(), {0xFF, static_cast<uint8_t>(n), in[i]});
        else
            out.insert(out.end(), n, in[i]);
        i += n;
    }
    out.push_back(0);
    return out;
}

// The encoder scans words of several bytes: runs, pairs and escape bytes at every position of
// a word and across its ends, up to the body's last bytes, must come out as the form says.
TEST(ClipRle, RunsAtEveryPositionOfAWordAreEncodedAsTheFormSays) {
    std::vector<Bytes> inputs;
    for (size_t length = 0; length <= 24; ++length)
        for (size_t at = 0; at < length; ++at)
            for (size_t run = 1; at + run <= length && run <= 11; ++run)
                for (uint8_t value : {uint8_t(0x41), uint8_t(0xFF)}) {
                    Bytes in(length);
                    for (size_t k = 0; k < length; ++k)
                        in[k] = static_cast<uint8_t>(k * 7 + 1); // no two alike in a row
                    std::fill(in.begin() + at, in.begin() + at + run, value);
                    inputs.push_back(in);
                }
    // Runs about the longest a triple holds, starting off a word's start.
    for (size_t run : {254, 255, 256, 257, 258, 510, 511})
        for (size_t at : {0, 3, 9}) {
            Bytes in(at, 5);
            in.insert(in.end(), run, 0x00);
            in.insert(in.end(), {1, 2});
            inputs.push_back(in);
        }
    for (const Bytes& in : inputs) {
        const Bytes want = StoredForm(in);
        Bytes out(3 * in.size() + 1 + 8, 0xEE);
        const uint64_t stored = RleEncode(out.data(), in.data(), in.size());
        ASSERT_EQ(Bytes(out.begin(), out.begin() + stored), want) << "input of " << in.size();
        ASSERT_EQ(RleEncode(nullptr, in.data(), in.size()), stored);
        ASSERT_EQ(out[stored], 0xEE); // nothing written past the stored length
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
