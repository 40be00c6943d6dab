// The identifier rules every media operation shares, and the names of media files made after a
// medium's key or identifier.
#include "app/Function.h"

#include "app/ParamMap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Stores one numbered pair of vendor bounds. The bounds are texts because the parameter map holds
// strings, and they are stored unchecked, so a test can also build a reversed, zero or non-numeric
// range.
void SetRange(ParamMap& params, int n, const char* lower, const char* upper) {
    CString key;
    key.Format("VENDOR_ID_LOWER%d", n);
    params.SetParamString(key, lower);
    key.Format("VENDOR_ID_UPPER%d", n);
    params.SetParamString(key, upper);
}

} // namespace

TEST(MediaIds, UserRange) {
    CFunction function; // no parameter map: no vendor identifiers
    // The cases sit on both edges: 0xFF00 and 0xFFFD are in, 0xFEFF and 0xFFFE are out. 0x1FF00
    // must fail although its low 16 bits are 0xFF00, so the range is tested on the full value.
    struct Case {
        unsigned id;
        bool user;
    } cases[] = {{0xFF00, true},  {0xFFFD, true},  {0xFF7F, true},   {0xFEFF, false},
                 {0xFFFE, false}, {0xFFFF, false}, {0x1FF00, false}, {0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsUserRangeMediaId(c.id), c.user) << std::hex << c.id;
        EXPECT_EQ(function.IsUserMediaId(c.id), c.user) << std::hex << c.id;
        EXPECT_FALSE(function.IsVendorMediaId(c.id));
        // With no vendor range the mapping only cuts to 16 bits, so 0x1FF00 comes back as 0xFF00.
        EXPECT_EQ(function.MapVendorMediaId(c.id), static_cast<uint16_t>(c.id));
    }
}

TEST(MediaIds, VendorRanges) {
    struct Case {
        const char* what;
        // A lambda without captures converts to this plain function pointer, so each row can carry
        // its own setup.
        void (*fill)(ParamMap&);
        unsigned id;
        bool vendor;
    } cases[] = {
        {"range 1 lower bound", [](ParamMap& p) { SetRange(p, 1, "100", "200"); }, 100, true},
        {"range 1 upper bound", [](ParamMap& p) { SetRange(p, 1, "100", "200"); }, 200, true},
        {"past range 1", [](ParamMap& p) { SetRange(p, 1, "100", "200"); }, 201, false},
        {"below range 1", [](ParamMap& p) { SetRange(p, 1, "100", "200"); }, 99, false},
        {"range 2 without range 1", [](ParamMap& p) { SetRange(p, 2, "100", "200"); }, 150, false},
        {"range 2 after range 1",
         [](ParamMap& p) {
             SetRange(p, 1, "100", "200");
             SetRange(p, 2, "300", "400");
         },
         350, true},
        {"reversed range 1 does not end the walk",
         [](ParamMap& p) {
             // No number is both at least 200 and at most 100, so 150 matches nothing here. Both
             // bounds are non-zero, though, so the walk goes on to range 2.
             SetRange(p, 1, "200", "100");
             SetRange(p, 2, "300", "400");
         },
         150, false},
        {"reversed range 1, range 2 still read",
         [](ParamMap& p) {
             SetRange(p, 1, "200", "100");
             SetRange(p, 2, "300", "400");
         },
         300, true},
        {"a zero bound ends the walk",
         [](ParamMap& p) {
             // The zero lower bound stops the walk at range 1, and 350 is refused although range 2
             // would hold it.
             SetRange(p, 1, "0", "200");
             SetRange(p, 2, "300", "400");
         },
         350, false},
        {"a text that is no number reads as 0", [](ParamMap& p) { SetRange(p, 1, "abc", "200"); },
         100, false},
        {"user identifiers in a vendor range",
         [](ParamMap& p) { SetRange(p, 1, "65534", "65535"); }, 0xFFFF, true},
    };
    for (const Case& c : cases) {
        // A new map for each case keeps ranges of earlier rows out. It is declared before the
        // function object that gets its address, so it is destroyed after it.
        ParamMap params;
        c.fill(params);
        CFunction function;
        function.SetParamMap(&params);
        EXPECT_EQ(function.IsVendorMediaId(c.id), c.vendor) << c.what;
        // A vendor identifier counts as a user one even outside the user range: 0xFFFF lies past
        // 0xFFFD, but the range 65534 to 65535 makes it one.
        EXPECT_EQ(function.IsUserMediaId(c.id), c.vendor || IsUserRangeMediaId(c.id)) << c.what;
        EXPECT_EQ(IsVendorMediaIdIn(&params, c.id), c.vendor) << c.what;
    }
    EXPECT_FALSE(IsVendorMediaIdIn(nullptr, 150));
}

