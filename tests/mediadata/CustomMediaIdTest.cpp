/*
 * Checks how a list of model media, a list from the printer and one requested medium are brought
 * together under unique identifiers. Small helpers build the records, so a table of cases can name
 * a medium by a single number. Each case runs on a fresh allocator with its own copy of list A,
 * and the helper hands back both the result and the edited copy. The tables cover moves within
 * list A, the numbering of the request, and failures, which give 0 and leave list A as it was.
 */
#include "mediadata/CustomMediaIds.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The number goes into both end bytes. Byte 0 makes different numbers give different keys, and
// byte 15 is never zero, even for K(0), which keeps these keys apart from the ones IdRun makes.
MediaKey K(uint8_t n) {
    MediaKey key{};
    key.bytes[0] = n;
    key.bytes[15] = static_cast<uint8_t>(0xA0 | n);
    return key;
}

MediaIdKey Rec(uint32_t id, uint8_t key) {
    return MediaIdKey{id, K(key)};
}

constexpr uint32_t C = 0xFF00; // the first custom identifier

struct Outcome {
    uint32_t result;
    std::vector<MediaIdKey> listA;
};

// List A is taken by value because the allocator writes new identifiers into it in place. The
// caller's vector stays unchanged for comparison, and the edited copy goes back with the result.
Outcome Assign(std::vector<MediaIdKey> listA, const std::vector<MediaIdKey>& listB,
               MediaIdKey request) {
    MediaIdAllocator allocator;
    uint32_t result =
        allocator.AssignCustomMediaIds(listA.data(), static_cast<int>(listA.size()), listB.data(),
                                       static_cast<int>(listB.size()), request);
    return {result, listA};
}

std::vector<uint32_t> Ids(const std::vector<MediaIdKey>& list) {
    std::vector<uint32_t> ids;
    for (const MediaIdKey& r : list)
        ids.push_back(r.mediaId);
    return ids;
}

// A list of count records with custom identifiers from first on and keys from keyBase on.
std::vector<MediaIdKey> IdRun(uint32_t first, int count, int keyBase) {
    std::vector<MediaIdKey> list;
    for (int i = 0; i < count; ++i) {
        MediaKey key{};
        key.bytes[0] = 0xEE;
        // The running number is split over two bytes, low byte first, so 255 and 256 would still
        // give different keys. Byte 15 stays zero, so no key made by K can match one of these.
        key.bytes[1] = static_cast<uint8_t>(keyBase + i);
        key.bytes[2] = static_cast<uint8_t>((keyBase + i) >> 8);
        list.push_back(MediaIdKey{first + static_cast<uint32_t>(i), key});
    }
    return list;
}

} // namespace

TEST(CustomMediaIds, CheckUniqueIdsAndKeys) {
    const MediaIdKey distinct[] = {Rec(1, 1), Rec(2, 2), Rec(3, 3)};
    const MediaIdKey sameId[] = {Rec(1, 1), Rec(2, 2), Rec(1, 3)};
    const MediaIdKey sameKey[] = {Rec(1, 1), Rec(2, 2), Rec(3, 2)};
    EXPECT_TRUE(CheckUniqueIdsAndKeys(distinct, 3));
    EXPECT_FALSE(CheckUniqueIdsAndKeys(sameId, 3));
    EXPECT_FALSE(CheckUniqueIdsAndKeys(sameKey, 3));
    // The repeated identifier sits in the third record, outside the count of 2, so it must not be
    // seen.
    EXPECT_TRUE(CheckUniqueIdsAndKeys(sameId, 2));
    EXPECT_TRUE(CheckUniqueIdsAndKeys(nullptr, 0));

    MediaKey halves = K(1);
    halves.bytes[8] ^= 1; // keys differing only in the second half are different keys
    const MediaIdKey secondHalf[] = {Rec(1, 1), MediaIdKey{2, halves}};
    EXPECT_TRUE(CheckUniqueIdsAndKeys(secondHalf, 2));
}

