// Each kind of media file that cannot be taken in, offered to VLR.exe everywhere it can be
// offered: on the add-media page (packages and mini ".med" files) or the import page (media
// archives), and left pending in the program folder for two starts. Every place gives the same
// verdict, names the file and the cause, copies nothing of a refused file, and the program
// opens. A file that cannot be read (another program holds it open) is kept for the next start
// and told with the system's cause, never called damaged; once free, the next start takes it.
// A file whose content cannot be used is refused for its reason and set aside once.
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RoadApp.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestResources.h"
#include "tests/app/MediaOpsFixture.h"

#include "base/FileUtil.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

const FixtureMedium kGlossy = NamedMedium(0x0101, 3, "Glossy");
const FixtureMedium kLuster = NamedMedium(0x0102, 3, "Luster");
const FixtureMedium kCanvas = NamedMedium(0x0201, 3, "Canvas");
const FixtureMedium kUser = MakeMedium(0xFF01, 50, 0xFF01, 0x51);
const FixtureMedium kArchived = MakeMedium(0xFF02, 50, 0xFF02, 0x61);

// How another program holds the file while it is offered.
enum class Held { kNo, kSharing, kAlone };

// One kind of file: its name (the extension says where it is offered), its bytes, and the
// reason every place gives (a string of the language library); 0 for a file that is held
// open, which is told with the system's cause instead.
struct Kind {
    const char* name;
    const char* file;
    std::string (*bytes)();
    UINT reason;
    Held held = Held::kNo;
};

void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.name;
}

std::string CutShort(const std::string& bytes) {
    return bytes.substr(0, bytes.size() * 2 / 3);
}

// A container of that kind ('0' set-up, '1' add, '2' replace, '4' user archive) with a good
// medium and the extra entries.
std::string Container(char kind, const std::vector<std::pair<std::string, std::string>>& extra,
                      const std::string& clipVersion = "3.1") {
    ArchiveBuilder builder;
    builder.Kind(kind).HeaderId(kFixtureHeaderId);
    if (kind == '4') {
        builder.Add("user.med", MedOf({kArchived}, '1', clipVersion));
    } else {
        builder.Add("common\\canvas.med", MedOf({kCanvas}, kind == '0' ? '0' : '1', clipVersion));
        if (kind == '0')
            builder.Add("VJ628\\prn_info",
                        InfoFileText({{"MEDHeader", kFixtureHeaderId}, {"BaseMEDName", "B.med"}}));
    }
    for (const auto& entry : extra)
        builder.Add(entry.first, entry.second);
    return builder.Build();
}

// Entries that no folder can take: a file where a folder is needed, a name longer than the
// system takes, a path longer than the ANSI calls take.
std::vector<std::pair<std::string, std::string>> FileWhereAFolderIsNeeded() {
    return {{"x", "file"}, {"x\\y.icc", "below it"}};
}
std::vector<std::pair<std::string, std::string>> NameTooLong() {
    return {{std::string(515, 'n') + ".icc", "long"}};
}
std::vector<std::pair<std::string, std::string>> PathTooLong() {
    std::string path;
    while (path.size() + 41 < 400)
        path += std::string(40, 'd') + "\\";
    return {{path + std::string(401 - path.size() - 4, 'p') + ".icc", "deep"}};
}

#define UNPACKABLE(kindName, kind, file)                                                           \
    {kindName "FileWhereAFolderIsNeeded", file,                                                    \
     [] { return Container(kind, FileWhereAFolderIsNeeded()); }, IDS_REFUSED_UNPACKABLE},          \
        {kindName "NameTooLong", file, [] { return Container(kind, NameTooLong()); },              \
         IDS_REFUSED_UNPACKABLE},                                                                  \
    {                                                                                              \
        kindName "PathTooLong", file, [] { return Container(kind, PathTooLong()); },               \
            IDS_REFUSED_UNPACKABLE                                                                 \
    }

