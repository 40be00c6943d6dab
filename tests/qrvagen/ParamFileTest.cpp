/*
 * Feeds parameter files held in memory to the reader and checks the three things it produces: the
 * filled record, the echo on standard output and the messages on standard error. Many tests take a
 * CfgBuilder, replace or extend one of its sections, join them with Text() and hand the result to
 * ReadCfg, which returns status, record and both texts together. Status 0 means accepted and 1
 * refused. The line numbers in expected messages count from the top of the joined text, so
 * changing the length of a default section in the fixtures shifts them.
 */
#include "tests/qrvagen/QrvagenFixtures.h"

#include <gmock/gmock.h>

#include <string>

using namespace qrvagen_test;
using testing::HasSubstr;

namespace {

// The main program's file: CR CR LF line ends, empty lines, version 2, a custom paper and
// two images.
std::string MainProgramFile() {
    const char* lines[] = {
        "[Global]",
        "OutFilePath=\"C:\\tmp\\TestPrint.prn\"",
        "",
        "ImageProcessingFile=\"C:\\tmp\\csc2.tbl\"",
        "ImageProcessingFile=\"C:\\tmp\\ED.tbl\"",
        "ImageProcessingFile=\"C:\\tmp\\index.tbl\"",
        "ImageProcessingFile=\"C:\\tmp\\i_gamma.tbl\"",
        "ImageProcessingFile=\"C:\\tmp\\o_gamma.tbl\"",
        "ImageProcessingFile=\"C:\\tmp\\Res.tbl\"",
        "",
        "[QRVA]",
        "Version=2",
        "",
        "JobCreatorID=12",
        "JobName=\"Custom::Test\"",
        "JobOwner=\"operator\"",
        "PanelMessage=\"TestPrint_Func\"",
        "",
        "TrayAlias=201",
        "",
        "Medium=-26215",
        "MediumTypeEx=3",
        "Quality=2",
        "",
        "QualityOptimizedLevel=3",
        "",
        "MediumCuttingType=1",
        "HeadOneWayPrint=1",
        "",
        "JobStartExecutionMode=1",
        "",
        "COLMode=3",
        "",
        "COLCount=0",
        "",
        "JobStartMode=4",
        "",
        "ClientJobID_UUID=0123abcd-4567-89ef-0123-456789abcdef",
        "",
        "ClientJobID_JobInfo=\"PC-01\"",
        "",
        "[VELA]",
        "PrinterResolutionH=600",
        "PrinterResolutionV=600",
        "PaperName=\"CUSTOM\"",
        "PaperSizeInDeciMilliMeterH=21000",
        "PaperSizeInDeciMilliMeterV=29700",
        "MarginTop=320",
        "MarginBottom=720",
        "MarginLeft=50",
        "MarginRight=50",
        "SavePaper=\"ON\"",
        "",
        "[Image]",
        "StartingPositionX=0",
        "StartingPositionY=0",
        "ImageFileRGB=\"C:\\tmp\\image.tiff\"",
        "",
        "ColorSpace=2",
        "NumOfPlanes=3",
        "CompressionMode=vela_id_val_compression_packbits_seedrow",
        "PixelDepthR=8",
        "PixelDepthG=8",
        "PixelDepthB=8",
        "GraphicResolutionH=600",
        "GraphicResolutionV=600",
        "",
        "[Image]",
        "StartingPositionX=0",
        "StartingPositionY=0",
        "ImageFileRGB=\"C:\\tmp\\level.tiff\"",
        "",
        "ColorSpace=2",
        "NumOfPlanes=3",
        "CompressionMode=vela_id_val_compression_packbits_seedrow",
        "PixelDepthR=8",
        "PixelDepthG=8",
        "PixelDepthB=8",
        "GraphicResolutionH=600",
        "GraphicResolutionV=600",
    };
    std::string text;
    for (const char* line : lines) {
        text += line;
        // Both carriage returns must be dropped by the reader, or they would stick to the values
        // and the blank lines would no longer be empty.
        text += "\r\r\n";
    }
    return text;
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++n;
    }
    return n;
}

} // namespace

