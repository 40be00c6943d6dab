// What each printer owes the model's files: one entry per printer, kept in the model's folder
// (so that another application object, as after a restart, reads them), each written without
// touching the others and rewritten whole; a file that cannot be read or parsed says so and
// counts as "the printer may be behind". The fixtures' bytes are written out here by hand.
#include "app/PrinterBehind.h"

#include "app/ErrorMessage.h"
#include "tests/app/MediaOpsFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

TEST(PrinterBehind, EachPrinterIsMarkedWithTheModelsFilesAndOutlivesTheApplication) {
    MediaOpsApp app;
    ModelFixture model(app, "behind");
    c_printer_model& m = *model.Model();
    EXPECT_FALSE(IsPrinterBehindFiles(m, "Office Queue"));
    ASSERT_TRUE(MarkPrinterBehindFiles(m, "Office Queue", true));
    ASSERT_TRUE(MarkPrinterBehindFiles(m, "VJ-628 (127.0.0.1)", true));
    // The third call repeats the first one's name; the bytes checked below still show one "Office
    // Queue" line, so marking a printer twice changes nothing.
    ASSERT_TRUE(MarkPrinterBehindFiles(m, "Office Queue", true)) << "once is enough";
    EXPECT_EQ(PrinterBehindFilesPath(m).str(), model.Folder() + "PrinterBehind.txt");
    EXPECT_EQ(FileBytes(model.Folder() + "PrinterBehind.txt"),
              "Office Queue\r\nVJ-628 (127.0.0.1)\r\n");

    // Another application object reads the same marks from the folder.
    MediaOpsApp later;
    ModelFixture again(later, "behind2");
    c_printer_model other = m;
    EXPECT_TRUE(IsPrinterBehindFiles(other, "Office Queue"));
    // "Office" is the beginning of a marked name: the name on the line has to match as a whole,
    // not by its first characters.
    EXPECT_FALSE(IsPrinterBehindFiles(other, "Office"));
    EXPECT_FALSE(IsPrinterBehindFiles(*again.Model(), "Office Queue")) << "another model";

    ASSERT_TRUE(MarkPrinterBehindFiles(m, "Office Queue", false));
    EXPECT_FALSE(IsPrinterBehindFiles(m, "Office Queue"));
    EXPECT_TRUE(IsPrinterBehindFiles(m, "VJ-628 (127.0.0.1)"));
    // "~VL*" is the pattern the temporary files would match. A leftover would show that the
    // rewrite did not finish its clean-up.
    EXPECT_EQ(FolderEntries(model.Folder(), "~VL*"), std::vector<std::string>{})
        << "no temporary file is left";

    // The current printer of the application, on its model.
    app.m_currentPrinter.name = "VJ-628 (127.0.0.1)";
    // These two calls take no name or model: they go by the current printer set just above.
    // Clearing through them is then seen by the call that names the printer, so both ways work on
    // the same entry.
    EXPECT_TRUE(IsCurrentPrinterBehindFiles(app));
    EXPECT_TRUE(MarkCurrentPrinterBehindFiles(app, false));
    EXPECT_FALSE(IsPrinterBehindFiles(m, "VJ-628 (127.0.0.1)"));
    // An entry is recognised by the name its lines begin with, so an empty name has nothing to be
    // stored under and is refused.
    EXPECT_FALSE(MarkPrinterBehindFiles(m, "", true));
}

// Gives each test a model folder and raw access to the file in it. Put and Bytes go around the
// code under test, so that parsing is checked against hand-written bytes and writing against
// expected bytes; a mistake made alike in both directions would not cancel out.
class PrinterBehindFile : public ::testing::Test {
protected:
    c_printer_model& Model() { return *model_.Model(); }
    std::string Path() const { return model_.Folder() + "PrinterBehind.txt"; }
    void Put(const std::string& bytes) { WriteFileBytes(Path(), bytes); }
    std::string Bytes() const { return FileBytes(Path()); }
    OwedFileRead Read(const char* printer, PrinterOwed* owed) {
        return ReadPrinterOwed(Model(), printer, owed);
    }
    void ExpectNoTemporaryFile() const {
        EXPECT_EQ(FolderEntries(model_.Folder(), "~VL*"), std::vector<std::string>{});
    }

    // Has to stay declared before model_: members are built in this order and destroyed in
    // reverse, and model_ is built on this object.
    MediaOpsApp app_;
    ModelFixture model_{app_, "owed"};
};

