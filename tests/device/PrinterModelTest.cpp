/*
 * Checks how a printer model is read from its folder beside the program and how the media version
 * is written back to that folder's information file. The tests write a real prn_info, load it by
 * folder name, and compare the parsed keys, the paths derived from them and the search for added
 * media files. The version tests compare the file byte for byte, because the model keeps its pairs
 * in memory while the version operations work on the file itself. The folder objects create and
 * delete the directories, so a folder must outlive the work done on it.
 */
#include "device/PrinterModel.h"

#include "base/FileUtil.h"
#include "mediadata/MedFile.h"
#include "base/ProgramFolders.h"

#include "tests/support/InfoFileBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using namespace testing_support;

namespace {

// A model folder of this test process below the program folder (model folders live beside
// the program, and tests run in parallel from one folder, so each name carries the pid).
class ModelFolder {
public:
    explicit ModelFolder(const char* hint) {
        // Counts the folders of this process, so a test that makes several with one hint, as the
        // prefix loop does, gets a new one each time.
        static int counter = 0;
        name_ = "PrnModelTest_" + testing_support::ProgramFolderFiles::ProcessTag() + "_" + hint +
                "_" + std::to_string(++counter);
        CString program;
        EXPECT_TRUE(GetProgramFolder(program, nullptr));
        path_ = std::string(program.GetString()) + "\\" + name_ + "\\";
        EXPECT_EQ(EnsureDirectory(path_.c_str()), 0);
    }
    // Runs also when a failed ASSERT leaves the test early, so the folder is removed from beside
    // the program then too.
    ~ModelFolder() { DeleteFolderTree(path_.c_str()); }

    const std::string& Name() const { return name_; }
    const std::string& Path() const { return path_; }
    void WritePrnInfo(const InfoPairs& pairs) { WriteInfoFile(path_ + "prn_info", pairs); }

private:
    std::string name_, path_;
};

const InfoPairs kFullPrnInfo = {
    {"DriverName", "Orvik VX-900"},  {"MITID", "1A"},
    {"MEDHeader", "QZW1HEAD"},       {"BaseMEDName", "QZW1BASE.med"},
    {"MediaArcVersion", "07"},       {"CalibTargetButton", "1"},
    {"CalibTargetHistory", "0"},     {"CutTrayWidth_Min", "100"},
    {"CutTrayWidth_Max", "330"},     {"CutTrayHeight_Min", "148"},
    {"CutTrayHeight_Max", "483"},    {"RollTrayWidth_Min", "203"},
    {"RollTrayWidth_Max", "1118"},   {"RollTrayHeight_Min", "203"},
    {"RollTrayHeight_Max", "18000"}, {"FrontTrayWidth_Min", "210"},
    {"FrontTrayWidth_Max", "432"},   {"FrontTrayHeight_Min", "279"},
    {"FrontTrayHeight_Max", "610"},
};

} // namespace

