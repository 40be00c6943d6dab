// The start-up rules on their own: language ids from LCID texts, command-line switches,
// vendor identifier ranges, the printer-preset search key, multi-string values, the
// single-instance mutexes (under names of this process, never the program's), the copies of
// added media files and the archive work folder.
#include "app/StartUp.h"
#include "app/VelloraApp.h"
#include "base/CodeTables.h"

#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/TempFolder.h"

#include <aclapi.h>
#include <gtest/gtest.h>

#include <string>

using namespace testing_support;

namespace {

TEST(StartUpLanguage, LocaleTextsGiveTheLanguageOfTheTable) {
    struct Case {
        const char* text;
        bool fromSystemDefault;
        int langId;
        int uiLanguage; // 0: no language, start-up ends with 155
    } cases[] = {
        {"0", true, 1033, 2},       {"0", false, 1033, 2},       {"zz", false, 1033, 2},
        {"", false, 1033, 2},       {"409", false, 1033, 2},     {"411", true, 1041, 1},
        {"40c", false, 1036, 3},    {"407", false, 1031, 5},     {"804", false, 2052, 7},
        {"419", false, 1049, 9},    {"c0a", true, 1034, 6},      {"c0a", false, 3082, 0},
        {"C0A", false, 3082, 0},    {"40a", false, 1034, 6},     {"809", true, 2057, 0},
        {"10409", false, 66569, 0}, {"fffffffff", false, -1, 0},
    };
    for (const Case& c : cases) {
        const int langId = LangIdFromLocaleText(c.text, c.fromSystemDefault);
        EXPECT_EQ(langId, c.langId) << c.text << " " << c.fromSystemDefault;
        EXPECT_EQ(GetLanguageIdByLangId(langId), c.uiLanguage) << c.text;
    }
}

TEST(StartUpCommandLine, SwitchesTakeTheTextBetweenTheFirstTwoQuotes) {
    struct Case {
        const char* line;
        const char* path;    // null: no "/path"
        const char* spcalib; // null: no "/spcalib"
        const char* mscalib; // null: no "/mscalib"
    } cases[] = {
        {"VLR.exe", nullptr, nullptr, nullptr},
        {"VLR.exe /path \"C:\\My Media\\paper one.am1\"", "C:\\My Media\\paper one.am1", nullptr,
         nullptr},
        {"VLR.exe /path C:\\paper.am1", "", nullptr, nullptr},
        {"VLR.exe /path \"C:\\open", "", nullptr, nullptr},
        {"VLR.exe /spcalib \"a.txt\" /mscalib \"b.txt\"", nullptr, "a.txt", "b.txt"},
        // The first occurrence counts, also inside another switch's value.
        {"VLR.exe /spcalib \"x/path\" /path \"y\"", " /path ", "x/path", nullptr},
        // Exact and case-sensitive.
        {"VLR.exe /PATH \"z\"", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        CMapStringToString map;
        ASSERT_TRUE(ParseCommandLineSwitches(c.line, map));
        const struct {
            const char* name;
            const char* expected;
        } switches[] = {{"/path", c.path}, {"/spcalib", c.spcalib}, {"/mscalib", c.mscalib}};
        for (const auto& s : switches) {
            CString value;
            const bool present = map.Lookup(s.name, value) != FALSE;
            EXPECT_EQ(present, s.expected != nullptr) << c.line << " " << s.name;
            if (present && s.expected)
                EXPECT_EQ(value.str(), s.expected) << c.line << " " << s.name;
        }
    }
    CMapStringToString map;
    EXPECT_FALSE(ParseCommandLineSwitches(nullptr, map));
}

TEST(StartUpVendorRanges, RangesAreTakenUpToTheFirstBadBound) {
    struct Case {
        const char* text;
        int result;
        std::vector<std::pair<std::string, std::string>> ranges;
    } cases[] = {
        {"", 0, {}},
        {"100-200", 1, {{"100", "200"}}},
        {" 100 - 200 , 300 ,400-450", 1, {{"100", "200"}, {"300", "300"}, {"400", "450"}}},
        {"100-200,abc,300-400", 0, {{"100", "200"}}},
        {"0-10", 0, {}},
        {"10-", 0, {}},
        {"100-200,", 0, {{"100", "200"}}},
    };
    for (const Case& c : cases) {
        std::vector<VendorIdRange> ranges;
        EXPECT_EQ(ParseVendorIdRanges(c.text, ranges), c.result) << c.text;
        ASSERT_EQ(ranges.size(), c.ranges.size()) << c.text;
        for (size_t i = 0; i < ranges.size(); ++i) {
            EXPECT_EQ(ranges[i].lower.str(), c.ranges[i].first) << c.text;
            EXPECT_EQ(ranges[i].upper.str(), c.ranges[i].second) << c.text;
        }
    }
}

TEST(StartUpOneShot, SearchKeyIsTheNameBeforeItsRemark) {
    EXPECT_EQ(PrinterSearchKey("VJ-628 (Office, 2nd floor)").str(), "VJ-628");
    EXPECT_EQ(PrinterSearchKey("  VJ-628\t(x)").str(), "VJ-628");
    EXPECT_EQ(PrinterSearchKey("VJ-628").str(), "");
    EXPECT_EQ(PrinterSearchKey("(remark)").str(), "");
    EXPECT_EQ(PrinterSearchKey(nullptr).str(), "");
}

TEST(StartUpOneShot, MultiStringsStayInsideTheirBlock) {
    const char block[] = "C:\\a.amf\0C:\\b.am1\0\0C:\\after";
    std::vector<CString> paths = SplitMultiString(block, sizeof block - 1);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].str(), "C:\\a.amf");
    EXPECT_EQ(paths[1].str(), "C:\\b.am1");
    // A block whose last string lacks its NUL ends at the block's end.
    const char cut[] = {'a', '\0', 'b', 'c'};
    paths = SplitMultiString(cut, sizeof cut);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[1].str(), "bc");
    EXPECT_TRUE(SplitMultiString(block, 0).empty());
}