TEST(CustomMediaIds, ReconcilesTheModelListWithThePrinters) {
    struct Case {
        const char* what;
        std::vector<MediaIdKey> listA, listB;
        MediaIdKey request;
        uint32_t result;
        std::vector<uint32_t> idsA; // list A's identifiers afterwards
    };
    // In the third case key 1 adopts C + 2 from the printer, which frees C and displaces key 2.
    // Key 2 then gets C, the lowest free identifier, and the request is left with C + 1. The
    // expected values therefore need printer identifiers adopted first, displaced records
    // renumbered next and the request numbered last.
    const Case cases[] = {
        {"the printer's identifier wins for its key",
         {Rec(C, 1)},
         {Rec(C + 5, 1)},
         Rec(0, 9),
         C,
         {C + 5}},
        {"the printer's identifier for another key moves the model's medium",
         {Rec(C, 1)},
         {Rec(C, 2)},
         Rec(0, 9),
         C + 2,
         {C + 1}},
        {"an identifier given up is free for the next collision",
         {Rec(C, 1), Rec(C + 2, 2)},
         {Rec(C + 2, 1)},
         Rec(0, 9),
         C + 1,
         {C + 2, C}},
        {"no collision: nothing moves",
         {Rec(C + 1, 1), Rec(C + 3, 2)},
         {Rec(C + 7, 3)},
         Rec(0, 9),
         C,
         {C + 1, C + 3}},
        {"vendor identifiers are kept and adopted alike",
         {Rec(0x1234, 1), Rec(C, 2)},
         {Rec(0x2345, 2)},
         Rec(0, 9),
         C,
         {0x1234, 0x2345}},
        {"a vendor identifier that names another medium moves to a custom one",
         {Rec(0x1234, 1)},
         {Rec(0x1234, 2)},
         Rec(0, 9),
         C + 1,
         {C}},
        {"empty lists", {}, {}, Rec(0, 9), C, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome out = Assign(c.listA, c.listB, c.request);
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(Ids(out.listA), c.idsA);
        for (size_t i = 0; i < out.listA.size(); ++i)
            EXPECT_EQ(out.listA[i].mediaKey, c.listA[i].mediaKey); // order and keys stay
    }
}

TEST(CustomMediaIds, NumbersTheRequestedMedium) {
    // Keys 1, 2 and 4 are taken and key 3 is left out, so a request with key 3 is a new medium and
    // one with key 4 is a known one.
    const std::vector<MediaIdKey> usedThree{Rec(C, 1), Rec(C + 1, 2), Rec(C + 2, 4)};
    struct Case {
        const char* what;
        std::vector<MediaIdKey> listA, listB;
        MediaIdKey request;
        uint32_t result;
    };
    // For a custom identifier or 0, a known key decides first; then a free identifier in the
    // request is kept, and otherwise the lowest free one is given. With C to C + 2 in list A and C
    // + 3 in list B, a request for C + 3 with the new key 3 gets C + 4.
    const Case cases[] = {
        {"a new key gets the lowest free identifier", usedThree, {}, Rec(0, 3), C + 3},
        {"a key the printer holds gets the printer's identifier",
         {},
         {Rec(C + 5, 1)},
         Rec(0, 1),
         C + 5},
        {"a key the model holds gets the model's identifier", usedThree, {}, Rec(0, 4), C + 2},
        {"identifier and key already paired", usedThree, {}, Rec(C + 1, 2), C + 1},
        {"a known key wins over a free identifier", usedThree, {}, Rec(C + 40, 2), C + 1},
        {"a free custom identifier is kept", usedThree, {}, Rec(C + 40, 3), C + 40},
        {"a custom identifier of another medium moves",
         usedThree,
         {Rec(C + 3, 5)},
         Rec(C + 3, 3),
         C + 4},
        {"a released identifier is free again", {Rec(C, 1)}, {Rec(C + 5, 1)}, Rec(0, 3), C},
        {"a vendor identifier comes back unchanged", usedThree, {}, Rec(0x1234, 3), 0x1234},
        {"even when its key is known elsewhere",
         usedThree,
         {Rec(C + 9, 7)},
         Rec(0x1234, 7),
         0x1234},
        {"0xFFFE is not a custom identifier", usedThree, {}, Rec(0xFFFE, 3), 0xFFFE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Assign(c.listA, c.listB, c.request).result, c.result);
    }
}

TEST(CustomMediaIds, FailuresGiveZeroAndLeaveListAUntouched) {
    const std::vector<MediaIdKey> full = IdRun(C, 254, 0); // every custom identifier
    struct Case {
        const char* what;
        std::vector<MediaIdKey> listA, listB;
        MediaIdKey request;
    };
    // Identifiers and keys are all distinct here, so the count of 255 is the only reason left to
    // refuse the list.
    std::vector<MediaIdKey> tooLong = IdRun(0x1000, 255, 0);
    // Takes C to C + 252; list B adds C + 253, so nothing is free. List B also gives C to another
    // key, so the first record of list A would have to move and cannot. The request itself is
    // already paired in list B, so the failure comes from that move.
    std::vector<MediaIdKey> fullAndOne = IdRun(C, 253, 0);
    const Case cases[] = {
        {"list A of 255 records", tooLong, {}, Rec(0, 1)},
        {"list B of 255 records", {Rec(C, 1)}, tooLong, Rec(0, 1)},
        {"a key twice in list A", {Rec(C, 1), Rec(C + 1, 1)}, {}, Rec(0, 9)},
        {"an identifier twice in list B", {Rec(C, 1)}, {Rec(C + 3, 2), Rec(C + 3, 3)}, Rec(0, 9)},
        {"a key twice in list B", {Rec(C, 1)}, {Rec(C + 3, 2), Rec(C + 4, 2)}, Rec(0, 9)},
        {"all 254 used and a new medium", full, {}, Rec(0, 0xFE)},
        {"all 254 used and a vendor identifier needing one", full, {}, Rec(0x1234, 0xFE)},
        {"all 254 used and a collision to move",
         fullAndOne,
         {Rec(C, 0xFD), Rec(C + 253, 0xFC)},
         Rec(C, 0xFD)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome out = Assign(c.listA, c.listB, c.request);
        EXPECT_EQ(out.result, 0u);
        // A record renumbered before the failure was noticed would show up here.
        EXPECT_EQ(Ids(out.listA), Ids(c.listA));
    }

    // With all 254 taken a medium already numbered still gets its identifier.
    EXPECT_EQ(Assign(full, {}, full[100]).result, full[100].mediaId);
    // And the last free identifier is the one handed out.
    std::vector<MediaIdKey> allButLast = IdRun(C, 253, 0);
    // The run takes 0xFF00 to 0xFFFC, which leaves only 0xFFFD.
    EXPECT_EQ(Assign(allButLast, {}, Rec(0, 0xFE)).result, 0xFFFDu);

    MediaIdAllocator allocator;
    // The null list must be refused without being read, although its count claims one record.
    EXPECT_EQ(allocator.AssignCustomMediaIds(nullptr, 1, nullptr, 0, Rec(0, 1)), 0u);
    EXPECT_EQ(allocator.AssignCustomMediaIds(nullptr, -1, nullptr, 0, Rec(0, 1)), 0u);
}
