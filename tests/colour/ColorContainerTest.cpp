// The container head, the directory lookup and plain (non-csc2) entries.
#include "colour/ColorContainer.h"
#include "tests/colour/ExtractHelpers.h"
#include "tests/support/Csc2Builders.h"

#include <gtest/gtest.h>

using namespace testing_support;
using colour_tests::Extract;

namespace {

const std::string kPlain = std::string("ED table bytes\0\x01\x02\xFF", 18);

TEST(ColorContainer, PlainEntryComesBackByteForByte) {
    const std::string container =
        BuildColorContainer({{"x_08", "other"}, {"x_std", kPlain}, {"x_09", "more"}});
    auto e = Extract(container, "x_std");
    ASSERT_TRUE(e.sized);
    EXPECT_EQ(e.size, kPlain.size());
    ASSERT_TRUE(e.filled);
    EXPECT_EQ(std::string(e.table.begin(), e.table.end()), kPlain);
    EXPECT_TRUE(e.guardsIntact);
    // Short entries that cannot even hold "csc2" are plain too.
    auto tiny = Extract(BuildColorContainer({{"x_std", "cs"}}), "x_std");
    ASSERT_TRUE(tiny.filled);
    EXPECT_EQ(std::string(tiny.table.begin(), tiny.table.end()), "cs");
}

TEST(ColorContainer, HeadChecks) {
    struct Case {
        const char* version;
        uint8_t byte31;
        bool ok;
    } cases[] = {{"0030", 0x1A, true},  {"003z", 0x1A, true},  {"0031", 0x1A, true},
                 {"0040", 0x1A, false}, {"002z", 0x1A, false}, {"0030", 0x00, false},
                 {"0030", 0x1B, false}};
    for (const auto& c : cases) {
        auto e = Extract(BuildColorContainer({{"x_std", kPlain}}, c.version, c.byte31), "x_std");
        EXPECT_EQ(e.sized && e.filled, c.ok) << c.version << " " << int(c.byte31);
    }
    std::string container = BuildColorContainer({{"x_std", kPlain}});
    std::string wrongMagic = container;
    wrongMagic[0] = 'M';
    std::string wrongKind = container;
    wrongKind[7] = '3';
    EXPECT_FALSE(Extract(wrongMagic, "x_std").sized);
    EXPECT_FALSE(Extract(wrongKind, "x_std").sized);
    EXPECT_FALSE(Extract(container.substr(0, 31), "x_std").sized);

    ContainerHeader header;
    std::vector<uint8_t> bytes(container.begin(), container.end());
    ASSERT_EQ(ReadContainerHeader(DataBlock{uint32_t(bytes.size()), bytes.data()}, header), 0);
    EXPECT_EQ(header.version, 0x30303330u);
    EXPECT_EQ(header.word12, 0x01020304u);
    EXPECT_EQ(header.bytes16[7], 0x88);
}

TEST(ColorContainer, NamesCompareOverThirtyOneCharacters) {
    const std::string longName(31, 'n');
    const std::string container =
        BuildColorContainer({{"x_std", "first"}, {longName + "A", "long"}, {"x_std", "second"}});
    // A shorter prefix of an entry's name does not match it.
    EXPECT_FALSE(Extract(container, "x_st").sized);
    EXPECT_FALSE(Extract(container, "x_stdx").sized);
    EXPECT_FALSE(Extract(container, "missing").sized);
    // The first match in directory order wins.
    auto first = Extract(container, "x_std");
    ASSERT_TRUE(first.filled);
    EXPECT_EQ(std::string(first.table.begin(), first.table.end()), "first");
    // Names that differ only from the 32nd character on are the same name.
    auto same = Extract(container, (longName + "B").c_str());
    ASSERT_TRUE(same.filled);
    EXPECT_EQ(std::string(same.table.begin(), same.table.end()), "long");
}

TEST(ColorContainer, DirectoryAndEntryBoundsAreChecked) {
    std::string container = BuildColorContainer({{"x_08", "abc"}, {"x_std", kPlain}});
    // The directory promises more entries than the container holds.
    std::string longDirectory = container;
    PutBE16(longDirectory, 32, 200);
    EXPECT_FALSE(Extract(longDirectory, "x_std").sized);
    // The last entry may end exactly at the container's end, but not beyond it.
    EXPECT_TRUE(Extract(container, "x_std").filled);
    std::string pastEnd = container;
    PutBE32(pastEnd, 40 + 40 + 36, uint32_t(kPlain.size() + 1));
    EXPECT_FALSE(Extract(pastEnd, "x_std").sized);
    // Offset + size wraps in 32 bits to a small end: still refused.
    std::string wrapping = container;
    PutBE32(wrapping, 40 + 32, 0xFFFFFFF0u);
    PutBE32(wrapping, 40 + 36, 0x20u);
    EXPECT_FALSE(Extract(wrapping, "x_08").sized);
}

TEST(ColorContainer, MissingArgumentsAndSmallBuffersFail) {
    std::string container = BuildColorContainer({{"x_std", kPlain}});
    std::vector<uint8_t> bytes(container.begin(), container.end());
    DataBlock in{uint32_t(bytes.size()), bytes.data()};
    DataBlock out{0, nullptr};
    EXPECT_EQ(ExtractColorTable(nullptr, &out, "x_std"), 0);
    EXPECT_EQ(ExtractColorTable(&in, nullptr, "x_std"), 0);
    EXPECT_EQ(ExtractColorTable(&in, &out, nullptr), 0);
    DataBlock empty{0, bytes.data()};
    EXPECT_EQ(ExtractColorTable(&empty, &out, "x_std"), 0);
    DataBlock noData{uint32_t(bytes.size()), nullptr};
    EXPECT_EQ(ExtractColorTable(&noData, &out, "x_std"), 0);

    // A buffer smaller than the table file is refused and left alone.
    std::vector<uint8_t> small(kPlain.size() - 1, 0xEE);
    DataBlock shortOut{uint32_t(small.size()), small.data()};
    EXPECT_EQ(ExtractColorTable(&in, &shortOut, "x_std"), 0);
    EXPECT_EQ(small, std::vector<uint8_t>(kPlain.size() - 1, 0xEE));
}

} // namespace
