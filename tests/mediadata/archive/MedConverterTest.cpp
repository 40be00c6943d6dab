/*
 * Runs the converter on real files and checks its return codes, its verdicts and the bytes it
 * writes. Most conversion tests share one path: change fields of a World, let Install put the
 * files on disk, call Convert, then take the resulting archive apart with ReadConverted and the
 * section and record helpers. Changes made after Install reach the disk only through another
 * Install or a direct write. The later tests call the info file and CLIP functions directly on
 * small files made for them. Result codes and verdicts are checked separately, because a result of
 * 0 can also mean that there was nothing to convert.
 */
#include "mediadata/archive/MedConverter.h"

#include "base/CodeTables.h"
#include "mediadata/archive/ArchiveReaderFile.h"
#include "mediadata/MedFile.h"

#include "tests/support/ArchiveBuilders.h"
#include "tests/support/ClipBuilders.h"
#include "tests/support/ConverterWorld.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

constexpr const char* kModel = kConverterModel;
constexpr const char* kTargetHeader = kConverterTargetHeader;
constexpr uint32_t kUserId = kConverterUserId;
constexpr uint16_t kUserClipId = kConverterUserClipId;
constexpr uint32_t kBaseId = kConverterBaseId;
const std::vector<std::string>& kRows = kConverterRows;

// Reads two bytes, low byte first. The casts to uint8_t keep a signed char of 0x80 or more from
// spreading ones into the high bits. Bytes 0x90 0x02 give 0x0290, which is 656.
uint16_t U16LE(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                                 (static_cast<uint8_t>(b[at + 1]) << 8));
}

// Also true for a folder, which the checks on the work folder rely on. Any failure to read the
// attributes counts as not there.
bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The first record of clip data, read from the layout: block 2 follows block 1 at 256.
std::string FirstClipRecord(const std::string& clip) {
    // The length of block 1 stands at 36 and that of block 2 in its bytes 4 to 7. The payload
    // begins 8 bytes into the block, so the record offsets used in the tests count from there and
    // not from the start of the file.
    const size_t block2 = 256 + GetU32LE(clip, 32 + 4);
    return clip.substr(block2 + 8, GetU32LE(clip, block2 + 4));
}

// Name slots are 64 bytes wide and begin at byte 46 of the record, so slot 12 begins at 46 + 768 =
// 814. A name that fills its slot has no terminator; find then gives npos and all 64 bytes are
// returned.
std::string NameSlot(const std::string& record, size_t slot) {
    std::string name = record.substr(46 + 64 * slot, 64);
    return name.substr(0, name.find('\0'));
}

// The converter's world with its run.
struct World : ConverterWorld {
    // The converter lives only for this call, so it is already destroyed when a caller looks for
    // leftovers in the temp folder. An empty destination is handed on as a null pointer, for runs
    // where only the result and the verdict matter.
    int Convert(const std::string& destination, int* verdict) {
        MedConverter converter(program.c_str());
        return converter.ConvertMed(
            archive.c_str(), destination.empty() ? nullptr : destination.c_str(), kModel, verdict);
    }
};

// The converted archive as parsed, with its media file written out for the readers.
struct Converted {
    ParsedArchive archive;
    std::string med, medPath;
};

// Leaves med empty when the archive has no user.med, so later reads of the sections would have
// nothing to work on. The media file is written into the given folder as converted.med, which adds
// one file to any count taken there afterwards.
Converted ReadConverted(const std::string& path, const std::string& folder) {
    Converted c;
    c.archive = ParseArchive(ReadFileBytes(path));
    for (const ParsedArchiveEntry& e : c.archive.entries)
        if (e.path == u"user.med")
            c.med = e.content;
    c.medPath = folder + "converted.med";
    WriteFileBytes(c.medPath, c.med);
    return c;
}

// The header holds the section's offset at byte 49 and its length at byte 53, both low byte first.
// Taking both from the header keeps the helper right for a section that does not start directly
// behind it.
std::string MitSectionOf(const std::string& med) {
    return med.substr(GetU32LE(med, 49), GetU32LE(med, 53));
}

// Offset and length stand at 65 and 69. Both are 0 in a file without this section, which makes the
// result an empty string.
std::string ClipSectionOf(const std::string& med) {
    return med.substr(GetU32LE(med, 65), GetU32LE(med, 69));
}

// Gives year, month and day with two digits each, 8 characters in all, to match the two 8-byte
// date fields at 23 and 31 of the media file header. Local time is used, not UTC.
std::string Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", now.wYear % 100, now.wMonth, now.wDay);
    return text;
}

// One row of a verdict table. The change is applied to a fresh World before Install, so it can
// alter whatever goes into the files; result is the return code and verdict the value written
// through the pointer.
struct VerdictCase {
    const char* what;
    std::function<void(World&)> change;
    int result, verdict;
};

// Builds a new World for each case so that no change carries over to the next one. The verdict
// starts at -1, a value no case expects, so a verdict that was not written shows up as a failure.
void ExpectVerdicts(const std::vector<VerdictCase>& cases) {
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        c.change(world);
        world.Install();
        int verdict = -1;
        EXPECT_EQ(world.Convert("", &verdict), c.result);
        EXPECT_EQ(verdict, c.verdict);
        // Nothing of the work stays behind.
        EXPECT_FALSE(Exists(ProcessTempFolder() + "MedConv"));
    }
}