// A full entry, each tray's fields and each settings byte of their own, so that a field read
// into another's place shows; the medium's name has blanks inside.
PrinterOwed FullEntry() {
    PrinterOwed owed;
    owed.behindFiles = true;
    owed.definition = true;
    owed.mediumName = "Glossy  Film 2";
    owed.hasEditedMedium = true;
    // Gives bytes that all differ: i = 0 gives 0x00 + 15 = 0x0F, i = 1 gives 0x10 + 14 = 0x1E, i =
    // 15 gives 0xF0 + 0 = 0xF0. These are the digits of the "edited" line in kFullLines, so a
    // swapped or shifted byte shows.
    for (uint8_t i = 0; i < MediaKey::kSize; ++i)
        owed.editedMedium.bytes[i] = static_cast<uint8_t>(0x10 * (i % 16) + 15 - i);
    // The first, second and fourth values go to the file, as in "201:1:65280"; the third is not
    // part of the line and is not compared after reading. 65535 and 255 are the largest values
    // that 16 and 8 bits hold, so a narrower or signed parse would show.
    owed.trays = {{201, 1, 0, 65280}, {202, 0, 0, 7}, {65535, 255, 0, 0}};
    owed.hasSettings = true;
    // One value per settings byte, in the order of the hex digits on the line. The last two have
    // their high bit set, which would show a sign extension when they are written as hex.
    owed.settings = {1, 2, 3, 4, 5, 6, 0xFE, 0x8A};
    return owed;
}

// The text of FullEntry. The line with the name alone stands for behindFiles; the other parts
// follow a tab, because names and medium names may hold blanks. The order of the parts is fixed: a
// plain line after a "definition" line counts as damage. A change to the format has to be made
// here by hand too.
const char kFullLines[] = "VJ-628 (127.0.0.1)\r\n"
                          "VJ-628 (127.0.0.1)\tmedium Glossy  Film 2\r\n"
                          "VJ-628 (127.0.0.1)\tdefinition\r\n"
                          "VJ-628 (127.0.0.1)\tedited 0F1E2D3C4B5A69788796A5B4C3D2E1F0\r\n"
                          "VJ-628 (127.0.0.1)\ttrays 201:1:65280 202:0:7 65535:255:0\r\n"
                          "VJ-628 (127.0.0.1)\tsettings 010203040506FE8A\r\n";

void ExpectSameEntry(const PrinterOwed& read, const PrinterOwed& full) {
    EXPECT_EQ(read.behindFiles, full.behindFiles);
    EXPECT_EQ(read.definition, full.definition);
    EXPECT_EQ(read.mediumName.str(), full.mediumName.str());
    EXPECT_EQ(read.hasEditedMedium, full.hasEditedMedium);
    EXPECT_TRUE(read.editedMedium == full.editedMedium);
    // Has to stop here on a difference, since the loop below indexes both lists by the size of the
    // expected one.
    ASSERT_EQ(read.trays.size(), full.trays.size());
    for (size_t i = 0; i < full.trays.size(); ++i) {
        EXPECT_EQ(read.trays[i].trayAlias, full.trays[i].trayAlias) << i;
        EXPECT_EQ(read.trays[i].loadStatus, full.trays[i].loadStatus) << i;
        EXPECT_EQ(read.trays[i].mediumCode, full.trays[i].mediumCode) << i;
    }
    EXPECT_EQ(read.hasSettings, full.hasSettings);
    // Compares the settings as raw bytes. The length is given because a zero byte would otherwise
    // end the string early.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&read.settings), sizeof read.settings),
              std::string(reinterpret_cast<const char*>(&full.settings), sizeof full.settings));
}

