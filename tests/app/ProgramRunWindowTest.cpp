// VLR.exe itself, started on fixture program folders: the main window comes up and closes,
// a second instance is refused, a missing language library or "vlr_info" is reported with
// the right text, the installer's one-shot values are taken, and the ".am1" association is
// written. The process's exit code is the code its start-up ended with.
#include "app/StartUp.h"

#include "base/FileUtil.h"
#include "tests/app/StartUpValues.h"
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

const char* const kTitle = kProgramTitle;

// Each test starts from the same registry values. TearDown clears the one-shot values because a
// start that ends early can leave some unread, and they would steer the next test's program.
class ProgramRunTest : public testing::Test {
protected:
    void SetUp() override { SetUpStartUpValues(); }
    void TearDown() override {
        DeleteValue(kLocaleKey, "LocaleInfo");
        ClearOneShotValues();
    }
};

TEST_F(ProgramRunTest, MainWindowComesUpHoldsTheInstanceAndClosesCleanly) {
    // The association is written on every start: take it away first.
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ".am1");
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "VLR");
    const std::string folder = MakeProgramFolder();
    Program first(folder);
    ASSERT_TRUE(first.Started());
    Window main = first.WaitForWindow();
    ASSERT_NE(main.handle, nullptr);
    EXPECT_FALSE(main.isMessageBox);
    // rfind with position 0 matches only at the very start, so the title may go on after the
    // program's name.
    EXPECT_EQ(Text(main.handle).rfind(kTitle, 0), 0u) << Text(main.handle);
    EXPECT_TRUE(InstanceMutexExists(kGlobalInstanceMutex));
    EXPECT_TRUE(InstanceMutexExists(kLocalInstanceMutex));

    std::string value;
    // The empty name reads the key's default value. It names the class "VLR", under which the open
    // command is looked up next.
    ASSERT_TRUE(GetString(HKEY_CLASSES_ROOT, ".am1", "", value));
    EXPECT_EQ(value, "VLR");
    ASSERT_TRUE(GetString(HKEY_CLASSES_ROOT, "VLR\\Shell\\Open\\Command", "", value));
    EXPECT_EQ(value.front(), '"');
    // Only the end of the command is compared, since the folder before it depends on the machine.
    // The quotes around %1 keep an archive path with spaces in one argument.
    const std::string tail = "\\Orvik\\Tessaline Utilities\\Vellora\\bridge.exe\" \"%1\"";
    // Without this a shorter value would make the unsigned subtraction below wrap round and substr
    // throw.
    ASSERT_GE(value.size(), tail.size()) << value;
    EXPECT_EQ(value.substr(value.size() - tail.size()), tail);

    {
        // A second start is refused with its message and leaves the first one running.
        Program second(MakeProgramFolder());
        std::wstring caption, text;
        ExpectMessage(second, caption, text);
        EXPECT_EQ(second.WaitForExit(), 154u);
        char narrow[1024] = {};
        // The message box text is wide and the library's text is narrow. The length -1 converts
        // the terminating null too, so the buffer can be read as a string.
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
        EXPECT_EQ(std::string(narrow), LibraryString(10034));
    }
    // The refused instance's exit must not take the mutex away from the first one.
    EXPECT_TRUE(InstanceMutexExists(kGlobalInstanceMutex));

    // PostMessageA returns at once, so the mutexes can be checked for absence only after
    // WaitForExit.
    PostMessageA(main.handle, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.WaitForExit(), 0u);
    EXPECT_FALSE(InstanceMutexExists(kGlobalInstanceMutex));
    EXPECT_FALSE(InstanceMutexExists(kLocalInstanceMutex));
}

TEST_F(ProgramRunTest, MissingLanguageLibraryIsToldInTheProgramsOwnText) {
    const struct {
        // Hexadecimal digits, as the program reads them: "c0a" is 3082 and "409" is 1033.
        const char* locale;
        // Tells MakeProgramFolder whether to supply a library. The first two rows have one and
        // still end with 155; for "409" it has to be left out to get the same end.
        bool withLibrary;
        const wchar_t* caption;
        const wchar_t* textStart;
    } cases[] = {
        // French has no library here; its own texts say so in French.
        {"40c", true, L"Avertissement", L"Vellora n'est pas install\u00e9 correctement"},
        // 3082 written by an installer is no language of the table: English.
        {"c0a", true, L"Warning", L"Vellora is either not installed correctly"},
        {"409", false, L"Warning", L"Vellora is either not installed correctly"},
    };
    for (const auto& c : cases) {
        // Has to be written before the program is started. Each row overwrites the one before, and
        // TearDown removes the last.
        SetHklmString(kLocaleKey, "LocaleInfo", c.locale);
        Program program(MakeProgramFolder(c.withLibrary));
        std::wstring caption, text;
        ExpectMessage(program, caption, text);
        EXPECT_EQ(caption, c.caption) << c.locale;
        EXPECT_EQ(text.rfind(c.textStart, 0), 0u) << c.locale;
        EXPECT_EQ(program.WaitForExit(), 155u) << c.locale;
    }
}