TEST(ParamFile, MainProgramFileIsAccepted) {
    ReadResult r = ReadCfg(MainProgramFile());
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.err);
    const ParamRecord& rec = r.record;
    EXPECT_EQ("C:\\tmp\\TestPrint.prn", rec.OutFilePath);
    ASSERT_EQ(6u, rec.ImageProcessingFiles.size());
    EXPECT_EQ("C:\\tmp\\Res.tbl", rec.ImageProcessingFiles[5]);
    EXPECT_EQ(2, rec.Version);
    EXPECT_EQ(12, rec.JobCreatorID);
    EXPECT_EQ("Custom::Test", rec.JobName);
    EXPECT_EQ(201, rec.TrayAlias);
    // Medium takes a negative number, whereas Quality=-1 is refused in the fault table below.
    EXPECT_EQ(-26215, rec.Medium);
    EXPECT_EQ(0, rec.COLCount);
    EXPECT_EQ(1, rec.ClientJobIdGiven);
    // The sixteen bytes follow the text from left to right with the dashes left out: "01" becomes
    // byte 0 and the final "ef" byte 15.
    EXPECT_EQ(0x01, rec.ClientJobID_UUID[0]);
    EXPECT_EQ(0xEF, rec.ClientJobID_UUID[15]);
    EXPECT_EQ("PC-01", rec.ClientJobID_JobInfo);
    // The file doesn't give this item, so the value is the default.
    EXPECT_EQ(1, rec.JobImpressions);
    EXPECT_EQ(21000, rec.PaperSizeInDeciMilliMeterH);
    EXPECT_EQ(320, rec.MarginTop);
    EXPECT_EQ(1, rec.SavePaper);
    ASSERT_EQ(2u, rec.ImageBlocks.size());
    // The format combines the row layout with the compression mode: 3000 for three separate RGB
    // planes plus 256 for the mode named in the file.
    EXPECT_EQ(3256, rec.ImageBlocks[0].DataFormat);
    EXPECT_EQ("C:\\tmp\\level.tiff", rec.ImageBlocks[1].ImageFileRGB);
    // The second block differs from the first in its image name alone, which doesn't count as
    // layout.
    EXPECT_EQ(1, rec.ImageBlocks[1].SameLayoutAsFirst);
    // Position 0 means that nothing may be printed ahead of the rule and the heading.
    EXPECT_EQ(0u,
              r.out.find("----------------------------------------------------------------------\n"
                         "The Parameters you set are...\n[Global]\nOutFilePath="));
    EXPECT_EQ(1u, Count(r.out, "[Global]\n"));
    EXPECT_EQ(1u, Count(r.out, "[QRVA]\n"));
    EXPECT_EQ(1u, Count(r.out, "[VELA]\n"));
    EXPECT_EQ(2u, Count(r.out, "[Image]\n"));
    EXPECT_THAT(r.out, HasSubstr("TrayAlias=201\n"));
    // A symbolic value is echoed as it was written, followed by the number it stands for in eight
    // hexadecimal digits.
    EXPECT_THAT(r.out, HasSubstr("CompressionMode=vela_id_val_compression_packbits_seedrow "
                                 "(=0x00000100)\n"));
}

TEST(ParamFile, SectionsLeftOutAreEchoedAndDefaulted) {
    // An empty [Global] section and a missing one must give the same echo and the same defaults.
    for (bool withGlobal : {false, true}) {
        CfgBuilder cfg;
        cfg.global = withGlobal ? "[Global]\n" : "";
        cfg.qrva = "";
        ReadResult r = ReadCfg(cfg.Text());
        ASSERT_EQ(0, r.status) << r.err;
        EXPECT_THAT(r.out, HasSubstr("[Global]\n[QRVA]\n[VELA]\n"));
        // The default output lies beside the parameter file and takes its name.
        EXPECT_EQ("C:\\w\\cfg\\TestPrint.dat", r.record.OutFilePath);
        EXPECT_EQ(1, r.record.JobImpressions);
    }
}