TEST_F(PrinterBehindFile, AFullEntryIsWrittenInItsLinesAndReadBackFieldByField) {
    ASSERT_TRUE(WritePrinterOwed(Model(), "VJ-628 (127.0.0.1)", FullEntry()));
    EXPECT_EQ(Bytes(), std::string(kFullLines).substr(0, sizeof kFullLines - 1));
    ExpectNoTemporaryFile();

    // Read by another application object, as after a restart.
    MediaOpsApp later;
    c_printer_model again = Model();
    PrinterOwed read;
    const OwedFileRead state = ReadPrinterOwed(again, "VJ-628 (127.0.0.1)", &read);
    EXPECT_TRUE(state.Ok()) << state.cause.str();
    ExpectSameEntry(read, FullEntry());
    EXPECT_TRUE(read.HoldsOurs());

    // Hand-written lines parse the same way, hex digits in either case.
    Put("VJ-628 (127.0.0.1)\tedited 0f1e2d3c4b5a69788796a5b4c3d2e1f0\r\n"
        "VJ-628 (127.0.0.1)\tsettings 010203040506fe8a\r\n");
    // Reads into the object that still holds the full entry from above, so the checks below also
    // show that a read resets it: the behind mark and the three trays have to be gone.
    ASSERT_TRUE(Read("VJ-628 (127.0.0.1)", &read).Ok());
    EXPECT_FALSE(read.behindFiles) << "no plain line";
    EXPECT_TRUE(read.editedMedium == FullEntry().editedMedium);
    EXPECT_EQ(read.settings.inkDryingTime, 0x8A);
    EXPECT_EQ(read.settings.borderlessPrint, 0xFE);
    EXPECT_TRUE(read.trays.empty());

    // Writing nothing owed removes the entry; a file left without any is empty.
    ASSERT_TRUE(WritePrinterOwed(Model(), "VJ-628 (127.0.0.1)", PrinterOwed()));
    // The file is emptied, not deleted, and an empty file reads as valid with nothing owed, not as
    // damaged.
    EXPECT_TRUE(PathExists(Path()));
    EXPECT_EQ(Bytes(), "");
    EXPECT_TRUE(Read("VJ-628 (127.0.0.1)", &read).Ok());
    EXPECT_FALSE(read.Any());
}

TEST_F(PrinterBehindFile, OnePrintersUpdateKeepsTheOthersEntriesByteForByte) {
    const std::string full(kFullLines);
    Put("Office Queue\r\n" + full + "Plotter\tdefinition\r\n");
    PrinterOwed owed;
    ASSERT_TRUE(Read("Plotter", &owed).Ok()) << "the old one-line form stays valid";
    EXPECT_TRUE(owed.definition);
    EXPECT_FALSE(owed.behindFiles);

    CString cause;
    ASSERT_TRUE(MarkPrinterBehindFiles(Model(), "Plotter", true, &cause)) << cause.str();
    // The new plain line goes in front of the printer's "definition" line, and the entry keeps its
    // place in the file.
    EXPECT_EQ(Bytes(), "Office Queue\r\n" + full + "Plotter\r\nPlotter\tdefinition\r\n")
        << "the mark keeps the printer's other parts";
    ASSERT_TRUE(MarkPrinterBehindFiles(Model(), "Office Queue", false, &cause)) << cause.str();
    // The plain line was all that "Office Queue" had, so clearing the mark removes that printer
    // from the file.
    EXPECT_EQ(Bytes(), full + "Plotter\r\nPlotter\tdefinition\r\n");

    PrinterOwed newcomer;
    newcomer.hasSettings = true;
    // This is the fifth settings byte, so 0x21 appears as the ninth and tenth hex digit: 00000000
    // 21 000000.
    newcomer.settings.rollPaperCut = 0x21;
    ASSERT_TRUE(WritePrinterOwed(Model(), "New Queue", newcomer, &cause)) << cause.str();
    EXPECT_EQ(Bytes(), full + "Plotter\r\nPlotter\tdefinition\r\n"
                              "New Queue\tsettings 0000000021000000\r\n")
        << "a new printer comes last";
    ASSERT_TRUE(WritePrinterOwed(Model(), "Plotter", PrinterOwed(), &cause)) << cause.str();
    EXPECT_EQ(Bytes(), full + "New Queue\tsettings 0000000021000000\r\n");
    ExpectNoTemporaryFile();
}

