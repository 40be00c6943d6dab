/*
 * Checks how the region file is read, how printers are matched to model drivers, how colour
 * profiles are installed and how the current printer is chosen. Printer listings come from a
 * SeamRecorder, which has to exist before the call under test and is given its printers first. The
 * region and profile tests use real files instead, the latter in the program's "icc" folder and
 * the system colour directory. The model map that FindInstalledPrinters searches is filled by
 * hand, linking a driver name to its model.
 */
#include "app/DriverRegistration.h"
#include "app/VelloraApp.h"
#include "base/ProgramFolders.h"

#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <icm.h>

#include <string>

using namespace testing_support;

// Blanks around either line are ignored, but a blank first line is not skipped: "\n0\nUS\n" gives
// region 0. The flag is cleared just by a second line of exactly "0"; "00" or no second line, as
// with "JP", gives 1. An unknown region such as "XX" still has its flag read.
TEST(ReadRegionFile, TheFirstLineIsTheRegionAndTheSecondTheFlag) {
    const std::string folder = MakeScratchFolder("region");
    struct Case {
        const char* text;
        int region;
        int flag;
    } cases[] = {
        {"US\r\n0\r\n", 2, 0}, {"JP", 1, 1},      {"  EU \t\r\n 0 \r\n", 3, 0},
        {"AL\n00\n", 6, 1},    {"XX\n0\n", 0, 0}, {"\n0\nUS\n", 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = folder + "region" + std::to_string(++n) + ".txt";
        WriteFileBytes(path, c.text);
        // Starts at -1, a value no case expects, so a flag that was never written is noticed.
        int flag = -1;
        EXPECT_EQ(ReadRegionFile(path.c_str(), &flag, nullptr), c.region);
        EXPECT_EQ(flag, c.flag);
    }
    InfoFileErrorDetails error;
    int flag = -1;
    const std::string missing = folder + "missing.txt";
    // A missing file gives region 0 and flag 1, the same flag as a file without a second line, and
    // the error details name the path.
    EXPECT_EQ(ReadRegionFile(missing.c_str(), &flag, &error), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(error.osError, LONG(ERROR_FILE_NOT_FOUND));
    EXPECT_STREQ(error.fileName, missing.c_str());
}

// Three of the five printers remain. "Other" has a foreign driver, and the plug-in printer is left
// out although its driver matches. Driver names match regardless of case: "orvik qz-100" yields
// model "QZ-100", while driverName keeps the printer's own spelling.
TEST(EnumModelPrinters, PrintersOfTheModelsDriversInNameOrder) {
    SeamRecorder recorder;
    recorder.SetPrinters({{"Zeta", "Orvik QZ-100", "USB001", PRINTER_ATTRIBUTE_LOCAL, 0, ""},
                          {"Other", "Some Driver", "LPT1:", PRINTER_ATTRIBUTE_LOCAL, 0, ""},
                          {kPlugInPrinterName, "Orvik QZ-100", "NUL:", 0, 0, ""},
                          {"Alpha", "orvik qz-100", "IP_1", PRINTER_ATTRIBUTE_LOCAL, 0, ""},
                          {"Beta", "Orvik QZ-200", "IP_2", PRINTER_ATTRIBUTE_LOCAL, 0, ""}});
    CStringArray drivers;
    drivers.Add("Orvik QZ-100");
    drivers.Add("Orvik QZ-200");
    PrinterEntryList found;
    ASSERT_NE(EnumModelPrinters(drivers, found), 0);
    ASSERT_EQ(found.GetSize(), 3);
    const char* names[] = {"Alpha", "Beta", "Zeta"};
    const char* models[] = {"QZ-100", "QZ-200", "QZ-100"};
    const char* ports[] = {"IP_1", "IP_2", "USB001"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(found[i].name, names[i]);
        EXPECT_STREQ(found[i].modelName, models[i]);
        EXPECT_STREQ(found[i].portName, ports[i]);
        EXPECT_EQ(found[i].portKind, 0);
    }
    EXPECT_STREQ(found[0].driverName, "orvik qz-100");

    // The list still holds the three printers from before, so this also shows that an empty result
    // clears it.
    recorder.SetPrinters({});
    EXPECT_EQ(EnumModelPrinters(drivers, found), 0);
    EXPECT_EQ(found.GetSize(), 0);
}

TEST(EnumModelPrinters, TheListingAsksForDefaultLocalAndNetworkPrinters) {
    SeamRecorder recorder;
    DWORD flagsSeen = 0;
    recorder.handlers.EnumPrinters = [&](DWORD flags, char*, DWORD, BYTE*, DWORD, DWORD* needed,
                                         DWORD* count) {
        flagsSeen = flags;
        *needed = 0;
        *count = 0;
        // The listing fails with a needed size of 0, which must come out as no printers found.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    };
    CStringArray drivers;
    drivers.Add("Orvik QZ-100");
    PrinterEntryList found;
    EXPECT_EQ(EnumModelPrinters(drivers, found), 0);
    // 0x43 is PRINTER_ENUM_DEFAULT (1) + PRINTER_ENUM_LOCAL (2) + PRINTER_ENUM_NETWORK (0x40).
    EXPECT_EQ(flagsSeen, DWORD(0x43));
}

namespace {

// The program's "icc" folder, made when missing, and the system colour directory, each with
// its trailing backslash; empty when unknown.
struct ProfileFolders {
    ProfileFolders() {
        CString program;
        if (GetProgramFolder(program, nullptr)) {
            icc = std::string(program) + "\\icc\\";
            CreateDirectoryA(icc.c_str(), nullptr);
        }
        char folder[520];
        DWORD size = sizeof folder;
        if (GetColorDirectoryA(nullptr, folder, &size))
            colour = std::string(folder) + "\\";
    }
    std::string icc, colour;
};

// True for folders as well as files, since it asks for nothing but attributes.
bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

TEST(InstallIccProfiles, ProfilesMoveIntoTheColourFolderAndOnlyBareNamesAreTaken) {
    const ProfileFolders folders;
    const std::string &icc = folders.icc, &colour = folders.colour;
    ASSERT_FALSE(icc.empty() || colour.empty());
    // The tag goes into the file names because both folders are real and shared with whatever else
    // is there.
    const std::string tag = testing_support::ProgramFolderFiles::ProcessTag();
    const std::string profile = "vlr" + tag + ".icc";
    const std::string victim = "vlr" + tag + "_victim.icc";

    WriteFileBytes(icc + profile, "new");
    WriteFileBytes(colour + profile, "old");
    // A read-only file cannot simply be overwritten, so the installer has to deal with the
    // attribute; the checks below expect it gone from the new file.
    SetFileAttributesA((colour + profile).c_str(), FILE_ATTRIBUTE_READONLY);
    // "..\" reaches the folders' parents: neither file there may be touched.
    WriteFileBytes(icc + "..\\" + victim, "source");
    WriteFileBytes(colour + "..\\" + victim, "keep");

    CStringArray names;
    names.Add(profile.c_str());
    names.Add(("..\\" + victim).c_str());
    names.Add("missing.icc");
    // Neither the refused "..\" name nor the missing file turns the result into a failure.
    EXPECT_TRUE(InstallIccProfiles(names));

    EXPECT_EQ(ReadFileBytes(colour + profile), "new");
    EXPECT_EQ(GetFileAttributesA((colour + profile).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_FALSE(Exists(icc + profile));
    EXPECT_EQ(ReadFileBytes(colour + "..\\" + victim), "keep");
    EXPECT_EQ(ReadFileBytes(icc + "..\\" + victim), "source");

    DeleteFileA((colour + profile).c_str());
    DeleteFileA((colour + "..\\" + victim).c_str());
    DeleteFileA((icc + "..\\" + victim).c_str());
}

// A profile that cannot be put in place (the new one or the installed one held by another
// program) keeps the installed profile and the new one in "icc", and is named; the profile
// beside it is installed all the same.
TEST(InstallIccProfiles, AProfileThatCannotBePutInPlaceKeepsTheInstalledOneAndIsNamed) {
    const ProfileFolders folders;
    const std::string &icc = folders.icc, &colour = folders.colour;
    ASSERT_FALSE(icc.empty() || colour.empty());
    const std::string tag = testing_support::ProgramFolderFiles::ProcessTag();
    const std::string held = "vlr" + tag + "_held.icc";
    const std::string other = "vlr" + tag + "_other.icc";
    CStringArray names;
    names.Add(held.c_str());
    names.Add(other.c_str());

    // Share mode 0 keeps the new profile from being opened at all. FILE_SHARE_READ lets others
    // read the installed profile but not write, delete or replace it.
    const struct {
        const char* what;
        std::string path;
        DWORD share;
    } cases[] = {{"the new profile, by a program that lets nobody in", icc + held, 0},
                 {"the installed profile, by a reader", colour + held, FILE_SHARE_READ}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written afresh for both cases, because a successful install moves the other profile out
        // of "icc".
        WriteFileBytes(icc + held, "new");
        WriteFileBytes(colour + held, "installed");
        WriteFileBytes(icc + other, "new other");
        HANDLE holder =
            CreateFileA(c.path.c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        CString failed;
        EXPECT_FALSE(InstallIccProfiles(names, &failed));
        // Must come before the files are read back: in the first case the handle would shut out
        // ReadFileBytes too.
        CloseHandle(holder);
        // The name reported is the destination in the colour folder, even when the file being held
        // is the one in "icc".
        EXPECT_EQ(failed.str(), colour + held);
        EXPECT_EQ(ReadFileBytes(colour + held), "installed");
        EXPECT_EQ(ReadFileBytes(icc + held), "new") << "kept for the next apply";
        EXPECT_EQ(ReadFileBytes(colour + other), "new other");
        EXPECT_FALSE(Exists(icc + other));
    }
    for (const std::string& path : {icc + held, colour + held, colour + other})
        DeleteFileA(path.c_str());
}

TEST(FindInstalledPrinters, ThePrinterOfThatNameBecomesTheCurrentOne) {
    SeamRecorder recorder;
    recorder.SetPrinters({{"Second", "Orvik QZ-200", "P2", PRINTER_ATTRIBUTE_LOCAL, 0, ""},
                          {"First", "Orvik QZ-100", "P1", PRINTER_ATTRIBUTE_LOCAL, 0, ""},
                          {"Stranger", "Other", "P3", PRINTER_ATTRIBUTE_LOCAL, 0, ""}});
    CVelloraApp app;
    for (const char* model : {"QZ-100", "QZ-200"}) {
        c_printer_model m;
        // The driver name is what ties a printer to a model: "Orvik QZ-200" leads to the map key
        // "QZ-200". "Stranger" has a driver that no model names.
        m.GetInfo().SetValue(kPrnDriverName, (std::string("Orvik ") + model).c_str());
        app.m_modelMap.SetAt(model, m);
    }
    PrinterEntryList list;
    // An empty name lists the printers of all models, sorted by name, and leaves the current
    // printer unset.
    ASSERT_EQ(app.FindInstalledPrinters("", &list), 0);
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_STREQ(list[0].name, "First");
    EXPECT_STREQ(app.m_currentPrinter.name, "");

    // The name is matched regardless of case, and the list may be null when just the current
    // printer is wanted.
    ASSERT_EQ(app.FindInstalledPrinters("sECOND", nullptr), 0);
    EXPECT_STREQ(app.m_currentPrinter.name, "Second");
    EXPECT_STREQ(app.m_currentPrinter.modelName, "QZ-200");

    list.RemoveAll();
    PrinterEntry kept;
    // A marker entry: a search that fails with 121 must leave the caller's list as it was.
    kept.name = "kept";
    list.Add(kept);
    EXPECT_EQ(app.FindInstalledPrinters("Stranger", &list), 121);
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_STREQ(list[0].name, "kept");
    recorder.SetPrinters({});
    EXPECT_EQ(app.FindInstalledPrinters("", &list), 121);
}