// Each case holds one fault, and the read must stop there with status 1. An error text that ends
// with the quoted line also pins what the message repeats from the file.
TEST(ParamFile, FaultsEndTheReadWithTheirMessage) {
    struct Case {
        const char* name;
        std::string qrva;  // replaces the [QRVA] section
        std::string vela;  // appended to the [VELA] section
        std::string error; // expected on standard error
    } const cases[] = {
        {"name without value", "[QRVA]\nJobName\n", "",
         "INVALID VALUE OF ITEM!: line 2.\nJobName\n"},
        {"unknown name", "[QRVA]\nNoSuchItem=1\n", "", "UNKNOWN ITEM!: line 2.\nNoSuchItem=1\n"},
        {"line of blanks", "[QRVA]\n   \n", "", "UNKNOWN ITEM!: line 2.\n   \n"},
        {"given twice", "[QRVA]\nJobName=\"a\"\nJobName=\"b\"\n", "",
         "INVALID VALUE OF ITEM!: line 3."},
        {"plex in version 1", "[QRVA]\nPlex=1\n", "", "UNKNOWN ITEM!: line 2."},
        {"hex digit wrong", "[QRVA]\nQuality=0x1G\n", "", "INVALID VALUE OF ITEM!: line 2."},
        {"negative number", "[QRVA]\nQuality=-1\n", "", "INVALID VALUE OF ITEM!: line 2."},
        {"unknown symbol", "[QRVA]\nQuality=ON2\n", "", "INVALID VALUE OF ITEM!: line 2."},
        {"medium type word", "[QRVA]\nMediumTypeEx=glossy\n", "",
         "INVALID VALUE OF ITEM!: line 2."},
        {"medium type code not a digit", "[QRVA]\nMediumTypeEx=id_val_ktx_medium_type_ex_a001\n",
         "", "INVALID VALUE OF ITEM!: line 2."},
        {"string not closed", "[QRVA]\nJobName=\"abc\n", "", "INVALID VALUE OF ITEM!: line 2."},
        {"string too long", "[QRVA]\nJobName=\"" + std::string(40, 'n') + "\"\n", "",
         "INVALID VALUE OF ITEM!: line 2."},
        {"uuid dashes",
         "[QRVA]\nVersion=2\nClientJobID_UUID=0123abcd4-567-89ef-0123-456789abcdef\n", "",
         "INVALID VALUE OF ITEM!: line 3."},
        {"bad date", "[QRVA]\nJobTime=\"01-02-2024 10:20:30\"\n", "",
         "INVALID VALUE OF ITEM!: line 2."},
        {"vela unknown", "[QRVA]\n", "Foo=1\n", "UNKNOWN ITEM!: line 10."},
        {"quoted symbol unquoted", "[QRVA]\n", "Banner=ON\n", "INVALID VALUE OF ITEM!: line 10."},
        {"vela header with comment", "[QRVA]\n", "[VELA] # again\n",
         "UNKNOWN ITEM!: line 10.\n[VELA] # again\n"},
        {"margin once", "[QRVA]\n", "MarginTop=5\n", "INVALID VALUE OF ITEM!: line 10."},
    };
    for (const Case& c : cases) {
        CfgBuilder cfg;
        cfg.global = "";
        cfg.qrva = c.qrva;
        cfg.vela += c.vela;
        ReadResult r = ReadCfg(cfg.Text());
        EXPECT_EQ(1, r.status) << c.name;
        EXPECT_THAT(r.err, HasSubstr(c.error)) << c.name;
        // First and last hit are the same when the word occurs once, and also when it doesn't
        // occur at all, as both searches then give npos. Cases with UNKNOWN ITEM therefore pass as
        // well.
        EXPECT_EQ(r.err.find("INVALID"), r.err.rfind("INVALID")) << c.name; // one fault only
    }
}