TEST_F(ProgramRunTest, MissingProgramInformationFileGives156) {
    // The library is there and only "vlr_info" is left out, so the start gets past the library
    // check and can report in the library's texts.
    const std::string folder = MakeProgramFolder(true, false);
    Program program(folder);
    std::wstring caption, text;
    ExpectMessage(program, caption, text);
    char narrow[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
    // Two library texts with a blank line between them; the second has the full path of the absent
    // file filled in.
    EXPECT_EQ(std::string(narrow),
              LibraryString(10035) + "\n\n" + LibraryString(12240, {folder + "vlr_info"}));
    EXPECT_EQ(program.WaitForExit(), 156u);
}

TEST_F(ProgramRunTest, EmptyPrinterNameEndsAtOnceWithoutAMessage) {
    // The value exists but is empty, which differs from the ordinary start, where it is absent.
    SetHklmString(kOneShotKey, "VlrprtName", "");
    SetHklmString(kOneShotKey, "VlrPrtType", "IPv4");
    Program program(MakeProgramFolder());
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.WaitForWindow().handle, nullptr);
    EXPECT_EQ(program.WaitForExit(), 0u);
    // An empty name is still used up, so the next start is an ordinary one.
    EXPECT_FALSE(HasValue(kOneShotKey, "VlrprtName"));
    // Nothing after the name was looked at.
    EXPECT_TRUE(HasValue(kOneShotKey, "VlrPrtType"));
}