TEST_F(PrinterBehindFile, ADamagedFileReadsAsMaybeBehindWithTheLineAtFault) {
    // The size is kept beside the bytes because one case holds a zero byte, where strlen would
    // stop. Several cases sit just past a limit: 65536 is one more than a tray's medium code can
    // hold, two blanks part the trays where one is allowed, and printer A's lines are split by a
    // line of B.
    const struct {
        const char* bytes;
        size_t size;
        const char* cause;
    } cases[] = {
#define CASE(bytes, cause) {bytes, sizeof bytes - 1, cause}
        CASE("A\r\nB\rC\r\n", "line 2 ends in CR alone"),
        CASE("A\r\nB\nC\r\n", "line 2 ends in LF alone"),
        CASE("A\r\nB", "line 2 does not end in CR LF"),
        CASE("A\r\n\x1A", "line 2 holds a Ctrl-Z"),
        CASE("A\x1A\r\n", "line 1 holds a Ctrl-Z"),
        CASE("A\r\nB\0C\r\n", "line 2 holds the control character 0x00"),
        CASE("A\r\nB \r\n", "line 2: the printer's name begins or ends with a blank"),
        CASE(" A\r\n", "line 1: the printer's name begins or ends with a blank"),
        CASE("A\r\n\r\nB\r\n", "line 2 is empty"),
        CASE("\tdefinition\r\n", "line 1 names no printer"),
        CASE("A\r\nA\tcolour red\r\n", "line 2: the part \"colour\" is unknown"),
        CASE("A\tedited 0011\r\n", "line 1: the edited medium's key is not 32 hex digits"),
        CASE("A\tsettings 010203040506070G\r\n", "line 1: the settings are not 16 hex digits"),
        CASE("A\ttrays 201:1:65536\r\n", "line 1: the trays are not numbers"),
        CASE("A\ttrays 201:1\r\n", "line 1: the trays are not numbers"),
        CASE("A\ttrays 201:1:2  202:1:2\r\n", "line 1: the trays are not numbers"),
        CASE("A\tmedium \r\n", "line 1: the medium's name is empty"),
        CASE("A\tdefinition\r\nA\r\n", "line 2: the behind-the-files part is repeated or out"),
        CASE("A\r\nB\r\nA\tdefinition\r\n", "line 3: the lines of printer \"A\" do not"),
#undef CASE
    };
    for (const auto& c : cases) {
        const std::string bytes(c.bytes, c.size);
        Put(bytes);
        // "Unnamed" has no line in these files. It still has to count as behind, because the
        // damaged part might have been its entry.
        for (const char* printer : {"A", "Unnamed"}) {
            PrinterOwed owed;
            const OwedFileRead state = Read(printer, &owed);
            EXPECT_EQ(state.state, OwedFileState::kDamaged) << c.cause;
            // Position 0 means that the cause begins with the expected text; some texts in the
            // table are only the start of the full message.
            EXPECT_EQ(state.cause.str().find(c.cause), 0u) << state.cause.str();
            EXPECT_TRUE(owed.behindFiles) << c.cause << " " << printer;
            EXPECT_TRUE(IsPrinterBehindFiles(Model(), printer)) << c.cause;
        }
        EXPECT_EQ(Bytes(), bytes) << "reading changes nothing";
    }

    // The line is well formed, a name of 1,048,576 letters ended by CR LF, so it is the size alone
    // that gets the file refused.
    Put(std::string(1u << 20, 'A') + "\r\n");
    PrinterOwed owed;
    EXPECT_EQ(Read("A", &owed).state, OwedFileState::kDamaged) << "too large to be ours";
    EXPECT_TRUE(owed.behindFiles);
}

// The operator gets out of a damaged file by the next good send: its clear rewrites the file
// cleanly and keeps what could be read of the other printers' entries.
TEST_F(PrinterBehindFile, AWriteOverADamagedFileKeepsWhatCanBeReadAndEndsClean) {
    // Holds several kinds of damage at once. "B" ends in CR alone, the Ctrl-Z before " C " is
    // dropped and the blanks are trimmed, lines ending in LF alone still count, and the unknown
    // part and the short key are lost. B's settings come late, after lines of C and D, and are
    // still joined to B.
    const char damaged[] = "A\tdefinition\r\n"
                           "B\r\x1A"
                           " C \r\n"
                           "C\ttrays 1:2:3\n"
                           "C\tcolour red\r\n"
                           "D\tedited 00\r\n"
                           "B\tsettings 0807060504030201\n"
                           "\x1A";
    Put(std::string(damaged, sizeof damaged - 1));
    PrinterOwed owed;
    OwedFileRead state = Read("C", &owed);
    ASSERT_EQ(state.state, OwedFileState::kDamaged);
    // Of the many faults only the first in the file is told.
    EXPECT_EQ(state.cause.str(), "line 2 ends in CR alone");
    ASSERT_EQ(owed.trays.size(), 1u) << "the parts that could be read are kept";
    EXPECT_EQ(owed.trays[0].mediumCode, 3);
    state = Read("B", &owed);
    EXPECT_TRUE(owed.hasSettings);
    EXPECT_EQ(owed.settings.headHeight, 8);
    EXPECT_FALSE(Read("D", &owed).Ok());
    EXPECT_FALSE(owed.hasEditedMedium);

    CString cause;
    ASSERT_TRUE(MarkPrinterBehindFiles(Model(), "B", false, &cause)) << cause.str();
    // B keeps the place of its first line, with the late settings moved up to it, and loses only
    // its plain line. D disappears, since its one line could not be read.
    EXPECT_EQ(Bytes(), "A\tdefinition\r\n"
                       "B\tsettings 0807060504030201\r\n"
                       "C\r\n"
                       "C\ttrays 1:2:3\r\n");
    state = Read("B", &owed);
    EXPECT_TRUE(state.Ok()) << state.cause.str();
    EXPECT_FALSE(owed.behindFiles) << "the damage went with the clear";
    EXPECT_TRUE(IsPrinterBehindFiles(Model(), "C"));
    // While the file was damaged any printer counted as behind. After the rewrite D has no entry
    // left, so it now counts as in step.
    EXPECT_FALSE(IsPrinterBehindFiles(Model(), "D"));

    // The damage is in B's line while the write is for E: B has to come out as a proper line ended
    // by CR LF.
    Put("A\r\nB\r");
    ASSERT_TRUE(WritePrinterOwed(Model(), "E", FullEntry(), &cause)) << cause.str();
    std::string full(kFullLines);
    // Puts "E" in place of the 18 characters of the name on each of the six lines. The search goes
    // on from the last replacement and ends because "E" does not contain the name.
    for (size_t at = 0; (at = full.find("VJ-628 (127.0.0.1)", at)) != std::string::npos;)
        full.replace(at, 18, "E");
    EXPECT_EQ(Bytes(), "A\r\nB\r\n" + full);
    ExpectNoTemporaryFile();
}

