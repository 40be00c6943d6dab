// Writes the seed inputs of every fuzz target, made by the tests' fixture builders from the
// formats themselves, into <folder>/<target>/:
//
//   fuzz-seeds <folder>
#include "fuzz/FuzzParts.h"
#include "tests/colour/CalibrationBuilders.h"
#include "tests/qrvagen/QrvagenFixtures.h"
#include "tests/support/ImageBuilders.h"
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/ClipBuilders.h"
#include "tests/support/Csc2Builders.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/MediaFileBuilders.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Set once by main before any seed function runs; Seed builds every path from it, so a seed
// written earlier would land under an empty folder name.
std::string g_folder;

// Writes one input as <folder>/<target>/<name>. The result of mkdir is not looked at, because many
// seeds share a target and its folder mostly exists already. mkdir makes one level only, so
// g_folder itself must be there first. A second run overwrites files of the same name, and a file
// that cannot be opened is passed over.
void Seed(const char* target, const std::string& name, const std::string& bytes) {
    std::string folder = g_folder + "/" + target;
    mkdir(folder.c_str(), 0755);
    std::string path = folder + "/" + name;
    // Binary mode and the explicit length keep zero bytes and line ends in the seed exactly as
    // built.
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// Copies by range, not as a C string, so zero bytes in the middle of an image survive.
std::string Str(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// ---- CLIP

ClipRecordBuilder Medium(uint16_t id, uint32_t flags) {
    ClipPriorityBuilder p;
    // The fields below are given only for pairs that these masks name: (1, 2) comes from
    // LevelMask(1, 2 | 8) and (4, 1) from LevelMask(4, 1). A field for a new pair needs its bit
    // here too.
    p.Key(1).Flags(0x100).QualityMask(1 | 4).LevelMask(1, 2 | 8).LevelMask(4, 1);
    p.LevelField(1, 2, 8, 2).LevelField(1, 2, 24, 1).LevelField(1, 2, 26, 1);
    p.ModeField(1, 2, 4, 0x11).ModeField(1, 2, 10, 1).ModeField(1, 2, 14, 1);
    p.ModeField(1, 2, 20, 1).ModeField(1, 2, 22, 2).ModeField(4, 1, 10, 2);
    ClipRecordBuilder r;
    r.Id(id).Kind(5).Flags(flags).PriorityMask(1 | 2).Name(0, "Seed").Name(1, "Seed EN");
    r.Priority(p);
    return r;
}

// An item whose stated size must agree with its stream: three literals and a near copy of five
// make the 8 passed to CompressedItem. The copy is longer than the three bytes before it, so it
// also reads bytes it has just written.
std::string CompressedSeedItem() {
    LzBitWriter w;
    w.Literal('c').Literal('s').Literal('c').Near(5, 3).End();
    return CompressedItem(w.Build(), 8);
}

// Fills the set it is given and returns that same set, so ClipData can pass f.Blocks() and ignore
// the result. The version changes two things that must stay in step: the length of block 15 (21
// bytes for 3.0, otherwise 73) and the form of the mode names.
ClipBlockSet& Blocks(ClipBlockSet& b, const std::vector<std::string>& records, bool version30) {
    b.Block(1, 1, "ABCD").Records(records).Block(17, 1, "S17!").Block(18, 1, "S18!");
    b.Block(13, 1, "thirteen").Block(15, 1, std::string(version30 ? 21 : 73, 'f'));
    b.ModeNames({{11, 12, "Draft"}, {21, 22, "Fine"}}, version30);
    b.Languages({"JA", "EN", "FR", "DE"});
    // The order matters to the clip_items seeds, which ask for items by a number counted from 1:
    // item 1 is the stored one, item 2 the compressed one.
    b.Items(4, {StoredItem("csc2 table"), CompressedSeedItem()});
    b.Items(5, {StoredItem("output gamma")});
    b.Items(6, {StoredItem("index")});
    b.Items(8, {StoredItem("res")});
    b.Items(9, {StoredItem("ed")});
    b.Items(14, {StoredItem("input gamma")});
    return b;
}

std::string ClipData(const std::string& version, const std::vector<std::string>& records,
                     const std::vector<uint16_t>& chunkIds = {}) {
    ClipFileBuilder f;
    f.Version(version);
    Blocks(f.Blocks(), records, version == "3.0");
    // Each chunk repeats a few block kinds of the main set with other contents ("chunk csc2"
    // against "csc2 table"), so a result shows which of the two it was read from. The id must be
    // that of a medium among the records for the chunk to belong to one.
    for (uint16_t id : chunkIds) {
        ClipBlockSet chunk;
        chunk.Block(1, 1, "chk1").Languages({"FR", "EN"});
        chunk.ModeNames({{31, 32, "Chunk"}}, version == "3.0");
        chunk.Items(4, {StoredItem("chunk csc2")});
        f.Chunk(ClipChunk(id, chunk));
    }
    return f.Build();
}

// Builds a few clip images once and reuses them for all the CLIP targets. The parts of each seed
// must stand in the order its target splits them, since JoinFuzzParts stores lengths but no names.
void ClipSeeds() {
    const std::string plain30 = ClipData("3.0", {Medium(0x10, 1).Build(), Medium(0x11, 0).Build()});
    // Medium 0x20 is the one with flag 0x08 and the one that gets a chunk; 0x10 stays without. The
    // seeds that ask for a chunk rely on this pairing.
    const std::string chunked30 =
        ClipData("3.0", {Medium(0x10, 1).Build(), Medium(0x20, 0x08).Build()}, {0x20});
    const std::string plain31 = ClipData("3.1", {Medium(0x40, 1).Build()});
    // A base ".med" without its MIT: the loader reads only its header and clip section.
    const std::string base30 = MedFileBuilder().Mit("").Clip(chunked30).Build();
    const std::string base31 = MedFileBuilder().Mit("").Clip(plain31).Build();
    // The empty last part means no base file. It adds no bytes of its own, but the first part
    // still gets its length prefix, so the split finds two parts.
    Seed("clip_image", "alone", JoinFuzzParts({plain30, ""}));
    Seed("clip_image", "chunk", JoinFuzzParts({chunked30, ""}));
    Seed("clip_image", "paired", JoinFuzzParts({plain30, base30}));
    Seed("clip_image", "v31", JoinFuzzParts({plain31, base31}));
    Seed("clip_load_ranges", "alone", JoinFuzzParts({plain30, ""}));
    Seed("clip_load_ranges", "chunk", JoinFuzzParts({chunked30, ""}));
    Seed("clip_load_ranges", "paired", JoinFuzzParts({plain30, base30}));
    Seed("clip_load_ranges", "v31", JoinFuzzParts({plain31, base31}));

    // Request: version bit, clip-file-first bit, chunk bit; media id; block; item.
    auto request = [](uint8_t how, uint16_t id, uint8_t block, uint16_t item) {
        // Six bytes, with the id and the item low byte first: request(4, 0x20, 4, 1) gives 04 20
        // 00 04 01 00. The braces build the string from single characters, so the zero bytes stay
        // in it.
        return std::string{static_cast<char>(how),     static_cast<char>(id),
                           static_cast<char>(id >> 8), static_cast<char>(block),
                           static_cast<char>(item),    static_cast<char>(item >> 8)};
    };
    // This request and the next set the clip-file-first bit and have no base file; the two after
    // them leave the bit clear and supply one.
    Seed("clip_items", "stored", JoinFuzzParts({request(2, 0x10, 4, 1), plain30, ""}));
    Seed("clip_items", "lz", JoinFuzzParts({request(2, 0x10, 4, 2), plain30, ""}));
    Seed("clip_items", "chunk", JoinFuzzParts({request(4, 0x20, 4, 1), chunked30, base30}));
    Seed("clip_items", "base31", JoinFuzzParts({request(1, 0x40, 14, 1), plain31, base31}));

    // Import, replace and export: the target holds 0x10 and 0x11, the source one medium.
    const std::string source = ClipData("3.0", {Medium(0x11, 1).Build()});
    // The operation is the first byte modulo 3, so import is a zero byte, which has to be built by
    // count because a literal would end at it. Medium 0x30 is not in the target, whereas the
    // source of the replace seed holds 0x11, which is.
    Seed(
        "clip_transfer", "import",
        JoinFuzzParts({std::string(1, '\0'), plain30, ClipData("3.0", {Medium(0x30, 1).Build()})}));
    Seed("clip_transfer", "replace", JoinFuzzParts({"\x01", plain30, source}));
    // Operation 2 with the id 0x0020, low byte first. The length 3 is needed to keep the closing
    // zero byte. The target part is empty because an export reads only the source.
    Seed("clip_transfer", "export", JoinFuzzParts({std::string("\x02\x20\x00", 3), "", chunked30}));

    // Edits: every editor once over the first or second medium, then the compaction.
    std::string edits;
    // One row for each editor, its number in the first column from 0 to 9, so the ten rows become
    // a 40-byte script. The compaction must stay last to run over what the other edits leave
    // behind.
    const uint8_t editList[][4] = {
        {0, 1, 0, 0}, {1, 0, 1, 0},    {2, 2, 0, 0},     {3, 1, 9, 5},     {4, 1, 3, 1},
        {5, 2, 3, 1}, {6, 1, 0x10, 1}, {7, 0, '0', '7'}, {8, 0, 'J', 'P'}, {9, 0, 0, 0}};
    // The explicit length 4 keeps the zero arguments, at which a plain append of characters would
    // stop.
    for (const auto& edit : editList)
        edits.append(reinterpret_cast<const char*>(edit), 4);
    Seed("clip_edit", "plain", JoinFuzzParts({edits, plain30}));
    Seed("clip_edit", "chunk", JoinFuzzParts({edits, chunked30}));
    Seed("clip_edit", "v31", JoinFuzzParts({edits, plain31}));

    LzBitWriter far;
    // The distances 300 and 260 are larger than the whole output of 0x30 = 48 bytes, so these
    // copies point back to before its start.
    far.Literal(1).Literal(2).Literal(3).Far(40, 300).ShortNear(2).ShortFar(260).End();
    // The target wants a two-byte size and then the bare stream. The ten bytes ahead of the stream
    // in the item are therefore dropped and 08 00, the size of the seed item, takes their place.
    Seed("clip_lz", "near", std::string("\x08\x00", 2) + CompressedSeedItem().substr(10));
    Seed("clip_lz", "far", std::string("\x30\x00", 2) + far.Build());
    // A body with short and long runs, a run past 255 and a lone escape byte.
    std::string body = "\x10\x00ab";
    // The target first encodes the whole input and decodes it back, so these runs exercise the
    // encoder as well as the decoder. 300 equal bytes cannot be counted in a single byte.
    body += std::string(300, 'z') + "\xFF" + std::string(3, '\0') + "cc";
    Seed("clip_rle", "runs", body);
}

// ---- colour

// Channel n of a csc2 table: a slow triangle wave over the 4,096 cells, so that every
// difference is small and a table of many channels stays a small input.
std::vector<std::vector<uint16_t>> Csc2Channels(size_t count, int top) {
    std::vector<std::vector<uint16_t>> channels(count);
    for (size_t n = 0; n < count; ++n)
        for (int k = 0; k < 16 * 16 * 16; ++k) {
            // The position in a wave of period 2 * top, moved by 37 cells for each channel so that
            // channels differ. With top 1023, positions 1022, 1023 and 1024 give 1022, 1023 and
            // 1022: neighbours differ by one and no value exceeds top.
            const int at = (k + 37 * static_cast<int>(n)) % (2 * top);
            channels[n].push_back(static_cast<uint16_t>(at < top ? at : 2 * top - at));
        }
    return channels;
}

void ColourSeeds() {
    // One table of each form and layout the decoders know, two of them of two channel groups,
    // each decoding to more than 64 KiB.
    const std::string stream6 = EncodeCsc2Stream(Csc2Code::Bits10, Csc2Channels(7, 1023));
    const std::string stream8 = EncodeCsc2Stream(Csc2Code::Bits12, Csc2Channels(4, 4095));
    const std::string stream23 = EncodeCsc2Stream(Csc2Code::Bits12, Csc2Channels(12, 4095));
    const std::string formA2 =
        BuildCsc2FormA(false, 7, 0x25, 0xA1B2C3D4, 0, EvenGridPositions(), stream6);
    const std::string formA3 =
        BuildCsc2FormA(true, 4, 0x30, 0x00C0FFEE, 0, EvenGridPositions(), stream8);
    const std::string formB3 =
        BuildCsc2FormB("002z", 12, 23, 0x36, 3, 0, 0x01020304, EvenGridPositions(), stream23);
    std::string groupHeader;
    // Gives 1, 4, 7 up to 238: all 80 bytes differ and none is zero or overflows, so a header read
    // at a wrong offset shows.
    for (int b = 0; b < 80; ++b)
        groupHeader += static_cast<char>(b * 3 + 1);
    const std::string image = BuildLayout4Image(
        3, 16, 1, 1, std::string("\x00\x25\x00\x00\x12\x34\x56\x78", 8) + std::string(8, '\x01'),
        groupHeader, {Csc2Channels(6, 1023)});
    const std::string formC = BuildCsc2FormC("0030", 3, 6, 16, 0x25, 4, 1, image);
    // The first part must equal an entry name for anything to be extracted. Here and in some seeds
    // below another entry stands in front, so the lookup has to go past a name that does not
    // match.
    Seed("colour_container", "plain",
         JoinFuzzParts({"x_std", BuildColorContainer({{"x_08", "gamma"}, {"x_std", "plain"}})}));
    Seed("colour_container", "formA2",
         JoinFuzzParts({"x_std", BuildColorContainer({{"x_std", formA2}})}));
    Seed("colour_container", "formA3",
         JoinFuzzParts({"x_std", BuildColorContainer({{"x_08", "gamma"}, {"x_std", formA3}})}));
    Seed("colour_container", "formB3",
         JoinFuzzParts({"x_std", BuildColorContainer({{"x_std", formB3}}, "0031")}));
    Seed("colour_container", "formC",
         JoinFuzzParts({"x_std", BuildColorContainer({{"x_std", formC}})}));

    // Twelve rows: 0 to 10 are measurements and 11 is the validation row. The general fill comes
    // first because the later calls replace parts of it; lightness then rises along each row from
    // 1000 at patch 0 to 9400 at patch 28.
    calib_tests::Chart chart(12);
    chart.FillLab(5000, 100, -100);
    for (size_t r = 0; r < 11; ++r)
        for (size_t p = 0; p < 29; ++p)
            chart.SetLab(r, p, static_cast<int16_t>(1000 + 300 * p), 0, 0);
    chart.SetGoodValidationRow(11);
    for (uint8_t outputs = 0; outputs < 3; ++outputs) {
        // The target reads these as 11 rows, 27 patches, target set 1, layout 0, mode 2 and the
        // choice of outputs. Values 0 to 2 of the last byte pick the single row, the table alone,
        // and the table with its intermediate; 3, the wrong size, is left to the fuzzer.
        std::string params{11, 27, 1, 0, 2, static_cast<char>(outputs)};
        Seed("colour_calibration", "chart" + std::to_string(outputs),
             JoinFuzzParts({params, Str(chart.bytes)}));
    }

    // A whole run of both steps for each model: an even chart with a good validation row
    // behind its header, the printer's current values and two flat sensor records.
    calib_tests::Chart evenChart(12);
    evenChart.FillLab(5000, 0, 0);
    for (size_t r = 0; r < 11; ++r)
        evenChart.SetLab(r, 6, static_cast<int16_t>(7000 + 100 * r), 0, 0);
    evenChart.SetGoodValidationRow(11);
    for (uint8_t flag : {0, 1}) {
        const std::string chartBlock = std::string(58, '\x01') + Str(evenChart.bytes);
        std::vector<uint8_t> level(128, 0);
        // A first value followed by steps of zero makes the record flat.
        level[0] = 180;
        const std::vector<uint8_t> record =
            calib_tests::BuildSensorRecord({{380, level}, {380, level}, {380, level}});
        // 360 bytes are 12 groups of 15 two-byte values, 480 are 16 such groups. The loop below
        // fills each group with 1000, 3000 and so on to 29000, then starts again.
        std::vector<uint8_t> copy(flag ? 360 : 480);
        for (size_t i = 0; i < copy.size(); i += 2)
            calib_tests::PutBE16(copy, i, static_cast<uint16_t>(1000 + 2000 * (i / 2 % 15)));
        Seed("calibration_blocks", "model" + std::to_string(flag),
             JoinFuzzParts({std::string{static_cast<char>(flag), 1, 1, 0, 0}, chartBlock,
                            Str(copy) + Str(record) + Str(record), ""}));
    }

    std::vector<uint8_t> ramp;
    for (int i = 0; i < 128; ++i)
        ramp.push_back(i ? 3 : 100);
    // Unlike the flat records, the three sections differ in length: 128 values, 48 and none, so
    // the empty section is covered too.
    const std::vector<uint8_t> sensor = calib_tests::BuildSensorRecord(
        {{380, ramp}, {636, std::vector<uint8_t>(48, 1)}, {380, {}}});
    std::vector<uint8_t> current(12 * 15 * 2);
    for (size_t i = 0; i < current.size(); i += 2)
        calib_tests::PutBE16(current, i, static_cast<uint16_t>(100 * (i % 30) + 104));
    const std::vector<uint8_t> intermediate =
        calib_tests::BuildIntermediate([](size_t row, size_t patch, size_t v) {
            return uint16_t(1000 + row * 50 + patch * 20 + v);
        });
    // The size need not be exact: the target cuts or zero-fills this part to kPackedTableBytes
    // before unpacking it.
    std::string packed(2354, '\0');
    packed[0] = 1;
    // The odd first byte selects 12 channels, which is why the current values above are 12 * 15 *
    // 2 bytes. The rest are 15 steps, 27 patches, mode 2, level set 1 and target set 1.
    Seed("colour_linearization", "twelve",
         JoinFuzzParts({std::string{1, 15, 27, 2, 1, 1}, Str(sensor), Str(sensor), Str(current),
                        Str(intermediate), packed, ""}));

    // A linearization that computes to the end, for each channel count: flat sensors that see
    // the paper, reflectance falling evenly with the ink, and curves of their own that rise
    // evenly (the empty seventh part).
    std::vector<uint8_t> flat(128, 0);
    flat[0] = 200;
    const std::vector<uint8_t> paper =
        calib_tests::BuildSensorRecord({{380, flat}, {380, flat}, {380, flat}});
    // The same vector is used again for the ink, so the paper record has to be built before this
    // line changes the level from 200 to 90.
    flat[0] = 90;
    const std::vector<uint8_t> ink =
        calib_tests::BuildSensorRecord({{380, flat}, {380, flat}, {380, flat}});
    const std::vector<uint8_t> even =
        calib_tests::BuildIntermediate([](size_t, size_t patch, size_t) {
            // Falls from 10000 at patch 0 through 6000 at patch 13 to 2000 at patch 26, the last
            // of the 27 patches. The 0.5 turns the cut to an integer into rounding.
            return uint16_t(10000.0 * (1.0 - 0.8 * patch / 26.0) + 0.5);
        });
    // The size of the values and the first parameter byte both follow from the channel count: 8
    // gives 240 bytes and an even byte, 12 gives 360 and an odd one.
    for (uint8_t channels : {8, 12}) {
        std::vector<uint8_t> values(channels * 15 * 2);
        for (size_t i = 0; i < values.size(); i += 2)
            calib_tests::PutBE16(values, i, static_cast<uint16_t>(1000 + 2000 * (i / 2 % 15)));
        Seed("colour_linearization", "targets" + std::to_string(channels),
             JoinFuzzParts({std::string{static_cast<char>(channels == 12), 15, 27, 2, 1, 1},
                            Str(paper), Str(ink), Str(values), Str(even), packed, ""}));
    }
}

// ---- media files and tables

void MediaSeeds() {
    const std::string gloss =
        MedRecordBuilder().MediaId(0x21).Kind(50).PanelName(2, "Gloss").Build();
    const std::string matte = MedRecordBuilder().MediaId(0x22).EntryKind(1).Build();
    // The target pads an image with zeros: the head and the used slots are enough.
    Seed("mit_image", "two",
         MitImageBuilder().Add(gloss).Add(matte).Build().substr(0, 64 + 2 * 5880));
    // Just the 64-byte head, so every record slot comes from the target's zero padding.
    Seed("mit_image", "head", MitImageBuilder().Build().substr(0, 64));

    Seed("archive_index", "three",
         JoinFuzzParts({"", ArchiveBuilder()
                                .Add("a.med", "med bytes")
                                .Add("sub/b.icc", "icc")
                                .Add("MediaName.def", "names")
                                .Build()}));
    Seed("archive_index", "head-only",
         JoinFuzzParts(
             {std::string("\x10\x00\x00\x00", 4), ArchiveBuilder().Add("x.csv", "a,1,1").Build()}));

    Seed("media_name_def", "two",
         MediaNameDefBytes(
             {MakeMediaNameDefRow(u"0x00a1", u"Gloss"), MakeMediaNameDefRow(u"0x0022", u"Matte")}));
    // The rows vary the spelling a reader meets: ids with and without 0x, blanks around a name and
    // a number, and a negative last field.
    Seed("media_index", "lines",
         MediaIndexText({{"Gloss", "0x1A2", "1"}, {"Matte", "1A3", "0"}, {" x ", " 7 ", "-3"}}));
}

// ---- the job-data generator

void QrvaSeeds() {
    qrvagen_test::CfgBuilder cfg;
    cfg.image += "ImageFileRGB=\"image.tif\"\n";
    Seed("qrva_param_file", "rgb", "\x01" + cfg.Text());
    qrvagen_test::CfgBuilder raw;
    raw.raw = "[QRVA_Raw]\nRawPacket=0x0102, \"ab\"\n";
    // The same key twice, once with a bare word and once with a quoted string.
    raw.qrva += "Beep=once\nBeep=\"name\"\n";
    Seed("qrva_param_file", "raw", std::string(1, '\0') + raw.Text());

    // ParamCount must agree with the parameters listed in the packet and described below it. One
    // is a number with a value, the other a string with a size only.
    Seed("qrva_command_def", "beep",
         "[Beep]\nParamCount=2\nSimplePacket=qrva_id_val_packet_type_job_attr,\n0x0BEE\nParam1\n"
         "Param2\nParam1.Name=\"n\"\nParam1.DataType=Number\nParam1.Size=1\n"
         "Param1.Value=0x01, once\nParam2.Name=\"s\"\nParam2.DataType=String\nParam2.Size=4\n");
    Seed("qrva_command_def", "list",
         "[Tray]\nParamCount=1\nSimplePacket=qrva_id_val_packet_type_job_attr,\n0x0C01\nParam1\n"
         "Param1.Name=\"t\"\nParam1.DataType=ListCount\nParam1.Size=2\n");

    qg_test::TiffSpec gray;
    gray.width = 3;
    gray.height = 2;
    gray.strips = {{1, 2, 3, 4, 5, 6}};
    // Copies gray, so the size stays 3 by 2. Three 8-bit samples make a row 9 bytes, and one row
    // per strip needs two strips.
    qg_test::TiffSpec rgb = gray;
    rgb.bigEndian = true;
    rgb.bitsPerSample = {8, 8, 8};
    rgb.photometric = 2;
    rgb.rowsPerStrip = 1;
    rgb.strips = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1}};
    qg_test::TiffSpec packbits = gray;
    packbits.compression = 32773;
    // PackBits: 0xFE repeats the next byte 257 - 254 = 3 times, and 2 announces three literal
    // bytes. The result is 7 7 7 1 2 3, the six pixels of the image.
    packbits.strips = {{0xFE, 7, 2, 1, 2, 3}};
    Seed("qrva_tiff", "gray", "\x03" + Str(qg_test::BuildTiff(gray)));
    Seed("qrva_tiff", "rgb", "\x13" + Str(qg_test::BuildTiff(rgb)));
    Seed("qrva_tiff", "packbits", "\x0B" + Str(qg_test::BuildTiff(packbits)));
    // Ten pixels of one bit need two bytes a row, of which the last six bits are spare.
    Seed("qrva_bmp", "mono",
         std::string(1, '\0') + Str(qg_test::BuildBmp(10, {{0xA5, 0xFF}, {0, 0x40}}, 1)));
    Seed("qrva_bmp", "gray", "\x03" + Str(qg_test::BuildBmp(3, {{1, 2, 3}, {4, 5, 6}}, 8)));
    Seed("qrva_bmp", "rgb", "\x13" + Str(qg_test::BuildBmp(2, {{1, 2, 3, 4, 5, 6}}, 24, true)));

    // Whole jobs: an RGB photograph-like TIFF in every compression mode, a gray BMP, a KCMY
    // TIFF, and a job of two blocks and two impressions.
    qg_test::TiffSpec photo;
    photo.width = 24;
    photo.height = 6;
    photo.bitsPerSample = {8, 8, 8};
    photo.photometric = 2;
    photo.rowsPerStrip = 3;
    for (int strip = 0; strip < 2; ++strip) {
        std::vector<uint8_t> bytes;
        // Nine bytes of 0xFF alternate with nine changing ones, which start 00 00 00 10 10 20 20
        // 30 30 in the first strip. A row is 72 bytes, eight such groups, so the 0xFF groups line
        // up with the row above. Each compression mode thus meets runs, changing bytes and repeats
        // between rows.
        for (int i = 0; i < 24 * 3 * 3; ++i)
            bytes.push_back(static_cast<uint8_t>(i / 9 % 2 ? 0xFF : (i * 7 + strip * 40) & 0xF0));
        photo.strips.push_back(bytes);
    }
    const std::string photoTiff = Str(qg_test::BuildTiff(photo));
    const char* modes[] = {"none", "packbits", "packbits_block", "packbits_seedrow", "seedrow"};
    for (const char* mode : modes) {
        qrvagen_test::CfgBuilder job;
        job.image = std::string("[Image]\nColorSpace=2\nNumOfPlanes=3\nCompressionMode=") +
                    "vela_id_val_compression_" + mode +
                    "\nPixelDepthR=8\nPixelDepthG=8\nPixelDepthB=8\n"
                    "GraphicResolutionH=300\nGraphicResolutionV=300\nImageFileRGB=\"rgb.tif\"\n";
        Seed("qrva_job", std::string("rgb-") + mode, JoinFuzzParts({job.Text(), photoTiff}));
    }
    qrvagen_test::CfgBuilder grayJob;
    grayJob.image = "[Image]\nColorSpace=2\nNumOfPlanes=1\nPixelDepthK=2\nIndexLevelK=4\n"
                    "CompressionMode=vela_id_val_compression_packbits\nImageFileK=\"k.bmp\"\n";
    Seed("qrva_job", "gray-bmp",
         JoinFuzzParts({grayJob.Text(),
                        Str(qg_test::BuildBmp(5, {{1, 2, 3, 200, 250}, {4, 5, 6, 7, 8}}, 8))}));
    qg_test::TiffSpec cmyk = photo;
    cmyk.bitsPerSample = {8, 8, 8, 8};
    cmyk.photometric = 5;
    // Must be reset from the photo's 3, because all six rows now lie in one strip of 24 * 6 * 4 =
    // 576 bytes.
    cmyk.rowsPerStrip = 0;
    cmyk.strips = {std::vector<uint8_t>(24 * 6 * 4, 0x3C)};
    qrvagen_test::CfgBuilder kcmy;
    kcmy.qrva += "JobImpressions=2\n";
    // Replaces the whole image text, as two [Image] sections are what make this a job of two
    // blocks.
    kcmy.image = "[Image]\nColorSpace=4\nNumOfPlanes=4\nPixelDepthK=8\nPixelDepthC=8\n"
                 "PixelDepthM=8\nPixelDepthY=8\nCompressionMode=vela_id_val_compression_seedrow\n"
                 "ImageFileCMYK=\"cmyk.tif\"\n[Image]\nColorSpace=2\nNumOfPlanes=1\n"
                 "PixelDepthK=1\nImageFileK=\"k.tif\"\n";
    Seed("qrva_job", "kcmy", JoinFuzzParts({kcmy.Text(), Str(qg_test::BuildTiff(cmyk))}));
}