TEST(ParamFile, RequiredItemsAndSections) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    } cases[] = {
        {"no [VELA] before [Image]", "[QRVA]\n[Image]\nColorSpace=2\n",
         "SECTION NOT FOUND!: The section \"[VELA]\" cannot be omitted.\n"},
        {"no [VELA] at all", "[Global]\n", "SECTION NOT FOUND!: The section \"[VELA]\""},
        {"no [Image]", "[VELA]\n", "SECTION NOT FOUND!: The section \"[Image]\""},
    };
    for (Case& c : cases) {
        ReadResult r = ReadCfg(c.text);
        EXPECT_EQ(1, r.status) << c.name;
        EXPECT_THAT(r.err, HasSubstr(c.error)) << c.name;
    }
    {
        // The echo of the missing [QRVA] header is expected even though the read then fails for
        // want of [VELA].
        ReadResult r = ReadCfg("[Global]\n");
        EXPECT_THAT(r.out, HasSubstr("[Global]\n[QRVA]\n")); // only [QRVA] was missing
        EXPECT_EQ(1u, Count(r.out, "[Global]\n"));
    }
    {
        CfgBuilder cfg;
        // A custom paper needs both sizes and just the horizontal one is given. The margins are
        // missing as well, but the whole error text is compared, so the read must stop at the
        // first missing item.
        cfg.vela = "[VELA]\nPrinterResolutionH=600\nPrinterResolutionV=600\n"
                   "PaperName=\"CUSTOM\"\nPaperOrient=\"LONGEDGE\"\n"
                   "PaperSizeInDeciMilliMeterH=100\n";
        ReadResult r = ReadCfg(cfg.Text());
        EXPECT_EQ(1, r.status);
        EXPECT_EQ(
            "REQUIRED ITEM NOT FOUND!: The item \"PaperSizeInDeciMilliMeterV\" must be set.\n",
            r.err);
    }
    {
        CfgBuilder cfg;
        cfg.vela = "[VELA]\nPrinterResolutionH=600\nPrinterResolutionV=600\n"
                   "PaperOrient=\"LONGEDGE\"\nMarginTop=-1\nMarginBottom=0\nMarginLeft=0\n"
                   "MarginRight=0\n";
        ReadResult r = ReadCfg(cfg.Text());
        EXPECT_EQ(1, r.status);
        EXPECT_EQ(-1, r.record.MarginTop);
        EXPECT_THAT(r.err, HasSubstr("INVALID VALUE OF ITEM!: line 9.\nMarginTop=-1\n"));
    }
}

TEST(ParamFile, CommentsAndLinesBeforeTheFirstHeader) {
    CfgBuilder cfg;
    // The closing mark at the end of the second line doesn't end the comment; it lasts until a
    // line that begins with one. The first "[Global]" line is therefore swallowed, and the section
    // starts at the header with the '#' right behind its bracket.
    cfg.global = "stray line before any header\n"
                 "/* one-line comment */\n"
                 "[Global] is not read here\n"
                 "*/ ends it\n"
                 "# comment\n"
                 "[Global]# header with a comment\n"
                 "OutFilePath=\"C:\\o.prn\" # cut here\n";
    ReadResult r = ReadCfg(cfg.Text());
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ("C:\\o.prn", r.record.OutFilePath);

    // Comments don't nest: a second opening mark inside one is a fault, reported at its own line.
    ReadResult nested = ReadCfg("[QRVA]\n/*\n/* again\n*/\n");
    EXPECT_EQ(1, nested.status);
    EXPECT_EQ("INVALID VALUE OF ITEM!: line 3.\n/* again\n", nested.err);

    CfgBuilder open;
    // A comment left open is noticed when the text runs out, so the message quotes an empty line
    // instead of the one that opened it.
    open.tail = "/*\nnever closed\n";
    ReadResult unclosed = ReadCfg(open.Text());
    EXPECT_EQ(1, unclosed.status);
    EXPECT_THAT(unclosed.err, HasSubstr("INVALID VALUE OF ITEM!: line 23.\n\n"));
}