TEST(MediaIds, VendorIdentifiersMapToTheirClipRecord) {
    ParamMap params;
    SetRange(params, 1, "100", "200");
    SetRange(params, 2, "20000", "20100");
    CFunction function;
    function.SetParamMap(&params);
    // The subtraction goes below zero and wraps in 16 bits: 150 - 14536 = -14386, and 65536 -
    // 14386 = 51150, which is 0xC7CE.
    EXPECT_EQ(function.MapVendorMediaId(150), static_cast<uint16_t>(150 - 0x38C8));
    EXPECT_EQ(function.MapVendorMediaId(150), 0xC7CE);
    // Found through range 2; 20000 - 14536 = 5464 needs no wrap.
    EXPECT_EQ(function.MapVendorMediaId(20000), 20000 - 0x38C8);
    EXPECT_EQ(function.MapVendorMediaId(201), 201);
    EXPECT_EQ(function.MapVendorMediaId(0x1FF00), 0xFF00); // cut to 16 bits
}

TEST(MediaIds, TheCustomTestsGoThroughTheVendorSlot) {
    struct EveryThousand : CFunction {
        bool IsVendorMediaId(unsigned id) override { return id % 1000 == 0; }
    } function;
    // Calls go through the base type, so the override is reached only if the base methods ask
    // their virtual vendor test.
    CFunction& base = function;
    EXPECT_TRUE(base.IsUserMediaId(3000));
    EXPECT_FALSE(base.IsUserMediaId(3001));
    // 0xFF00 is 65280, no multiple of 1000, so this answer comes from the user range alone.
    EXPECT_TRUE(base.IsUserMediaId(0xFF00));
    EXPECT_EQ(base.MapVendorMediaId(0x4000), 0x4000); // 16384 is no thousand
    EXPECT_EQ(base.MapVendorMediaId(16000), 16000 - 0x38C8);
}

TEST(MediaIds, IdKeyListFollowsTheMediaList) {
    CFunction function;
    MediaList list(3);
    for (int i = 0; i < 3; ++i) {
        list[i].mediaId = 0xFF00 + i;
        // The bytes run from 0 to 47 over the three keys without a repeat, so a swapped or shifted
        // key shows.
        for (int b = 0; b < 16; ++b)
            list[i].mitParams.mediaKey.bytes[b] = static_cast<uint8_t>(i * 16 + b);
    }
    // One slot more than the list needs; the fourth keeps its fill pattern and shows a write past
    // the end.
    MediaIdKey out[4];
    std::memset(out, 0xAB, sizeof out);
    ASSERT_TRUE(function.MakeIdKeyList(list, out));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].mediaId, 0xFF00u + i);
        EXPECT_TRUE(out[i].mediaKey == list[i].mitParams.mediaKey);
    }
    EXPECT_EQ(out[3].mediaId, 0xABABABABu); // nothing past the list

    MediaIdKey untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    EXPECT_FALSE(function.MakeIdKeyList(MediaList(), &untouched));
    EXPECT_EQ(untouched.mediaId, 0x5A5A5A5Au);
    EXPECT_FALSE(function.MakeIdKeyList(list, nullptr));
}

TEST(MediaIds, MediaFileNames) {
    // The key in memory: its first group and its two 16-bit groups in host (little-endian)
    // order, the last eight bytes as they are.
    MediaKey key;
    // The first four bytes read as 0x12345678, the next pairs as 0x9ABC and 0xDEF0, and the last
    // eight follow in memory order.
    const uint8_t bytes[16] = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE,
                               0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    std::memcpy(key.bytes, bytes, 16);
    EXPECT_EQ(MakeKeyMedFileName(key), "123456789ABCDEF00123456789ABCDEF.med");
    MediaKey zero = {};
    EXPECT_EQ(MakeKeyMedFileName(zero), "00000000000000000000000000000000.med");

    EXPECT_EQ(MakeMediaIdMedFileName(0x12), "0012.med");
    EXPECT_EQ(MakeMediaIdMedFileName(0xFF0A), "FF0A.med");
}