std::string OwnMutexName(const char* tag) {
    return std::string("Local\\VlrStartUpTest ") + tag + " " +
           testing_support::ProgramFolderFiles::ProcessTag();
}

TEST(StartUpInstance, MutexLetsEveryoneWaitAndNothingMore) {
    const std::string name = OwnMutexName("dacl");
    EXPECT_FALSE(InstanceMutexExists(name.c_str()));
    HANDLE mutex = CreateInstanceMutex(name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_TRUE(InstanceMutexExists(name.c_str()));

    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(mutex, &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);

    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetSecurityInfo(mutex, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr) << "a null DACL leaves the mutex open to everybody";
    ASSERT_EQ(dacl->AceCount, 1);
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, 0, &ace));
    const ACCESS_ALLOWED_ACE* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(allowed->Mask, static_cast<DWORD>(SYNCHRONIZE));
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    ASSERT_TRUE(
        AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&allowed->SidStart), everyone));
    FreeSid(everyone);
    LocalFree(descriptor);

    // Taking it over is refused; waiting on it is what a second instance does.
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    CloseHandle(mutex);
    EXPECT_FALSE(InstanceMutexExists(name.c_str()));
}

TEST(StartUpFiles, AddedMediaFilesAreCopiedAsNumberedFiles) {
    const std::string from = MakeScratchFolder("added");
    const std::string program = MakeScratchFolder("program");
    WriteFileBytes(from + "Package.amf", "package");
    WriteFileBytes(from + "archive.v2.am1", "archive");
    WriteFileBytes(from + "noext", "plain");
    WriteFileBytes(program + "tmp1.amf", "old");
    std::vector<CString> paths = {CString((from + "Package.amf").c_str()),
                                  CString((from + "archive.v2.am1").c_str()),
                                  CString((from + "noext").c_str())};
    EXPECT_EQ(CopyAddedMediaFiles(paths, program.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(program + "tmp1.amf"), "package");
    EXPECT_EQ(ReadFileBytes(program + "tmp2.am1"), "archive");
    EXPECT_EQ(ReadFileBytes(program + "tmp3"), "plain");

    paths = {CString((from + "Package.amf").c_str()), CString((from + "missing.am1").c_str()),
             CString((from + "noext").c_str())};
    const std::string second = MakeScratchFolder("program2");
    CString failed;
    EXPECT_EQ(CopyAddedMediaFiles(paths, second.c_str(), &failed), -1);
    EXPECT_EQ(CountFiles(second), 1);
    EXPECT_EQ(failed.str(), from + "missing.am1");
}

TEST(StartUpFiles, ArchiveWorkFolderIsMadeAndRemovedWithItsContent) {
    CString path;
    EXPECT_EQ(DeleteArchiveWorkFolder(), 0); // absent
    ASSERT_EQ(GetArchiveWorkFolder(path), 0);
    EXPECT_EQ(path.str(), ProcessTempFolder() + "ArcvFile");
    const std::string folder = path.str() + "\\";
    ASSERT_TRUE(CreateDirectoryA((folder + "Model").c_str(), nullptr));
    WriteFileBytes(folder + "Model\\x.med", "x");
    EXPECT_EQ(GetArchiveWorkFolder(path), 0); // already there
    EXPECT_EQ(DeleteArchiveWorkFolder(), 0);
    EXPECT_EQ(GetFileAttributesA(path), INVALID_FILE_ATTRIBUTES);
}

TEST(StartUpOneShot, APrinterTypeSetsOnlyItsOwnSearchAddress) {
    const struct {
        const char* text;
        int result;
        int type; // 0: "PRINTER_TYPE" not set
        bool ipv4, ipv6;
    } cases[] = {
        {"ipv4", 0, 2, true, false},     {"IPV6", 0, 3, false, true}, {"local", 0, 1, false, false},
        {"Serial", -1, 0, false, false}, {"", -1, 0, false, false},
    };
    for (const auto& c : cases) {
        CVelloraApp app;
        ParamMap& params = *app.GetParamMap();
        EXPECT_EQ(app.SetPrinterTypeParam(c.text), c.result) << c.text;
        const int* type = static_cast<const int*>(params.GetParam(kParamPrinterType));
        EXPECT_EQ(type ? *type : 0, c.type) << c.text;
        EXPECT_EQ(params.GetParam(kParamSearchAddressIpv4) != nullptr, c.ipv4) << c.text;
        EXPECT_EQ(params.GetParam(kParamSearchAddressIpv6) != nullptr, c.ipv6) << c.text;
    }
}

} // namespace
