/*
 * Checks user-defined commands from their definition text to the packets they produce. Most tests
 * of command lines go through ReadWithCommands, which loads the definitions, expects them to be
 * free of errors and hands the set to ReadCfg together with the lines of a [QRVA] section. The
 * resulting packets are compared byte by byte after SimpleHeader(), along with their type and line
 * number. Tests of the definition format itself call LoadCommands directly and look at the command
 * set and its list of errors, since such a text may be faulty on purpose.
 */
#include "tests/qrvagen/QrvagenFixtures.h"

#include <gmock/gmock.h>

#include <string>

using namespace qrvagen_test;
using testing::ElementsAre;
using testing::HasSubstr;
using namespace std::string_literals;

namespace {

// The symbol must bring its own trailing comma, as a SimplePacket line without one is refused. The
// body is the constant 0x0123 followed by a two-byte parameter, so the value "on" ends the packet
// with 01 23 00 01. The four digits of 0x0001 have to agree with Param1.Size=2.
std::string OneParamCommand(const char* packetSymbol) {
    return std::string("[SetMode]\n"
                       "ParamCount=1\n"
                       "SimplePacket=") +
           packetSymbol +
           "\n"
           "0x0123\n"
           "Param1\n"
           "Param1.Name=\"mode\"\n"
           "Param1.DataType=Number\n"
           "Param1.Size=2\n"
           "Param1.Value=0x0001, on\n";
}

// Built from the range, so zero bytes inside a packet are kept.
std::string Bytes(const RawPacket& packet) {
    return std::string(packet.bytes.begin(), packet.bytes.end());
}

ReadResult ReadWithCommands(const std::string& definitions, const std::string& qrvaLines) {
    std::unique_ptr<CommandDefSet> set = LoadCommands(definitions);
    EXPECT_THAT(set->errors, ElementsAre());
    CfgBuilder cfg;
    cfg.qrva = "[QRVA]\n" + qrvaLines;
    return ReadCfg(cfg.Text(), std::move(set));
}

} // namespace

TEST(CommandDefs, AttributeCommandBuildsOnePacketPerLine) {
    // The same parameter is given by its symbol, in decimal and in hexadecimal; each form ends up
    // as two bytes, high byte first.
    ReadResult r = ReadWithCommands(OneParamCommand("qrva_id_val_packet_type_job_attr,"),
                                    "SetMode=on\nSetMode=5\nSetMode=0x7\n");
    ASSERT_EQ(0, r.status) << r.err;
    ASSERT_EQ(3u, r.record.RawPackets.size());
    EXPECT_EQ(18, r.record.RawPackets[0].type);
    EXPECT_EQ(4, r.record.RawPackets[0].line);
    // The s suffix is needed: without it the literal would end at its first zero byte and the
    // comparison would miss the value.
    EXPECT_EQ(SimpleHeader() + "\x01\x23\x00\x01"s, Bytes(r.record.RawPackets[0]));
    EXPECT_EQ(SimpleHeader() + "\x01\x23\x00\x05"s, Bytes(r.record.RawPackets[1]));
    EXPECT_EQ(SimpleHeader() + "\x01\x23\x00\x07"s, Bytes(r.record.RawPackets[2]));
}

TEST(CommandDefs, MethodCommandPutsTheZeroWordFirst) {
    ReadResult r = ReadWithCommands(OneParamCommand("qrva_id_val_packet_type_document_method,"),
                                    "SetMode=on\n");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(6, r.record.RawPackets[0].type);
    // Same definition and value as for the attribute packet, but four zero bytes stand between the
    // header and the body.
    EXPECT_EQ(SimpleHeader() + std::string(4, '\0') + "\x01\x23\x00\x01"s,
              Bytes(r.record.RawPackets[0]));
}