// In these cases verdict 0 means the archive can be converted, 1 that it is refused and 2 that it
// already suits the model. The outcome depends on where the header id, or its first four
// characters as the model code, is found in the info lines.
TEST(MedConverter, VerdictsOfTheConversionTable) {
    ExpectVerdicts({
        {"made for the target", [](World& w) { w.archiveHeaderId = kTargetHeader; }, 0, 2},
        {"listed, other model code", [](World&) {}, 0, 0},
        {"listed, same model code",
         [](World& w) {
             // This header differs from the target's TX10HEAD but shares the code TX10. The
             // Conversion line lists it, yet the expected verdict is 2 and not 0, so being listed
             // does not by itself lead to a conversion.
             w.archiveHeaderId = "TX10OLDH";
             w.prnInfo.push_back({"Conversion2", "TX10OLDH"});
         },
         0, 2},
        {"model code listed", [](World& w) { w.archiveHeaderId = "SR30ABCD"; }, 0, 0},
        {"model code also in an earlier value of another key",
         [](World& w) {
             // The PortName line is put in front and holds SR40 too. A search that stopped at the
             // first line with that text would end at the wrong key and miss the Conversion2 line
             // behind it.
             w.archiveHeaderId = "SR40ABCD";
             w.prnInfo.insert(w.prnInfo.begin(), {"PortName", "SR40 bridge"});
             w.prnInfo.push_back({"Conversion2", "SR40"});
         },
         0, 0},
        {"model code only in another key",
         [](World& w) {
             // The code is found, but under a key that is no Conversion line. This has its own
             // result, 0xffff, apart from the 65543 for a header that no line mentions.
             w.archiveHeaderId = "SR50ABCD";
             w.prnInfo.push_back({"PortName", "SR50 bridge"});
         },
         0xffff, 1},
        {"not listed", [](World& w) { w.archiveHeaderId = "ZZ99HEAD"; }, 65543, 1},
        {"Conversion line behind byte 4096",
         [](World& w) {
             // The comment of 5000 characters pushes the Conversion2 line past byte 4096. Reading
             // just the first 4096 bytes of the info file would report this header as not listed.
             w.archiveHeaderId = "SR60HEAD";
             w.prnInfo.push_back({"Comment", std::string(5000, 'c')});
             w.prnInfo.push_back({"Conversion2", "SR60HEAD"});
         },
         0, 0},
    });
}

// Bytes 4 to 7 of the archive's record, high byte first, name the base medium it was made from.
// These cases make that medium unknown to the target, or disturb the info lines, entries and
// reference file the conversion needs. Element 2 of prnInfo is the BaseMEDName line, so lines
// added by a case go behind it.
TEST(MedConverter, VerdictsOfTheBaseMediumAndTheFiles) {
    ExpectVerdicts({
        {"base medium replaced",
         [](World& w) {
             // The pair becomes a line that maps medium 0x00C8 to 0x0200. With the ink level left
             // as it is, the replacement is taken and the conversion goes ahead.
             PutU32BE(w.archiveRecord, 4, 0x00C8);
             w.prnInfo.push_back({"ReplaceMed1,0x00C8", "0x0200"});
         },
         0, 0},
        {"replacement behind a gap in the numbering",
         [](World& w) {
             // ReplaceMed1 is for another medium and ReplaceMed2 does not exist. The numbers are
             // followed upwards until one is missing, so the fitting ReplaceMed3 is not reached
             // and the base medium counts as missing.
             PutU32BE(w.archiveRecord, 4, 0x00C8);
             w.prnInfo.push_back({"ReplaceMed1,0x0111", "0x0200"});
             w.prnInfo.push_back({"ReplaceMed3,0x00C8", "0x0200"});
         },
         0x10000, 1},
        {"base medium missing, CLIP section, ink level 0",
         [](World& w) {
             PutU32BE(w.archiveRecord, 4, 0x00C8);
             // Ink level 0 asks for the base medium's own CLIP record instead of a reference
             // medium. With a CLIP section to convert, the listed replacement does not help and
             // the archive is refused.
             w.archiveRecord[404] = 0;
             w.prnInfo.push_back({"ReplaceMed1,0x00C8", "0x0200"});
         },
         0x10000, 1},
        {"base medium missing, no CLIP section, ink level 0",
         [](World& w) {
             PutU32BE(w.archiveRecord, 4, 0x00C8);
             w.archiveRecord[404] = 0;
             // The single difference from the case before. Without a CLIP section no CLIP record
             // has to be found, so the replacement is enough.
             w.archiveClip = false;
             w.prnInfo.push_back({"ReplaceMed1,0x00C8", "0x0200"});
         },
         0, 0},
        {"base medium missing, no replacement",
         [](World& w) { PutU32BE(w.archiveRecord, 4, 0x00C8); }, 0x10000, 1},
        {"BaseMEDName behind blanks", [](World& w) { w.prnInfo[2].second = "   TX10BASE.med"; }, 0,
         0},
        {"BaseMEDName empty", [](World& w) { w.prnInfo[2].second = ""; }, 65544, 1},
        {"entry in a sub-folder",
         [](World& w) {
             w.entries.push_back({u"icc/c.icc", "c"});
         },
         65540, 1},
        {"name the code page cannot show",
         [](World& w) {
             w.entries.push_back({u"\u4e00.icc", "c"});
         },
         65549, 1},
        {"second media file",
         [](World& w) {
             w.entries.push_back({u"more.med", "m"});
         },
         65549, 1},
        {"reference CLIP file missing", [](World& w) { w.referenceName.clear(); }, 65539, 1},
        {"model without prn_info: vlr_info and the default reference name in Custom",
         [](World& w) {
             // The same lines move from prn_info to vlr_info, and the reference file gets its
             // default name below Custom. That folder is created here, before Install, because
             // creating a file does not create the folder it is named in.
             w.writePrnInfo = false;
             w.vlrInfo = w.prnInfo;
             w.referenceName = "Custom\\QZWTX10U.cip";
             CreateDirectoryA((w.program + "Custom").c_str(), nullptr);
             w.baseName = "TX10BASE.med";
         },
         0, 0},
    });
}

// The return code is 0 although no file appears at the destination. A caller has to look at the
// verdict to learn whether there is an output: 2 means the archive can be used as it is.
TEST(MedConverter, AnArchiveOfTheModelItselfIsNeitherConvertedNorWritten) {
    World world;
    world.archiveHeaderId = kTargetHeader;
    world.Install();
    const std::string destination = world.archives + "converted.am1";
    int verdict = -1;
    EXPECT_EQ(world.Convert(destination, &verdict), 0);
    EXPECT_EQ(verdict, 2);
    EXPECT_FALSE(Exists(destination));
}

