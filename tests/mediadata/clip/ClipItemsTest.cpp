/*
 * Builds small clip files in memory, writes them to a scratch folder, loads them into an image and
 * checks which bytes the item readers return. A fill character marks where a table came from, and
 * its length marks which block and item it is, so a wrong source and a wrong item both show up in
 * one comparison. Loading and reading both work in two calls: a null buffer asks for the size,
 * then a buffer of that size is filled. The last test skips the image and hands malformed items
 * straight to ClipReadItem.
 */
#include "mediadata/clip/ClipItems.h"

#include "mediadata/clip/ClipImage.h"
#include "tests/support/ClipBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace testing_support;

const std::vector<std::string> kCodes = {"JA", "EN"};

// A table container stand-in: any bytes do, the readers do not look inside.
std::string Table(char fill, size_t size) {
    // The size must be at least 1 because the first byte is overwritten. Table('c', 1) is
    // therefore just "T" and no longer shows its fill.
    std::string t(size, fill);
    t[0] = 'T';
    return t;
}
// The LZ stream of 'x' followed by 299 copies of it: a literal and one long near match.
std::string XStream() {
    // The two matches at distance 1 repeat the byte before them 264 + 35 = 299 times. With the
    // literal that makes 300, the size TableBlocks declares for this item.
    return LzBitWriter().Literal('x').Near(264, 1).Near(35, 1).End().Build();
}

// The fields hold item numbers counted from 1, and 0 means no item. They apply to quality 2 and
// level 4 only, so other keys find nothing. Flag 0x08 sends the table reads to a chunk, while the
// item numbers still come from this record.
ClipRecordBuilder Medium(uint16_t id, uint32_t flags) {
    ClipPriorityBuilder p;
    p.Key(1).QualityMask(2).LevelMask(2, 4);
    p.LevelField(2, 4, 24, 1).LevelField(2, 4, 26, 2);                      // Res item 1, ED item 2
    p.ModeField(2, 4, 14, 1).ModeField(2, 4, 20, 2).ModeField(2, 4, 22, 0); // no index item
    ClipRecordBuilder r;
    r.Id(id).Flags(flags).PriorityMask(1).Name(1, "M").Priority(p);
    return r;
}

// Blocks 5 and 9 put a shorter item before the one Medium selects, so a reader that is off by one
// returns 10 or 1 bytes instead of 300 or 33. Changing a size here means changing the expectations
// in the tests.
void TableBlocks(ClipBlockSet& b, char fill) {
    b.Items(4, {StoredItem(Table(fill, 40))});
    b.Items(5, {StoredItem(Table(fill, 10)), CompressedItem(XStream(), 300)});
    b.Items(8, {StoredItem(Table(fill, 24))});
    b.Items(9, {StoredItem(Table(fill, 1)), StoredItem(Table(fill, 33))});
    b.Items(14, {StoredItem(Table(fill, 14))});
}

// The fill goes into the file's own blocks; chunks bring their own fill and are added in the order
// given.
std::string ClipWith(const std::vector<std::string>& records, char fill,
                     const std::vector<std::string>& chunks = {}) {
    ClipFileBuilder f;
    f.Blocks().Block(1, 1, "ABCD").Records(records).Languages(kCodes);
    f.Blocks().ModeNames({{1, 1, "M"}}, true);
    TableBlocks(f.Blocks(), fill);
    for (const std::string& c : chunks)
        f.Chunk(c);
    return f.Build();
}

// Has the same block layout as the main file but no records, so only the fill tells the two
// sources apart.
std::string ChunkOf(uint16_t id, char fill) {
    ClipBlockSet b;
    b.Block(1, 1, "chk1").Languages(kCodes);
    TableBlocks(b, fill);
    return ClipChunk(id, b);
}

