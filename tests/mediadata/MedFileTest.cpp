/*
 * Writes MED files into scratch folders, runs the MED functions over them and checks both the
 * numeric result and the bytes left on disk. Builders assemble a valid file first, then a test
 * spoils a header field, a count or the length. The layout behind the numbers is a 100-byte
 * header, a MIT section of 64 + 128 * 5880 = 752704 bytes and an optional CLIP section. A refused
 * call must leave outputs and files as they were, so tests preload a sentinel or an old file and
 * compare it afterwards. The derivation tests expect the same result codes as the smaller steps
 * tested before them.
 */
#include "mediadata/MedFile.h"

#include "tests/support/MediaFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace testing_support;

namespace {

// Must stay equal to the id MedFileBuilder writes when HeaderId() is not called, because tests
// validate such files against this constant.
const char kHeaderId[] = "QZW1HEAD";

// The same id gives the same 5880 bytes each time, so a test can call this again to get the
// expected content of a slot.
std::string Record(uint32_t id) {
    return MedRecordBuilder().MediaId(id).PanelName(2, "Matte").Build();
}

// Fills the slots from 0 in the order of the ids. The result has the full 752704 bytes however few
// ids are given, which lets tests compare it with a whole MIT section.
std::string Image(std::initializer_list<uint32_t> ids, uint16_t version = 1000) {
    MitImageBuilder b;
    b.MitVersion(version);
    for (uint32_t id : ids)
        b.Add(Record(id));
    return b.Build();
}

// Pattern bytes without any CLIP structure, enough here because these functions accept or copy the
// section without parsing it. Since 7 is odd, the pattern repeats only after 256 bytes, so a copy
// that starts a few bytes off does not compare equal.
std::string ClipBytes() {
    std::string clip(3000, '\0');
    for (size_t i = 0; i < clip.size(); ++i)
        clip[i] = static_cast<char>(i * 7);
    return clip;
}

// Starting point for most tests: header at 0, MIT at 100, CLIP at 752804, end of file at 755804.
// It returns the builder rather than the bytes so that a test can override a field before Build().
MedFileBuilder ValidMed() {
    return MedFileBuilder().Mit(Image({0x101, 0x102})).Clip(ClipBytes());
}

// The name is appended directly, so the folder must already end with a separator. Returns the full
// path for the call under test.
std::string Write(const std::string& folder, const std::string& name, const std::string& bytes) {
    WriteFileBytes(folder + name, bytes);
    return folder + name;
}

// True for a folder as well as a file. Used to prove that a failed call did not create its output.
bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

// ---- ValidateMedFile ------------------------------------------------------------------

TEST(ValidateMedFile, AValidFileGivesItsRegionAndHeader) {
    // The sentinel -5 is no region result expected here, so the 3 for "EU" must have been written
    // by the call. Both output pointers are optional, as the calls with nullptr show. An unknown
    // region code such as "ZZ" is not an error: the file stays valid and the region becomes 0.
    std::string folder = MakeScratchFolder("med");
    std::string bytes = ValidMed().Region("EU").Build();
    std::string path = Write(folder, "base.med", bytes);
    int region = -5;
    MedFileHeader header;
    EXPECT_EQ(ValidateMedFile(path.c_str(), '0', kHeaderId, &region, &header), 0);
    EXPECT_EQ(region, 3);
    EXPECT_EQ(std::memcmp(header.bytes, bytes.data(), 100), 0);
    EXPECT_EQ(ValidateMedFile(path.c_str(), kMedKindEither, kHeaderId, nullptr, nullptr), 0);
    // Without a CLIP section, and a region code outside the table.
    path = Write(folder, "noclip.med", MedFileBuilder().Kind('1').Region("ZZ").Build());
    EXPECT_EQ(ValidateMedFile(path.c_str(), '1', kHeaderId, &region, nullptr), 0);
    EXPECT_EQ(region, 0);
    // A longer expected id is compared over its first 8 characters.
    EXPECT_EQ(ValidateMedFile(path.c_str(), '1', "QZW1HEADxyz", nullptr, nullptr), 0);
}

TEST(ValidateMedFile, RefusalsInTheOrderOfTheChecks) {
    // Kept as bytes so that cases can cut or patch a finished file, where the builder would
    // produce a consistent one.
    const std::string good = ValidMed().Build();
    const uint32_t size = static_cast<uint32_t>(good.size());
    // Where the CLIP section starts in a ValidMed() file: 752804. With an offset of 752805 its
    // 3000 bytes would end at 755805, one past the file size of 755804.
    const uint32_t clipAt = 100 + 752704;
    // The builders run inside a function so that each file of about 750 KB is made when its turn
    // comes. Kind and id have defaults, so a row names them only when the expectation passed in is
    // what differs.
    struct Case {
        const char* what;
        std::function<std::string()> make;
        int kind = '0';
        const char* id = kHeaderId;
    } cases[] = {
        {"header cut short", [&] { return good.substr(0, 99); }},
        {"empty file", [] { return std::string(); }},
        {"MIT one byte beyond the end",
         [&] { return ValidMed().MitOffsetSize(101, 752704).Build(); }},
        {"MIT offset beyond the end",
         [&] { return ValidMed().MitOffsetSize(size + 1, 0).Build(); }},
        {"MIT offset + size wraps 32 bits",
         [&] { return ValidMed().MitOffsetSize(0xFFFFFFF0u, 0x20).Build(); }},
        {"CLIP one byte beyond the end",
         [&] { return ValidMed().ClipOffsetSize(clipAt + 1, 3000).Build(); }},
        {"CLIP offset + size wraps 32 bits",
         [&] { return ValidMed().ClipOffsetSize(0xFFFFFFFFu, 2).Build(); }},
        {"CLIP size beyond the file",
         [&] { return ValidMed().ClipOffsetSize(0, size + 1).Build(); }},
        {"magic", [] { return ValidMed().Magic("SheetFormKiT").Build(); }},
        {"format version 3.1", [] { return ValidMed().FormatVersion("3.1").Build(); }},
        {"kind mini where base expected", [] { return ValidMed().Kind('1').Build(); }},
        {"kind 2 for either", [] { return ValidMed().Kind('2').Build(); }, kMedKindEither},
        {"other header id", [] { return ValidMed().HeaderId("QZW2HEAD").Build(); }},
        {"expected id of 7 characters", [] { return ValidMed().HeaderId("QZW1HEA").Build(); }, '0',
         "QZW1HEA"},
        {"no expected id", [] { return ValidMed().Build(); }, '0', nullptr},
        {"MIT head counts",
         [] {
             // The image keeps a good record; what differs is the head, where the first count is 5
             // while the other two give 3 + 1 = 4.
             return ValidMed()
                 .Mit(MitImageBuilder().Add(Record(1)).Counts(5, 3, 1).Build())
                 .Build();
         }},
        {"MIT head 128 used",
         [] { return ValidMed().Mit(MitImageBuilder().Counts(128, 128, 0).Build()).Build(); }},
        {"MIT entry size",
         [] { return ValidMed().Mit(MitImageBuilder().EntrySize(5800).Build()).Build(); }},
        {"MIT size not an image", [&] { return ValidMed().MitOffsetSize(100, 752703).Build(); }},
        {"one slot byte changed",
         [&] {
             std::string bad = good;
             // Skips the header (100), the MIT head (64) and slot 0 (5880), and lands on byte 500
             // of slot 1, file offset 6544. Flipping one low bit shifts the byte sum by one while
             // the stored checksum stays the same.
             bad[100 + 64 + 5880 + 500] ^= 0x01;
             return bad;
         }},
        {"checksum",
         [] {
             return ValidMed()
                 .Mit(MitImageBuilder().Add(Record(1)).Checksum(0x4242).Build())
                 .Build();
         }},
    };
    std::string folder = MakeScratchFolder("med");
    // The result is 160 for the whole table, so the label printed on failure is what tells the
    // cases apart.
    for (const Case& c : cases) {
        std::string bytes = c.make();
        std::string path = Write(folder, "bad.med", bytes);
        // Sentinels for both outputs. A caller may keep its earlier region and header when
        // validation fails, so neither may be filled in before the last check has passed.
        int region = -5;
        MedFileHeader header;
        std::memset(header.bytes, 0xEE, sizeof header.bytes);
        EXPECT_EQ(ValidateMedFile(path.c_str(), c.kind, c.id, &region, &header), 160) << c.what;
        EXPECT_EQ(region, -5) << c.what; // outputs only on success
        EXPECT_EQ(header.bytes[0], 0xEE) << c.what;
        // Validation reads only: a refused file must come out byte for byte as it went in.
        EXPECT_TRUE(ReadFileBytes(path) == bytes) << c.what;
    }
    // A file that cannot be opened gives the same code as a malformed one, so callers cannot tell
    // the two apart by the result.
    EXPECT_EQ(ValidateMedFile((folder + "missing.med").c_str(), '0', kHeaderId, nullptr, nullptr),
              160);
}

TEST(ValidateMedFile, SectionsEndingExactlyAtTheEndPass) {
    // Guards the bounds check against being off by one. CLIP covers 100 to 3100 and MIT 3100 to
    // 755804, which is exactly the file size, so the sum of offset and size may equal the size but
    // not exceed it. It also shows that the sections may come in either order.
    std::string folder = MakeScratchFolder("med");
    // MIT section last in the file, ending at its last byte; CLIP first.
    std::string image = Image({7});
    std::string clip = ClipBytes();
    // An empty MIT leaves just the 100 header bytes from Build(). The offsets are then set by hand
    // and the sections appended in the order the test wants.
    std::string bytes = MedFileBuilder()
                            .Mit("")
                            .MitOffsetSize(100 + 3000, 752704)
                            .ClipOffsetSize(100, 3000)
                            .Build() +
                        clip + image;
    std::string path = Write(folder, "end.med", bytes);
    EXPECT_EQ(ValidateMedFile(path.c_str(), '0', kHeaderId, nullptr, nullptr), 0);
    // One byte less, 755803 in all, and the MIT section ends one past the end.
    path = Write(folder, "short.med", bytes.substr(0, bytes.size() - 1));
    EXPECT_EQ(ValidateMedFile(path.c_str(), '0', kHeaderId, nullptr, nullptr), 160);
}

// ---- CMEDFile ---------------------------------------------------------------------------

TEST(CMEDFile, ExtractsTheSections) {
    std::string folder = MakeScratchFolder("med");
    std::string image = Image({0x101, 0x102});
    std::string path =
        Write(folder, "a.med", MedFileBuilder().Mit(image).Clip(ClipBytes()).Build());
    // The object takes a path, and both extractions go through it without any open or close call
    // by the test.
    CMEDFile med(path.c_str());
    // Set to -1 so that both answers, 0 for a section found and 1 for none, are visibly written by
    // the call.
    int noClip = -1;
    ASSERT_TRUE(med.ExtractClipSection((folder + "a.cip").c_str(), &noClip));
    EXPECT_EQ(noClip, 0);
    EXPECT_TRUE(ReadFileBytes(folder + "a.cip") == ClipBytes());
    ASSERT_TRUE(med.ExtractMitSection((folder + "a.mit").c_str()));
    EXPECT_TRUE(ReadFileBytes(folder + "a.mit") == image);
    // An existing output is replaced.
    WriteFileBytes(folder + "b.mit", "old");
    ASSERT_TRUE(med.ExtractMitSection((folder + "b.mit").c_str()));
    EXPECT_TRUE(ReadFileBytes(folder + "b.mit") == image);

    std::string plain = Write(folder, "plain.med", MedFileBuilder().Mit(image).Build());
    CMEDFile noClipMed(plain.c_str());
    // A missing CLIP section counts as success: the call returns true, sets the flag to 1 and
    // creates no file. Callers have to look at the flag before they open the output.
    noClip = -1;
    ASSERT_TRUE(noClipMed.ExtractClipSection((folder + "plain.cip").c_str(), &noClip));
    EXPECT_EQ(noClip, 1);
    EXPECT_FALSE(Exists(folder + "plain.cip"));
    // A null output path is refused even when there would be nothing to write.
    EXPECT_FALSE(noClipMed.ExtractClipSection(nullptr, &noClip));
}

TEST(CMEDFile, SectionsBeyondTheFileGiveNoOutput) {
    std::string folder = MakeScratchFolder("med");
    // The CLIP end wraps in 32 bits: 752804 + 0xFFFFFF00 becomes 752548, which lies inside the
    // file. A check done on the 32-bit sum would let it through.
    std::string path =
        Write(folder, "cut.med", ValidMed().ClipOffsetSize(100 + 752704, 0xFFFFFF00u).Build());
    CMEDFile med(path.c_str());
    // An output from an earlier run must survive, so the section has to be checked before the
    // existing file is replaced.
    WriteFileBytes(folder + "out.cip", "previous");
    int noClip = -1;
    EXPECT_FALSE(med.ExtractClipSection((folder + "out.cip").c_str(), &noClip));
    EXPECT_TRUE(ReadFileBytes(folder + "out.cip") == "previous");
    // A file cut inside its MIT section.
    std::string cut = ValidMed().Build().substr(0, 5000);
    path = Write(folder, "cut2.med", cut);
    // The same object is pointed at another file. Later calls must work from the new path and keep
    // nothing of the old file.
    med.SetFilePath(path.c_str());
    EXPECT_FALSE(med.ExtractMitSection((folder + "out.mit").c_str()));
    EXPECT_FALSE(Exists(folder + "out.mit"));
    // The three are cut.med, out.cip and cut2.med.
    EXPECT_EQ(CountFiles(folder), 3); // no temporary files left behind
}

TEST(CMEDFile, HeaderReadAndWrite) {
    std::string folder = MakeScratchFolder("med");
    std::string bytes = ValidMed().Build();
    std::string path = Write(folder, "h.med", bytes);
    CMEDFile med(path.c_str());
    MedFileHeader header;
    ASSERT_TRUE(med.ReadHeader(&header));
    EXPECT_EQ(std::memcmp(header.bytes, bytes.data(), 100), 0);
    // The constant is the position within the header, and 79 in the file as well, since the header
    // starts at offset 0.
    header.bytes[MedFileHeader::kAppliedMark] = 1;
    ASSERT_TRUE(med.WriteHeader(&header));
    std::string after = ReadFileBytes(path);
    EXPECT_EQ(after[79], 1);
    // The write goes into the existing file and covers its first 100 bytes; the sections behind
    // them must not move or be cut off.
    EXPECT_TRUE(after.substr(100) == bytes.substr(100));
    EXPECT_FALSE(med.ReadHeader(nullptr));
    EXPECT_FALSE(med.WriteHeader(nullptr));

    // One byte short of a header, so the read must fail rather than return a partly filled one.
    path = Write(folder, "99.med", bytes.substr(0, 99));
    med.SetFilePath(path.c_str());
    EXPECT_FALSE(med.ReadHeader(&header));
    med.SetFilePath((folder + "missing.med").c_str());
    EXPECT_FALSE(med.ReadHeader(&header));
    // Writing a header needs an existing file. Creating one here would leave a file of nothing but
    // a header.
    EXPECT_FALSE(med.WriteHeader(&header));
    EXPECT_FALSE(Exists(folder + "missing.med"));
}

TEST(CMEDFile, ReadMitEntryAtSlotBounds) {
    std::string folder = MakeScratchFolder("med");
    // Uses the first and the last slot. Slot 127 starts at 100 + 64 + 127 * 5880 = 746924 and ends
    // at 752804, the end of the section.
    std::string image = MitImageBuilder().Add(Record(1)).Slot(127, Record(0x7F)).Build();
    std::string path = Write(folder, "slots.med", MedFileBuilder().Mit(image).Build());
    CMEDFile med(path.c_str());
    MedMediaRecord record;
    ASSERT_TRUE(med.ReadMitEntryAt(0, &record));
    EXPECT_EQ(std::memcmp(record.bytes, Record(1).data(), 5880), 0);
    ASSERT_TRUE(med.ReadMitEntryAt(127, &record));
    EXPECT_EQ(std::memcmp(record.bytes, Record(0x7F).data(), 5880), 0);
    // Positions run from 0 to 127. Position 128 would start right behind the section, and -1 would
    // reach back into the header.
    EXPECT_FALSE(med.ReadMitEntryAt(128, &record));
    EXPECT_FALSE(med.ReadMitEntryAt(-1, &record));
    EXPECT_FALSE(med.ReadMitEntryAt(0, nullptr));
    // Cut inside slot 1.
    path = Write(folder, "cut.med", MedFileBuilder().Mit(image).Build().substr(0, 100 + 64 + 6000));
    // The cut file has 6164 bytes. Slot 0 ends at 6044 and can still be read, while slot 1 has
    // just 120 of its 5880 bytes left.
    med.SetFilePath(path.c_str());
    EXPECT_TRUE(med.ReadMitEntryAt(0, &record));
    // Refilled because the successful read before it changed the buffer. A slot that cannot be
    // read whole must not leave part of itself in the record.
    std::memset(record.bytes, 0xAB, sizeof record.bytes);
    EXPECT_FALSE(med.ReadMitEntryAt(1, &record));
    EXPECT_EQ(record.bytes[0], 0xAB);
}

TEST(CMEDFile, FindMitEntryWalksOnlyTheCountedSlotsInsideTheFile) {
    std::string folder = MakeScratchFolder("med");
    // The head counts two slots, but slot 5 holds a complete record too. Looking up 0x66 must
    // fail, because the count and not the content decides how far the search goes.
    std::string image = MitImageBuilder()
                            .Add(Record(0x11))
                            .Add(Record(0x22))
                            .Slot(5, Record(0x66)) // beyond the count
                            .Counts(2, 0, 2)
                            .Build();
    std::string path = Write(folder, "find.med", MedFileBuilder().Mit(image).Build());
    CMEDFile med(path.c_str());
    MedMediaRecord record;
    ASSERT_TRUE(med.FindMitEntry(0x22, &record));
    EXPECT_EQ(std::memcmp(record.bytes, Record(0x22).data(), 5880), 0);
    EXPECT_FALSE(med.FindMitEntry(0x66, &record));
    EXPECT_FALSE(med.FindMitEntry(0x33, &record));

    // A count of 0xFFFF walks no further than the 128 slots of an image...
    std::string wild = MitImageBuilder().Slot(127, Record(0x80)).Counts(0xFFFF, 0, 0).Build();
    // The trailer places a well-formed record exactly where a slot 128 would be. Without the limit
    // of 128 the search would find 0x99 there.
    path = Write(folder, "wild.med", MedFileBuilder().Mit(wild).Trailer(Record(0x99)).Build());
    med.SetFilePath(path.c_str());
    EXPECT_TRUE(med.FindMitEntry(0x80, &record));
    EXPECT_FALSE(med.FindMitEntry(0x99, &record)); // the bytes after the section are not a slot
    // ... and no further than the file.
    path = Write(folder, "wildcut.med",
                 MedFileBuilder().Mit(wild).Build().substr(0, 100 + 64 + 3 * 5880 + 10));
    // Of this file slots 0 to 2 are whole and slot 3 has 10 bytes. The search has to end there
    // with false instead of using a partly read record.
    med.SetFilePath(path.c_str());
    std::memset(record.bytes, 0xAB, sizeof record.bytes);
    EXPECT_FALSE(med.FindMitEntry(0x80, &record));
    EXPECT_EQ(record.bytes[0], 0xAB);
    // MIT offset far beyond the file.
    path = Write(folder, "far.med", ValidMed().MitOffsetSize(0xFFFFFFF0u, 752704).Build());
    // The record 0x101 is present at the usual place, but the header points elsewhere, and the
    // search must follow the header.
    med.SetFilePath(path.c_str());
    EXPECT_FALSE(med.FindMitEntry(0x101, &record));
}

// ---- header fields ----------------------------------------------------------------------

TEST(ReadMedHeaderFields, AppendsTheFields) {
    std::string folder = MakeScratchFolder("med");
    std::string path = Write(folder, "f.med",
                             ValidMed()
                                 .DataVersion("2.00")
                                 .Region("JP")
                                 .CreatedDate("24/05/01")
                                 .SaveCounter("042")
                                 .Build());
    // The prefix shows that values are appended to what the string already holds, so a caller that
    // wants the bare field has to pass an empty string.
    CString version = "v:", region, created, counter;
    EXPECT_EQ(ReadMedHeaderFields(path.c_str(), &version, &region, &created, &counter), 0);
    EXPECT_STREQ(version, "v:2.00");
    EXPECT_STREQ(region, "JP");
    EXPECT_STREQ(created, "24/05/01");
    EXPECT_STREQ(counter, "042");
    // Fields that are not wanted can be passed as nullptr; the file is still opened and checked.
    EXPECT_EQ(ReadMedHeaderFields(path.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ReadMedHeaderFields((folder + "none.med").c_str(), &version, 0, 0, 0), 31);
    // 60 bytes are too few for a header, which gives 34, while a file that cannot be opened gives
    // 31.
    path = Write(folder, "short.med", std::string(60, 'x'));
    EXPECT_EQ(ReadMedHeaderFields(path.c_str(), &version, 0, 0, 0), 34);
    // Neither failed call appended anything, so a caller can go on using the string.
    EXPECT_STREQ(version, "v:2.00");
}

TEST(SetMedHeaderId, WritesEightCharactersOnly) {
    std::string folder = MakeScratchFolder("med");
    std::string bytes = ValidMed().Build();
    std::string path = Write(folder, "id.med", bytes);
    EXPECT_EQ(SetMedHeaderId(path.c_str(), "QZW9NEW1"), 0);
    std::string after = ReadFileBytes(path);
    // The id occupies bytes 15 to 22 of the header. The two comparisons after this cover the bytes
    // before and behind it, including both sections.
    EXPECT_TRUE(after.substr(15, 8) == "QZW9NEW1");
    EXPECT_TRUE(after.substr(0, 15) == bytes.substr(0, 15));
    EXPECT_TRUE(after.substr(23) == bytes.substr(23));

    // The id must have exactly 8 characters, with 65539 for 7, 9 or 0. A null id and a missing
    // file share 0xFFFF.
    struct Case {
        const char* file;
        const char* id;
        int expected;
    } cases[] = {
        {"id.med", "QZW9NEW", 65539},
        {"id.med", "QZW9NEW12", 65539},
        {"id.med", "", 65539},
        {"id.med", nullptr, 0xFFFF},
        {"none.med", "QZW9NEW1", 0xFFFF},
        {"cut.med", "QZW9NEW1", 65539}, // header shorter than 100 bytes
    };
    // The id field ends at byte 23 and would fit into these 50 bytes, yet the call wants a whole
    // header and leaves the file alone.
    Write(folder, "cut.med", bytes.substr(0, 50));
    for (const Case& c : cases) {
        std::string p = folder + c.file;
        std::string before = Exists(p) ? ReadFileBytes(p) : "";
        EXPECT_EQ(SetMedHeaderId(p.c_str(), c.id), c.expected) << c.file << " " << c.id;
        // The missing file has no content to compare; the check after the loop makes sure it was
        // not created.
        if (Exists(p))
            EXPECT_TRUE(ReadFileBytes(p) == before);
    }
    EXPECT_FALSE(Exists(folder + "none.med"));
}

// ---- MIT into MED, single files, derivation ----------------------------------------------

TEST(CopyMitIntoMed, ReplacesTheSectionOnly) {
    std::string folder = MakeScratchFolder("med");
    std::string med = Write(folder, "m.med", ValidMed().Build());
    std::string image = Image({0x501, 0x502, 0x503});
    std::string mit = Write(folder, "m.mit", image);
    EXPECT_EQ(CopyMitIntoMed(med.c_str(), mit.c_str()), 0);
    std::string after = ReadFileBytes(med);
    EXPECT_TRUE(after.substr(100, 752704) == image);
    EXPECT_TRUE(after.substr(100 + 752704) == ClipBytes());
    // The image brings its own checksum along and the header still describes the section, so the
    // result validates with no further fixing.
    EXPECT_EQ(ValidateMedFile(med.c_str(), '0', kHeaderId, nullptr, nullptr), 0);

    // The cases work on copies of this finished file, so each refusal can be checked against the
    // bytes that went in.
    std::string before = after;
    struct Case {
        const char* what;
        std::string medBytes;
        std::string mitBytes;
    } cases[] = {
        {"empty .mit", before, ""},
        {".mit larger than the section", before, image + "x"},
        {"section beyond the end", ValidMed().MitOffsetSize(3101, 752704).Build(), image},
        {"header cut short", before.substr(0, 80), image},
    };
    // The rejected image has 752705 bytes against a section of 752704. In the third case the
    // section would end at 3101 + 752704 = 755805, one past the file. Both must be noticed before
    // the first byte is written, or the old MIT would be half overwritten.
    for (const Case& c : cases) {
        Write(folder, "c.med", c.medBytes);
        Write(folder, "c.mit", c.mitBytes);
        EXPECT_EQ(CopyMitIntoMed((folder + "c.med").c_str(), (folder + "c.mit").c_str()), 65540)
            << c.what;
        EXPECT_TRUE(ReadFileBytes(folder + "c.med") == c.medBytes) << c.what;
    }
    // A missing input on either side gives the same 65540, and the target must not be created on
    // the way.
    EXPECT_EQ(CopyMitIntoMed(med.c_str(), (folder + "none.mit").c_str()), 65540);
    EXPECT_EQ(CopyMitIntoMed((folder + "none.med").c_str(), mit.c_str()), 65540);
    EXPECT_FALSE(Exists(folder + "none.med"));
}

TEST(FindSingleFile, NoneOneOrSeveral) {
    std::string folder = MakeScratchFolder("single");
    // No match and one match both return 0, so the caller has to tell them apart by whether this
    // string was changed.
    CString found = "untouched";
    EXPECT_EQ(FindSingleFile(folder.c_str(), ".mit", found), 0);
    EXPECT_STREQ(found, "untouched");
    Write(folder, "readme.txt", "x");
    // The upper-case extension shows that matching ignores case, and the result keeps the name as
    // stored, with the folder in front.
    Write(folder, "A.MIT", "x");
    EXPECT_EQ(FindSingleFile(folder.c_str(), ".mit", found), 0);
    EXPECT_STREQ(found, (folder + "A.MIT").c_str());
    Write(folder, "b.mit", "x");
    // With a second match there is no telling which file is meant, so the call reports 65541
    // instead of picking one.
    EXPECT_EQ(FindSingleFile(folder.c_str(), ".mit", found), 65541);
    EXPECT_EQ(FindSingleFile((folder + "missing").c_str(), ".mit", found), 0xFFFF);
    EXPECT_EQ(FindSingleFile(folder.c_str(), nullptr, found), 0xFFFF);
    EXPECT_EQ(FindSingleFile(nullptr, ".mit", found), 0xFFFF);
}

namespace {

// A package extraction: root\common\shared.med and root\MODEL\ (with an old base .med).
struct PackageFixture {
    // Members are initialised in the order they are declared, and each path is built from the one
    // above it, so this order must be kept.
    std::string root = MakeScratchFolder("pkg");
    std::string common = root + "common\\";
    std::string model = root + "MODEL\\";
    std::string target = model + "base.med";
    // Its id differs from the one Derive() asks for, and its MIT and CLIP differ from oldBase, so
    // tests can see which source a result came from.
    std::string shared = ValidMed().HeaderId("PKGSHARE").Build();
    std::string oldBase = MedFileBuilder().Mit(Image({0x1})).Build();

    // The old base file is in place before any derivation, so that a failure can be shown to have
    // preserved it.
    PackageFixture() {
        CreateDirectoryA(common.c_str(), nullptr);
        CreateDirectoryA(model.c_str(), nullptr);
        WriteFileBytes(common + "shared.med", shared);
        WriteFileBytes(target, oldBase);
    }
    int Derive(const char* headerId = "QZW7HEAD") {
        return DeriveModelMed(root.c_str(), "MODEL", "base.med", headerId);
    }
};

} // namespace

TEST(DeriveModelMed, SharedMedWithTheModelsIdAndMit) {
    PackageFixture f;
    std::string image = Image({0x901, 0x902});
    WriteFileBytes(f.model + "model.mit", image);
    ASSERT_EQ(f.Derive(), 0);
    // The result combines three sources: the id from the argument, the MIT from the model folder,
    // and the CLIP section from the shared file.
    std::string made = ReadFileBytes(f.target);
    EXPECT_TRUE(made.substr(15, 8) == "QZW7HEAD");
    EXPECT_TRUE(made.substr(100, 752704) == image);
    EXPECT_TRUE(made.substr(100 + 752704) == ClipBytes());
    EXPECT_EQ(ValidateMedFile(f.target.c_str(), '0', "QZW7HEAD", nullptr, nullptr), 0);
    EXPECT_EQ(CountFiles(f.model), 2); // base.med and model.mit, no temporary file
}

// The .mit is optional. With none in the model folder, the shared file is taken over with just
// bytes 15 to 22 replaced.
TEST(DeriveModelMed, WithoutAMitTheSharedSectionStays) {
    PackageFixture f;
    ASSERT_EQ(f.Derive(), 0);
    std::string made = ReadFileBytes(f.target);
    EXPECT_TRUE(made.substr(0, 15) == f.shared.substr(0, 15));
    EXPECT_TRUE(made.substr(15, 8) == "QZW7HEAD");
    EXPECT_TRUE(made.substr(23) == f.shared.substr(23));
}

TEST(DeriveModelMed, FailuresLeaveTheOldBaseMed) {
    // Each row spoils one input of a derivation that otherwise works. The codes name the step:
    // 65537 for the shared file, 65541 for several .mit files, 65539 for the id and 65540 for the
    // MIT copy.
    struct Case {
        const char* what;
        std::function<void(PackageFixture&)> arrange;
        const char* headerId;
        int expected;
    } cases[] = {
        {"two .med in common",
         [](PackageFixture& f) { WriteFileBytes(f.common + "second.med", f.shared); }, "QZW7HEAD",
         65537},
        {"no .med in common",
         [](PackageFixture& f) { DeleteFileA((f.common + "shared.med").c_str()); }, "QZW7HEAD",
         65537},
        {"two .mit in the model folder",
         [](PackageFixture& f) {
             WriteFileBytes(f.model + "a.mit", Image({2}));
             WriteFileBytes(f.model + "b.mit", Image({3}));
         },
         "QZW7HEAD", 65541},
        {"header id of 7 characters", [](PackageFixture&) {}, "QZW7HEA", 65539},
        {"a .mit too large for the section",
         [](PackageFixture& f) { WriteFileBytes(f.model + "a.mit", Image({2}) + "xx"); },
         "QZW7HEAD", 65540},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, because the arrangements add and delete files.
        PackageFixture f;
        c.arrange(f);
        // Counted after arrange(), since some cases add .mit files themselves. An equal count
        // afterwards means no working file stayed behind.
        int files = CountFiles(f.model);
        EXPECT_EQ(f.Derive(c.headerId), c.expected) << c.what;
        EXPECT_TRUE(ReadFileBytes(f.target) == f.oldBase) << c.what;
        EXPECT_EQ(CountFiles(f.model), files) << c.what; // the temporary file went
    }
}

TEST(DeriveModelMed, TargetHeldOpenKeepsItsOldContent) {
    PackageFixture f;
    // FILE_SHARE_DELETE is left out on purpose: Windows then refuses to delete, rename or replace
    // the file while this handle is open. The new file may be ready by then, but the last step
    // fails with 65538.
    HANDLE held = CreateFileA(f.target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(f.Derive(), 65538);
    // Closed before the content is compared, so the check itself does not depend on the sharing
    // mode.
    CloseHandle(held);
    EXPECT_TRUE(ReadFileBytes(f.target) == f.oldBase);
    EXPECT_EQ(CountFiles(f.model), 1);
}

TEST(DeriveModelMed, BadArguments) {
    PackageFixture f;
    // The root must exist and no name may be null. These are reported as 0xFFFF, apart from the
    // codes for steps that fail later.
    EXPECT_EQ(DeriveModelMed((f.root + "missing").c_str(), "MODEL", "base.med", "QZW7HEAD"),
              0xFFFF);
    EXPECT_EQ(DeriveModelMed(f.root.c_str(), nullptr, "base.med", "QZW7HEAD"), 0xFFFF);
    EXPECT_EQ(DeriveModelMed(f.root.c_str(), "MODEL", "base.med", nullptr), 0xFFFF);
    // Names are joined below the root only as plain names.
    EXPECT_EQ(DeriveModelMed(f.root.c_str(), "..", "base.med", "QZW7HEAD"), 0xFFFF);
    // From root\MODEL this name would climb two levels and write beside the root, so a separator
    // or ".." in a name is refused before any file is touched.
    EXPECT_EQ(DeriveModelMed(f.root.c_str(), "MODEL", "..\\..\\x.med", "QZW7HEAD"), 0xFFFF);
    EXPECT_EQ(DeriveModelMed(f.root.c_str(), "C:", "base.med", "QZW7HEAD"), 0xFFFF);
    // A model folder that is not there: nothing to build into.
    EXPECT_EQ(DeriveModelMed(f.root.c_str(), "OTHER", "base.med", "QZW7HEAD"), 65538);
    // None of the refused calls may have reached the valid model folder that the fixture set up.
    EXPECT_TRUE(ReadFileBytes(f.target) == f.oldBase);
}

// ---- file regions -----------------------------------------------------------------------

TEST(CompareFileRegion, ComparesFromTheOffset) {
    std::string folder = MakeScratchFolder("cmp");
    // The files share this tail and differ in their first 100 bytes, in length, or in the last
    // byte, so each case isolates one reason for a result.
    std::string tail(5000, 'q');
    std::string a = Write(folder, "a", std::string(100, 'A') + tail);
    std::string b = Write(folder, "b", std::string(100, 'B') + tail);
    std::string c = Write(folder, "c", std::string(100, 'A') + tail + "z");
    std::string d = Write(folder, "d", std::string(100, 'A') + tail.substr(0, 4999) + "r");
    // The return value tells whether the comparison could be made, and cmp carries its outcome. A
    // shorter region sorts before a longer one with the same beginning, and a missing file sorts
    // before an existing one without being an error.
    struct Case {
        std::string p1, p2;
        uint64_t offset;
        int cmp;
    } cases[] = {
        {a, b, 100, 0},
        {a, b, 0, -1},
        {b, a, 0, 1},
        {a, c, 100, -1},
        {c, a, 100, 1},
        {a, d, 100, -1},
        {d, a, 100, 1},
        {a, b, 999999, 0}, // past both ends: two empty regions
        {a, folder + "none", 100, 1},
    };
    for (const Case& k : cases) {
        // 99 is no possible outcome, so a call that forgets to set cmp shows up.
        int cmp = 99;
        EXPECT_EQ(CompareFileRegion(&cmp, k.p1.c_str(), k.p2.c_str(), k.offset), 0) << k.offset;
        EXPECT_EQ(cmp, k.cmp) << k.p1 << " " << k.p2 << " " << k.offset;
    }
    // Equal sizes, but one cannot be opened.
    HANDLE held = CreateFileA(b.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    int cmp = 99;
    EXPECT_EQ(CompareFileRegion(&cmp, a.c_str(), b.c_str(), 100), 31);
    CloseHandle(held);
}

TEST(CopyFileRegion, AppendsAtTheHandlesPosition) {
    std::string folder = MakeScratchFolder("copy");
    std::string src = Write(folder, "src", "0123456789");
    std::string out = folder + "out";
    HANDLE h = CreateFileA(out.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                           nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD w;
    // Moves the handle to position 5. The copies must continue from there and not return to the
    // start.
    WriteFile(h, "head:", 5, &w, nullptr);
    // Arguments are the source offset and the length: 3 and 4 give "3456". A length of -1 means up
    // to the end of the source.
    EXPECT_EQ(CopyFileRegion(h, src.c_str(), 3, 4), 0);
    EXPECT_EQ(CopyFileRegion(h, src.c_str(), 0, -1), 0);
    // 8 + 5 = 13 goes past the 10 bytes of the source.
    EXPECT_EQ(CopyFileRegion(h, src.c_str(), 8, 5), 34); // runs past the end
    EXPECT_EQ(CopyFileRegion(h, (folder + "none").c_str(), 0, -1), 31);
    EXPECT_EQ(CopyFileRegion(nullptr, src.c_str(), 0, -1), 184);
    EXPECT_EQ(CopyFileRegion(h, nullptr, 0, -1), 184);
    CloseHandle(h);
    // Just the first 19 bytes are compared, 5 + 4 + 10 from the calls that succeeded. The test
    // makes no promise about what a failed copy may have added behind them.
    EXPECT_TRUE(ReadFileBytes(out).substr(0, 19) == "head:34560123456789");
    EXPECT_TRUE(ReadFileBytes(src) == "0123456789");
}

// ---- GUIDs and the version bump -----------------------------------------------------------

TEST(CreateGuid, NewKeysInTheRecordsByteOrder) {
    GUID g1 = {}, g2 = {};
    ASSERT_TRUE(CreateGuid(&g1));
    ASSERT_TRUE(CreateGuid(&g2));
    EXPECT_NE(std::memcmp(&g1, &g2, sizeof g1), 0);
    EXPECT_FALSE(CreateGuid(nullptr));
    // The fields are numbered so that the stored key must read 1 to 16. The three integer fields
    // go in with the high byte first; a plain memory copy on a little-endian machine would start
    // with 4, 3, 2, 1.
    GUID g = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
    uint8_t key[16];
    StoreMediaKey(key, g);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(key[i], i + 1);
}

TEST(BumpMitVersion, AddsAThousandWrappingAndFixesTheChecksum) {
    std::string folder = MakeScratchFolder("bump");
    struct Case {
        // The version has 16 bits and wraps: 65000 + 1000 = 66000, less 65536 is 464, and 64536 +
        // 1000 lands exactly on 0.
        uint16_t before, after;
    } cases[] = {{65000, 464}, {1000, 2000}, {64536, 0}};
    for (const Case& c : cases) {
        std::string bytes = ValidMed().Mit(Image({0x42}, c.before)).Build();
        std::string path = Write(folder, "v.med", bytes);
        ASSERT_EQ(BumpMitVersion(path.c_str()), 0);
        std::string after = ReadFileBytes(path);
        // The version is at byte 40 of the MIT head, high byte first, so at 140 in the file.
        EXPECT_EQ(GetU16BE(after, 100 + 40), c.after);
        // The checksum is the first two bytes of the section and sums the bytes from 102 to the
        // section's end. It leaves itself out, but includes the version, so a bump without a new
        // sum would make the file invalid.
        EXPECT_EQ(GetU16BE(after, 100), SumBytes16(after, 102, 100 + 752704));
        EXPECT_TRUE(after.substr(140 + 2) == bytes.substr(140 + 2)); // the rest is as it was
        EXPECT_EQ(ValidateMedFile(path.c_str(), '0', kHeaderId, nullptr, nullptr), 0);
    }
}

TEST(BumpMitVersion, HostileHeadersChangeNothing) {
    std::string folder = MakeScratchFolder("bump");
    // The second case wraps in 32 bits: 0xFFFFFF00 + 0x200 becomes 0x100, which looks like a place
    // inside the file. The third has a section of 40 bytes, too small for the 64-byte head and
    // ending before a version at byte 40.
    struct Case {
        const char* what;
        std::string bytes;
        int expected;
    } cases[] = {
        {"section beyond the end", ValidMed().MitOffsetSize(100, 0xFFFFFFFFu).Build(), 34},
        {"offset + size wraps", ValidMed().MitOffsetSize(0xFFFFFF00u, 0x200).Build(), 34},
        {"section smaller than a head", ValidMed().MitOffsetSize(100, 40).Build(), 34},
        {"header cut short", ValidMed().Build().substr(0, 70), 34},
    };
    for (const Case& c : cases) {
        std::string path = Write(folder, "h.med", c.bytes);
        EXPECT_EQ(BumpMitVersion(path.c_str()), c.expected) << c.what;
        // Version and checksum are two separate fields, so the bounds must be settled before
        // either is written.
        EXPECT_TRUE(ReadFileBytes(path) == c.bytes) << c.what;
    }
    EXPECT_EQ(BumpMitVersion((folder + "none.med").c_str()), 31);
    EXPECT_FALSE(Exists(folder + "none.med"));
}