// ---- the printer simulator, from its wire format

std::string Le32(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}
// A string on the wire: the length, low byte first and not counting itself, then the bytes. "P1"
// becomes 02 00 00 00 50 31.
std::string Text(const std::string& s) {
    return Le32(static_cast<uint32_t>(s.size())) + s;
}
// Wraps a message in the same way, so frames can simply be put one after another: the next starts
// where the length of the last one ends.
std::string Frame(const std::string& body) {
    return Le32(static_cast<uint32_t>(body.size())) + body;
}
// An attribute request item: kind, name, member, value.
std::string Item(char kind, const std::string& name, const std::string& member, int32_t value) {
    return std::string(1, kind) + Text(name) + Text(member) + Le32(static_cast<uint32_t>(value));
}

void SimSeeds() {
    const std::string session = Frame("\x02" + Text("P1"));
    // The number after the opcode is the count of items that follow, so it must change with the
    // list; the same holds for the 2 in the set request below.
    const std::string get = Frame("\x04" + Le32(3) + Item(0, "qelvo.PrinterStateAndReason", "", 0) +
                                  Item(0, "qelvo.JobList", "qelvo.JobHandleCount", 0) +
                                  Item(0, "qelvo.MitMediaInfo", "", 0));
    const std::string set = Frame("\x05" + Le32(2) + Item(1, "qelvo.KTXSetMediaType", "", 0x21) +
                                  Item(1, "qelvo.KTXSetTrayAlias", "", 1));
    const std::string job = Frame("\x07" + Text("P1") + Text("client")) +
                            Frame(std::string("\x08\x01", 2) + Text("job bytes")) + Frame("\x09");
    const std::string fault = Frame("\x16" + Text("P1") + Text("JobData") + "\x01" + Le32(5));
    // The frames form one conversation in order, the session first. They are joined directly,
    // without JoinFuzzParts, since each carries its own length.
    Seed("sim_request", "session", session + get + set + Frame("\x03"));
    Seed("sim_request", "job", job + Frame("\x1A" + Text("P1") + Le32(0)));
    Seed("sim_request", "control",
         fault + Frame("\x14" + Text("P1") + Text("sim.JobPolls") + Le32(3)) +
             Frame("\x1B" + Text("P1") + Text("qelvo.FirmVersion")));

    // A QRVA job: packets of a 20-byte header (CD CA 10, opcode at 4, length at 8) and a
    // block; a data block carries 0x01 and then its stream bytes.
    auto packet = [](uint16_t opcode, const std::string& block) {
        // Opcode and length are stored high byte first, unlike the frames above, and the length
        // leaves out the 20-byte header. A block of 4001 bytes gives 0F A1 at 8 and 9. Two bytes
        // limit a block to 65535.
        std::string head(20, '\0');
        head[0] = '\xCD';
        head[1] = '\xCA';
        head[2] = '\x10';
        head[4] = static_cast<char>(opcode >> 8);
        head[5] = static_cast<char>(opcode);
        head[8] = static_cast<char>(block.size() >> 8);
        head[9] = static_cast<char>(block.size());
        return head + block;
    };
    // The six leading bytes end in 00 40, and 16 + 2 + 46 = 64 bytes follow them; a longer name
    // needs less padding to keep that total.
    std::string clientId = std::string("\x00\x01\x01\x18\x00\x40", 6) + std::string(16, '\x11') +
                           "PC" + std::string(46, '\0');
    const std::string entry = MedRecordBuilder().MediaId(0x31).Kind(50).Build();
    const std::string definition = std::string("\x09", 1) + std::string(19, '\0') + entry;
    // The decimal number before W is the size of the definition alone, its 20 leading bytes and
    // the entry, so it is computed and not written out.
    const std::string stream = "\x1B$b" + std::to_string(definition.size()) + "W" + definition;
    std::string data;
    // Cuts the stream without regard to its contents, so a definition can be spread over several
    // packets and has to be put together again. Each piece gets its own 0x01; substr shortens the
    // last one.
    for (size_t at = 0; at < stream.size(); at += 4000)
        data += packet(0x1A, "\x01" + stream.substr(at, 4000));
    Seed("sim_job", "medium", packet(0x6B, clientId) + data + packet(0x6C, ""));
    // The opposite case: stream bytes with no command in them, and no 0x6C packet to end the job.
    Seed("sim_job", "raw", packet(0x6B, clientId) + packet(0x1A, "\x01plain data"));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds <folder>\n");
        return 2;
    }
    // The folder must be set and made before the seed functions, which create only the level below
    // it. A path of several levels needs its parents to exist. The five functions use nothing from
    // each other, so their order is free.
    g_folder = argv[1];
    mkdir(g_folder.c_str(), 0755);
    ClipSeeds();
    ColourSeeds();
    MediaSeeds();
    QrvaSeeds();
    SimSeeds();
    return 0;
}
