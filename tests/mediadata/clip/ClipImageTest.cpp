/*
 * Writes clip files and base .med files into a scratch folder, loads them into one flat image by
 * path, and checks what the queries answer from that image. Builders at the top compose records,
 * blocks and whole files; Load turns a path into a byte vector, and Img, Ids and Name read from
 * that vector. The tests cover pairing a clip file with its base, lookups by id, language and
 * priority, head fields written in place, repeated and concurrent loads, and data that must be
 * refused. Because a query reads the image bytes themselves, a field set in a test changes the
 * answers of the calls after it.
 */
#include "mediadata/clip/ClipImage.h"

#include "tests/support/ClipBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace testing_support;

// The position of a code is the number of the name slot it selects in a record: JA reads slot 0,
// EN slot 1 and TW slot 19. Reordering this list breaks the tests that fill slots by number.
const std::vector<std::string> kCodes = {"JA", "EN", "FR", "IT", "DE", "ES", "ZH",
                                         "KO", "RU", "PT", "NL", "SV", "DA", "FI",
                                         "NO", "PL", "CS", "HU", "TR", "TW"};
// A chunk lists its languages in another order.
const std::vector<std::string> kChunkCodes = {"DE", "FR", "JA", "EN"};

// Gives values that tell priority records and levels apart. The six level fields hold 100 + i +
// key, so key 1 yields 101 to 106 and key 2 yields 102 to 107. Quality 1 offers levels 1 and 2,
// quality 4 offers level 8 alone.
ClipPriorityBuilder Priority(uint32_t key, uint32_t flags = 0x100) {
    ClipPriorityBuilder p;
    p.Key(key).Flags(flags).QualityMask(1 | 4).LevelMask(1, 1 | 2).LevelMask(4, 8);
    for (int i = 0; i < 6; ++i)
        p.LevelField(1, 2, 8 + 2 * i, 100 + i + key);
    // The value at offset 10 is a mode name entry counted from 1: 2 picks the second entry
    // StandardBlocks writes, while 9 points past its two entries so that a lookup can fail.
    p.ModeField(1, 2, 4, 0x11).ModeField(1, 2, 10, 2).ModeField(4, 8, 10, 9);
    return p;
}

// Returns the builder rather than the bytes, so a test can override single fields before Build. A
// further Priority call adds a record behind the one with key 1, it does not replace it.
ClipRecordBuilder Medium(uint16_t id, const std::string& name) {
    ClipRecordBuilder r;
    r.Id(id).Kind(5).KindValue(7).Flags(0x01).Word(30, 0x3030).PriorityMask(1 | 2);
    r.PriorityMask2(0x40).Name(1, name).Name(0, "jp-" + name).Priority(Priority(1));
    return r;
}

// The second mode name is a parameter because the priority records point at entry 2, so a caller
// can mark which file a mode name came from. Block 15 and the mode name entries depend on the
// version, hence the flag must agree with the version of the file that holds the blocks.
ClipBlockSet& StandardBlocks(ClipBlockSet& b, const std::vector<std::string>& records,
                             bool version30, const std::string& modeName = "Fine") {
    b.Block(1, 1, "ABCD").Records(records).Block(17, 1, "S17!").Block(18, 1, "S18!");
    b.Block(13, 1, "thirteen").Block(15, 1, std::string(version30 ? 21 : 73, 'f'));
    b.ModeNames({{11, 12, "Draft"}, {21, 22, modeName}}, version30).Languages(kCodes);
    return b;
}

// The region serves as a marker: a base built with JP beside a clip file with the default EU shows
// whose header reached the image.
std::string Clip(const std::string& version, const std::vector<std::string>& records,
                 const std::string& region = "EU") {
    ClipFileBuilder f;
    f.Version(version).Region(region);
    StandardBlocks(f.Blocks(), records, version == "3.0");
    return f.Build();
}

// Asks for the size with a null image first, then fills a buffer of exactly that size. A refused
// load gives an empty vector, so callers assert on empty() before they use Img.
std::vector<uint8_t> Load(const std::string& path) {
    uint32_t size = CLIP_LoadImage(path.c_str(), nullptr, 0);
    if (!size)
        return {};
    std::vector<uint8_t> image(size, 0);
    EXPECT_EQ(CLIP_LoadImage(path.c_str(), reinterpret_cast<ClipImage*>(image.data()), size), size);
    return image;
}
// The pointer aims into the vector's storage, so the vector must outlive it and must not be
// resized while it is in use.
ClipImage* Img(std::vector<uint8_t>& image) {
    return reinterpret_cast<ClipImage*>(image.data());
}