// A '#' inside a quoted value belongs to it: the main program quotes the user's name and
// the paths below the user's folder, and either may hold one.
TEST(ParamFile, HashInsideAQuotedValue) {
    struct Case {
        const char* line;
        const char* jobOwner;
    } const cases[] = {
        {"JobOwner=\"A#B\"", "A#B"},
        {"JobOwner=\"A#B\" # the owner", "A#B"},
        {"JobOwner=\"A\" # says \"hi\"", "A"},
        {"JobOwner=\"a\"\"#b\"", "a\"#b"},
        {"JobOwner=\"C:\\dir\\\" # a folder", "C:\\dir\\"},
        {"JobOwner=\"#\"#\"", "#"},
    };
    for (const Case& c : cases) {
        CfgBuilder cfg;
        cfg.qrva += std::string(c.line) + "\n";
        ReadResult r = ReadCfg(cfg.Text());
        ASSERT_EQ(0, r.status) << c.line << "\n" << r.err;
        EXPECT_EQ(c.jobOwner, r.record.JobOwner) << c.line;
    }
    CfgBuilder path;
    path.global = "[Global]\nOutFilePath=\"C:\\Users\\A#B\\AppData\\Local\\Temp\\TestPrint.prn\"\n";
    ReadResult r = ReadCfg(path.Text());
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ("C:\\Users\\A#B\\AppData\\Local\\Temp\\TestPrint.prn", r.record.OutFilePath);
    // Outside quotes a '#' still cuts the line.
    CfgBuilder number;
    number.vela += "PrintableWidthInPixel=640 # pixels\n";
    r = ReadCfg(number.Text());
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(640, r.record.PrintableWidthInPixel);
    CfgBuilder open;
    // With the quote still open the '#' doesn't cut the line, so the message repeats it whole.
    open.qrva += "JobOwner=\"A#B\n";
    EXPECT_EQ("INVALID VALUE OF ITEM!: line 5.\nJobOwner=\"A#B\n", ReadCfg(open.Text()).err);
}

