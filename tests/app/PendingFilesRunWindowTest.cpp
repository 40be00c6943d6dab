// VLR.exe on fixture program folders with pending media files that can never be merged:
// each kind is set aside into the folder of refused files, told once, and the program opens,
// with the good pending files beside it merged as if it had not been there. A base ".med"
// that cannot be written ends the start, keeps every pending file and names the file.
#include "app/StartUp.h"

#include "base/FileUtil.h"
#include "mediadata/MedMediaList.h"
#include "tests/app/MediaOpsFixture.h"
#include "tests/app/StartUpValues.h"
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// A control of the start page: the main window is up.
constexpr int kStartPageControl = 11312;
constexpr char kModel[] = "VJ628";

FixtureMedium Medium(uint32_t id, uint16_t kind, uint8_t keySeed) {
    return MakeMedium(id, kind, static_cast<uint16_t>(id), keySeed);
}

const FixtureMedium kPlain = Medium(0x0101, 3, 0x10);
const FixtureMedium kOther = Medium(0x0102, 3, 0x20);
const FixtureMedium kAdded = Medium(0x0201, 3, 0x21);
const FixtureMedium kUserA = Medium(0xFF00, 50, 0x40);
const FixtureMedium kUserB = Medium(0xFF01, 50, 0x50);
const FixtureMedium kBad = Medium(0x0301, 3, 0x31);

std::string MiniOf(const std::vector<FixtureMedium>& media,
                   const std::string& clipVersion = "3.1") {
    return MedFileBuilder()
        .HeaderId(kFixtureHeaderId)
        .Kind('1')
        .CreatedDate("25/01/01")
        .Mit(MitOf(media))
        .Clip(ClipDataOfMedia(media, clipVersion))
        .Build();
}

// The bytes without their last part: a file cut short in its copy.
std::string CutShort(const std::string& bytes) {
    return bytes.substr(0, bytes.size() * 2 / 3);
}

// A package of kind '1' or '2' with one medium of that CLIP version and a help page for all
// regions in English.
std::string MediaPackage(char kind, const FixtureMedium& medium, const std::string& clipVersion,
                         const std::string& page) {
    return ArchiveBuilder()
        .Kind(kind)
        .HeaderId(kFixtureHeaderId)
        .Add("common\\" + std::to_string(medium.mediaId) + ".med", MiniOf({medium}, clipVersion))
        .Add("pages\\AL\\US\\" + page, "<p>" + page + "</p>")
        .Build();
}

// A set-up package for the installed model whose shared base ".med" is of that CLIP version;
// with a second shared ".med" beside it, of which the set-up cannot tell which one is meant.
std::string SetUpPackage(const std::string& clipVersion, bool secondSharedMed = false) {
    ArchiveBuilder package;
    package.Kind('0')
        .HeaderId("SETUP000")
        .Add("common\\shared.med", MedOf({kPlain, kBad}, '0', clipVersion));
    if (secondSharedMed)
        package.Add("common\\other.med", MedOf({kPlain}, '0', clipVersion));
    return package
        .Add(std::string(kModel) + "\\prn_info", InfoFileText({{"DriverName", "Orvik Setup"},
                                                               {"MITID", "10"},
                                                               {"MEDHeader", kFixtureHeaderId},
                                                               {"BaseMEDName", "QZW1.med"}}))
        .Build();
}