// Walks the ordinals from 1 until the query stops returning 1, then checks that the count query
// agrees with the walk. Records marked for deletion appear in neither.
std::vector<uint16_t> Ids(std::vector<uint8_t>& image) {
    std::vector<uint16_t> ids;
    uint16_t id = 0;
    for (int n = 1; CLIP_GetMediaIdAt(Img(image), n, &id) == 1; ++n)
        ids.push_back(id);
    EXPECT_EQ(CLIP_GetMediaCount(Img(image)), static_cast<int16_t>(ids.size()));
    return ids;
}

// Takes the length from the return value, since a name of 64 characters fills the buffer and
// leaves no room for a NUL. Both failure results, 0 and -1, become an empty string; tests that
// must tell them apart call the query directly.
std::string Name(std::vector<uint8_t>& image, uint16_t id, const char* code = "EN") {
    char name[64] = {};
    int16_t n = CLIP_GetMediaName(Img(image), id, code, name);
    return n > 0 ? std::string(name, n) : std::string();
}

// googletest creates a new fixture object for each test, so the folder is requested again before
// each body runs. Paths are made by plain concatenation.
class ClipImageTest : public ::testing::Test {
protected:
    std::string folder = MakeScratchFolder("clip");
};

TEST_F(ClipImageTest, AClipFileLoadsAloneWhenItsNameGivesNoBaseOrTheBaseIsMissing) {
    const std::string clip =
        Clip("3.0", {Medium(0x10, "Gloss").Build(), Medium(0x11, "Matte").Build()});
    // A base beside it that would pair, were the names 12 characters long.
    WriteFileBytes(folder + "base1234.med",
                   MedFileBuilder().Clip(Clip("3.0", {Medium(0x30, "Other").Build()})).Build());
    // The names have 11, 13 and 12 characters. Only the last gives a base name, base5678.med, and
    // no such file is written, so the load must go on without it.
    struct Case {
        const char* name;
        const char* basePath;
    } cases[] = {{"QZW123U.cip", ""}, {"QZW12345U.cip", ""}, {"QZW5678U.cip", "base5678.med"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder + c.name;
        WriteFileBytes(path, clip);
        std::vector<uint8_t> image = Load(path);
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(Ids(image), (std::vector<uint16_t>{0x10, 0x11}));
        EXPECT_EQ(Name(image, 0x11), "Matte");
        EXPECT_STREQ(CLIP_GetClipPath(Img(image)), path.c_str());
        // The derived base path is kept in the image even though the file does not exist; it is
        // empty only where the name gives no base.
        EXPECT_EQ(std::string(CLIP_GetBasePath(Img(image))),
                  *c.basePath ? folder + c.basePath : std::string());
        ClipHeaderInfo info;
        ASSERT_EQ(CLIP_GetHeaderInfo(Img(image), &info), 1);
        EXPECT_STREQ(info.magic, "clip");
        EXPECT_STREQ(info.version, "3.0");
        EXPECT_STREQ(info.region, "EU");
        EXPECT_STREQ(info.text15, "20240501");
        EXPECT_STREQ(info.saveCounter, "004");
    }
}

// The base holds media 0x10, 0x20 and 0x30, the clip file 0x11 and 0x10. What remains is 0x10,
// present in both, and 0x20, which the clip file lacks but whose flag 0x08 ties it to a chunk.
// 0x30 and 0x11 each stand in one file only and drop out.
TEST_F(ClipImageTest, Version30PairsTheBaseRecordsWithTheClipFilesOwn) {
    ClipBlockSet chunkBlocks;
    chunkBlocks.Block(1, 1, "chk1").Languages(kChunkCodes);
    chunkBlocks.ModeNames({{1, 2, "ChunkDraft"}, {31, 32, "ChunkFine"}}, true);
    ClipRecordBuilder imported = Medium(0x20, "");
    // EN is the fourth code of the chunk, so its name belongs in slot 3. Slot 1, where the main
    // blocks place EN, stays empty, and a lookup through the wrong language list would not find
    // "Imported".
    imported.Flags(0x08).Name(3, "Imported");
    ClipFileBuilder base;
    StandardBlocks(base.Blocks(),
                   {Medium(0x10, "BaseGloss").Flags(0x02).Build(), imported.Build(),
                    Medium(0x30, "BaseOnly").Build()},
                   true);
    base.Chunk(ClipChunk(0x20, chunkBlocks));
    WriteFileBytes(folder + "base1234.med", MedFileBuilder().Clip(base.Build()).Build());
    std::string path = folder + "QZW1234U.cip";
    // The shared medium comes second here but first in the base, so pairing has to go by id and
    // not by position.
    WriteFileBytes(path, Clip("3.0", {Medium(0x11, "ClipOnly").Build(),
                                      Medium(0x10, "ClipGloss").Kind(9).Build()}));

    std::vector<uint8_t> image = Load(path);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(Ids(image), (std::vector<uint16_t>{0x10, 0x20}));
    // Kind from the clip file, flags and names from the base.
    uint16_t kind[2] = {};
    ASSERT_EQ(CLIP_GetMediaKind(Img(image), 0x10, kind), 1);
    // Only the clip file's record was built with kind 9; the base record has the 5 that Medium
    // sets. The second value is 7 in both files and does not tell them apart.
    EXPECT_EQ(kind[0], 9);
    EXPECT_EQ(kind[1], 7);
    uint32_t flags = 0;
    ASSERT_EQ(CLIP_GetMediaFlags(Img(image), 0x10, &flags), 1);
    EXPECT_EQ(flags, 0x02u);
    EXPECT_EQ(Name(image, 0x10), "BaseGloss");
    // The imported medium's languages and mode names come from its chunk.
    EXPECT_EQ(Name(image, 0x20, "EN"), "Imported");
    uint32_t value = 0;
    char modeName[13] = {};
    ModeKey key{1, 2, 1};
    // The key leads to mode entry 2, as for any record built by Priority. Medium 0x20 reads it
    // from its chunk and gets 31, while 0x10 has no chunk and gets 21 from the main blocks.
    EXPECT_EQ(CLIP_GetModeName(Img(image), 0x20, &key, &value, modeName), 31u);
    EXPECT_EQ(value, 32u);
    EXPECT_STREQ(modeName, "ChunkFine");
    EXPECT_EQ(CLIP_GetModeName(Img(image), 0x10, &key, &value, modeName), 21u);
    EXPECT_STREQ(modeName, "Fine");
    EXPECT_EQ(std::string(CLIP_GetBasePath(Img(image))), folder + "base1234.med");
}

// Unlike version 3.0, nothing is paired by id: the media are the base's alone, and 0x10 from the
// clip file is gone although the base has no record for it.
TEST_F(ClipImageTest, Version31TakesHeaderDirectoryAndRecordsFromTheBase) {
    WriteFileBytes(
        folder + "base1234.med",
        MedFileBuilder().Clip(Clip("3.1", {Medium(0x40, "FromBase").Build()}, "JP")).Build());
    std::string path = folder + "QZW1234U.cip";
    WriteFileBytes(path, Clip("3.1", {Medium(0x10, "FromClip").Build()}));
    std::vector<uint8_t> image = Load(path);
    ASSERT_FALSE(image.empty());
    ClipHeaderInfo info;
    ASSERT_EQ(CLIP_GetHeaderInfo(Img(image), &info), 1);
    EXPECT_STREQ(info.region, "JP");
    EXPECT_STREQ(info.version, "3.1");
    EXPECT_EQ(Ids(image), (std::vector<uint16_t>{0x40}));
    EXPECT_EQ(Name(image, 0x40), "FromBase");
    // 65-byte mode names in version 3.1.
    uint32_t value = 0;
    // The buffer must hold 65 bytes here; the 13 that suffice for version 3.0 would be too small
    // for the longer entries.
    char modeName[65] = {};
    ModeKey key{1, 2, 1};
    EXPECT_EQ(CLIP_GetModeName(Img(image), 0x40, &key, &value, modeName), 21u);
    EXPECT_STREQ(modeName, "Fine");
}

// A base that fails a check must not fail the load: the clip file then loads as if it stood alone.
// The base holds only 0x40 and the clip file only 0x10, so the id list shows at once whether any
// of the base was used.
TEST_F(ClipImageTest, AnUnusableBaseIsLeftOut) {
    std::string baseOnly = Medium(0x40, "FromBase").Build();
    std::string badMagic = Clip("3.0", {baseOnly});
    badMagic[4] = 'x';
    struct Case {
        const char* what;
        std::string clipVersion;
        std::string med;
    } cases[] = {
        {"3.1 section beside a 3.0 clip file", "3.0",
         MedFileBuilder().Clip(Clip("3.1", {baseOnly}, "JP")).Build()},
        {"data version above 2.00", "3.0",
         MedFileBuilder().DataVersion("2.10").Clip(Clip("3.0", {baseOnly}, "JP")).Build()},
        {"3.1 base whose format is not 3", "3.1",
         MedFileBuilder().FormatVersion("2.0").Clip(Clip("3.1", {baseOnly}, "JP")).Build()},
        {"section without a clip magic", "3.0", MedFileBuilder().Clip(badMagic).Build()},
        {"section offset past the end", "3.0",
         MedFileBuilder().Clip(Clip("3.0", {baseOnly})).ClipOffsetSize(0x7FFFFFF0, 300).Build()},
        {"no section at all", "3.0", MedFileBuilder().Build()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(folder + "base1234.med", c.med);
        std::string path = folder + "QZW1234U.cip";
        WriteFileBytes(path, Clip(c.clipVersion, {Medium(0x10, "FromClip").Build()}));
        std::vector<uint8_t> image = Load(path);
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(Ids(image), (std::vector<uint16_t>{0x10}));
        ClipHeaderInfo info;
        CLIP_GetHeaderInfo(Img(image), &info);
        EXPECT_STREQ(info.region, "EU");
    }
}

// Two records share the id 0x10 and the first carries the deletion mark 0xFF. Queries by id must
// pass over it and answer from the second, and the ordinals count only the two unmarked records,
// which is why 3 is already out of range.
TEST_F(ClipImageTest, QueriesAnswerFromTheFirstRecordNotMarkedForDeletion) {
    std::string path = folder + "QZW123U.cip";
    WriteFileBytes(
        path, Clip("3.0", {Medium(0x10, "Old").DeletionMark(0xFF).Kind(1).Build(),
                           Medium(0x10, "New").Kind(3).Build(), Medium(0x11, "Other").Build()}));
    std::vector<uint8_t> image = Load(path);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(Ids(image), (std::vector<uint16_t>{0x10, 0x11}));
    uint16_t id = 0;
    EXPECT_EQ(CLIP_GetMediaIdAt(Img(image), 3, &id), 0);
    EXPECT_EQ(CLIP_GetMediaIdAt(Img(image), 0, &id), 0);
    uint16_t kind[2] = {};
    ASSERT_EQ(CLIP_GetMediaKind(Img(image), 0x10, kind), 1);
    EXPECT_EQ(kind[0], 3);
    EXPECT_EQ(Name(image, 0x10), "New");
    // A value planted beforehand shows that a failed query clears the output instead of leaving
    // the caller's old value in it.
    kind[0] = 77;
    EXPECT_EQ(CLIP_GetMediaKind(Img(image), 0x99, kind), 0);
    EXPECT_EQ(kind[0], 0);
    uint16_t field30 = 0;
    ASSERT_EQ(CLIP_GetMediaField30(Img(image), 0x11, &field30), 1);
    EXPECT_EQ(field30, 0x3030);
}

// Results differ by what is missing: -1 when the medium exists but its language list lacks the
// code, 0 when there is no such medium or no image. Codes compare whole and by case, so "en" and
// "ENG" both miss.
TEST_F(ClipImageTest, NamesFollowTheLanguageCodesOfBlock19) {
    std::string longName(64, 'L');
    std::string path = folder + "QZW123U.cip";
    WriteFileBytes(path, Clip("3.0", {Medium(0x10, "Gloss").Name(19, longName).Build()}));
    std::vector<uint8_t> image = Load(path);
    ASSERT_FALSE(image.empty());
    char name[65];
    // The filler in the 65th byte reveals a write past the 64 bytes of a name. A full-length name
    // comes back without a NUL, so callers must use the returned length.
    std::memset(name, 0x5A, sizeof name);
    EXPECT_EQ(CLIP_GetMediaName(Img(image), 0x10, "TW", name), 64);
    EXPECT_EQ(std::string(name, 64), longName);
    EXPECT_EQ(name[64], 0x5A);
    EXPECT_EQ(Name(image, 0x10, "JA"), "jp-Gloss");
    EXPECT_EQ(CLIP_GetMediaName(Img(image), 0x10, "XX", name), -1);
    EXPECT_EQ(CLIP_GetMediaName(Img(image), 0x10, "en", name), -1);
    EXPECT_EQ(CLIP_GetMediaName(Img(image), 0x10, "ENG", name), -1);
    EXPECT_EQ(CLIP_GetMediaName(Img(image), 0x99, "EN", name), 0);
    EXPECT_EQ(CLIP_GetMediaName(nullptr, 0x10, "EN", name), 0);
}

TEST_F(ClipImageTest, PriorityQualityLevelAndModeQueries) {
    // Medium already adds the record with key 1, so this medium ends up with two, keys 1 and 2, of
    // which 2 is current. Their flags, 0x100 and 0x10000, show which one answered.
    ClipRecordBuilder two = Medium(0x11, "Two");
    two.Priority(Priority(2, 0x10000)).CurrentPriority(2);
    std::string path = folder + "QZW123U.cip";
    WriteFileBytes(path,
                   Clip("3.0", {Medium(0x10, "One").CurrentPriority(0x55).Build(), two.Build()}));
    std::vector<uint8_t> image = Load(path);
    ASSERT_FALSE(image.empty());
    ClipImage* im = Img(image);

    uint32_t mask = 0;
    // The third argument chooses the mask: 1 gives the first, 3 here, and 0 the second, 0x40.
    // Another value fails with 0, while success returns 2.
    EXPECT_EQ(CLIP_GetPriorityMask(im, 0x11, 1, &mask), 2);
    EXPECT_EQ(mask, 3u);
    EXPECT_EQ(CLIP_GetPriorityMask(im, 0x11, 0, &mask), 2);
    EXPECT_EQ(mask, 0x40u);
    EXPECT_EQ(CLIP_GetPriorityMask(im, 0x11, 2, &mask), 0);

    // One record serves whatever the current key says.
    uint32_t flags = 0;
    ASSERT_EQ(CLIP_GetPriorityFlags(im, 0x10, &flags), 1);
    EXPECT_EQ(flags, 0x100u);
    // With two, the current key picks one; a key no record carries fails.
    ASSERT_EQ(CLIP_GetPriorityFlags(im, 0x11, &flags), 1);
    EXPECT_EQ(flags, 0x10000u);
    // Selecting a priority writes the current key into the image, so the following queries answer
    // from the other record. The key must be in the medium's priority mask, which is 3 here: 1 and
    // 2 pass, 4 and 0 do not.
    EXPECT_EQ(CLIP_SelectPriority(im, 0x11, 1), 1);
    ASSERT_EQ(CLIP_GetPriorityFlags(im, 0x11, &flags), 1);
    EXPECT_EQ(flags, 0x100u);
    EXPECT_EQ(CLIP_SelectPriority(im, 0x11, 4), 0); // not offered
    EXPECT_EQ(CLIP_SelectPriority(im, 0x11, 0), 0);
    // Field 42 of the head is the current key. Writing it directly skips the mask check that
    // CLIP_SelectPriority makes, and so yields a key, 8, that neither record carries.
    ASSERT_EQ(SetMediaField(im, 2, 42, 0, 0, 8), 1);
    EXPECT_EQ(CLIP_GetPriorityFlags(im, 0x11, &flags), 0);
    EXPECT_EQ(CLIP_GetQualityMask(im, 0x11), 0);
    // The current key must be valid again before the queries below, and it must be 2 because the
    // level parameters they expect are those of that record.
    ASSERT_EQ(CLIP_SelectPriority(im, 0x11, 2), 1);

    EXPECT_EQ(CLIP_GetQualityMask(im, 0x11), 5);
    EXPECT_EQ(CLIP_GetLevelMask(im, 0x11, 1), 3);
    EXPECT_EQ(CLIP_GetLevelMask(im, 0x11, 4), 8);
    EXPECT_EQ(CLIP_GetLevelMask(im, 0x11, 2), 0); // quality not offered
    EXPECT_EQ(CLIP_GetLevelMask(im, 0x11, 3), 0);
    // This 0x11 is the value Priority stores at offset 4 for quality 1 and level 2; that it equals
    // the medium's id is chance.
    EXPECT_EQ(CLIP_GetLevelValue(im, 0x11, 1, 2), 0x11);
    EXPECT_EQ(CLIP_GetLevelValue(im, 0x11, 1, 4), 0); // level not offered
    uint16_t params[6] = {};
    ASSERT_EQ(CLIP_GetLevelParams(im, 0x11, 1, 2, params), 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(params[i], 102 + i);
    // Quality 4 is offered, but only with level 8, so both parts of the pair must match.
    EXPECT_EQ(CLIP_GetLevelParams(im, 0x11, 4, 1, params), 0);

    uint32_t value = 0;
    char modeName[13] = {};
    ModeKey fine{1, 2, 1}, missing{4, 8, 1};
    EXPECT_EQ(CLIP_GetModeName(im, 0x11, &fine, &value, modeName), 21u);
    EXPECT_EQ(value, 22u);
    // Entry 9 lies beyond block 16.
    EXPECT_EQ(CLIP_GetModeName(im, 0x11, &missing, &value, modeName), 0u);
}

// The limit for names is the 46-byte head plus 20 slots of 64 bytes, 46 + 1,280 = 1,326. With one
// priority record a query needs 1,342 + 2,138 = 3,480 bytes, with two 5,618.
TEST_F(ClipImageTest, AQueryFailsOnARecordShorterThanItNeeds) {
    // Names need 1,326 bytes; priority records 1,342 + 2,138 per record, at least one.
    std::string path = folder + "QZW123U.cip";
    WriteFileBytes(path,
                   Clip("3.0", {Medium(0x10, "Zero").PriorityCount(0).PayloadSize(1342).Build(),
                                Medium(0x11, "Cut").PayloadSize(1000).Build(),
                                Medium(0x12, "Two").PriorityCount(2).Build(),
                                Medium(0x13, "Fits").PriorityCount(0).Build()}));
    std::vector<uint8_t> image = Load(path);
    ASSERT_FALSE(image.empty());
    ClipImage* im = Img(image);
    uint32_t flags = 0;
    // At 1,342 bytes the names fit, but the record ends where the first priority record would
    // begin. A count of 0 does not lower the need, since one record is required at least.
    EXPECT_EQ(Name(image, 0x10), "Zero");
    EXPECT_EQ(CLIP_GetPriorityFlags(im, 0x10, &flags), 0);
    char name[64];
    EXPECT_EQ(CLIP_GetMediaName(im, 0x11, "EN", name), 0);
    // The count claims two priority records while the builder was given one, so the query fails as
    // a whole instead of answering from the record that is there.
    EXPECT_EQ(CLIP_GetQualityMask(im, 0x12), 0);
    // The count is 0 here as well, but the bytes of one priority record are present and are used.
    EXPECT_EQ(CLIP_GetPriorityFlags(im, 0x13, &flags), 1);
    // The head is there for the head queries.
    EXPECT_EQ(CLIP_GetMediaFlags(im, 0x11, &flags), 1);
}

// A field code is the field's byte offset in the record, and its width decides which of the three
// outputs receives the value: byte, word or dword.
TEST_F(ClipImageTest, MediaFieldsByCode) {
    std::string path = folder + "QZW123U.cip";
    WriteFileBytes(path,
                   Clip("3.0", {Medium(0x10, "A").Build(),
                                Medium(0x11, "B").Dword(10, 0xA1B2C3D4).Word(24, 99).Build()}));
    std::vector<uint8_t> image = Load(path);
    ASSERT_FALSE(image.empty());
    ClipImage* im = Img(image);
    uint8_t b = 0;
    uint16_t w = 0;
    uint32_t d = 0;
    ASSERT_EQ(GetMediaField(im, 2, 0, &b, &w, &d), 1);
    EXPECT_EQ(w, 0x11);
    ASSERT_EQ(GetMediaField(im, 2, 3, &b, &w, &d), 1);
    EXPECT_EQ(b, 5);
    ASSERT_EQ(GetMediaField(im, 2, 10, &b, &w, &d), 1);
    EXPECT_EQ(d, 0xA1B2C3D4u);
    ASSERT_EQ(GetMediaField(im, 2, 24, &b, &w, &d), 1);
    EXPECT_EQ(w, 99);
    uint8_t slot[64] = {};
    // For the names at code 46 the word argument is an input, the slot to read. Slots run from 0
    // to 19, so 20 is refused.
    uint16_t which = 1;
    ASSERT_EQ(GetMediaField(im, 2, 46, slot, &which, nullptr), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(slot), "B");
    which = 20;
    EXPECT_EQ(GetMediaField(im, 2, 46, slot, &which, nullptr), 0);
    // These codes are not the start of a field, so nothing is read from the middle of one.
    for (int bad : {1, 5, 44, 47})
        EXPECT_EQ(GetMediaField(im, 1, bad, &b, &w, &d), 0) << bad;
    EXPECT_EQ(GetMediaField(im, 0, 0, &b, &w, &d), 0);
    EXPECT_EQ(GetMediaField(im, 3, 0, &b, &w, &d), 0);
    // Code 0 is a word, so a null word pointer fails the call even though the other outputs are
    // given.
    EXPECT_EQ(GetMediaField(im, 1, 0, &b, nullptr, &d), 0);

    ASSERT_EQ(SetMediaField(im, 1, 2, 0xFF, 0, 0), 1); // mark record 1 for deletion
    EXPECT_EQ(Ids(image), (std::vector<uint16_t>{0x11}));
    // The field calls count records including marked ones, so 0x11 is still record 2, although
    // CLIP_GetMediaIdAt now finds it at ordinal 1.
    ASSERT_EQ(SetMediaField(im, 2, 30, 0, 0x1234, 0), 1);
    uint16_t field30 = 0;
    ASSERT_EQ(CLIP_GetMediaField30(im, 0x11, &field30), 1);
    EXPECT_EQ(field30, 0x1234);
    EXPECT_EQ(SetMediaField(im, 2, 46, 0, 0, 0), 0);
    EXPECT_EQ(Name(image, 0x11), "B"); // the body is untouched by head writes
}

// A load reads what it uses into memory it keeps for the next load. Loads of a large clip file
// with its base and of a small one, in turns and on several threads at once, must each give
// the image made from that file's whole bytes: nothing of another file, nor of another load.
TEST_F(ClipImageTest, LoadsOfDifferentFilesInTurnsAndAtOnceEachGiveTheirOwnImage) {
    // A megabyte of table data moves the blocks behind it far from where the small file has its
    // own, so the two files are read at very different offsets.
    const std::string tables(1 << 20, 'T');
    ClipFileBuilder large, base;
    StandardBlocks(large.Blocks(), {Medium(0x10, "Large").Build()}, true);
    large.Blocks().Items(4, {StoredItem(tables)});
    StandardBlocks(base.Blocks(), {Medium(0x10, "FromBase").Build()}, true, "BaseMode");
    base.Blocks().Items(5, {StoredItem(tables)});
    struct File {
        std::string path, bytes, basePath, baseBytes;
        std::vector<uint8_t> want;
    } files[] = {
        {folder + "QZW5678U.cip", large.Build(), folder + "base5678.med",
         MedFileBuilder().Clip(base.Build()).Build()},
        {folder + "QZW123U.cip", Clip("3.0", {Medium(0x11, "Small").Build()}), "", ""},
    };
    for (File& f : files) {
        WriteFileBytes(f.path, f.bytes);
        if (!f.basePath.empty())
            WriteFileBytes(f.basePath, f.baseBytes);
        // The expected image is built from the bytes in memory, without the file reading under
        // test, so stale bytes in a kept area cannot spoil both sides of the comparison.
        ClipLoadInput in;
        in.clip = reinterpret_cast<const uint8_t*>(f.bytes.data());
        in.clipSize = f.bytes.size();
        in.baseMed =
            f.basePath.empty() ? nullptr : reinterpret_cast<const uint8_t*>(f.baseBytes.data());
        in.baseMedSize = f.baseBytes.size();
        in.clipPath = f.path.c_str();
        in.basePath = f.basePath.c_str();
        f.want.assign(CLIP_BuildImage(in, nullptr, 0), 0);
        ASSERT_FALSE(f.want.empty());
        ASSERT_EQ(CLIP_BuildImage(in, Img(f.want), static_cast<uint32_t>(f.want.size())),
                  f.want.size());
    }
    // Confirms that the base really was paired; otherwise the comparison would pass without
    // covering a load of two files.
    ASSERT_EQ(Name(files[0].want, 0x10), "FromBase");

    // The threads only count mismatches here; the checks run on the main thread, after the joins.
    std::atomic<int> wrong{0};
    // Each call alternates between the two files over 12 loads, and the parity of the argument
    // decides which comes first. With four threads, two start on the large file and two on the
    // small one.
    auto loads = [&](size_t first) {
        for (size_t k = 0; k < 12; ++k) {
            const File& f = files[(first + k) % 2];
            const uint32_t size = CLIP_LoadImage(f.path.c_str(), nullptr, 0);
            std::vector<uint8_t> image(size, 0);
            if (size != f.want.size() || CLIP_LoadImage(f.path.c_str(), Img(image), size) != size ||
                image != f.want)
                ++wrong;
        }
    };
    // Runs on one thread first, so a failure here points to bytes left from the previous load and
    // not to a race. The counter is not reset, so such a failure shows in the second check as
    // well.
    loads(0);
    EXPECT_EQ(wrong.load(), 0) << "in turns";
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 4; ++t)
        threads.emplace_back(loads, t);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0) << "at once";
}

TEST_F(ClipImageTest, TwoCallSizingRefusesACapacityTheDataNoLongerFit) {
    std::string path = folder + "QZW123U.cip";
    WriteFileBytes(path, Clip("3.0", {Medium(0x10, "A").Build()}));
    uint32_t size = CLIP_LoadImage(path.c_str(), nullptr, 0);
    ASSERT_GT(size, 0u);
    // The file grows between the two calls.
    WriteFileBytes(path, Clip("3.0", {Medium(0x10, "A").Build(), Medium(0x11, "B").Build()}));
    // The 16 spare bytes lie beyond the capacity passed in. The refused load must leave them and
    // the buffer itself at zero, with no partial image.
    std::vector<uint8_t> image(size + 16, 0);
    EXPECT_EQ(CLIP_LoadImage(path.c_str(), Img(image), size), 0u);
    EXPECT_EQ(image, std::vector<uint8_t>(size + 16, 0));
    EXPECT_EQ(CLIP_LoadImage(nullptr, nullptr, 0), 0u);
    EXPECT_EQ(CLIP_LoadImage("", nullptr, 0), 0u);
    EXPECT_EQ(CLIP_LoadImage((folder + "missing.cip").c_str(), nullptr, 0), 0u);
}

// Each case damages one thing in data that is otherwise well formed, and the sizing call must
// already return 0, before a caller allocates anything.
TEST_F(ClipImageTest, HostileClipDataFailsTheLoad) {
    std::string rec = Medium(0x10, "A").Build();
    // The edit runs after the standard blocks are in place, so it can replace a block or overwrite
    // its directory entry without building the rest anew.
    auto build = [&](auto&& edit) {
        ClipFileBuilder f;
        StandardBlocks(f.Blocks(), {rec}, true);
        edit(f);
        return f.Build();
    };
    ClipRecordBuilder withChunk = Medium(0x10, "A");
    // Flag 0x08 makes the load depend on a chunk for this id, which the cases below leave out, cut
    // short or corrupt.
    withChunk.Flags(0x08);
    ClipBlockSet chunkBlocks;
    chunkBlocks.Block(1, 1, "chk1").Languages(kCodes);
    std::string chunk = ClipChunk(0x10, chunkBlocks);
    std::string cutChunk = chunk.substr(0, chunk.size() - 10);

    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"shorter than header and directory", Clip("3.0", {rec}).substr(0, 255)},
        {"bad magic", build([](ClipFileBuilder& f) { f.Magic("clop"); })},
        {"version 3.2", build([](ClipFileBuilder& f) { f.Version("3.2"); })},
        {"block 2 size past the end",
         build([&](ClipFileBuilder& f) { f.Blocks().Entry(2, 1, 0xFFFFFFF0u); })},
        {"block 1 size past the end",
         build([&](ClipFileBuilder& f) { f.Blocks().Entry(1, 1, 0x7FFFFFFFu); })},
        {"more records than the block holds",
         build([&](ClipFileBuilder& f) { f.Blocks().Entry(2, 3, 4 + 4 + rec.size()); })},
        {"empty block 2", build([&](ClipFileBuilder& f) { f.Blocks().Records({}); })},
        {"record past its block",
         build([&](ClipFileBuilder& f) { f.Blocks().Block(2, 1, LE32(0x7FFFFFFF) + rec); })},
        {"record shorter than its head",
         build([&](ClipFileBuilder& f) { f.Blocks().Records({rec.substr(0, 45)}); })},
        {"chunk missing from the tail",
         build([&](ClipFileBuilder& f) { f.Blocks().Records({withChunk.Build()}); })},
        {"truncated chunk", build([&](ClipFileBuilder& f) {
             f.Blocks().Records({withChunk.Build()});
             f.Chunk(cutChunk).NoTailEnd();
         })},
        {"chunk block past the chunk", build([&](ClipFileBuilder& f) {
             f.Blocks().Records({withChunk.Build()});
             // Works on a copy, because chunkBlocks is captured by reference and must stay intact.
             // The changed entry claims 65,536 bytes for the language list, more than the chunk
             // contains.
             ClipBlockSet bad = chunkBlocks;
             bad.Entry(19, 20, 0x10000);
             f.Chunk(ClipChunk(0x10, bad));
         })},
        {"block 19 past the end",
         build([&](ClipFileBuilder& f) { f.Blocks().Entry(19, 20, 0x80000000u); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = folder + "QZW123U.cip";
        WriteFileBytes(path, c.bytes);
        EXPECT_EQ(CLIP_LoadImage(path.c_str(), nullptr, 0), 0u);
    }
    // The same file with a whole chunk loads.
    std::string path = folder + "QZW123U.cip";
    // Shows that the chunk cases above fail because of their damage and not because of the flag or
    // the way the chunk is built.
    WriteFileBytes(path, build([&](ClipFileBuilder& f) {
                       f.Blocks().Records({withChunk.Build()});
                       f.Chunk(chunk);
                   }));
    std::vector<uint8_t> image = Load(path);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(Name(image, 0x10), "A");
}

TEST(ClipBaseName, TwelveCharacterNamesPairWithABaseMed) {
    struct Case {
        const char* clip;
        const char* base;
    } cases[] = {{"C:\\m\\QZW1234U.cip", "C:\\m\\base1234.med"},
                 {"d/QZWabcdU.cip", "d/baseabcd.med"},
                 {"QZW1234U.cip", "base1234.med"},
                 {"C:\\m\\QZW123U.cip", ""},
                 {"C:\\m\\QZW12345U.cip", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        // The size asked for is the length of the clip path plus the NUL, even where the result is
        // empty. That is enough because both file names have 12 characters.
        uint32_t need = MakeBaseMedName(c.clip, nullptr, 0);
        ASSERT_EQ(need, std::strlen(c.clip) + 1);
        std::vector<char> out(need, 0);
        EXPECT_EQ(MakeBaseMedName(c.clip, out.data(), need), need);
        EXPECT_STREQ(out.data(), c.base);
        // One byte less than needed is refused outright, also in the cases where the empty result
        // would have fitted.
        EXPECT_EQ(MakeBaseMedName(c.clip, out.data(), need - 1), 0u);
    }
    EXPECT_EQ(MakeBaseMedName("", nullptr, 0), 0u);
    EXPECT_EQ(MakeBaseMedName(nullptr, nullptr, 0), 0u);
}

} // namespace
