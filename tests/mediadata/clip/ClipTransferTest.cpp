/*
 * Checks moving media between clip files with CLIP_ImportMedia, CLIP_ReplaceMedia and
 * CLIP_ExportMedia. ClipWith builds a source and a target whose items differ by tag, block and
 * number, the fixture writes them to a scratch folder, and Layout and Records take the resulting
 * file apart for comparison. An imported medium puts its records in block 2 and its other blocks
 * in a chunk behind block 28; deleting and saving must undo both. An export goes the other way and
 * gathers the items one medium refers to into a file of its own. Refused calls must leave the
 * target and the number of files unchanged.
 */
#include "mediadata/clip/ClipTransfer.h"

#include "mediadata/clip/ClipBuffer.h"
#include "mediadata/clip/ClipImage.h"
#include "tests/support/ClipBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

// Bytes are stored low first; the casts keep a signed char from spilling its sign into the upper
// half.
uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                                 (static_cast<uint8_t>(b[at + 1]) << 8));
}
uint32_t U32(const std::string& b, size_t at) {
    return U16(b, at) | (static_cast<uint32_t>(U16(b, at + 2)) << 16);
}

// Reads clip data the way the format lays it out.
struct Layout {
    std::string bytes;
    // Indexed by block number from 1 to 28, so element 0 stays unused. offset has one more element
    // for the end of block 28.
    uint16_t count[29] = {};
    uint16_t second[29] = {};
    uint32_t size[29] = {};
    size_t offset[30] = {};

    // The table of 28 entries of 8 bytes starts at 32 and ends at 32 + 224 = 256, where block 1
    // begins. The blocks follow each other without gaps, so each offset is the sum of the sizes
    // before it.
    explicit Layout(const std::string& b) : bytes(b) {
        size_t at = 256;
        for (int n = 1; n <= 28; ++n) {
            count[n] = U16(b, 32 + 8 * (n - 1));
            second[n] = U16(b, 32 + 8 * (n - 1) + 2);
            size[n] = U32(b, 32 + 8 * (n - 1) + 4);
            offset[n] = at;
            at += size[n];
        }
        offset[29] = at;
    }
    std::string Block(int n) const { return bytes.substr(offset[n], size[n]); }
    // What follows block 28 is outside the table: the chunks of imported media and the 16-bit 0
    // that closes them.
    std::string Tail() const { return bytes.substr(offset[29]); }
};

// Records of block 2: payloads.
std::vector<std::string> Records(const Layout& l) {
    std::vector<std::string> out;
    std::string b = l.Block(2);
    // Skips the 4-byte tag of the block; from there on each record is a 32-bit length and its
    // payload.
    size_t at = 4;
    for (unsigned i = 0; i < l.count[2]; ++i) {
        uint32_t p = U32(b, at);
        out.push_back(b.substr(at + 4, p));
        at += 4 + p;
    }
    return out;
}

// A small but complete medium: one priority with one quality and one level. The name goes into
// slot 1, and the payload has its flags at offset 6.
std::string Rec(uint16_t id, uint32_t flags = 0x01, const std::string& name = "n") {
    ClipPriorityBuilder p;
    p.Key(1).QualityMask(1).LevelMask(1, 1);
    ClipRecordBuilder r;
    r.Id(id).Kind(3).Flags(flags).PriorityMask(1).Name(1, name).Priority(p);
    return r.Build();
}

// A name slot belongs to the language at the same position, counted from 0, so slot 1, which Rec
// fills, is found under "EN".
const std::vector<std::string> kCodes = {"JA", "EN", "FR", "DE"};