TEST(ParamFile, QrvaVersionsAndValueTypes) {
    CfgBuilder cfg;
    // The version takes effect from its own line onwards. JobCopies on the line before it is
    // ignored with a warning and doesn't count as given, so the later JobCopies=0x10 is no
    // duplicate. JobImpressions comes after Version=2 and is ignored in turn.
    cfg.qrva = "[QRVA]\n"
               "JobCopies=2\n" // version 1: only a warning
               "Version=2\n"
               "JobImpressions=3\n" // version 2: only a warning
               "JobCopies=0x10\n"
               "TrayAlias=id_val_input_tray_roll_1\n"
               "MediumTypeEx=id_val_ktx_medium_type_ex_any\n"
               "JobTime=\"01/02/2024 10:20:30 GMT\"\n"
               "Plex=id_val_plex_simplex\n"
               "JobOwner=\"say \"\"hi\"\"\"\n";
    cfg.vela += "PaperOrient=\"SHORTEDGE\"\n" // a later line replaces it
                "NewPJL=\"@PJL SET A=1\"\n"
                "NewPJL=\"@PJL SET B=2\"\n"
                "CutmediaCenter=vela_id_val_centering_width\n";
    // The 12 is the length of "MarginLeft=0". The new value has two signs before a hexadecimal
    // number and must read as -16.
    cfg.vela.replace(cfg.vela.find("MarginLeft=0"), 12, "MarginLeft=+-0x10");
    ReadResult r = ReadCfg(cfg.Text());
    ASSERT_EQ(0, r.status) << r.err;
    const ParamRecord& rec = r.record;
    EXPECT_EQ(16, rec.JobCopies);
    // Still the default 1, because the 3 in the file was ignored.
    EXPECT_EQ(1, rec.JobImpressions);
    EXPECT_EQ(201, rec.TrayAlias);
    EXPECT_EQ(0xFFFF, rec.MediumTypeEx);
    EXPECT_EQ(2, rec.JobTimeMode);
    // Dates are day first: 01/02/2024 is the first of February.
    EXPECT_EQ(1, rec.JobTimeDay);
    EXPECT_EQ(2, rec.JobTimeMonth);
    EXPECT_EQ(2024, rec.JobTimeYear);
    EXPECT_EQ(10, rec.JobTimeHour);
    EXPECT_EQ(20, rec.JobTimeMinute);
    EXPECT_EQ(30, rec.JobTimeSecond);
    EXPECT_EQ(1, rec.JobTimeIsGmt);
    EXPECT_EQ(1, rec.Plex);
    EXPECT_EQ("say \"hi\"", rec.JobOwner);
    EXPECT_EQ(0, rec.PaperOrient);
    EXPECT_EQ(-16, rec.MarginLeft);
    EXPECT_EQ(1, rec.CutmediaCenter);
    // Unlike most items, NewPJL may be repeated; its lines are collected in file order.
    ASSERT_EQ(2u, rec.PjlLines.size());
    EXPECT_EQ("@PJL SET B=2", rec.PjlLines[1]);
    // One warning each for the early JobCopies and the late JobImpressions, and neither makes the
    // read fail.
    EXPECT_EQ(2u, Count(r.err, "UNAVAILABLE ITEM FOR SPECIFIED QRVA VERSION!\nTHIS ITEM IS "
                               "IGNORED.: line "));
    EXPECT_THAT(r.err, HasSubstr("IGNORED.: line 4.\nJobCopies=2\n"));
    EXPECT_THAT(r.out, HasSubstr("TrayAlias=id_val_input_tray_roll_1 (=0x000000C9)\n"));
    EXPECT_THAT(r.out, HasSubstr("JobCopies=0x00000010\n"));
    // The echo of a hexadecimal number has a single sign, however many the file gave.
    EXPECT_THAT(r.out, HasSubstr("MarginLeft=-0x00000010\n"));
    EXPECT_THAT(r.out, HasSubstr("JobTime=01/02/2024 10:20:30 GMT\n"));

    // A four-digit medium type code is hexadecimal; a date without GMT is local time.
    CfgBuilder local;
    // The code 1A2b mixes letter cases and must still read as 0x1A2B. 31/12 could not be taken
    // month first, so this date also settles the order of day and month.
    local.qrva = "[QRVA]\nMediumTypeEx=id_val_ktx_medium_type_ex_1A2b\n"
                 "JobTime=\"31/12/1999 23:59:58\"\n";
    r = ReadCfg(local.Text());
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(0x1A2B, r.record.MediumTypeEx);
    EXPECT_EQ(2, r.record.JobTimeMode);
    EXPECT_EQ(31, r.record.JobTimeDay);
    EXPECT_EQ(1999, r.record.JobTimeYear);
    EXPECT_EQ(58, r.record.JobTimeSecond);
    // Without GMT the flag is -1, not 0.
    EXPECT_EQ(-1, r.record.JobTimeIsGmt);
    EXPECT_THAT(r.out, HasSubstr("MediumTypeEx=id_val_ktx_medium_type_ex_1A2b (=0x00001A2B)\n"));

    // Version 3 reads as version 1.
    CfgBuilder v3;
    // Plex is accepted under version 2 but unknown in version 1, so its refusal shows which rules
    // apply.
    v3.qrva = "[QRVA]\nVersion=3\nPlex=1\n";
    EXPECT_EQ(1, ReadCfg(v3.Text()).status);
}