const Kind kKinds[] = {
    {"MiniMedTwoMedia", "two.med",
     [] {
         return MedOf({kCanvas, NamedMedium(0x0202, 3, "Film")}, '1');
     },
     IDS_REFUSED_MEDIA_COUNT},
    {"MiniMedOtherVersion", "old.med", [] { return MedOf({kCanvas}, '1', "3.0"); },
     IDS_REFUSED_CLIP_VERSION},
    {"PlainTextPackage", "text.amf", [] { return std::string(2000, 't'); },
     IDS_REFUSED_NOT_PACKAGE},
    {"AddPackageCutShort", "cut.amf", [] { return CutShort(Container('1', {})); },
     IDS_REFUSED_DAMAGED},
    {"AddPackageOtherVersion", "old.amf", [] { return Container('1', {}, "3.0"); },
     IDS_REFUSED_CLIP_VERSION},
    UNPACKABLE("SetUpPackage", '0', "setup.amf"),
    UNPACKABLE("AddPackage", '1', "add.amf"),
    UNPACKABLE("ReplacePackage", '2', "replace.amf"),
    UNPACKABLE("Archive", '4', "user.am1"),
    {"PackageHeldOpenSharing", "held.amf", [] { return Container('1', {}); }, 0, Held::kSharing},
    {"PackageHeldOpenAlone", "held.amf", [] { return Container('1', {}); }, 0, Held::kAlone},
    {"ArchiveHeldOpen", "held.am1", [] { return Container('4', {}); }, 0, Held::kAlone},
};

bool EndsWith(const std::string& text, const char* end) {
    const std::string tail(end);
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The file held open by this process, as another program would hold it.
HANDLE Hold(const std::string& path, Held held) {
    if (held == Held::kNo)
        return INVALID_HANDLE_VALUE;
    const DWORD share = held == Held::kSharing ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

class MediaFileVerdictRoad : public testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InstallSimQueue()); }
    static void TearDownTestSuite() { RemoveSimQueue(); }

    void SetUp() override {
        const std::vector<FixtureMedium> media = {kGlossy, kLuster, kUser};
        ASSERT_NO_FATAL_FAILURE(sim_.Start(MitOf(media), "State=0x00060000\r\n"));
        program_ = MakeProgramFolder();
        WriteInfoFile(program_ + "vlr_info", {{"Title", kProgramTitle},
                                              {"VendorID_ranges", "100-200"},
                                              {"miniMEDPosition", "0"},
                                              {"PrinterPanelMax", "20"}});
        model_ = MakeProgramModel(program_, baseName_, MedOf(media));
        ASSERT_EQ(EnsureDirectory((model_ + "AddedminiMED").c_str()), 0);
        temp_ = MakeScratchFolder("programtemp");
        offered_ = MakeScratchFolder("offered");
    }
    void TearDown() override {
        for (HANDLE held : held_)
            if (held != INVALID_HANDLE_VALUE)
                CloseHandle(held);
        DeleteFileA(DriverFolderCopy(baseName_).c_str());
    }

    // The file written and, when the kind says so, held open; the holder ends with the test.
    void Place(const std::string& path, const std::string& bytes) {
        WriteFileBytes(path, bytes);
        held_.push_back(Hold(path, GetParam().held));
        if (GetParam().held != Held::kNo) {
            ASSERT_NE(held_.back(), INVALID_HANDLE_VALUE) << path;
        }
    }
    void Release() {
        for (HANDLE& held : held_)
            if (held != INVALID_HANDLE_VALUE)
                CloseHandle(held);
        held_.clear();
    }

    // What every place must say of the file: its name and the reason (or, held open, the
    // system's cause; never a reason of its content).
    void ExpectVerdict(const std::string& text, const std::string& file) {
        EXPECT_NE(text.find(file), std::string::npos) << text;
        if (GetParam().reason) {
            EXPECT_NE(text.find(LoadedText(GetParam().reason)), std::string::npos) << text;
            return;
        }
        EXPECT_NE(text.find("(Windows error 32)"), std::string::npos) << text;
        for (UINT content : {IDS_REFUSED_DAMAGED, IDS_REFUSED_NOT_PACKAGE, IDS_REFUSED_UNPACKABLE})
            EXPECT_EQ(text.find(LoadedText(content)), std::string::npos) << text;
    }

    // The file offered on the add-media page (listed and added, or named among the files left
    // out) or on the import page: the page's verdict, with nothing copied.
    void OfferOnItsPage() {
        const Kind& kind = GetParam();
        const std::string offered = offered_ + kind.file;
        ASSERT_NO_FATAL_FAILURE(Place(offered, kind.bytes()));
        std::set<std::string> before, after;
        const std::vector<std::string> minis = FolderEntries(model_ + "AddedminiMED\\");

        RoadProgram vlr(program_, temp_, "MediaFileVerdictRoad");
        std::string verdict;
        if (EndsWith(kind.file, ".am1")) {
            ASSERT_NO_FATAL_FAILURE(WalkToOperation(vlr, IDC_TOP_USER_MEDIA, IDD_PAGE_USER_MEDIA));
            vlr.Click(IDC_USER_MEDIA_IMPORT);
            ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_SELECT_AM1)) << vlr.AnswerMessageBox(0);
            FilesBelow(temp_, before);
            vlr.Click(IDC_ARCHIVE_BROWSE);
            ASSERT_TRUE(vlr.ChooseFolder(offered_));
            for (int i = 0; i < 100 && vlr.Text(IDC_ARCHIVE_LEFT_OUT).empty(); ++i)
                Sleep(50);
            EXPECT_EQ(vlr.RowCount(IDC_ARCHIVE_LIST), 0);
            verdict = vlr.Text(IDC_ARCHIVE_LEFT_OUT);
            vlr.Shot("import page");
        } else {
            ASSERT_NO_FATAL_FAILURE(
                WalkToOperation(vlr, IDC_TOP_EDIT_MEDIA_LIST, IDD_PAGE_EDIT_MEDIA_LIST));
            vlr.Click(IDC_MEDIA_ADD);
            ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_ADD_MEDIA));
            FilesBelow(temp_, before);
            ASSERT_TRUE(vlr.Drop(IDC_ADD_FILES, {offered}));
            vlr.Shot("add page");
            if (vlr.RowCount(IDC_ADD_FILES) == 1) {
                vlr.Click(IDC_ADD_ADD);
                verdict = vlr.AnswerMessageBox();
                EXPECT_TRUE(vlr.WaitForPage(IDD_PAGE_ADD_MEDIA));
            } else {
                verdict = vlr.Text(IDC_ADD_LEFT_OUT);
            }
        }
        ExpectVerdict(verdict, kind.file);
        FilesBelow(temp_, after);
        EXPECT_EQ(after, before) << "nothing of the file was unpacked or copied";
        EXPECT_EQ(FolderEntries(model_ + "AddedminiMED\\"), minis);
        vlr.Close();
    }

    SimHarness sim_;
    ProgramResources resources_;
    std::string baseName_ = ProgramFolderFiles::UniqueName("Verdict") + ".med";
    std::string program_, model_, temp_, offered_;
    std::vector<HANDLE> held_;
};