TEST(CommandDefs, TwoParametersTakeTwoLinesAndInterleavedCommandsKeepTheirPackets) {
    // The constants 0x0A, 0x0B and 0x0C surround the two parameters, so the expected bytes show
    // how far a packet has been filled.
    std::string defs = "[Pair]\nParamCount=2\nSimplePacket=qrva_id_val_packet_type_job_attr,\n"
                       "0x0A\nParam1\n0x0B\nParam2\n0x0C\n"
                       "Param1.Name=\"a\"\nParam1.DataType=Number\nParam1.Size=1\n"
                       "Param2.Name=\"b\"\nParam2.DataType=String\nParam2.Size=StringLength\n" +
                       OneParamCommand("qrva_id_val_packet_type_job_attr,");
    // The first Pair line fills parameter a and the third line fills b of the same packet, though
    // SetMode comes between them. That packet keeps its first place in the list. The last Pair
    // line starts a new one.
    ReadResult r = ReadWithCommands(defs, "Pair=1\nSetMode=on\nPair=\"xy\"\nPair=2\n");
    ASSERT_EQ(0, r.status) << r.err;
    ASSERT_EQ(3u, r.record.RawPackets.size());
    EXPECT_EQ(SimpleHeader() + "\x0A\x01\x0B" + "\x00\x03\x02xy"s + "\x0C",
              Bytes(r.record.RawPackets[0]));
    EXPECT_EQ(SimpleHeader() + "\x01\x23\x00\x01"s, Bytes(r.record.RawPackets[1]));
    // Pair=2 has no second line, so its packet stops after 0x0B, the constant in front of the
    // missing parameter, and the read still succeeds.
    EXPECT_EQ(SimpleHeader() + "\x0A\x02\x0B", Bytes(r.record.RawPackets[2]));
}

TEST(CommandDefs, FaultsOfCommandLines) {
    struct Case {
        const char* name;
        std::string line;
    } const cases[] = {
        {"symbol no Value line names", "SetMode=off\n"},
    };
    for (const Case& c : cases) {
        ReadResult r =
            ReadWithCommands(OneParamCommand("qrva_id_val_packet_type_job_attr,"), c.line);
        EXPECT_EQ(1, r.status) << c.name;
        EXPECT_THAT(r.err, HasSubstr("INVALID VALUE OF ITEM!: line 4.\n")) << c.name;
    }
    // A body reference no Param item describes, and a String value that is not quoted.
    std::string defs = "[Odd]\nParamCount=1\nSimplePacket=qrva_id_val_packet_type_job_attr,\n"
                       "0x01\nParam2\nParam1.Name=\"a\"\nParam1.DataType=String\n"
                       "Param1.Size=S\n"
                       "[Text]\nParamCount=1\nSimplePacket=qrva_id_val_packet_type_job_attr,\n"
                       "0x01\nParam1\nParam1.Name=\"a\"\nParam1.DataType=String\n"
                       "Param1.Size=S\n";
    // Both commands load without errors; the reference to Param2 counts as a fault only once a
    // line uses Odd. The last check uses the same definitions and succeeds, which shows that the
    // two failures come from the lines.
    EXPECT_EQ(1, ReadWithCommands(defs, "Odd=1\n").status);
    EXPECT_EQ(1, ReadWithCommands(defs, "Text=abc\n").status);
    EXPECT_EQ(0, ReadWithCommands(defs, "Text=\"abc\"\n").status);
}

TEST(CommandDefs, LeadingPartsOfItemNames) {
    // "Param" and the empty name both read as ParamCount.
    for (const char* name : {"Param", ""}) {
        // The list of errors is not checked here, only that the command exists with a count of 3.
        // The comment after the section name must not become part of the name.
        std::unique_ptr<CommandDefSet> set =
            LoadCommands(std::string("[C] # comment\n") + name +
                         "=3\nSimplePacket=qrva_id_val_packet_type_job_attr,\n0x01\n");
        ASSERT_EQ(1u, set->commands.size());
        EXPECT_EQ("C", set->commands[0].name);
        EXPECT_EQ(3u, set->commands[0].paramCount) << name;
    }
    // Number16 is taken as Number although the text goes on after it. The size 0X10, with a
    // capital X, comes out as 0 and not 16, and neither line is listed as an error.
    std::unique_ptr<CommandDefSet> set = LoadCommands(
        "[C]\nParamCount=1\nSimplePacket=qrva_id_val_packet_type_job_attr,\n"
        "0x01\nParam1\nParam1.Name=\"a\"\nParam1.DataType=Number16\nParam1.Size=0X10\n");
    EXPECT_THAT(set->errors, ElementsAre());
    EXPECT_EQ(0u, set->commands[0].params[0].size);
    EXPECT_EQ(kParamTypeNumber, set->commands[0].params[0].dataType);
}