TEST(ParamFile, RawPackets) {
    CfgBuilder cfg;
    // Data lines after a packet line belong to that packet until the next one begins: numbers add
    // their bytes in written order, quoted text adds its characters. SimplePacket gets its header
    // from the reader, while FullPacket has to supply all its bytes itself.
    cfg.raw = "[QRVA_Raw]\n"
              "SimplePacket=qrva_id_val_packet_type_document_attr,\n"
              "0x0123\n"
              "\"AB\"\n"
              "FullPacket=unknown\n"
              "0xCDCA10000000000100000000000000000000000007\n";
    ReadResult r = ReadCfg(cfg.Text());
    ASSERT_EQ(0, r.status) << r.err;
    ASSERT_EQ(2u, r.record.RawPackets.size());
    const RawPacket& simple = r.record.RawPackets[0];
    EXPECT_EQ(24, simple.type);
    EXPECT_EQ(6, simple.line);
    // The literal is split on purpose. A \x escape takes all hexadecimal digits that follow, so
    // "AB" joined to \x23 would become part of that escape.
    EXPECT_EQ(SimpleHeader() + "\x01\x23"
                               "AB",
              std::string(simple.bytes.begin(), simple.bytes.end()));
    // A type name the reader doesn't know is no fault in a raw packet; it is stored as 0.
    EXPECT_EQ(0, r.record.RawPackets[1].type);
    // A header of 20 bytes and one byte of data, the final 07.
    EXPECT_EQ(21u, r.record.RawPackets[1].bytes.size());
    EXPECT_THAT(r.out,
                HasSubstr("SimplePacket=qrva_id_val_packet_type_document_attr,\n\t0x0123\n"));

    struct Case {
        const char* name;
        std::string raw;
        std::string error;
    } const faults[] = {
        {"too small before [VELA]", "[QRVA_Raw]\nFullPacket=x\n0x0102\n",
         "TOO SMALL RAW-QRVA PACKET!: line 6.\n"},
        {"too small before the next packet", "[QRVA_Raw]\nFullPacket=x\nSimplePacket=x\n",
         "TOO SMALL RAW-QRVA PACKET!: line 6.\n"},
        {"too small when the section is left for another", "[QRVA_Raw]\nFullPacket=x\n[QRVA]\n",
         "TOO SMALL RAW-QRVA PACKET!: line 6.\n"},
        {"data before any packet", "[QRVA_Raw]\n0x01\n", "INVALID VALUE OF ITEM!: line 6.\n0x01\n"},
        {"other line", "[QRVA_Raw]\nSimplePacket=x\nitem=0x01\n",
         "INVALID VALUE OF ITEM!: line 7."},
    };
    for (const Case& c : faults) {
        CfgBuilder bad;
        bad.raw = c.raw;
        ReadResult f = ReadCfg(bad.Text());
        EXPECT_EQ(1, f.status) << c.name;
        EXPECT_THAT(f.err, HasSubstr(c.error)) << c.name;
    }
}

TEST(ParamFile, PathsAreConvertedResolvedAndChecked) {
    CfgBuilder cfg;
    // The folder of the parameter file is C:\w\cfg. A relative path is joined to it, "..\" climbs
    // to C:\w, and C:/abs/ED.tbl is already absolute, so just its slashes change.
    cfg.global = "[Global]\n"
                 "OutFilePath=\"out\\job.prn\"\n"
                 "ImageProcessingFile=\"..\\tables\\csc2.tbl\"\n"
                 "ImageProcessingFile=\"C:/abs/ED.tbl\"\n";
    // Colons serve as separators here. The first leading one means the current folder and the
    // second climbs one level, giving ..\img\a.tif and, from C:\w\cfg, C:\w\img\a.tif.
    cfg.image += "ImageFileRGB=\"::img:a.tif\"\n";
    ReadResult r = ReadCfg(cfg.Text());
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ("C:\\w\\cfg\\out\\job.prn", r.record.OutFilePath);
    EXPECT_EQ("C:\\w\\tables\\csc2.tbl", r.record.ImageProcessingFiles[0]);
    EXPECT_EQ("C:\\abs\\ED.tbl", r.record.ImageProcessingFiles[1]);
    EXPECT_EQ("C:\\w\\img\\a.tif", r.record.ImageBlocks[0].ImageFileRGB);
    // The conversion is noted on standard error although the read succeeds, so text there doesn't
    // by itself mean failure.
    EXPECT_THAT(
        r.err, HasSubstr("\nConverting directory separator...\n::img:a.tif\n->\n..\\img\\a.tif\n"));

    // The third argument names the file that can't be opened. The message shows the resolved path,
    // not the one written in the parameter file.
    ReadResult missing = ReadCfg(cfg.Text(), nullptr, "C:\\w\\img\\a.tif");
    EXPECT_EQ(1, missing.status);
    EXPECT_THAT(missing.err, HasSubstr("ERROR!: Can't open file \"C:\\w\\img\\a.tif\"\n"));

    CfgBuilder tooLong;
    tooLong.image += "ImageFileRGB=\"" + std::string(255, 'p') + "\"\n";
    EXPECT_EQ(1, ReadCfg(tooLong.Text()).status); // longer than a path once resolved
}