// Entry names that lead out of the work folder and impossible entry lengths give 65549, while data
// that ends too early gives 65542. In all these cases the verdict is 1 and neither the temp folder
// nor the destination shows a new file.
TEST(MedConverter, HostileOrDamagedArchivesAreRefusedBeforeAnythingIsWritten) {
    std::string cut = ArchiveBuilder().Add("user.med", "media").Build();
    cut.resize(cut.size() - 2);
    struct Case {
        const char* what;
        std::string bytes;
        int result;
    } cases[] = {
        {"parent folder", ArchiveBuilder().Add("user.med", "m").Add("../evil.txt", "x").Build(),
         65549},
        {"deeper parent", ArchiveBuilder().Add("a/../../evil.txt", "x").Build(), 65549},
        {"drive path", ArchiveBuilder().Add("C:/evil.txt", "x").Build(), 65549},
        {"rooted path", ArchiveBuilder().Add("/evil.txt", "x").Build(), 65549},
        {"entry length below 32", ArchiveBuilder().Add("user.med", "m").EntryLength(0, 20).Build(),
         65549},
        {"index cut short", ArchiveBuilder().Add("user.med", "m").Build().substr(0, 660), 65542},
        {"contents cut short", cut, 65542},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        world.Install();
        // Replaces the archive that Install has just written, so it must come after it. The count
        // of temp files is taken next, so it covers only what the conversion itself leaves.
        WriteFileBytes(world.archive, c.bytes);
        const int before = CountFiles(ProcessTempFolder());
        int verdict = -1;
        EXPECT_EQ(world.Convert(world.archives + "out.am1", &verdict), c.result);
        EXPECT_EQ(verdict, 1);
        // An entry named ../evil.txt, unpacked below the work folder, would land at exactly this
        // path. The file count further down also catches a stray file with any other name in this
        // folder.
        EXPECT_FALSE(Exists(ProcessTempFolder() + "evil.txt"));
        EXPECT_FALSE(Exists(ProcessTempFolder() + "MedConv"));
        EXPECT_EQ(CountFiles(ProcessTempFolder()), before);
        EXPECT_FALSE(Exists(world.archives + "out.am1"));
    }
}

// Where each byte of the merged record comes from.
enum From { kArchive, kBase, kValue };
// One expected byte of the merged record. The value is read only for kValue and may be left out
// for the other two sources.
struct Field {
    size_t offset;
    From from;
    uint8_t value = 0;
};

TEST(MedConverter, ConvertsAnArchiveIntoAMediaFileOfTheTargetModel) {
    World world;
    world.Install();
    const std::string destination = world.archives + "converted.am1";
    // The two times enclose the conversion, so the time stamp of the entry must lie between them.
    // They are whole seconds, hence the checks below also accept equality.
    const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    int verdict = -1;
    ASSERT_EQ(world.Convert(destination, &verdict), 0);
    const uint32_t after = static_cast<uint32_t>(std::time(nullptr));
    EXPECT_EQ(verdict, 0);

    // The archive: header of the target, profiles gone, contents under a correct CRC.
    Converted c = ReadConverted(destination, world.archives);
    ASSERT_EQ(c.archive.error, "");
    EXPECT_EQ(c.archive.headerId, "TX10HEAD");
    EXPECT_EQ(c.archive.kind, '4');
    EXPECT_EQ(c.archive.names[1], u"User medium");
    ASSERT_EQ(c.archive.entries.size(), 1u);
    EXPECT_EQ(c.archive.entryCount, 1);
    EXPECT_EQ(c.archive.crc, Crc16Kermit(c.archive.allContents));
    EXPECT_EQ(c.archive.totalSize, ReadFileBytes(destination).size());
    const ParsedArchiveEntry& medEntry = c.archive.entries[0];
    EXPECT_GE(medEntry.written, before);
    EXPECT_LE(medEntry.written, after);
    EXPECT_EQ(medEntry.created, medEntry.written);
    EXPECT_EQ(medEntry.listedSize, c.med.size());
    // The test's own parser has already read the archive; this lets the program's reader judge it
    // as well, so a mistake shared by builder and parser would not go unnoticed.
    ArchiveFileReader reader;
    EXPECT_EQ(reader.Open(destination.c_str()), kArchiveReadOk);

    // The media file: a valid mini file of the target, made today.
    int region = 0;
    MedFileHeader header;
    ASSERT_EQ(ValidateMedFile(c.medPath.c_str(), '1', kTargetHeader, &region, &header), 0);
    EXPECT_EQ(region, GetRegionId("US"));
    const std::string h(reinterpret_cast<const char*>(header.bytes), 100);
    EXPECT_EQ(h.substr(23, 8), Today());
    EXPECT_EQ(h.substr(31, 8), Today());
    EXPECT_EQ(h.substr(43, 3), "001");
    EXPECT_EQ(h[46], '1');

    // Its one record: the target's base medium with the user medium's own fields.
    const std::string mit = MitSectionOf(c.med);
    EXPECT_EQ(GetU16BE(mit, 34), 1);
    // A section is a head of 64 bytes followed by records of 5880 bytes. Its full size is 752704 =
    // 64 + 128 * 5880, and it is kept even though just one record is filled.
    const std::string merged = mit.substr(64, 5880);
    const std::string a = world.archiveRecord, n = BaseRecord(kBaseId, 7);
    // Many offsets stand on both sides of a point where the source changes: 371 comes from the
    // archive and 372 from the base medium, 3144 is a single base byte between two archive bytes.
    // A copied range that is one byte too long or too short therefore touches a listed offset.
    const Field fields[] = {
        {2, kArchive},    {3, kArchive},    {6, kArchive},    {8, kValue, 0},   {9, kValue, 50},
        {11, kArchive},   {12, kArchive},   {131, kArchive},  {172, kArchive},  {211, kArchive},
        {292, kArchive},  {371, kArchive},  {372, kBase},     {379, kBase},     {380, kValue, 0},
        {383, kValue, 0}, {384, kArchive},  {399, kArchive},  {400, kBase},     {401, kBase},
        {402, kValue, 1}, {403, kBase},     {404, kArchive},  {405, kBase},     {406, kValue, 31},
        {407, kBase},     {408, kBase},     {409, kBase},     {410, kBase},     {411, kArchive},
        {412, kArchive},  {413, kArchive},  {414, kBase},     {415, kValue, 1}, {416, kBase},
        {417, kBase},     {418, kBase},     {424, kBase},     {425, kBase},     {426, kBase},
        {427, kBase},     {428, kArchive},  {429, kArchive},  {430, kArchive},  {3143, kArchive},
        {3144, kBase},    {3145, kArchive}, {4937, kArchive}, {4938, kArchive}, {4939, kArchive},
        {4940, kBase},    {4942, kBase},    {4943, kArchive}, {4945, kArchive}, {4946, kBase},
        {5879, kBase},
    };
    for (const Field& f : fields) {
        const uint8_t expected = f.from == kArchive ? static_cast<uint8_t>(a[f.offset])
                                 : f.from == kBase  ? static_cast<uint8_t>(n[f.offset])
                                                    : f.value;
        EXPECT_EQ(static_cast<uint8_t>(merged[f.offset]), expected) << "byte " << f.offset;
    }

    // Its CLIP record: reference medium 0x0103 (ink level 3, byte 405 = 1), taking the user
    // medium's CLIP id, kind, MIT link and names.
    const std::string clip = ClipSectionOf(c.med);
    // The CLIP section follows the MIT section without a gap: a header of 100 bytes plus 752704
    // gives offset 752804.
    EXPECT_EQ(GetU32LE(c.med, 65), 100u + 752704u);
    const std::string record = FirstClipRecord(clip);
    // Slot 12 carries a tag that names the medium a record was built for. The conversion leaves it
    // alone, so it tells which record was copied even after the ids have been replaced.
    EXPECT_EQ(NameSlot(record, 12), "ref0103");
    EXPECT_EQ(U16LE(record, 0), kUserClipId);
    EXPECT_EQ(static_cast<uint8_t>(record[3]), 50);
    EXPECT_EQ(U16LE(record, 4), kUserId);
    for (size_t row = 0; row < kRows.size(); ++row)
        EXPECT_EQ(NameSlot(record, row), "user-" + kRows[row]) << row;
    // The flags are four bytes at offset 6 of the record, and each bit is tested alone so that the
    // check does not depend on the others. Bit 0x10 must be clear for a medium that is shown.
    const uint32_t flags = GetU32LE(record, 6);
    EXPECT_EQ(flags & 0x04, 0x04u); // borderless 0
    EXPECT_EQ(flags & 0x100, 0x100u);
    EXPECT_EQ(flags & 0x10, 0u); // shown
    EXPECT_EQ(U16LE(record, 16), 656);
    EXPECT_EQ(U16LE(record, 20), 15);
}