TEST_P(MediaFileVerdictRoad, EveryPlaceGivesTheSameVerdictNamesTheFileAndTheProgramOpens) {
    const Kind& kind = GetParam();
    ASSERT_NO_FATAL_FAILURE(OfferOnItsPage());

    // Left pending: a mini ".med" in the model's folder, the others in the program folder.
    const std::string pending =
        (EndsWith(kind.file, ".med") ? model_ + "AddedminiMED\\" : program_) + kind.file;
    const std::string bytes = kind.bytes();
    ASSERT_NO_FATAL_FAILURE(Place(pending, bytes));
    const std::string base = ReadFileBytes(model_ + baseName_);

    const std::string first = MessageBeforeMainWindow(program_, IDC_TOP_VERSION_INFO);
    ExpectVerdict(first, pending);
    if (kind.held == Held::kNo) {
        // Refused once and set aside, byte for byte; the next start has nothing to say.
        const std::string setAside = program_ + "Refused\\" + kind.file;
        EXPECT_NE(first.find(setAside), std::string::npos) << first;
        EXPECT_FALSE(PathExists(pending));
        ASSERT_NO_FATAL_FAILURE(ExpectMainWindowAlone(program_, IDC_TOP_VERSION_INFO));
        EXPECT_EQ(ReadFileBytes(setAside), bytes);
        EXPECT_EQ(ReadFileBytes(model_ + baseName_), base);
        return;
    }
    // Kept where it is and told again while it is held; once free, the next start takes it in.
    EXPECT_FALSE(PathExists(program_ + "Refused"));
    EXPECT_EQ(MessageBeforeMainWindow(program_, IDC_TOP_VERSION_INFO), first);
    Release();
    EXPECT_EQ(ReadFileBytes(pending), bytes);
    ASSERT_NO_FATAL_FAILURE(ExpectMainWindowAlone(program_, IDC_TOP_VERSION_INFO));
    EXPECT_FALSE(PathExists(pending));
    EXPECT_NE(ReadFileBytes(model_ + baseName_), base) << "its medium was merged";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, MediaFileVerdictRoad, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