TEST(ParamFile, PathHelpers) {
    JobLog log(nullptr, nullptr);
    EXPECT_EQ("a\\b", ParamRecord_ConvertSeparator("a/b", log));
    // Three leading colons climb two levels, since the first stands for the current folder; a
    // single one, as in the next check, climbs none.
    EXPECT_EQ("..\\..\\x", ParamRecord_ConvertSeparator(":::x", log));
    EXPECT_EQ("x\\y", ParamRecord_ConvertSeparator(":x:y", log));
    // A path that already holds a backslash is left as it is, including its forward slash.
    EXPECT_EQ("C:\\x/y", ParamRecord_ConvertSeparator("C:\\x/y", log));
    EXPECT_EQ("\\\\srv\\a", ParamRecord_ResolvePath("\\\\srv\\a", "C:\\w"));
    // The steps are worked off from left to right: "." stays in C:\w, ".." goes to C:\, the next
    // "." changes nothing, and "a" is added.
    EXPECT_EQ("C:\\a", ParamRecord_ResolvePath(".\\..\\.\\a", "C:\\w"));
    // Climbing stops at the drive's root, so surplus ".." parts are dropped.
    EXPECT_EQ("C:\\a", ParamRecord_ResolvePath("..\\..\\..\\a", "C:\\w"));
    // A base of "." is what ParamFile_BaseDirOf gives for a bare file name; the result stays
    // relative.
    EXPECT_EQ(".\\a", ParamRecord_ResolvePath("a", "."));
    EXPECT_EQ(".", ParamFile_BaseDirOf("TestPrint.cfg"));
    EXPECT_EQ("C:\\w", ParamFile_BaseDirOf("C:\\w\\TestPrint.cfg"));
    // Only the file name's extension is cut, never a folder's dot.
    EXPECT_EQ("C:\\dir.v2\\cfg.dat", ParamFile_DefaultOutputPath("C:\\dir.v2\\cfg"));
    EXPECT_EQ("C:\\w\\a.b.dat", ParamFile_DefaultOutputPath("C:\\w\\a.b.cfg"));
    EXPECT_EQ("cfg.dat", ParamFile_DefaultOutputPath("cfg"));
}

// Malformed text must end in an ordinary refusal with a message. The short cases stop where a
// parser might look for more: an item with no name, a lone quote, a sign without digits, and a
// UUID made of dashes.
TEST(ParamFile, HostileInputNeverReadsPastItsBuffer) {
    std::string junk;
    for (int i = 0; i < 4000; ++i) {
        // Since 37 is odd, the values run through all 256 bytes before they repeat, so the junk
        // holds NUL, quotes and line ends. It starts with 11, 48, 85.
        junk.push_back(static_cast<char>((i * 37 + 11) % 256));
    }
    for (const std::string& text :
         {junk, std::string("[QRVA]\n") + std::string(3000, '='), std::string("[VELA]\n="),
          std::string("[Image]\n\"\n"), std::string("[QRVA_Raw]\nSimplePacket\n\"\n"),
          std::string("[VELA]\nMarginTop=+\nMarginBottom=-\n"),
          std::string("[QRVA]\nVersion=2\nClientJobID_UUID=--------\n")}) {
        ReadResult r = ReadCfg(text);
        EXPECT_EQ(1, r.status);
        EXPECT_FALSE(r.err.empty());
    }
}