// A file held open by another program is not taken for "in step", and is not written over
// without the entries it could not read.
TEST_F(PrinterBehindFile, AnUnreadableFileIsSaidWithTheSystemsCauseAndKept) {
    const std::string held = "A\r\nB\tdefinition\r\n";
    Put(held);
    // Share mode 0 makes other attempts to open the file fail until this handle is closed, those
    // of this same process included.
    HANDLE other = CreateFileA(Path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    const CString system = SystemErrorText(ERROR_SHARING_VIOLATION);
    PrinterOwed owed;
    const OwedFileRead state = Read("Unnamed", &owed);
    EXPECT_EQ(state.state, OwedFileState::kUnreadable);
    EXPECT_EQ(state.cause.str(), system.str());
    EXPECT_TRUE(owed.behindFiles);
    EXPECT_TRUE(IsPrinterBehindFiles(Model(), "Unnamed"));

    CString cause;
    // An update has to read the file first to keep the other printers' entries. Written without
    // that, B's definition would be lost, so the call fails with the cause of the read.
    EXPECT_FALSE(MarkPrinterBehindFiles(Model(), "A", false, &cause));
    EXPECT_EQ(cause.str(), system.str());
    // Emptied so that the next call has to set the cause itself; the text left by the last one
    // would pass the check.
    cause.Empty();
    EXPECT_FALSE(WritePrinterOwed(Model(), "C", FullEntry(), &cause));
    EXPECT_EQ(cause.str(), system.str());
    // Has to come before Bytes(), which could not open the file either while this handle is held.
    CloseHandle(other);
    EXPECT_EQ(Bytes(), held);
    ExpectNoTemporaryFile();
}

TEST_F(PrinterBehindFile, AWriteThatFailsIsSaidAndKeepsTheOldFile) {
    const std::string old = "A\r\n";
    Put(old);
    // Open for reading by another program that lets others read it but not replace it.
    HANDLE other = CreateFileA(Path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    PrinterOwed owed;
    // Shows that reading still works under this handle, so the failures below come from replacing
    // the file and not from reading it.
    EXPECT_TRUE(Read("A", &owed).Ok());
    CString cause;
    EXPECT_FALSE(MarkPrinterBehindFiles(Model(), "B", true, &cause));
    EXPECT_FALSE(cause.IsEmpty());
    // The exact error is left open, but the text for "success" would mean that the error code was
    // lost before the message was made.
    EXPECT_NE(cause.str(), SystemErrorText(ERROR_SUCCESS).str());
    cause.Empty();
    EXPECT_FALSE(WritePrinterOwed(Model(), "B", FullEntry(), &cause));
    EXPECT_FALSE(cause.IsEmpty());
    CloseHandle(other);
    EXPECT_EQ(Bytes(), old);
    ExpectNoTemporaryFile();

    // A name that would break its lines is never written.
    for (const char* name : {"", "A\tB", "A\r\nB", " A", "A "}) {
        // The other program's handle is closed by now, so a refusal comes from the name alone. A
        // tab would start a part, CR LF would end the line, and a blank at either end would read
        // back as damage.
        cause.Empty();
        EXPECT_FALSE(WritePrinterOwed(Model(), name, FullEntry(), &cause)) << name;
        EXPECT_FALSE(cause.IsEmpty()) << name;
        EXPECT_FALSE(MarkPrinterBehindFiles(Model(), name, true)) << name;
    }
    EXPECT_EQ(Bytes(), old);
}

} // namespace