// Clip data with items in blocks 3 to 16 (distinct bytes per block), own languages.
ClipFileBuilder ClipWith(const std::vector<std::string>& records, const std::string& tag,
                         const std::string& version = "3.0") {
    ClipFileBuilder f;
    f.Version(version);
    ClipBlockSet& b = f.Blocks();
    b.Block(1, 1, tag.substr(0, 4)).Records(records);
    // The three items of a block differ in length as well as in text, so that a wrong item or a
    // wrong offset shows up in the comparison.
    for (int n = 3; n <= 14; ++n)
        b.Items(n, {StoredItem(tag + "-b" + std::to_string(n) + "-1"),
                    StoredItem(tag + "-b" + std::to_string(n) + "-2xx"),
                    StoredItem(tag + "-b" + std::to_string(n) + "-3yyyy")});
    // An entry in blocks 15 and 16 is 21 bytes wide in version 3.0 and 73 otherwise.
    size_t e = version == "3.0" ? 21 : 73;
    std::string fixed15;
    for (char c : std::string("PQR"))
        fixed15 += std::string(e, c);
    b.Block(15, 3, fixed15);
    b.ModeNames({{1, 2, tag + "M1"}, {3, 4, tag + "M2"}, {5, 6, tag + "M3"}}, version == "3.0");
    b.Block(17, 1, "S17!").Block(18, 1, "S18!").Languages(kCodes);
    return f;
}

class ClipTransferTest : public ::testing::Test {
protected:
    // Declared first because the two paths below are built from it during initialisation.
    std::string folder = MakeScratchFolder("xfer");
    std::string target = folder + "target.cip";
    std::string source = folder + "source.cip";