TEST_F(ProgramRunTest, OneShotValuesAreReadAndDeleted) {
    const std::string from = MakeScratchFolder("installer");
    WriteFileBytes(from + "update.amf", "package bytes");
    WriteFileBytes(from + "user.am1", "archive bytes");
    SetHklmString(kOneShotKey, "VlrPrtType", "IPv4");
    // A multi-string value: a null ends each path and one more ends the list. The nulls are added
    // as characters because a string literal would be cut off at the first.
    SetHklmMultiString(kOneShotKey, "VlrAddMedPath",
                       from + "update.amf" + '\0' + from + "user.am1" + '\0' + '\0');
    const std::string folder = MakeProgramFolder();
    // The copies were pending files of the model set-up, which set them aside: neither is a
    // container. The notice names both before the main window opens.
    const std::string notice = MessageBeforeMainWindow(folder, 11312);
    // The copies are numbered by their place in the list and keep their extension: "update.amf"
    // becomes "tmp1.amf" and "user.am1" becomes "tmp2.am1".
    EXPECT_NE(notice.find("tmp1.amf"), std::string::npos) << notice;
    EXPECT_NE(notice.find("tmp2.am1"), std::string::npos) << notice;
    EXPECT_FALSE(HasValue(kOneShotKey, "VlrPrtType"));
    EXPECT_FALSE(HasValue(kOneShotKey, "VlrAddMedPath"));
    // Invalid attributes mean that the copy no longer lies in the program folder itself, where it
    // would be pending again at the next start.
    EXPECT_EQ(GetFileAttributesA((folder + "tmp1.amf").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA((folder + "tmp2.am1").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadFileBytes(folder + "Refused\\tmp1.amf"), "package bytes");
    // The installer's own file is copied, not moved.
    EXPECT_EQ(ReadFileBytes(from + "update.amf"), "package bytes");
}

TEST_F(ProgramRunTest, UnknownPrinterTypeEndsThePresetStartWithTheGenericText) {
    // A name that is not empty carries the start on to the type, which the empty name never
    // reaches.
    SetHklmString(kOneShotKey, "VlrprtName", "VJ-628 (Office)");
    SetHklmString(kOneShotKey, "VlrPrtType", "Serial");
    Program program(MakeProgramFolder());
    std::wstring caption, text;
    ExpectMessage(program, caption, text);
    char narrow[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
    EXPECT_EQ(std::string(narrow), LibraryString(182));
    // An exit code is unsigned, so -1 arrives as 0xFFFFFFFF.
    EXPECT_EQ(program.WaitForExit(), static_cast<DWORD>(-1));
    // Both values are used up although the start failed, so the failure does not repeat at the
    // next one.
    EXPECT_FALSE(HasValue(kOneShotKey, "VlrprtName"));
    EXPECT_FALSE(HasValue(kOneShotKey, "VlrPrtType"));
    std::string autoLoad;
    // Unlike the two values above, this one is still in the key afterwards.
    EXPECT_TRUE(GetString(HKEY_LOCAL_MACHINE, kOneShotKey, "VlrAutoLoad", autoLoad));
    EXPECT_EQ(autoLoad, "0");
}

TEST_F(ProgramRunTest, AnArchiveNamedOnTheCommandLineIsCheckedBeforeThePrinterPageOpens) {
    const std::string folder = MakeProgramFolder();
    ASSERT_EQ(EnsureDirectory((folder + "VJ628").c_str()), 0);
    // This header is what the archives are measured against: "QZW1HEAD" belongs to the model,
    // "ZZZZHEAD" to none here.
    WriteInfoFile(
        folder + "VJ628\\prn_info",
        {{"DriverName", "Orvik VJ-628"}, {"MEDHeader", "QZW1HEAD"}, {"BaseMEDName", "QZW1.med"}});
    // The model set-up checks every model's base ".med" before the archive is looked at.
    WriteFileBytes(folder + "VJ628\\QZW1.med", MedFileBuilder().HeaderId("QZW1HEAD").Build());
    // Beside the program folder: there an ".am1" is a pending archive of the start.
    const std::string archives = MakeScratchFolder("archives");
    // The space in the name also tests the quoting of the path on the command line.
    const std::string good = archives + "good user.am1";
    WriteFileBytes(good, ArchiveBuilder()
                             .Kind('4')
                             .HeaderId("QZW1HEAD")
                             .Add("u.med", "m")
                             .Add("a.icc", "p")
                             .Build());
    const std::string other = archives + "other.am1";
    WriteFileBytes(other,
                   ArchiveBuilder().Kind('4').HeaderId("ZZZZHEAD").Add("u.med", "m").Build());
    const std::string twoMed = archives + "two.am1";
    WriteFileBytes(twoMed, ArchiveBuilder()
                               .Kind('4')
                               .HeaderId("QZW1HEAD")
                               .Add("u.med", "m")
                               .Add("v.med", "m")
                               .Build());

    {
        // The printer selection page: the page with its Next button.
        Program program(folder, "/path \"" + good + "\"");
        ASSERT_TRUE(program.Started());
        Window main = program.WaitForWindow();
        ASSERT_NE(main.handle, nullptr);
        ASSERT_FALSE(main.isMessageBox);
        // The control identifiers tell the pages apart: 1025 must be there and 11312 must not.
        EXPECT_TRUE(HasControl(main.handle, 1025));
        EXPECT_FALSE(HasControl(main.handle, 11312)) << "the start page";
        EXPECT_TRUE(SaveWindowScreenshot(main.handle,
                                         std::string(VLR_TEST_RES_DIR) + "PathArchivePrinter.bmp"));
        // The program has to be gone before the loop below starts another, which would otherwise
        // be refused as a second instance.
        PostMessageA(main.handle, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.WaitForExit(), 0u);
    }
    // Each row fails for one reason: a header of another model, two ".med" entries in one archive,
    // and a file that does not exist.
    const struct {
        std::string path;
        DWORD code;
        UINT text;
        const char* screenshot;
    } refused[] = {{other, 145, 10025, "PathArchiveOtherModel.bmp"},
                   {twoMed, 167, 247, "PathArchiveRefused.bmp"},
                   {archives + "missing.am1", 31, 182, "PathArchiveMissing.bmp"}};
    for (const auto& r : refused) {
        Program program(folder, "/path \"" + r.path + "\"");
        std::wstring caption, text;
        ExpectMessage(program, caption, text, std::string(VLR_TEST_RES_DIR) + r.screenshot);
        char narrow[1024] = {};
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
        EXPECT_EQ(std::string(narrow),
                  LibraryString(r.text) + "\n\n" + LibraryString(12402, {r.path}))
            << r.path;
        // Besides checking the code, this wait frees the instance for the next row's start.
        EXPECT_EQ(program.WaitForExit(), r.code) << r.path;
    }
}

} // namespace