// Returns an empty vector when the size query gives 0. Callers have to assert on that before
// reading, since the readers get the vector's data cast to an image.
std::vector<uint8_t> Load(const std::string& path) {
    uint32_t size = CLIP_LoadImage(path.c_str(), nullptr, 0);
    std::vector<uint8_t> image(size, 0);
    if (size)
        EXPECT_EQ(CLIP_LoadImage(path.c_str(), reinterpret_cast<ClipImage*>(image.data()), size),
                  size);
    return image;
}

using Reader = uint32_t (*)(const ClipImage*, uint16_t, const ModeKey*, void*, uint32_t);

// Size first, then the read; both must agree.
std::string Read(std::vector<uint8_t>& image, Reader reader, uint16_t id, ModeKey key) {
    // The pointer refers into the caller's vector, which must not be resized while it is in use.
    const ClipImage* im = reinterpret_cast<const ClipImage*>(image.data());
    uint32_t size = reader(im, id, &key, nullptr, 0);
    if (!size)
        return "<none>";
    std::string out(size, '\0');
    EXPECT_EQ(reader(im, id, &key, &out[0], size), size);
    // For a size of 1 the short buffer would have length 0, the same value the size query passes,
    // so that case is left out. The refused call gets the buffer that is returned, so bytes it
    // changed would fail the caller's comparison.
    if (size > 1) // a buffer one byte short is refused
        EXPECT_EQ(reader(im, id, &key, &out[0], size - 1), 0u);
    return out;
}

class ClipItemsTest : public ::testing::Test {
protected:
    std::string folder = MakeScratchFolder("clipitems");
    // Quality 2 and level 4 match what Medium sets up; the tests vary one field at a time from
    // here.
    ModeKey key{2, 4, 1};
};

TEST_F(ClipItemsTest, StoredAndCompressedItemsOfOneFile) {
    std::string path = folder + "QZW123U.cip";
    WriteFileBytes(path, ClipWith({Medium(0x10, 0).Build()}, 'c'));
    std::vector<uint8_t> image = Load(path);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(Read(image, CLIP_ReadCsc2Table, 0x10, key), Table('c', 40));
    EXPECT_EQ(Read(image, CLIP_ReadOutputGammaTable, 0x10, key), std::string(300, 'x'));
    EXPECT_EQ(Read(image, CLIP_ReadResTable, 0x10, key), Table('c', 24));
    EXPECT_EQ(Read(image, CLIP_ReadEdTable, 0x10, key), Table('c', 33));
    EXPECT_EQ(Read(image, CLIP_ReadIndexTable, 0x10, key), "<none>"); // item number 0
    ModeKey value16{2, 4, 16}, otherQuality{1, 4, 1}, otherLevel{2, 1, 1};
    EXPECT_EQ(Read(image, CLIP_ReadEdTable, 0x10, value16), "<none>");
    EXPECT_EQ(Read(image, CLIP_ReadCsc2Table, 0x10, otherQuality), "<none>");
    EXPECT_EQ(Read(image, CLIP_ReadCsc2Table, 0x10, otherLevel), "<none>");
    EXPECT_EQ(Read(image, CLIP_ReadCsc2Table, 0x99, key), "<none>");

    const ClipImage* im = reinterpret_cast<const ClipImage*>(image.data());
    // This reader takes no medium id or key. The size is asserted because the buffer below is
    // fixed at 14 bytes.
    ASSERT_EQ(CLIP_ReadInputGammaTable(im, nullptr, 0), 14u);
    std::string gamma(14, '\0');
    EXPECT_EQ(CLIP_ReadInputGammaTable(im, &gamma[0], 14), 14u);
    EXPECT_EQ(gamma, Table('c', 14));
}