// The reference medium's code is made of byte 405 and the ink level, two digits each: 1 and 3 give
// 0x0103, 1 and 5 give 0x0105. Flag 0x20000 on the base medium, set here as 0x20010, raises the
// level part by 0x10, so 0x0103 becomes 0x0113. Ink level 0 uses the base medium's own record
// instead.
TEST(MedConverter, TheCLIPRecordOfTheConvertedMedium) {
    struct Case {
        const char* what;
        std::function<void(World&)> change;
        std::string source; // tag of the record that was re-identified
        uint16_t field16;
        uint8_t byte414;
    } cases[] = {
        {"reference medium of the level", [](World&) {}, "ref0103", 656, 0x5E},
        {"level shifted by the base medium's flag 0x20000",
         [](World& w) { w.baseClipFlags = 0x20010; }, "ref0113", 656, 0x5E},
        {"ink level 5 at byte 405 = 1", [](World& w) { w.archiveRecord[404] = 5; }, "ref0105", 656,
         0x5E},
        {"ink level 0: the base medium's own record", [](World& w) { w.archiveRecord[404] = 0; },
         "base0200", 656, 0x5E},
        {"base medium 99",
         [](World& w) {
             // The id is written as decimal 99. This is the one case with other expected values:
             // 111 instead of 656 in field 16 of the CLIP record, and 4 instead of 0x5E in byte
             // 414 of the MIT record.
             PutU32BE(w.archiveRecord, 4, 99);
             w.archiveRecord[404] = 0;
         },
         "base0099", 111, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        c.change(world);
        world.Install();
        const std::string destination = world.archives + "converted.am1";
        int verdict = -1;
        ASSERT_EQ(world.Convert(destination, &verdict), 0);
        Converted converted = ReadConverted(destination, world.archives);
        ASSERT_EQ(ValidateMedFile(converted.medPath.c_str(), '1', kTargetHeader, nullptr, nullptr),
                  0);
        const std::string record = FirstClipRecord(ClipSectionOf(converted.med));
        EXPECT_EQ(NameSlot(record, 12), c.source);
        EXPECT_EQ(U16LE(record, 0), kUserClipId);
        EXPECT_EQ(U16LE(record, 4), kUserId);
        EXPECT_EQ(U16LE(record, 16), c.field16);
        EXPECT_EQ(U16LE(record, 20), 15);
        EXPECT_EQ(static_cast<uint8_t>(MitSectionOf(converted.med)[64 + 414]), c.byte414);
    }
}

// A missing section is shown by offset and length both being 0. The file then ends right behind
// the MIT section, at 100 + 752704 = 752804 bytes, and must still pass validation.
TEST(MedConverter, AMediumWithoutCLIPSectionConvertsWithoutOne) {
    World world;
    world.archiveClip = false;
    world.Install();
    const std::string destination = world.archives + "converted.am1";
    int verdict = -1;
    ASSERT_EQ(world.Convert(destination, &verdict), 0);
    Converted c = ReadConverted(destination, world.archives);
    ASSERT_EQ(ValidateMedFile(c.medPath.c_str(), '1', kTargetHeader, nullptr, nullptr), 0);
    EXPECT_EQ(GetU32LE(c.med, 65), 0u);
    EXPECT_EQ(GetU32LE(c.med, 69), 0u);
    EXPECT_EQ(c.med.size(), 100u + 752704u);
}

TEST(MedConverter, ReadsSectionsWhereTheHeadersPutThem) {
    // Both files carry their MIT section behind a gap; the written file has none.
    World world;
    // The media file header is 100 bytes long, so 164 leaves a gap of 64 bytes and 300 one of 200.
    // The two differ so that using one file's offset for the other would read the wrong bytes.
    world.archiveMitOffset = 164;
    world.baseMitOffset = 300;
    world.Install();
    const std::string destination = world.archives + "converted.am1";
    int verdict = -1;
    ASSERT_EQ(world.Convert(destination, &verdict), 0);
    Converted c = ReadConverted(destination, world.archives);
    ASSERT_EQ(ValidateMedFile(c.medPath.c_str(), '1', kTargetHeader, nullptr, nullptr), 0);
    EXPECT_EQ(GetU32LE(c.med, 49), 100u);
    const std::string merged = MitSectionOf(c.med).substr(64, 5880);
    // Bytes 0 to 3 come from the archive's record and bytes 400 and 401 from the base record, so
    // these two checks show that both files were read at their own offsets.
    EXPECT_EQ(merged.substr(0, 4), world.archiveRecord.substr(0, 4));
    EXPECT_EQ(merged.substr(400, 2), BaseRecord(kBaseId, 7).substr(400, 2));
    EXPECT_EQ(NameSlot(FirstClipRecord(ClipSectionOf(c.med)), 12), "ref0103");
}

// Bytes 0 and 1 of the MIT section hold a 16-bit sum over all bytes behind them. A sum of 0 is a
// legal result and must not be mistaken for a missing one. The test converts once to learn the
// sum, raises the record by what is missing to 65536 and converts again.
TEST(MedConverter, AMediaFileWhoseImageSumsToZeroConverts) {
    World world;
    world.Install();
    const std::string first = world.archives + "first.am1";
    int verdict = -1;
    ASSERT_EQ(world.Convert(first, &verdict), 0);
    const std::string mit = MitSectionOf(ReadConverted(first, world.archives).med);
    // Raise calibration bytes, which go over unchanged, until the image sums to 0.
    uint32_t missing = (65536u - SumBytes16(mit, 2, mit.size())) % 65536u;
    // With nothing missing the loop below would change no byte, and the second conversion would
    // only repeat the first.
    ASSERT_NE(missing, 0u);
    // Spreads the amount in steps of up to 200: a sum of 65000 lacks 536, which goes into three
    // bytes as 200, 200 and 136. The largest amount, 65535, needs 328 bytes, up to offset 3483.
    // Each byte must be at most 55 beforehand when 200 is added, or it would wrap and the sum
    // would miss its goal.
    for (size_t i = 3156; missing > 0; ++i) {
        const uint32_t add = missing < 200 ? missing : 200;
        world.archiveRecord[i] =
            static_cast<char>(static_cast<uint8_t>(world.archiveRecord[i]) + add);
        missing -= add;
    }
    world.Install();
    const std::string second = world.archives + "second.am1";
    ASSERT_EQ(world.Convert(second, &verdict), 0);
    Converted c = ReadConverted(second, world.archives);
    EXPECT_EQ(GetU16BE(MitSectionOf(c.med), 0), 0);
    EXPECT_EQ(ValidateMedFile(c.medPath.c_str(), '1', kTargetHeader, nullptr, nullptr), 0);
}

// Source and destination are the same path here, so the old archive may be replaced only once the
// new one is complete. The first half also passes a null verdict, which a caller may do when the
// return code is enough.
TEST(MedConverter, ConvertsInPlaceOrLeavesTheArchiveAsItWas) {
    World world;
    world.Install();
    ASSERT_EQ(world.Convert(world.archive, nullptr), 0);
    Converted c = ReadConverted(world.archive, world.archives);
    EXPECT_EQ(c.archive.headerId, "TX10HEAD");
    EXPECT_EQ(c.archive.entryCount, 1);
    ASSERT_EQ(c.archive.entries.size(), 1u);
    EXPECT_EQ(c.archive.entries[0].path, u"user.med");
    EXPECT_EQ(c.archive.crc, Crc16Kermit(c.archive.allContents));
    ArchiveFileReader reader;
    EXPECT_EQ(reader.Open(world.archive.c_str()), kArchiveReadOk);
    reader.Close();
    EXPECT_EQ(CountFiles(world.archives), 2); // the archive and the copy read out here

    // Failures after the archive was unpacked leave it byte for byte as it was.
    struct Case {
        const char* what;
        std::function<void(World&)> change;
        bool holdOpen;
        int result;
    } cases[] = {
        {"held open by a program that does not let it be replaced", [](World&) {}, true, 65542},
        {"an index the writer refuses once it has begun",
         [](World& w) {
             // The number gives 200 different names of 149 characters. In UTF-16 that is 298 bytes
             // a name and 59600 bytes of names in the index, and the small contents keep the rest
             // of the archive out of the matter.
             for (int i = 0; i < 200; ++i) {
                 char name[16];
                 std::snprintf(name, sizeof name, "n%03d", i);
                 w.entries.push_back({Utf16(name + std::string(141, 'x') + ".txt"), "t"});
             }
         },
         false, 65549},
        {"no reference medium for the ink level", [](World& w) { w.archiveRecord[404] = 7; }, false,
         65548},
        // Levels of three digits make no code; cut to 16 bits they would name another medium.
        {"byte 405 of 100",
         [](World& w) {
             // The digits 100 and 03 joined read as 0x10003, whose low 16 bits are 0x0003. That
             // medium is added to the reference file, so a code cut to 16 bits would find it and
             // the conversion would wrongly succeed.
             w.archiveRecord[405] = 100;
             w.referenceMedia.push_back(0x0003);
         },
         false, 65542},
        {"byte 405 of 254",
         [](World& w) {
             // Here the digits 254 and 03 give 0x25403, and the low 16 bits are 0x5403, again a
             // medium that is present.
             w.archiveRecord[405] = static_cast<char>(254);
             w.referenceMedia.push_back(0x5403);
         },
         false, 65542},
        {"ink level 100",
         [](World& w) {
             // The digits 01 and 100 give 0x01100, which fits into 16 bits without a cut. So the
             // number of digits has to be checked, not just the size of the code.
             w.archiveRecord[404] = 100;
             w.referenceMedia.push_back(0x1100);
         },
         false, 65542},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World failing;
        c.change(failing);
        failing.Install();
        const std::string original = ReadFileBytes(failing.archive);
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.holdOpen) {
            // Sharing only reads lets the converter open and unpack the archive but denies
            // writing, renaming and deleting it. The failure therefore comes at the very end, when
            // the result should take the archive's place.
            held = CreateFileA(failing.archive.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        int verdict = -1;
        EXPECT_EQ(failing.Convert(failing.archive, &verdict), c.result);
        EXPECT_EQ(verdict, 1);
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        EXPECT_EQ(ReadFileBytes(failing.archive), original);
        // Just the archive itself may be left, so a half-written result or a backup copy beside it
        // would fail here.
        EXPECT_EQ(CountFiles(failing.archives), 1);
    }
}

TEST(MedConverter, AMiniFileOfABaseMediumThatIsNotThereIsRefused) {
    World world;
    world.Install();
    // This converter stays alive through the test because the mini file goes into its work folder,
    // which is gone after a complete Convert. CheckArchive has to run first; it unpacks the
    // archive into that folder.
    MedConverter converter(world.program.c_str());
    int verdict = -1;
    ASSERT_EQ(converter.CheckArchive(world.archive.c_str(), kModel, &verdict), 0);
    const std::string base = world.program + "TX10\\TX10BASE.med";
    const std::string out = ProcessTempFolder() + "MedConv\\mini.med";
    EXPECT_EQ(converter.BuildMiniMedFromBase(base.c_str(), 0x4242, out.c_str(), true), 65549);
    EXPECT_FALSE(Exists(out));
    // Medium 0x0201 is not the base medium the other tests use, so the record and the name tag
    // compared below show that the file was searched by id.
    ASSERT_EQ(converter.BuildMiniMedFromBase(base.c_str(), 0x0201, out.c_str(), true), 0);
    const std::string mini = ReadFileBytes(out);
    EXPECT_EQ(mini[46], '1');
    EXPECT_EQ(mini.substr(43, 3), "001");
    EXPECT_EQ(mini.substr(15, 8), kTargetHeader);
    const std::string mit = MitSectionOf(mini);
    ASSERT_EQ(mit.size(), 752704u);
    EXPECT_EQ(GetU16BE(mit, 34), 1);
    EXPECT_EQ(mit[36], 0);
    EXPECT_EQ(mit[37], 1);
    EXPECT_EQ(mit.substr(64, 5880), BaseRecord(0x0201, 8));
    // Everything behind the single record, 746760 bytes, must be zero, so no record of the base
    // file's other media is carried along.
    EXPECT_EQ(mit.substr(64 + 5880), std::string(752704 - 64 - 5880, '\0'));
    EXPECT_EQ(NameSlot(FirstClipRecord(ClipSectionOf(mini)), 12), "base0201");
    // Its working files are gone; the unpacked archive and the mini file stay.
    for (const char* name : {"miniMit.tmp", "BaseClip.tmp", "miniClip2.tmp"})
        EXPECT_FALSE(Exists(ProcessTempFolder() + "MedConv\\" + name)) << name;
}

// A key matches as the beginning of a line, and the first such line wins, so the second
// BaseMEDName is ignored. Keys that end in a comma keep ReplaceMed1 apart from ReplaceMed10.
// Blanks and tabs before the value and the carriage return behind it are dropped, and an empty
// value gets the same code as a missing key.
TEST(MedConverterInfo, ReadInfoValueTakesTheFirstLineThatBeginsWithTheKey) {
    const std::string folder = MakeScratchFolder("info");
    const std::string file = folder + "prn_info";
    const std::string longValue = std::string(30, 'v');
    // The line of "Late" stands across byte 4096; "Later" behind it.
    std::string text = "BaseMEDName,  \t base.med\r\nReplaceMed1,0x00C8,0x0200\n"
                       "ReplaceMed10,0x0001,0x0002\nEmpty,\nBaseMEDName,second.med\n";
    // The padding makes the text 4087 bytes long whatever stands before it. The line of Late then
    // begins at 4087 and its value covers 4092 to 4121, so four of its characters lie before byte
    // 4096 and 26 from there on.
    text += "Pad," + std::string(4096 - text.size() - 4 - 10, 'p') + "\n";
    text += "Late," + longValue + "\nLater,found\n";
    WriteFileBytes(file, text);
    struct Case {
        const char* key;
        int result;
        // Null stands for longValue, which is not a constant the table could spell out.
        const char* value;
    } cases[] = {
        {"BaseMEDName", 0, "base.med"},
        {"ReplaceMed1,", 0, "0x00C8,0x0200"},
        {"ReplaceMed10,", 0, "0x0001,0x0002"},
        {"Late", 0, nullptr},
        {"Later", 0, "found"},
        {"Empty", 65544, ""},
        {"Missing", 65544, ""},
        {"", 65538, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Starts with old text to show that a failed search also empties the value rather than
        // leaving it as it was.
        CString value = "old";
        EXPECT_EQ(MedConverter::ReadInfoValue(file.c_str(), c.key, value), c.result);
        EXPECT_STREQ(value, c.value ? c.value : longValue.c_str());
    }
    CString value;
    // A file that cannot be found gives the same code as an empty key, while a file that exists
    // but is empty has its own.
    EXPECT_EQ(MedConverter::ReadInfoValue((folder + "none").c_str(), "A", value), 65538);
    WriteFileBytes(folder + "empty", "");
    EXPECT_EQ(MedConverter::ReadInfoValue((folder + "empty").c_str(), "A", value), 65542);
}

// The text may stand anywhere in a line, and the part before the first comma is returned as the
// key. Lines whose key begins with a preferred word go first: SR20 gives Conversion1 with the list
// and DriverName without it. If no preferred line holds the text, the first line that does is
// used. A line without a comma is its own key, and an empty key counts as not found.
TEST(MedConverterInfo, FindInfoLineGivesTheKeyOfTheLineThatHoldsTheText) {
    const std::string file = MakeScratchFolder("info") + "prn_info";
    WriteFileBytes(file, "DriverName,Orvik SR20 driver\nMEDHeader,TX10HEAD\n"
                         "Conversion1,SR20HEAD\nno comma SR70\n,SR80\n");
    // The list carries no count, so the null pointer at its end is needed to stop the search.
    static const char* const kKeys[] = {"MEDHeader", "Conversion", nullptr};
    struct Case {
        const char* text;
        const char* const* preferred;
        int result;
        const char* key;
    } cases[] = {
        {"SR20", nullptr, 0, "DriverName"},
        {"SR20", kKeys, 0, "Conversion1"},
        {"TX10HEAD", kKeys, 0, "MEDHeader"},
        {"Orvik", kKeys, 0, "DriverName"},
        {"SR70", nullptr, 0, "no comma SR70"},
        {"SR80", nullptr, 65543, ""},
        {"SR99", kKeys, 65543, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CString key = "old";
        EXPECT_EQ(MedConverter::FindInfoLine(file.c_str(), c.text, key, c.preferred), c.result);
        EXPECT_STREQ(key, c.key);
    }
}

class MedConverterClip : public ::testing::Test {
protected:
    // The folder must stay the first member: members are initialised in the order of their
    // declaration, and the paths below are built from it.
    std::string folder = MakeScratchFolder("clipops");
    std::string clip = folder + "media.cip";
    std::string single = folder + "single.cip";
    std::string missing = folder + "missing.cip";
    std::string empty = folder + "empty.cip";

    // Writes three files; the path in missing is deliberately left without one. It can be called
    // again within a test to bring the files back to their first state.
    void SetUp() override {
        WriteFileBytes(clip, ClipOf({ClipMedium(0x31, 5, 0x0201, 0x10, "one"),
                                     ClipMedium(0x32, 6, 0x0202, 0x00, "two")}));
        WriteFileBytes(single, ClipDataOf({ClipMedium(0x31, 5, 0x0201, 0x10, "one")},
                                          {"JA", "EN", "FR", "IT", "DE", "ES", "KO", "SC"}));
        WriteFileBytes(empty, "");
    }
};

// The queries report trouble in different ways. The count and the search by MIT id answer 0 for a
// missing file, while the others return a code and hand the value out through a pointer.
TEST_F(MedConverterClip, QueriesAnswerFromTheFile) {
    EXPECT_EQ(MedConverter::GetClipMediaCount(clip.c_str()), 2);
    EXPECT_EQ(MedConverter::GetClipMediaCount(missing.c_str()), 0);
    EXPECT_EQ(MedConverter::GetClipMediaCount(empty.c_str()), 0);

    uint16_t id = 0xEEEE;
    EXPECT_EQ(MedConverter::GetClipMediaIdByIndex(clip.c_str(), 2, &id), 0);
    EXPECT_EQ(id, 0x32);
    // Indexes count from 1. One past the end is no error: the call returns 0 and sets the id to 0,
    // whereas index 0 is refused as a bad argument.
    EXPECT_EQ(MedConverter::GetClipMediaIdByIndex(clip.c_str(), 3, &id), 0);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(MedConverter::GetClipMediaIdByIndex(clip.c_str(), 0, &id), 65538);
    EXPECT_EQ(MedConverter::GetClipMediaIdByIndex(missing.c_str(), 1, &id), 65548);

    EXPECT_EQ(MedConverter::FindClipMediaByMitId(clip.c_str(), 0x0202), 0x32);
    EXPECT_EQ(MedConverter::FindClipMediaByMitId(clip.c_str(), 0x0999), 0);
    EXPECT_EQ(MedConverter::FindClipMediaByMitId(missing.c_str(), 0x0202), 0);

    uint32_t flags = 0xEEEE;
    EXPECT_EQ(MedConverter::GetClipMediaFlags(clip.c_str(), 0x31, &flags), 0);
    EXPECT_EQ(flags, 0x10u);
    EXPECT_EQ(MedConverter::GetClipMediaFlags(clip.c_str(), 0x77, &flags), 65548);
    EXPECT_EQ(MedConverter::GetClipMediaFlags(clip.c_str(), 0, &flags), 65538);
    EXPECT_EQ(MedConverter::GetClipMediaFlags(missing.c_str(), 0x31, &flags), 65540);
    // The marker is set again because an empty file is reported as success without writing the
    // flags. A caller must give the variable a value beforehand.
    flags = 0xEEEE;
    EXPECT_EQ(MedConverter::GetClipMediaFlags(empty.c_str(), 0x31, &flags), 0);
    EXPECT_EQ(flags, 0xEEEEu);

    // The id counts only in a clip of one medium; a row needs its code in the clip.
    char name[65];
    // On success the row itself is returned, and row 6 is KO in the list of eight codes, counted
    // from 0. Rows 8 and 9 lie behind the list and give -1, as does a negative row.
    EXPECT_EQ(MedConverter::GetClipMediaNameByLanguage(single.c_str(), 0x31, name, 6), 6);
    EXPECT_STREQ(name, "one-KO");
    EXPECT_EQ(MedConverter::GetClipMediaNameByLanguage(single.c_str(), 0x31, name, 8), -1);
    EXPECT_EQ(MedConverter::GetClipMediaNameByLanguage(single.c_str(), 0x31, name, 9), -1);
    EXPECT_EQ(MedConverter::GetClipMediaNameByLanguage(single.c_str(), 0x31, name, -1), -1);
    EXPECT_EQ(MedConverter::GetClipMediaNameByLanguage(clip.c_str(), 0x31, name, 1), 0);
}

// Bad arguments, such as an empty path, a null name or an id of 0, give 65538. A medium that is
// not in the clip gives 65548. An export from a missing file gives 65549.
TEST_F(MedConverterClip, MissingArgumentsAndFailedOperationsHaveTheirCodes) {
    const std::string out = folder + "out.cip";
    EXPECT_EQ(MedConverter::ExportClipMedia("", 0x31, out.c_str()), 65538);
    EXPECT_EQ(MedConverter::ExportClipMedia(clip.c_str(), 0, out.c_str()), 65538);
    EXPECT_EQ(MedConverter::ExportClipMedia(clip.c_str(), 0x31, ""), 65538);
    EXPECT_EQ(MedConverter::ExportClipMedia(missing.c_str(), 0x31, out.c_str()), 65549);
    EXPECT_EQ(MedConverter::ExportClipMedia(clip.c_str(), 0x77, out.c_str()), 65548);
    EXPECT_FALSE(Exists(out));
    EXPECT_EQ(MedConverter::ExportClipMedia(clip.c_str(), 0x32, out.c_str()), 0);
    // Exports the second medium, so a copy that simply took the first record would show the tag of
    // the other one.
    EXPECT_EQ(NameSlot(FirstClipRecord(ReadFileBytes(out)), 12), "two");

    const std::string before = ReadFileBytes(clip);
    EXPECT_EQ(MedConverter::ChangeClipMediaFlags("", 0x31, 4, 1), 65538);
    EXPECT_EQ(MedConverter::ShowClipMedia(clip.c_str(), 0, 1), 65538);
    EXPECT_EQ(MedConverter::SetClipMediaField16(clip.c_str(), 0, 1, nullptr), 65538);
    EXPECT_EQ(MedConverter::SetClipMediaField20("", 0x31, 1, nullptr), 65538);
    EXPECT_EQ(MedConverter::SetClipMediaIdAndKind(clip.c_str(), 0x31, 0, 9, 1), 65538);
    EXPECT_EQ(MedConverter::SetClipMediaIdAndKind(clip.c_str(), 0x31, 0x41, 0, 1), 65538);
    EXPECT_EQ(MedConverter::SetClipMediaIdAndKind(clip.c_str(), 0x31, 0x41, 9, 0), 65538);
    EXPECT_EQ(MedConverter::WriteClipMediaName(clip.c_str(), 0x31, nullptr, 0), 65538);
    EXPECT_EQ(MedConverter::WriteClipMediaName(clip.c_str(), 0x31, "x", 9), 65548);
    EXPECT_EQ(MedConverter::ChangeClipMediaFlags(clip.c_str(), 0x77, 4, 1), 65548);
    // None of the refused edits may have touched the file, not even those whose path and medium
    // were valid.
    EXPECT_EQ(ReadFileBytes(clip), before);
}

// Each edit runs twice, first while another handle blocks the file and then after it is closed.
// The first run must fail and change nothing; the second shows that only the block stood in the
// way. Expected values follow from the first medium: flags 0x10 with bit 4 set give 0x14, showing
// it clears 0x10, and the name AB read low byte first is 0x4241.
TEST_F(MedConverterClip, AnEditThatCannotBeSavedIsReportedAndLeavesTheFile) {
    struct Edit {
        const char* what;
        std::function<int()> run;
        size_t offset; // of the record's payload field it changes
        uint16_t value;
    } edits[] = {
        {"flags", [&] { return MedConverter::ChangeClipMediaFlags(clip.c_str(), 0x31, 4, 1); }, 6,
         0x14},
        {"shown", [&] { return MedConverter::ShowClipMedia(clip.c_str(), 0x31, 1); }, 6, 0},
        {"field 16",
         [&] { return MedConverter::SetClipMediaField16(clip.c_str(), 0x31, 656, nullptr); }, 16,
         656},
        {"field 20",
         [&] { return MedConverter::SetClipMediaField20(clip.c_str(), 0x31, 15, nullptr); }, 20,
         15},
        {"id and kind",
         [&] { return MedConverter::SetClipMediaIdAndKind(clip.c_str(), 0x31, 0x41, 9, 0x0301); },
         4, 0x0301},
        {"name", [&] { return MedConverter::WriteClipMediaName(clip.c_str(), 0x31, "AB", 3); },
         46 + 64 * 3, 0x4241},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        // The edit before this one has succeeded and changed the clip. After the id edit, for
        // example, medium 0x31 is called 0x41, and the name edit would no longer find it.
        SetUp();
        const std::string before = ReadFileBytes(clip);
        // Another program reads the file and does not let it be replaced or written.
        HANDLE held = CreateFileA(clip.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_EQ(e.run(), 65548);
        CloseHandle(held);
        EXPECT_EQ(ReadFileBytes(clip), before);
        // The three files from SetUp must be all there is, so a temporary copy left by the failed
        // save would be noticed.
        EXPECT_EQ(CountFiles(folder), 3);

        ASSERT_EQ(e.run(), 0);
        EXPECT_EQ(U16LE(FirstClipRecord(ReadFileBytes(clip)), e.offset), e.value);
    }
}

} // namespace