    void Put(const std::string& path, const std::string& bytes) { WriteFileBytes(path, bytes); }
    std::string Get(const std::string& path) { return ReadFileBytes(path); }
    bool Exists(const std::string& path) {
        return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    // Marks the id deleted in the target and saves it.
    void DeleteAndSave(uint16_t id) {
        // A null buffer asks for the size needed, and the second call fills a buffer of that size.
        // The same two steps serve CLIP_LoadImage.
        uint32_t size = CLIP_LoadBuffer(target.c_str(), nullptr, 0);
        ASSERT_GT(size, 0u);
        std::vector<uint8_t> buffer(size, 0);
        ClipBuffer* b = reinterpret_cast<ClipBuffer*>(buffer.data());
        ASSERT_EQ(CLIP_LoadBuffer(target.c_str(), b, size), size);
        // Marking changes just the buffer in memory; it is the save that drops an imported medium
        // with its chunk or unwraps a replaced one.
        ASSERT_EQ(CLIP_MarkMediaDeleted(b, id), 1);
        ASSERT_EQ(CLIP_SaveBuffer(b), 1);
    }
};

TEST_F(ClipTransferTest, ImportAppendsTheMediumWithItsChunkAndDeletingItGivesBackBlock2) {
    // The target already holds an imported medium with its chunk.
    ClipBlockSet oldChunk;
    oldChunk.Block(1, 1, "old1").Languages(kCodes);
    // Flags 0x09 include 0x08, the sign of an imported medium, which is why 0x20 needs a chunk in
    // the tail.
    ClipFileBuilder t = ClipWith({Rec(0x10), Rec(0x11), Rec(0x20, 0x09)}, "T");
    t.Chunk(ClipChunk(0x20, oldChunk));
    const std::string before = t.Build();
    Put(target, before);
    // Two records with the same id are still one medium, so this import is allowed and adds both.
    std::string src = ClipWith({Rec(0x40, 0x01, "Imp"), Rec(0x40, 0x01, "Imp")}, "S").Build();
    PutLE16(src, 32 + 8 + 2, 1); // the field beside the record count is not part of it
    Put(source, src);
    int files = CountFiles(folder);

    ASSERT_EQ(CLIP_ImportMedia(target.c_str(), source.c_str()), 1);
    EXPECT_EQ(CountFiles(folder), files);
    EXPECT_EQ(Get(source), src); // only read
    Layout old(before), s(src), now(Get(target));
    EXPECT_EQ(now.count[2], 5);
    // The source's records are appended with their length words but without the 4-byte tag of
    // their block, as the target has its own.
    EXPECT_EQ(now.size[2], old.size[2] + s.size[2] - 4);
    std::vector<std::string> recs = Records(now);
    ASSERT_EQ(recs.size(), 5u);
    EXPECT_EQ(U32(recs[3], 6), 0x09u); // the source's flags with 0x08
    EXPECT_EQ(U16(recs[4], 0), 0x40);
    // Item blocks unchanged, then the old chunk, the new chunk and one closing 0.
    EXPECT_EQ(now.bytes.substr(now.offset[3], now.offset[29] - now.offset[3]),
              before.substr(old.offset[3], old.offset[29] - old.offset[3]));
    std::string tail = now.Tail();
    std::string oldChunkBytes = ClipChunk(0x20, oldChunk);
    ASSERT_EQ(tail.substr(0, oldChunkBytes.size()), oldChunkBytes);
    std::string chunk = tail.substr(oldChunkBytes.size());
    EXPECT_EQ(U16(chunk, 0), 0x40);
    uint32_t length = U32(chunk, 2);
    // The length counts what follows the id and the length field: the table of 28 * 8 = 224 bytes,
    // block 1, and the source file from block 3 to its end.
    EXPECT_EQ(length, 224 + s.size[1] + (src.size() - s.offset[3]));
    // 6 bytes of id and length, the body, and the 16-bit 0 that ends the list of chunks.
    ASSERT_EQ(chunk.size(), 6 + length + 2u);
    EXPECT_EQ(U16(chunk, 6 + length), 0);
    for (int n = 1; n <= 28; ++n) {
        const size_t e = 6 + 8 * (n - 1);
        // The medium's records live in the target's block 2 and not in the chunk, so this entry
        // has count 0 and size 0. The other entries are copied from the source unchanged.
        if (n == 2) {
            EXPECT_EQ(U16(chunk, e), 0);
            EXPECT_EQ(U16(chunk, e + 2), 1);
            EXPECT_EQ(U32(chunk, e + 4), 0u);
        } else {
            EXPECT_EQ(chunk.substr(e, 8), src.substr(32 + 8 * (n - 1), 8)) << n;
        }
    }
    // The body starts at 6 + 224 = 230 with block 1; block 3 follows at once, since block 2 is
    // left out.
    EXPECT_EQ(chunk.substr(230, s.size[1]), s.Block(1));
    EXPECT_EQ(chunk.substr(230 + s.size[1], length - 224 - s.size[1]), src.substr(s.offset[3]));

    // The image loader finds the imported medium's names through its chunk.
    uint32_t size = CLIP_LoadImage(target.c_str(), nullptr, 0);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> image(size, 0);
    ClipImage* img = reinterpret_cast<ClipImage*>(image.data());
    ASSERT_EQ(CLIP_LoadImage(target.c_str(), img, size), size);
    char name[64] = {};
    EXPECT_EQ(CLIP_GetMediaName(img, 0x40, "EN", name), 3);
    EXPECT_STREQ(name, "Imp");

    DeleteAndSave(0x40);
    Layout after(Get(target));
    EXPECT_EQ(after.bytes.substr(0, after.offset[3]), before.substr(0, old.offset[3]));
    // Medium 0x20 is still imported, so its chunk and the closing 0 stay, and only the chunk of
    // 0x40 has gone.
    EXPECT_EQ(after.Tail(), oldChunkBytes + LE16(0));
}

TEST_F(ClipTransferTest, RefusedImportsChangeNothingAndLeaveNoTemporaryFile) {
    const std::string before = ClipWith({Rec(0x10), Rec(0x11)}, "T").Build();
    struct Case {
        const char* what;
        std::string source;
        // -1 means the id clashes, -2 that the source holds more than one medium, and 0 covers
        // files that cannot be used at all.
        int16_t result;
    } cases[] = {
        {"id already there", ClipWith({Rec(0x11)}, "S").Build(), -1},
        {"two ids", ClipWith({Rec(0x40), Rec(0x41)}, "S").Build(), -2},
        {"no medium", ClipWith({}, "S").Build(), 0},
        {"other version", ClipWith({Rec(0x40)}, "S", "3.1").Build(), 0},
        {"not a clip file", std::string(300, 'x'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put(target, before);
        Put(source, c.source);
        int files = CountFiles(folder);
        EXPECT_EQ(CLIP_ImportMedia(target.c_str(), source.c_str()), c.result);
        EXPECT_EQ(Get(target), before);
        EXPECT_EQ(CountFiles(folder), files);
    }
    EXPECT_EQ(CLIP_ImportMedia(nullptr, source.c_str()), 0);
    EXPECT_EQ(CLIP_ImportMedia(target.c_str(), (folder + "missing.cip").c_str()), 0);
    // The source is fine here; it is the length of the target path, more than 1020 characters,
    // that is refused.
    std::string longPath = folder + std::string(1020, 'a');
    EXPECT_EQ(CLIP_ImportMedia(longPath.c_str(), source.c_str()), 0);
}

TEST_F(ClipTransferTest, ReplaceWrapsTheOldRecordsAndDeletingBringsThemBack) {
    const std::string before =
        ClipWith({Rec(0x10), Rec(0x11, 0x01, "a"), Rec(0x11, 0x01, "b"), Rec(0x12)}, "T").Build();
    Put(target, before);
    const std::string src =
        ClipWith({Rec(0x11, 0x02, "new1"), Rec(0x11, 0x02, "new2")}, "S").Build();
    Put(source, src);

    ASSERT_EQ(CLIP_ReplaceMedia(target.c_str(), source.c_str()), 1);
    Layout old(before), s(src), now(Get(target));
    std::vector<std::string> oldRecs = Records(old), srcRecs = Records(s), recs = Records(now);
    EXPECT_EQ(now.count[2], old.count[2]);
    // The old records are kept inside the new ones, length words included, so the block grows by
    // the source's records while the record count stays the same.
    EXPECT_EQ(now.size[2], old.size[2] + s.size[2] - 4);
    ASSERT_EQ(recs.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        const std::string& r = recs[1 + i];
        // The source's flags 0x02 with 0x08 for imported and 0x80 for a record that wraps the one
        // it replaced: 0x8A.
        EXPECT_EQ(U32(r, 6), 0x8Au);
        // The new payload comes first, then a 32-bit length and the old payload, which is what
        // lets a deletion bring the old record back.
        EXPECT_EQ(r.size(), srcRecs[i].size() + 4 + oldRecs[1 + i].size());
        EXPECT_EQ(r.substr(46 + 64, 4), std::string(i ? "new2" : "new1"));
        EXPECT_EQ(r.substr(srcRecs[i].size()),
                  LE32(static_cast<uint32_t>(oldRecs[1 + i].size())) + oldRecs[1 + i]);
    }
    EXPECT_EQ(recs[3], oldRecs[3]);
    EXPECT_EQ(now.Tail().substr(0, 2), LE16(0x11));

    DeleteAndSave(0x11);
    Layout after(Get(target));
    EXPECT_EQ(after.Block(2), old.Block(2));
    EXPECT_EQ(after.bytes.substr(0, after.offset[29]), before.substr(0, old.offset[29]));
    EXPECT_EQ(after.Tail(), ""); // no imported medium left, so no chunk and no end mark
}

TEST_F(ClipTransferTest, ReplaceRefusesWhatTheTargetMediumCannotTake) {
    const std::string before =
        ClipWith({Rec(0x10), Rec(0x11), Rec(0x12), Rec(0x20, 0x09)}, "T").Build();
    struct Case {
        const char* what;
        std::vector<std::string> records;
        int16_t result;
    } cases[] = {
        {"absent id", {Rec(0x30)}, -1},
        {"first record imported", {Rec(0x20)}, -1},
        // Two source records for a medium of one: the second would wrap medium 0x12.
        {"more records than the medium", {Rec(0x11), Rec(0x11)}, -1},
        {"two ids", {Rec(0x11), Rec(0x12)}, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put(target, before);
        Put(source, ClipWith(c.records, "S").Build());
        int files = CountFiles(folder);
        EXPECT_EQ(CLIP_ReplaceMedia(target.c_str(), source.c_str()), c.result);
        EXPECT_EQ(Get(target), before);
        EXPECT_EQ(CountFiles(folder), files);
    }
}

// A medium that refers to a few items of each block, some twice, in an order of its own.
std::string ExportedMedium(uint16_t id, uint32_t flags) {
    // Quality bits 1 and 4 select groups 0 and 2, and level bits 1 and 8 select entries 0 and 3,
    // so references lie at both ends of the priority record. Several numbers repeat or run
    // backwards, for example 2 before 1 for block 15, to make renumbering visible.
    ClipPriorityBuilder p;
    p.Key(4).Flags(0x100).QualityMask(1 | 4).LevelMask(1, 1).LevelMask(4, 8);
    p.LevelField(1, 1, 20, 0x00FF).LevelField(1, 1, 24, 3).LevelField(1, 1, 26, 1);
    p.LevelField(1, 1, 28, 2).LevelField(1, 1, 8, 2);
    p.ModeField(1, 1, 8, 2).ModeField(1, 1, 10, 3).ModeField(1, 1, 12, 1).ModeField(1, 1, 14, 2);
    p.ModeField(1, 1, 20, 3).ModeField(1, 1, 22, 1).ModeField(1, 1, 24, 2);
    p.ModeField(1, 1, 38, 1).ModeField(1, 1, 44, 2);
    p.ModeField(4, 8, 12, 3).ModeField(4, 8, 10, 3).ModeField(4, 8, 26, 0x7777);
    ClipRecordBuilder r;
    r.Id(id).Kind(7).Flags(flags).PriorityMask(1 | 4).Word(24, 2).Dword(26, 0xA1B2C3D4);
    r.Name(1, "Export").Priority(p);
    std::string payload = r.Build();
    // The priority record starts at payload offset 1342, behind the medium's own fields. These
    // words are written straight into the finished payload.
    PutLE16(payload, 1342 + 22, 3);      // block 7, quality group 0
    PutLE16(payload, 1342 + 22 + 12, 3); // the same item again
    PutLE16(payload, 1342 + 56, 0x5555); // not carried
    return payload;
}

TEST_F(ClipTransferTest, ExportKeepsOnlyTheReferencedItemsNumberedInOrderOfFirstReference) {
    const std::string src =
        ClipWith({Rec(0x10), ExportedMedium(0x31, 0x05), Rec(0x32)}, "S").Build();
    Put(source, src);
    std::string exported = folder + "one.cip";
    ASSERT_EQ(CLIP_ExportMedia(source.c_str(), 0x31, exported.c_str()), 1);
    Layout s(src), e(Get(exported));

    EXPECT_EQ(e.bytes.substr(0, 30), src.substr(0, 30));
    EXPECT_EQ(e.bytes.substr(30, 2), std::string(2, '\0'));
    for (int n = 20; n <= 28; ++n)
        EXPECT_EQ(e.size[n] + e.count[n], 0u) << n;
    EXPECT_EQ(e.bytes.size(), e.offset[20]); // nothing behind block 19

    // Block 2: "$MED", P, the record.
    const uint32_t p = 1342 + 2138;
    EXPECT_EQ(e.count[2], 1);
    // 4 bytes of tag, 4 of length and the payload of 1342 + 2138 = 3480, which makes 3488.
    EXPECT_EQ(e.size[2], p + 8);
    std::string b2 = e.Block(2);
    EXPECT_EQ(b2.substr(0, 4), "$MED");
    EXPECT_EQ(U32(b2, 4), p);
    std::string rec = b2.substr(8);
    EXPECT_EQ(U16(rec, 0), 0x31);
    EXPECT_EQ(U16(rec, 24), 1); // block 11: item 2 became 1
    EXPECT_EQ(rec.substr(46 + 64, 6), std::string("Export"));
    // A priority record has a head of 68 bytes and three groups of 690: 68 + 2070 = 2138. In a
    // group the modes start at 306 and take 96 bytes each, so quality 4 with level 8 lies at 2790
    // + 306 + 288 = 3384 and ends at 3480, the end of the record.
    const size_t pri = 1342, g0 = pri + 68, g2 = pri + 68 + 2 * 690;
    // Old item 3 is the first one taken from block 7 and becomes 1; the second reference finds it
    // already taken and gets the same number.
    EXPECT_EQ(U16(rec, pri + 22), 1);
    EXPECT_EQ(U16(rec, pri + 34), 1);
    EXPECT_EQ(U16(rec, pri + 56), 0);      // zeroed
    EXPECT_EQ(U16(rec, g0 + 20), 0x007F);  // bit 0x80 cleared
    EXPECT_EQ(U16(rec, g0 + 8), 2);        // a parameter, copied
    EXPECT_EQ(U16(rec, g0 + 306 + 38), 2); // block 15: old 1 after old 2
    EXPECT_EQ(U16(rec, g0 + 306 + 8), 1);
    EXPECT_EQ(U16(rec, g2 + 306 + 96 * 3 + 12), 2); // block 3: old 3 after old 1
    EXPECT_EQ(U16(rec, g2 + 306 + 96 * 3 + 10), 1); // block 16: old 3 again
    EXPECT_EQ(U16(rec, g2 + 306 + 96 * 3 + 26), 0); // zeroed

    // Rebuilds the bytes of item k as ClipWith stored them, so an exported block can be written
    // down as a list of old item numbers.
    auto item = [&](int block, int k) {
        std::string d = "S-b" + std::to_string(block) + "-" + std::to_string(k) +
                        std::string(k == 1   ? ""
                                    : k == 2 ? "xx"
                                             : "yyyy");
        return StoredItem(d);
    };
    EXPECT_EQ(e.Block(3), std::string(4, '\0') + item(3, 1) + item(3, 3));
    EXPECT_EQ(e.count[3], 2);
    EXPECT_EQ(e.Block(4), std::string(4, '\0') + item(4, 2));
    EXPECT_EQ(e.Block(7), std::string(4, '\0') + item(7, 3));
    EXPECT_EQ(e.Block(11), std::string(4, '\0') + item(11, 2));
    EXPECT_EQ(e.count[11], 1);
    EXPECT_EQ(e.size[11], 4 + item(11, 2).size());
    // Blocks 13 and 14 are carried over whole, without selecting or renumbering their items.
    EXPECT_EQ(e.Block(13), s.Block(13));
    EXPECT_EQ(e.Block(14), s.Block(14));
    // Entry 2 ("Q") is referred to before entry 1 ("P"), so it comes first and their numbers are
    // swapped.
    EXPECT_EQ(e.Block(15), std::string(4, '\0') + std::string(21, 'Q') + std::string(21, 'P'));
    EXPECT_EQ(e.count[16], 1);
    // Skips the 4 leading bytes and two entries of 21 to reach entry 3, the one both modes name.
    EXPECT_EQ(e.Block(16).substr(4), s.Block(16).substr(4 + 2 * 21, 21));
    // Built from the medium's own dword at offset 26, and not copied from the source's block 17.
    EXPECT_EQ(e.Block(17), std::string(4, '\0') + LE32(0xA1B2C3D4));
    // Block 18 holds the offered priority bits 1 and 4, and says so.
    EXPECT_EQ(e.Block(18), std::string(4, '\0') + LE32(1) + LE32(4));
    EXPECT_EQ(e.count[18], 2);
    EXPECT_EQ(e.Block(19), s.Block(19));

    // Exporting the exported medium again numbers everything the same way.
    std::string again = folder + "again.cip";
    // The items already stand in order of first reference, so each number maps to itself and the
    // files agree byte for byte.
    ASSERT_EQ(CLIP_ExportMedia(exported.c_str(), 0x31, again.c_str()), 1);
    EXPECT_EQ(Get(again), Get(exported));
}

TEST_F(ClipTransferTest, ExportOfAnImportedMediumTakesItsItemsFromTheChunk) {
    // Import the medium, then replace it, so that it carries 0x88 and a nested record.
    Put(target, ClipWith({Rec(0x10), Rec(0x31)}, "T").Build());
    const std::string src = ClipWith({ExportedMedium(0x31, 0x01)}, "S", "3.0").Build();
    Put(source, src);
    ASSERT_EQ(CLIP_ReplaceMedia(target.c_str(), source.c_str()), 1);
    std::string exported = folder + "one.cip";
    ASSERT_EQ(CLIP_ExportMedia(target.c_str(), 0x31, exported.c_str()), 1);
    Layout e(Get(exported)), direct(src);
    std::string rec = e.Block(2).substr(8);
    EXPECT_EQ(rec.size(), 1342u + 2138u); // the nested record stays behind
    // The target holds 0x01 with 0x88 added by the replacement; the export takes both bits off
    // again, since the new file stands on its own.
    EXPECT_EQ(U32(rec, 6), 0x01u);
    // The same items as an export straight from the source: they came with the chunk.
    std::string straight = folder + "straight.cip";
    ASSERT_EQ(CLIP_ExportMedia(source.c_str(), 0x31, straight.c_str()), 1);
    Layout st(Get(straight));
    for (int n : {1, 3, 4, 7, 11, 13, 14, 15, 16, 19})
        EXPECT_EQ(e.Block(n), st.Block(n)) << n;
    // Block 18 of an imported medium is the chunk's.
    EXPECT_EQ(e.Block(18), direct.Block(18));
}

TEST_F(ClipTransferTest, ExportFailsWithoutAFileForAnAbsentIdOrAReferenceOutsideItsBlock) {
    std::string bad = ExportedMedium(0x31, 0x01);
    // Items are numbered from 1, so 4 is the first number beyond the block. The export has to
    // notice this before it leaves a file behind.
    PutLE16(bad, 1342 + 68 + 306 + 14, 4); // block 4 holds three items
    Put(source, ClipWith({Rec(0x10), bad}, "S").Build());
    std::string out = folder + "out.cip";
    int files = CountFiles(folder);
    EXPECT_EQ(CLIP_ExportMedia(source.c_str(), 0x31, out.c_str()), 0);
    EXPECT_EQ(CLIP_ExportMedia(source.c_str(), 0x77, out.c_str()), 0);
    EXPECT_EQ(CLIP_ExportMedia(source.c_str(), 0x10, nullptr), 0);
    EXPECT_FALSE(Exists(out));
    EXPECT_EQ(CountFiles(folder), files);
}

TEST_F(ClipTransferTest, Version31ModeNameEntriesHave73Bytes) {
    Put(source, ClipWith({ExportedMedium(0x31, 0x01)}, "S", "3.1").Build());
    std::string out = folder + "out.cip";
    ASSERT_EQ(CLIP_ExportMedia(source.c_str(), 0x31, out.c_str()), 1);
    Layout e(Get(out));
    // The same references as in version 3.0, two entries of block 15 and one of block 16, but at
    // 73 bytes each: 4 + 146 = 150 here and 4 + 73 = 77 below.
    EXPECT_EQ(e.size[15], 4 + 2 * 73u);
    EXPECT_EQ(e.size[16], 4 + 73u);
}

} // namespace