TEST_F(ClipItemsTest, BaseDataMediaReadTheirChunk) {
    // Version 3.0, no base file beside the clip file: the chunk in the clip file's own tail.
    std::string path = folder + "QZW1234U.cip";
    // Only 0x20 carries flag 0x08, so 0x10 serves as the control that must keep reading 'c' from
    // the file's own blocks.
    WriteFileBytes(path, ClipWith({Medium(0x10, 0).Build(), Medium(0x20, 0x08).Build()}, 'c',
                                  {ChunkOf(0x20, 'k')}));
    std::vector<uint8_t> image = Load(path);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(Read(image, CLIP_ReadCsc2Table, 0x20, key), Table('k', 40));
    EXPECT_EQ(Read(image, CLIP_ReadCsc2Table, 0x10, key), Table('c', 40));
    EXPECT_EQ(Read(image, CLIP_ReadOutputGammaTable, 0x20, key), std::string(300, 'x'));

    // With a usable base, a 3.0 base-data medium reads from the base's chunk.
    ClipFileBuilder base;
    // The base's own blocks are filled with 'b' and its chunk with 'q', so a read that stops at
    // the base's blocks is told apart from one that reaches its chunk.
    base.Blocks().Block(1, 1, "ABCD").Records({Medium(0x10, 0).Build(), Medium(0x20, 8).Build()});
    base.Blocks().Languages(kCodes);
    TableBlocks(base.Blocks(), 'b');
    base.Chunk(ChunkOf(0x20, 'q'));
    WriteFileBytes(folder + "base1234.med", MedFileBuilder().Clip(base.Build()).Build());
    // The clip file is unchanged; only the base now beside it can turn the result from 'k' to 'q'.
    // The base must be written before this load.
    image = Load(path);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(Read(image, CLIP_ReadCsc2Table, 0x20, key), Table('q', 40));
    EXPECT_EQ(Read(image, CLIP_ReadCsc2Table, 0x10, key), Table('c', 40));
}

TEST_F(ClipItemsTest, AChunkSearchThatReachesTheEndFails) {
    // The load copies chunks in tail order; the reader looks for the medium's id and finds
    // none.
    std::string path = folder + "QZW123U.cip";
    // The load must still succeed. The read may fall back neither to the chunk of 0x21 ('k') nor
    // to the file's own block ('c').
    WriteFileBytes(path, ClipWith({Medium(0x20, 0x08).Build()}, 'c', {ChunkOf(0x21, 'k')}));
    std::vector<uint8_t> image = Load(path);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(Read(image, CLIP_ReadCsc2Table, 0x20, key), "<none>");
}

TEST(ClipReadItem, HostileItemsFail) {
    struct Case {
        const char* what;
        std::vector<std::string> items;
        uint16_t count;
    } cases[] = {
        {"compressed item shorter than its head", {RawItem(0x80000004u, "abcd")}, 1},
        {"item length past the block", {RawItem(0x7FFFFFF0u, "abcd")}, 1},
        {"item count beyond the items", {StoredItem("abcd")}, 5},
        {"stream that runs out", {CompressedItem(LzBitWriter().Literal('x').Build(), 50)}, 1},
        {"distance before the start", {CompressedItem(LzBitWriter().Near(3, 9).Build(), 9)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClipFileBuilder f;
        f.Blocks().Records({ClipRecordBuilder().Build()}).Items(4, c.items);
        std::string body;
        for (const std::string& item : c.items)
            body += item;
        // Block 4 is laid out by hand so the declared count can differ from the items present, as
        // in the case that claims 5 and holds one.
        f.Blocks().Block(4, c.count, body);
        std::string file = f.Build();
        ClipItemRequest q;
        // The request points into file, which has to outlive the call.
        q.clip = reinterpret_cast<const uint8_t*>(file.data());
        q.clipSize = file.size();
        q.version = "3.0";
        q.block = 4;
        // Asks for the last declared item, so a count of 5 makes the reader go past the single
        // real one.
        q.item = c.count;
        // 64 bytes exceed the 50 and 9 that the two stream cases declare, so those cannot fail
        // merely for lack of room.
        std::vector<uint8_t> out(64);
        EXPECT_EQ(ClipReadItem(q, out.data(), static_cast<uint32_t>(out.size())), 0u);
    }
}

} // namespace
