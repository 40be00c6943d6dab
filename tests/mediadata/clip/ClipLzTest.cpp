#include "mediadata/clip/ClipLz.h"

#include "tests/support/ClipBuilders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::LzBitWriter;
using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(ClipLz, BitOrderStartsAtBitZeroOfByteZero) {
    // Literal 'A' then the end marker: token bits 1, 0, 0, 0 in the first word, the literal
    // at byte 2 and the end marker's distance byte 0 behind it.
    EXPECT_EQ(ToBytes(LzBitWriter().Literal('A').End().Build()), (Bytes{0x01, 0x00, 'A', 0x00}));
    const Bytes stream = {0x01, 0x00, 'A', 0x00};
    Bytes out(4, 0xEE);
    size_t produced = 0;
    ASSERT_TRUE(LzDecode(stream.data(), stream.size(), out.data(), out.size(), &produced));
    EXPECT_EQ(produced, 1u);
    EXPECT_EQ(out, (Bytes{'A', 0xEE, 0xEE, 0xEE})); // behind the end the caller's bytes stay

    // Sixteen literals: the first 16 token bits come from bytes 0 and 1, the 17th token
    // refills behind the literals read so far.
    LzBitWriter w;
    for (int i = 0; i < 17; ++i)
        w.Literal(static_cast<uint8_t>('a' + i));
    Bytes s = ToBytes(w.Build());
    ASSERT_EQ(s.size(), 2u + 16 + 2 + 1);
    EXPECT_EQ(s[0], 0xFF);
    EXPECT_EQ(s[1], 0xFF);
    EXPECT_EQ(s[2], 'a');
    EXPECT_EQ(s[18], 0x01);
    EXPECT_EQ(s[20], 'q');
    Bytes text(17);
    ASSERT_TRUE(LzDecode(s.data(), s.size(), text.data(), text.size()));
    EXPECT_EQ(std::string(text.begin(), text.end()), "abcdefghijklmnopq");
}

// What a token list produces, computed the plain way.
struct Token {
    enum Kind { Lit, ShortNear, ShortFar, Near, Far } kind;
    uint32_t a = 0, b = 0; // literal byte or length, distance
};

TEST(ClipLz, EveryTokenKindCopiesWhatItNames) {
    std::vector<Token> tokens;
    for (int i = 0; i < 300; ++i)
        tokens.push_back({Token::Lit, static_cast<uint32_t>((i * 37 + 11) & 0xFF)});
    tokens.push_back({Token::ShortNear, 2, 3});
    tokens.push_back({Token::ShortFar, 2, 290});
    tokens.push_back({Token::Near, 4, 1});    // v < 3, overlapping copy
    tokens.push_back({Token::Near, 7, 200});  // v = 3, w < 3
    tokens.push_back({Token::Near, 100, 5});  // w = 3: length from the byte behind
    tokens.push_back({Token::Far, 5, 300});   // v < 3
    tokens.push_back({Token::Far, 8, 256});   // v = 3, w < 3
    tokens.push_back({Token::Far, 264, 310}); // w = 3, the longest length
    LzBitWriter w;
    Bytes expected;
    for (const Token& t : tokens) {
        uint32_t length = t.a, distance = t.b;
        switch (t.kind) {
        case Token::Lit:
            w.Literal(static_cast<uint8_t>(t.a));
            expected.push_back(static_cast<uint8_t>(t.a));
            continue;
        case Token::ShortNear:
            w.ShortNear(static_cast<uint8_t>(distance));
            break;
        case Token::ShortFar:
            w.ShortFar(distance);
            break;
        case Token::Near:
            w.Near(length, static_cast<uint8_t>(distance));
            break;
        case Token::Far:
            w.Far(length, distance);
            break;
        }
        for (uint32_t k = 0; k < length; ++k)
            expected.push_back(expected[expected.size() - distance]);
    }
    Bytes stream = ToBytes(w.End().Build());
    Bytes out(expected.size());
    size_t produced = 0;
    ASSERT_TRUE(LzDecode(stream.data(), stream.size(), out.data(), out.size(), &produced));
    EXPECT_EQ(produced, expected.size());
    EXPECT_EQ(out, expected);

    // A match longer than the room left stops at the end of the output.
    Bytes shortOut(expected.size() - 50);
    ASSERT_TRUE(LzDecode(stream.data(), stream.size(), shortOut.data(), shortOut.size()));
    EXPECT_EQ(shortOut, Bytes(expected.begin(), expected.end() - 50));
}

TEST(ClipLz, BadStreamsFail) {
    struct Case {
        const char* what;
        std::string stream;
        size_t size;
    };
    const Case cases[] = {
        {"distance before the start", LzBitWriter().Literal(1).Near(3, 2).Build(), 8},
        {"near distance 0", LzBitWriter().Literal(1).Near(3, 0).Build(), 8},
        {"far distance past the output", LzBitWriter().Literal(1).ShortFar(256).Build(), 8},
        {"input runs out in a token", LzBitWriter().Literal(1).Build(), 8},
        {"input runs out in a literal", LzBitWriter().Bits(1, 1).Build(), 8},
        {"empty input", std::string(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes stream = ToBytes(c.stream);
        Bytes out(c.size);
        EXPECT_FALSE(LzDecode(stream.data(), stream.size(), out.data(), out.size()));
    }
}

} // namespace