TEST(CommandDefs, ErrorsOfTheFile) {
    const std::string good = "ParamCount=1\nSimplePacket=qrva_id_val_packet_type_job_attr,\n"
                             "0x01\nParam1\nParam1.Name=\"a\"\nParam1.DataType=Number\n"
                             "Param1.Size=1\n";
    // In the first case 0x0001 has the digits of two bytes while Param1.Size is 1, so the number
    // of digits counts, not the value.
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    } const cases[] = {
        {"value wider than its size", "[C]\n" + good + "Param1.Value=0x0001, on\n",
         "[Error] The data size of the 1st value of Param1.Value differs from the value of "
         "Param1.Size.: line 9.\nParam1.Value=0x0001, on"},
        {"packet symbol without comma", "[C]\nSimplePacket=qrva_id_val_packet_type_job_attr\n",
         "[Error] Unknown symbol: line 2.\nSimplePacket=qrva_id_val_packet_type_job_attr"},
        {"item before any section", "ParamCount=1\n", "[Error] A section is not found.: line 1."},
        {"no equal sign", "[C]\nnonsense\n",
         "[Error] Invalid format: A equal character ('=') must be described.: line 2.\nnonsense"},
        {"double item", "[C]\n" + good + "Param1.Size=1\n", "[Error] Double defined item: line 9."},
        {"extra parameter", "[C]\n" + good + "Param2\n",
         "[Error] An extra parameter is described.: line 9.\nParam2"},
        {"first member not a number",
         "[C]\nSimplePacket=qrva_id_val_packet_type_job_attr,\nParam1\n",
         "[Error] Invalid format: The value must be a number.: line 3.\nParam1"},
        {"quoted member", "[C]\nSimplePacket=qrva_id_val_packet_type_job_attr,\n0x01\n\"x\"\n",
         "[Error] Invalid format: The value must be a symbol.: line 4."},
        {"missing items", "[C]\nParamCount=1\n",
         "[Error] Required item is not found. The item \"SimplePacket\" must be set in the "
         "section \"C\"."},
        {"missing parameter attributes",
         "[C]\nParamCount=1\nSimplePacket=qrva_id_val_packet_type_job_attr,\n0x01\nParam1\n"
         "Param1.Name=\"a\"\nParam1.DataType=ListCount\n",
         "[Error] Required item is not found. The item \"Param1.Size\" must be set in the "
         "section \"C\"."},
        {"count differs", "[C]\nParamCount=2\n" + good.substr(13),
         "[Error] The number of parameter description differs from the value of \"ParamCount\" "
         "in the section \"C\"."},
        {"string size", "[C]\nParam1.DataType=String\nParam1.Size=4\n",
         "[Error] Invalid format: The value must be \"StringLength\" for "
         "\"Param1.DataType=String\": line 3."},
    };
    // One text can give several errors, so they are joined and the expected one may stand anywhere
    // among them. An expected text may also be just the start of a message.
    for (const Case& c : cases) {
        std::unique_ptr<CommandDefSet> set = LoadCommands(c.text);
        std::string all;
        for (const std::string& e : set->errors) {
            all += e + "|";
        }
        EXPECT_THAT(all, HasSubstr(c.error)) << c.name;
    }
    std::unique_ptr<CommandDefSet> listed = LoadCommands("[C]\n" + good + "Param1.Size=1\n");
    // Here the list must match exactly: a doubled item gives one error, with the offending line
    // after the line break, and causes no further ones.
    EXPECT_THAT(listed->errors, ElementsAre("[Error] Double defined item: line 9.\nParam1.Size=1"));
}