// A user's media archive of that header.
std::string UserArchive(const FixtureMedium& medium, const std::string& headerId) {
    return ArchiveBuilder()
        .Kind('4')
        .HeaderId(headerId)
        .Add("user.med", MedFileBuilder()
                             .HeaderId(headerId)
                             .Kind('1')
                             .Mit(MitOf({medium}))
                             .Clip(ClipDataOfMedia({medium}))
                             .Build())
        .Build();
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The media of a ".med" as identifier and panel name, in order.
std::vector<std::string> BaseMedia(const std::string& path) {
    MediaList list;
    EXPECT_EQ(ReadMediaListFromMed(path.c_str(), list, nullptr, nullptr, 2), 0) << path;
    std::vector<std::string> media;
    for (const MediaEntry& e : list)
        media.push_back(std::to_string(e.mediaId) + " " + e.panelName.GetString());
    return media;
}

// Every file below a folder (trailing backslash) with its bytes, in name order.
std::vector<std::string> FolderTree(const std::string& folder, const std::string& prefix = "") {
    std::vector<std::string> files;
    for (const std::string& name : FolderEntries(folder)) {
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + name;
        if (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) {
            for (const std::string& inner : FolderTree(path + "\\", prefix + name + "\\"))
                files.push_back(inner);
        } else {
            files.push_back(prefix + name + "=" + ReadFileBytes(path));
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// One program folder of the test: the model with its base ".med" and the good pending files
// (an added mini ".med", a media package with a help page and a user's archive).
struct World {
    explicit World(const std::string& driverModel) : driverModel(driverModel) {
        SetUpStartUpValues();
        WriteInfoFile(
            folder + "vlr_info",
            {{"Title", kProgramTitle}, {"miniMEDPosition", "0"}, {"PrinterPanelMax", "20"}});
        EXPECT_EQ(EnsureDirectory(model.c_str()), 0);
        EXPECT_EQ(EnsureDirectory((model + "AddedminiMED").c_str()), 0);
        WriteInfoFile(model + "prn_info", {{"DriverName", "Orvik " + driverModel},
                                           {"MITID", "10"},
                                           {"MEDHeader", kFixtureHeaderId},
                                           {"BaseMEDName", "QZW1.med"}});
        WriteFileBytes(BaseMed(), MedOf({kPlain, kOther}));
        FreshDriverSupportFolder(driverModel);
        WriteFileBytes(model + "AddedminiMED\\new.med", MiniOf({kUserB}));
        WriteFileBytes(folder + "add.amf", MediaPackage('1', kAdded, "3.1", "good.html"));
        WriteFileBytes(folder + "user.am1", UserArchive(kUserA, kFixtureHeaderId));
    }
    ~World() { DeleteValue(kLocaleKey, "LocaleInfo"); }

    std::string BaseMed() const { return model + "QZW1.med"; }
    std::string Support() const { return DriverSupportFolder(driverModel); }

    std::string driverModel;
    std::string folder = MakeProgramFolder(true, false);
    std::string model = folder + kModel + "\\";
};

// One kind of pending file that cannot be merged: where it lies (below the program folder),
// its bytes, and the reason the notice gives (a string of the language library).
struct Unmergeable {
    const char* name;
    const char* place;
    std::string (*bytes)();
    UINT reason;
};

void PrintTo(const Unmergeable& kind, std::ostream* out) {
    *out << kind.name;
}

const Unmergeable kUnmergeable[] = {
    {"MiniMedDamaged", "VJ628\\AddedminiMED\\bad.med", [] { return CutShort(MiniOf({kBad})); },
     12234},
    {"MiniMedOtherVersion", "VJ628\\AddedminiMED\\bad.med", [] { return MiniOf({kBad}, "3.0"); },
     12235},
    {"MiniMedTwoMedia", "VJ628\\AddedminiMED\\bad.med",
     [] {
         return MiniOf({kBad, Medium(0x0302, 3, 0x32)});
     },
     12236},
    {"SetUpPackageDamaged", "bad.amf", [] { return CutShort(SetUpPackage("3.1")); }, 12233},
    {"SetUpPackageOtherVersion", "bad.amf", [] { return SetUpPackage("3.0"); }, 12235},
    {"SetUpPackageTwoSharedMeds", "bad.amf", [] { return SetUpPackage("3.1", true); }, 12239},
    {"AddPackageDamaged", "bad.amf",
     [] { return CutShort(MediaPackage('1', kBad, "3.1", "bad.html")); }, 12233},
    {"AddPackageOtherVersion", "bad.amf", [] { return MediaPackage('1', kBad, "3.0", "bad.html"); },
     12235},
    {"ReplacePackageDamaged", "bad.amf",
     [] { return CutShort(MediaPackage('2', kBad, "3.1", "bad.html")); }, 12233},
    {"ReplacePackageOtherVersion", "bad.amf",
     [] { return MediaPackage('2', kBad, "3.0", "bad.html"); }, 12235},
    {"ArchiveDamaged", "bad.am1",
     [] { return CutShort(UserArchive(Medium(0xFF07, 50, 0x70), kFixtureHeaderId)); }, 12233},
    {"ArchiveNotConvertible", "bad.am1",
     [] { return UserArchive(Medium(0xFF07, 50, 0x70), "SR20HEAD"); }, 12238},
};

class PendingFilesRunTest : public testing::TestWithParam<Unmergeable> {};

TEST_P(PendingFilesRunTest, AFileThatCannotBeMergedIsSetAsideOnceAndTheProgramOpens) {
    const Unmergeable& kind = GetParam();
    const std::string unique = std::string(kind.name) + std::to_string(GetCurrentProcessId());

    // The start without the file, as the other start must end.
    World reference("Ref" + unique);
    ASSERT_NO_FATAL_FAILURE(ExpectMainWindowAlone(reference.folder, kStartPageControl));
    const std::vector<std::string> expectedMedia = BaseMedia(reference.BaseMed());
    EXPECT_EQ(expectedMedia.size(), 5u) << "the good pending files were merged";
    const std::string expectedNames = ReadFileBytes(reference.model + "MediaName.def");
    const std::vector<std::string> expectedSupport = FolderTree(reference.Support());
    EXPECT_FALSE(expectedSupport.empty());

    World world("Row" + unique);
    const std::string bytes = kind.bytes();
    const std::string pending = world.folder + kind.place;
    WriteFileBytes(pending, bytes);
    if (std::string(kind.name).find("SetUp") == 0)
        WriteFileBytes(world.folder + "region.txt", "EU\r\n1\r\n");
    const std::string fileName = pending.substr(pending.rfind('\\') + 1);
    const std::string setAside = world.folder + "Refused\\" + fileName;

    const std::string notice = MessageBeforeMainWindow(world.folder, kStartPageControl);
    EXPECT_NE(notice.find(pending), std::string::npos) << notice;
    EXPECT_NE(notice.find(LibraryString(kind.reason)), std::string::npos) << notice;
    EXPECT_NE(notice.find(setAside), std::string::npos) << notice;
    EXPECT_FALSE(Exists(pending));
    EXPECT_EQ(ReadFileBytes(setAside), bytes);

    ASSERT_NO_FATAL_FAILURE(ExpectMainWindowAlone(world.folder, kStartPageControl));
    EXPECT_EQ(ReadFileBytes(setAside), bytes);
    EXPECT_EQ(BaseMedia(world.BaseMed()), expectedMedia);
    EXPECT_EQ(ReadFileBytes(world.model + "MediaName.def"), expectedNames);
    EXPECT_EQ(FolderTree(world.Support()), expectedSupport);
    for (const char* merged : {"add.amf", "user.am1"})
        EXPECT_FALSE(Exists(world.folder + merged)) << merged;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PendingFilesRunTest, testing::ValuesIn(kUnmergeable),
                         [](const testing::TestParamInfo<Unmergeable>& info) {
                             return std::string(info.param.name);
                         });

// A start that ends with its one message: *text, the message's, answered; the program ends
// with a failure code.
void StartEndedByAMessage(const std::string& folder, std::string* text) {
    Program program(folder);
    ASSERT_TRUE(program.Started());
    const Window box = program.WaitForMessageOrControl(kStartPageControl);
    ASSERT_TRUE(box.isMessageBox);
    *text = Narrow(WideText(GetDlgItem(box.handle, 0xFFFF)));
    PostMessageA(box.handle, WM_COMMAND, IDOK, 0);
    EXPECT_NE(program.WaitForExit(), 0u);
}

// How the base ".med" is kept from being written.
enum class Blocked { kReadOnly, kHeldOpen };

class UnwritableBaseRunTest : public testing::TestWithParam<Blocked> {};

TEST_P(UnwritableBaseRunTest, AStartThatCannotWriteTheBaseMedKeepsEveryPendingFileAndNamesIt) {
    World world("Blocked" + std::to_string(GetCurrentProcessId()));
    const std::string base = world.BaseMed();
    const std::string before = ReadFileBytes(base);
    HANDLE held = INVALID_HANDLE_VALUE;
    if (GetParam() == Blocked::kReadOnly) {
        ASSERT_TRUE(SetFileAttributesA(base.c_str(), FILE_ATTRIBUTE_READONLY));
    } else {
        held = CreateFileA(base.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ASSERT_TRUE(GetParam() == Blocked::kReadOnly || held != INVALID_HANDLE_VALUE);

    std::string text;
    ASSERT_NO_FATAL_FAILURE(StartEndedByAMessage(world.folder, &text));
    if (held != INVALID_HANDLE_VALUE)
        CloseHandle(held);
    SetFileAttributesA(base.c_str(), FILE_ATTRIBUTE_NORMAL);

    EXPECT_NE(text.find(base), std::string::npos) << text;
    // Held open, the system says why in its own words.
    const std::string why = GetParam() == Blocked::kReadOnly ? LibraryString(12247) : "error 32";
    EXPECT_NE(text.find(why), std::string::npos) << text;
    EXPECT_EQ(ReadFileBytes(base), before);
    for (const std::string& kept : {world.folder + "add.amf", world.folder + "user.am1",
                                    world.model + "AddedminiMED\\new.med"})
        EXPECT_TRUE(Exists(kept)) << kept;
    EXPECT_FALSE(Exists(world.folder + "Refused"));

    // Once it can be written, the next start takes everything in.
    ASSERT_NO_FATAL_FAILURE(ExpectMainWindowAlone(world.folder, kStartPageControl));
    EXPECT_EQ(BaseMedia(base).size(), 5u);
}

// The media names of the merged files cannot be written (a folder stands in the file's
// place): the start names the file and why and ends, every pending file stays, and the next
// start merges them again and writes the names.
TEST(UnwritableNamesRunTest,
     AStartThatCannotWriteTheMediaNamesNamesTheFileAndKeepsThePendingFiles) {
    World world("Names" + std::to_string(GetCurrentProcessId()));
    const std::string names = world.model + "MediaName.def";
    ASSERT_FALSE(Exists(names));
    ASSERT_TRUE(CreateDirectoryA(names.c_str(), nullptr));

    std::string text;
    ASSERT_NO_FATAL_FAILURE(StartEndedByAMessage(world.folder, &text));
    RemoveDirectoryA(names.c_str());

    EXPECT_NE(text.find(names), std::string::npos) << text;
    EXPECT_NE(text.find("Windows error"), std::string::npos) << text;
    for (const std::string& kept : {world.folder + "add.amf", world.folder + "user.am1",
                                    world.model + "AddedminiMED\\new.med"})
        EXPECT_TRUE(Exists(kept)) << kept;

    ASSERT_NO_FATAL_FAILURE(ExpectMainWindowAlone(world.folder, kStartPageControl));
    EXPECT_EQ(BaseMedia(world.BaseMed()).size(), 5u);
    EXPECT_TRUE(Exists(names)) << "the names of the merged media";
}

INSTANTIATE_TEST_SUITE_P(EitherWay, UnwritableBaseRunTest,
                         testing::Values(Blocked::kReadOnly, Blocked::kHeldOpen),
                         [](const testing::TestParamInfo<Blocked>& info) {
                             return std::string(info.param == Blocked::kReadOnly ? "ReadOnly"
                                                                                 : "HeldOpen");
                         });

} // namespace

namespace {

// The program folder made unwritable for the run of a test, as a folder the operator may not
// write is: every file and folder below it immutable to the host, so that Wine refuses each
// creation, deletion and write in it with "access denied". Undone when the guard goes. The
// host sets the attribute at the test launcher's request (cmake/wine-run.in).
class WriteProtected {
public:
    explicit WriteProtected(const std::string& folder) : folder_(folder) {
        using UnixName = char*(CDECL*)(const wchar_t*);
        using DosName = wchar_t*(CDECL*)(const char*);
        HMODULE kernel = GetModuleHandleA("kernel32.dll");
        const auto unixName = reinterpret_cast<UnixName>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
        const auto dosName = reinterpret_cast<DosName>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")));
        char requests[MAX_PATH] = {};
        const DWORD n = GetEnvironmentVariableA("VLR_HOST_REQUESTS", requests, sizeof requests);
        if (!unixName || !dosName || n == 0 || n >= sizeof requests)
            return;
        std::wstring wide(folder.begin(), folder.end());
        char* name = unixName(wide.c_str());
        wchar_t* dos = dosName(requests);
        if (name)
            unix_ = name;
        if (dos)
            requests_ = Narrow(std::wstring(dos));
        HeapFree(GetProcessHeap(), 0, name);
        HeapFree(GetProcessHeap(), 0, dos);
        if (!unix_.empty() && !requests_.empty())
            protected_ = Immutable(true);
    }
    ~WriteProtected() {
        if (protected_)
            Immutable(false);
    }
    bool Protected() const { return protected_; }

private:
    // The request is written whole under another name and then renamed, so the host never
    // reads half of it; its answer is the request renamed again. A probe file then shows
    // whether the folder refuses or takes a new file.
    bool Immutable(bool on) {
        static int counter = 0;
        const std::string request = requests_ + "\\" + std::to_string(++counter);
        WriteFileBytes(request + ".tmp", std::string(on ? "on " : "off ") + unix_ + "\n");
        if (!MoveFileA((request + ".tmp").c_str(), (request + ".req").c_str()))
            return false;
        bool answered = false;
        for (int i = 0; i < 400 && !(answered = Exists(request + ".done")); ++i)
            Sleep(50);
        if (!answered)
            return false;
        HANDLE file = CreateFileA((folder_ + "probe.tmp").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        const bool writable = file != INVALID_HANDLE_VALUE;
        if (writable)
            CloseHandle(file);
        return writable != on;
    }

    std::string folder_, unix_, requests_;
    bool protected_ = false;
};

// With nothing pending a start has nothing to write (the model's archive version stays as it
// is): the program opens in a folder it may not write, and every file stays as it was.
TEST(WriteProtectedRunTest, AStartWithNothingPendingOpensTheProgram) {
    World world("Protected" + std::to_string(GetCurrentProcessId()));
    for (const std::string& pending : {world.folder + "add.amf", world.folder + "user.am1",
                                       world.model + "AddedminiMED\\new.med"})
        ASSERT_TRUE(DeleteFileA(pending.c_str())) << pending;
    WriteInfoFile(world.model + "prn_info", {{"DriverName", "Orvik " + world.driverModel},
                                             {"MITID", "10"},
                                             {"MEDHeader", kFixtureHeaderId},
                                             {"BaseMEDName", "QZW1.med"},
                                             {"MediaArcVersion", "07"}});
    const std::vector<std::string> before = FolderTree(world.folder);
    WriteProtected guard(world.folder);
    if (!guard.Protected())
        GTEST_SKIP() << "the host cannot write-protect a folder here";
    ASSERT_NO_FATAL_FAILURE(ExpectMainWindowAlone(world.folder, kStartPageControl));
    EXPECT_EQ(FolderTree(world.folder), before);
}

// With pending files the start cannot take them in: the file it could not set aside and the
// file it could not write are named with the true cause (the folder refuses, access denied),
// the start ends keeping every pending file, and says so; once writable, the next start takes
// them in.
TEST(WriteProtectedRunTest, AStartWithPendingFilesNamesTheFolderThatCannotBeWritten) {
    World world("ProtectedPending" + std::to_string(GetCurrentProcessId()));
    const std::string refused = world.folder + "cut.amf";
    WriteFileBytes(refused, CutShort(MediaPackage('1', kBad, "3.1", "bad.html")));
    const std::vector<std::string> before = FolderTree(world.folder);
    std::string notice, failure;
    {
        WriteProtected guard(world.folder);
        if (!guard.Protected())
            GTEST_SKIP() << "the host cannot write-protect a folder here";
        Program program(world.folder);
        ASSERT_TRUE(program.Started());
        for (std::string* text : {&notice, &failure}) {
            const Window box = program.WaitForMessageOrControl(kStartPageControl);
            ASSERT_TRUE(box.isMessageBox);
            *text = Narrow(WideText(GetDlgItem(box.handle, 0xFFFF)));
            PostMessageA(box.handle, WM_COMMAND, IDOK, 0);
            for (int i = 0; i < 100 && IsWindow(box.handle); ++i)
                Sleep(50);
        }
        EXPECT_NE(program.WaitForExit(), 0u);
        EXPECT_EQ(FolderTree(world.folder), before);
    }
    // The refused file stays where it is, for the folder took no folder of refused files.
    EXPECT_NE(notice.find(refused), std::string::npos) << notice;
    EXPECT_NE(notice.find(LibraryString(12233)), std::string::npos) << notice;
    EXPECT_NE(notice.find("(Windows error 5)"), std::string::npos) << notice;
    EXPECT_EQ(notice.find(world.folder + "Refused"), std::string::npos) << notice;
    // The base ".med" could not be replaced because its folder takes no new file.
    EXPECT_NE(failure.find(world.BaseMed()), std::string::npos) << failure;
    const std::string folderCause =
        LibraryString(12260, {world.model.substr(0, world.model.size() - 1), ""});
    EXPECT_NE(failure.find(folderCause.substr(0, folderCause.find('('))), std::string::npos)
        << failure;
    EXPECT_NE(failure.find("(Windows error 5)"), std::string::npos) << failure;
    EXPECT_NE(failure.find(LibraryString(12256)), std::string::npos) << failure;

    EXPECT_NE(MessageBeforeMainWindow(world.folder, kStartPageControl).find(refused),
              std::string::npos);
    EXPECT_EQ(BaseMedia(world.BaseMed()).size(), 5u);
    EXPECT_EQ(ReadFileBytes(world.folder + "Refused\\cut.amf"),
              CutShort(MediaPackage('1', kBad, "3.1", "bad.html")));
}

} // namespace