TEST(PrinterModel, LoadsTheKeyTableOfAModelFolder) {
    ModelFolder folder("keys");
    folder.WritePrnInfo(kFullPrnInfo);
    c_printer_model model;
    ASSERT_NE(model.LoadModelInfo(folder.Name().c_str()), 0);
    const c_printer_info& info = model.GetInfo();

    EXPECT_EQ(std::string(model.GetFolderName()), folder.Name());
    EXPECT_EQ(std::string(info.GetModelName()), "VX-900");
    // MITID is read as hexadecimal: "1A" is 1 * 16 + 10 = 26, while the tray sizes below are read
    // as decimal.
    EXPECT_EQ(info.GetMitId(), 0x1Au);
    EXPECT_EQ(std::string(info.GetValue(kPrnMedHeader)), "QZW1HEAD");
    EXPECT_EQ(std::string(info.GetValue(kPrnMediaArcVersion)), "07");
    EXPECT_EQ(info.GetDecimal(kPrnCalibTargetButton), 1);
    struct {
        const char* key;
        int value;
    } numbers[] = {
        {kPrnCutTrayWidthMin, 100},   {kPrnCutTrayWidthMax, 330},     {kPrnCutTrayHeightMin, 148},
        {kPrnCutTrayHeightMax, 483},  {kPrnRollTrayWidthMin, 203},    {kPrnRollTrayWidthMax, 1118},
        {kPrnRollTrayHeightMin, 203}, {kPrnRollTrayHeightMax, 18000}, {kPrnFrontTrayWidthMin, 210},
        {kPrnFrontTrayWidthMax, 432}, {kPrnFrontTrayHeightMin, 279},  {kPrnFrontTrayHeightMax, 610},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(info.GetDecimal(n.key), n.value) << n.key;

    // Keys are exact: another spelling is another key, and an absent number reads as 0.
    EXPECT_TRUE(info.GetValue("mitid").IsEmpty());
    EXPECT_EQ(info.GetDecimal("CutTrayWidth_min"), 0);

    // Copies carry the pairs and the model name.
    c_printer_model copy(model);
    c_printer_model assigned;
    assigned = model;
    for (const c_printer_model* m : {&copy, &assigned}) {
        EXPECT_EQ(std::string(m->GetInfo().GetModelName()), "VX-900");
        EXPECT_EQ(std::string(m->GetInfo().GetValue(kPrnBaseMedName)), "QZW1BASE.med");
        // The path starts with the model's folder, so this holds only if a copy takes the folder
        // name along with the pairs.
        EXPECT_EQ(std::string(m->ModelDataPath(kModelPrnInfo)), folder.Path() + "prn_info");
    }
}

TEST(PrinterModel, ModelNameNeedsTheExactMakerPrefix) {
    // The prefix is the maker's name with its capital and the blank after it. "Orvik" alone has no
    // blank and leaves no model name, and a lower-case first letter fails the match.
    struct {
        const char* driver;
        const char* model;
    } cases[] = {
        {"Orvik ABC", "ABC"},
        {"orvik ABC", ""},
        {"ABC", ""},
        {"Orvik", ""},
    };
    for (const auto& c : cases) {
        ModelFolder folder("prefix");
        folder.WritePrnInfo({{"DriverName", c.driver}});
        c_printer_model model;
        ASSERT_NE(model.LoadModelInfo(folder.Name().c_str()), 0) << c.driver;
        EXPECT_EQ(std::string(model.GetInfo().GetModelName()), c.model) << c.driver;
    }
    // A file without "DriverName" still loads.
    ModelFolder folder("nodriver");
    folder.WritePrnInfo({{"MITID", "10"}});
    c_printer_model model;
    EXPECT_NE(model.LoadModelInfo(folder.Name().c_str()), 0);
    EXPECT_TRUE(model.GetInfo().GetModelName().IsEmpty());
}

TEST(PrinterModel, LoadFailsWithoutNameOrInformationFile) {
    c_printer_model model;
    EXPECT_EQ(model.LoadModelInfo(nullptr), 0);
    ModelFolder folder("noinfo");
    EXPECT_EQ(model.LoadModelInfo(folder.Name().c_str()), 0);
}

TEST(PrinterModel, DataPathsByKind) {
    ModelFolder folder("paths");
    folder.WritePrnInfo(kFullPrnInfo);
    c_printer_model model;
    ASSERT_NE(model.LoadModelInfo(folder.Name().c_str()), 0);
    const std::string base = folder.Path();
    // Of the five kinds this one depends on the file's content: its name is the BaseMEDName value.
    // The others end in fixed names.
    EXPECT_EQ(std::string(model.ModelDataPath(kModelBaseMed)), base + "QZW1BASE.med");
    EXPECT_EQ(std::string(model.ModelDataPath(kModelAddedMiniMedFolder)), base + "AddedminiMED");
    EXPECT_EQ(std::string(model.ModelDataPath(kModelMediaNameDef)), base + "MediaName.def");
    EXPECT_EQ(std::string(model.ModelDataPath(kModelDeletedIdList)),
              base + "AddedminiMED\\MITDel.tmp");
    EXPECT_EQ(std::string(model.ModelDataPath(kModelPrnInfo)), base + "prn_info");
    EXPECT_TRUE(model.ModelDataPath(5).IsEmpty());
    EXPECT_TRUE(model.ModelDataPath(-1).IsEmpty());

    // Not loaded, so it has no folder. An empty result keeps a caller from using a bare file name
    // relative to the current directory.
    c_printer_model unnamed;
    for (int kind = 0; kind <= 4; ++kind)
        EXPECT_TRUE(unnamed.ModelDataPath(kind).IsEmpty()) << kind;
}

namespace {

std::string MiniMed(char kind, const std::string& headerId, const std::string* clip = nullptr) {
    std::string record = MedRecordBuilder().MediaId(0x1A2).Kind(3).PanelName(2, "Gloss").Build();
    MedFileBuilder med;
    med.Kind(kind).HeaderId(headerId).Mit(MitImageBuilder().Add(record).Build());
    if (clip)
        med.Clip(*clip);
    return med.Build();
}

} // namespace

TEST(PrinterModel, AddedMiniMedNeedsAReadableMiniMedOfTheModel) {
    ModelFolder folder("minimed");
    folder.WritePrnInfo(kFullPrnInfo);
    c_printer_model model;
    ASSERT_NE(model.LoadModelInfo(folder.Name().c_str()), 0);
    EXPECT_FALSE(model.HasAddedMiniMed()) << "no folder";

    const std::string added = folder.Path() + "AddedminiMED\\";
    ASSERT_EQ(EnsureDirectory(added.c_str()), 0);
    EXPECT_FALSE(model.HasAddedMiniMed()) << "empty folder";

    // The four files written before good.med break one condition each and meet the others: kind
    // '0' instead of '1', a foreign header id, a .txt extension, CLIP bytes that cannot be read.
    // Were one accepted, the check before good.med would fail.
    WriteFileBytes(added + "base.med", MiniMed('0', "QZW1HEAD"));
    WriteFileBytes(added + "other.med", MiniMed('1', "QZW2HEAD"));
    WriteFileBytes(added + "notmed.txt", MiniMed('1', "QZW1HEAD"));
    const std::string garbageClip(64, '\x5A');
    WriteFileBytes(added + "badclip.med", MiniMed('1', "QZW1HEAD", &garbageClip));
    // A valid file of the model: only its CLIP data keep its media from being read.
    ASSERT_EQ(ValidateMedFile((added + "badclip.med").c_str(), '1', "QZW1HEAD", nullptr, nullptr),
              0);
    EXPECT_FALSE(model.HasAddedMiniMed())
        << "base files, another model's files, other extensions and unreadable CLIP data";

    WriteFileBytes(added + "good.med", MiniMed('1', "QZW1HEAD"));
    EXPECT_TRUE(model.HasAddedMiniMed());
    // No temporary file of the check stays behind.
    EXPECT_EQ(CountFiles(ProcessTempFolder()), 0);
}

// ---- "MediaArcVersion" in the file --------------------------------------------------------

namespace {

// The folder is declared before the model, so it is created first and deleted last. The content is
// written as raw bytes, without InfoPairs, because line ends and blanks are what these tests are
// about.
struct VersionFile {
    ModelFolder folder{"version"};
    c_printer_model model;

    explicit VersionFile(const std::string& content) {
        WriteFileBytes(folder.Path() + "prn_info", content);
        EXPECT_NE(model.LoadModelInfo(folder.Name().c_str()), 0);
    }
    c_printer_info& Info() { return model.GetInfo(); }
    std::string Content() const { return ReadFileBytes(folder.Path() + "prn_info"); }
    // A count of 1 means prn_info alone: a temporary file left behind by a rewrite would make it
    // 2.
    int FilesInFolder() const { return CountFiles(folder.Path()); }
};

} // namespace

TEST(MediaArcVersion, RewriteReplacesTheLineAndTrimsTheOthers) {
    VersionFile f("DriverName,Orvik VX-900\r\n\r\n  MEDHeader , QZW1HEAD  \r\n"
                  "MediaArcVersion,07\r\nnocomma\r\n");
    // SetValue changes the pairs in memory; SetMediaArcVersion then carries the value to the file,
    // here trimmed from " 12 " to "12".
    f.Info().SetValue(kPrnMediaArcVersion, " 12 ");
    EXPECT_EQ(f.Info().SetMediaArcVersion(), 1);
    // The rewrite drops the empty line and the blanks around a line but keeps those next to the
    // comma, and a line without a comma passes through.
    EXPECT_EQ(f.Content(), "DriverName,Orvik VX-900\r\nMEDHeader , QZW1HEAD\r\n"
                           "MediaArcVersion,12\r\nnocomma\r\n");
    EXPECT_EQ(f.FilesInFolder(), 1) << "the temporary file was moved, not left";
    EXPECT_EQ(std::string(f.Info().ReadMediaArcVersion()), "12");
}

TEST(MediaArcVersion, LongValueKeepsItsLastTwoCharacters) {
    VersionFile f("MediaArcVersion,07\r\n");
    f.Info().SetValue(kPrnMediaArcVersion, "123");
    EXPECT_EQ(f.Info().SetMediaArcVersion(), 1);
    EXPECT_EQ(std::string(f.Info().GetValue(kPrnMediaArcVersion)), "23");
    EXPECT_EQ(f.Content(), "MediaArcVersion,23\r\n");
}

TEST(MediaArcVersion, ShortValueTouchesNothing) {
    const std::string content = "MediaArcVersion,07\r\n\r\nDriverName ,x\r\n";
    VersionFile f(content);
    // One character is too short for a version. The empty line in the content would be lost in a
    // rewrite, so its survival proves that none took place.
    f.Info().SetValue(kPrnMediaArcVersion, "5");
    EXPECT_EQ(f.Info().SetMediaArcVersion(), 0);
    EXPECT_EQ(f.Content(), content);
    EXPECT_EQ(f.FilesInFolder(), 1);
}

TEST(MediaArcVersion, FileThatAlreadyHoldsTheValueStaysAsItIs) {
    // The trimmed value of " 07 " equals the loaded one, so success is reported without a write;
    // the untrimmed first line would otherwise come back trimmed.
    const std::string content = "  DriverName,Orvik A  \r\n\r\nMediaArcVersion, 07 \r\n";
    VersionFile f(content);
    EXPECT_EQ(f.Info().SetMediaArcVersion(), 1);
    EXPECT_EQ(f.Content(), content);
    EXPECT_EQ(f.FilesInFolder(), 1);
}

TEST(MediaArcVersion, MissingLineIsAdded) {
    // Bare line feeds are accepted as line ends, yet the rewrite uses CR LF throughout. The blank
    // lines vanish and the new pair goes last.
    VersionFile f("DriverName,Orvik A\n\n   \nMEDHeader,QZW1HEAD\n");
    f.Info().SetValue(kPrnMediaArcVersion, "31");
    EXPECT_EQ(f.Info().SetMediaArcVersion(), 1);
    EXPECT_EQ(f.Content(), "DriverName,Orvik A\r\nMEDHeader,QZW1HEAD\r\nMediaArcVersion,31\r\n");
    EXPECT_EQ(std::string(f.Info().ReadMediaArcVersion()), "31");
}

TEST(MediaArcVersion, KeyWithABlankBeforeTheCommaIsAnotherKey) {
    VersionFile f("MediaArcVersion ,07\r\n");
    // The loader trims keys; the file operations take the key as it stands.
    EXPECT_EQ(std::string(f.Info().GetValue(kPrnMediaArcVersion)), "07");
    f.Info().SetValue(kPrnMediaArcVersion, "Zz");
    EXPECT_TRUE(f.Info().ReadMediaArcVersion().IsEmpty());
    EXPECT_EQ(std::string(f.Info().GetValue(kPrnMediaArcVersion)), "Zz") << "map unchanged";
    EXPECT_EQ(f.Info().SetMediaArcVersion(), 1);
    EXPECT_EQ(f.Content(), "MediaArcVersion ,07\r\nMediaArcVersion,Zz\r\n");
}

TEST(MediaArcVersion, ReadTakesTheFirstLineFromTheFile) {
    VersionFile f("DriverName,x\r\n MediaArcVersion,  41 \r\nMediaArcVersion,42\r\n");
    // Replaced by the read: the value found in the file also goes into memory, in place of 99. The
    // second version line, 42, is not used.
    f.Info().SetValue(kPrnMediaArcVersion, "99");
    EXPECT_EQ(std::string(f.Info().ReadMediaArcVersion()), "41");
    EXPECT_EQ(std::string(f.Info().GetValue(kPrnMediaArcVersion)), "41");
}

TEST(MediaArcVersion, FileErrorsAreReportedAndKeepTheFile) {
    VersionFile f("MediaArcVersion,07\r\n");
    const std::string path = f.folder.Path() + "prn_info";
    // Held open without sharing by someone else: neither operation gets in.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    InfoFileErrorDetails details;
    EXPECT_TRUE(f.Info().ReadMediaArcVersion(&details).IsEmpty());
    EXPECT_EQ(details.osError, static_cast<LONG>(ERROR_SHARING_VIOLATION));
    EXPECT_NE(std::string(details.fileName).find("prn_info"), std::string::npos);

    // Two characters and different from the file's 07, so the value alone would lead to a write
    // and the held file is what stops it.
    f.Info().SetValue(kPrnMediaArcVersion, "08");
    InfoFileErrorDetails writeDetails;
    EXPECT_EQ(f.Info().SetMediaArcVersion(&writeDetails), 0);
    EXPECT_EQ(writeDetails.osError, static_cast<LONG>(ERROR_SHARING_VIOLATION));
    // Must come before the content check, since the share mode of 0 would refuse the test's own
    // read as well.
    CloseHandle(held);
    EXPECT_EQ(f.Content(), "MediaArcVersion,07\r\n");
    EXPECT_EQ(f.FilesInFolder(), 1) << "no temporary file left";

    // A file that is gone reads as no version.
    DeleteFileA(path.c_str());
    EXPECT_TRUE(f.Info().ReadMediaArcVersion().IsEmpty());
    EXPECT_EQ(f.Info().SetMediaArcVersion(), 0);
}
