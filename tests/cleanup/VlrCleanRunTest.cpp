// vlrclean.exe itself, run on fixture install folders with the products registered in this
// test prefix's registry: what each command line removes, what stays, the bridge rule both
// ways, missing folders and values, and command lines or registry paths that would reach
// outside. The exit code is 0 whatever happens.
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

const char kProducts[] = "SOFTWARE\\Orvik\\VELA";
const char kAnswers[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain";
const char kGuid[] = "{5A1C7E0B-3F2D-4C8A-9B61-0D2E4F6A8C10}";
const char kOtherGuid[] = "{5A1C7E0B-3F2D-4C8A-9B61-0D2E4F6A8C11}";

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void SetString(HKEY root, const std::string& key, const char* name, const std::string& value) {
    HKEY h = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr),
        ERROR_SUCCESS)
        << key;
    RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(h);
}

void MakeKey(HKEY root, const std::string& key) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
}

bool HasKey(HKEY root, const std::string& key) {
    HKEY h = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

bool HasValue(HKEY root, const std::string& key, const char* name) {
    HKEY h = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS)
        return false;
    const bool found =
        RegQueryValueExA(h, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(h);
    return found;
}

std::string DriverFolder3() {
    char buffer[MAX_PATH] = {};
    DWORD needed = 0;
    EXPECT_TRUE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(buffer),
                                           sizeof buffer, &needed));
    return std::string(buffer) + "\\3\\";
}

// Runs vlrclean.exe with the arguments (in the given current folder, or the test's); its
// exit code, or 999 when it did not end.
DWORD RunClean(const std::string& arguments, const std::string& currentFolder = "") {
    std::string command = "\"" + std::string(VLR_TEST_BIN_DIR) + "vlrclean.exe\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!testing_support::StartTestProcess(&command[0], FALSE, 0, nullptr,
                                           currentFolder.empty() ? nullptr : currentFolder.c_str(),
                                           &startup, &process))
        return 998;
    DWORD code = 999;
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 999);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// Every run starts from an empty products key and the association in place; each test has
// folders of its own below its scratch folder: <base>\<Product> install folders beside the
// shared bridge folder <base>\Vellora.
class CleanRun : public testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProducts);
        base_ = MakeScratchFolder("clean");
        bridge_ = base_ + "Vellora\\";
        CreateDirectoryA(bridge_.c_str(), nullptr);
        WriteFileBytes(bridge_ + "bridge.exe", "MZ");
        WriteFileBytes(bridge_ + "bridge.ini", "[bridge]");
        SetString(HKEY_CLASSES_ROOT, ".amf", "", "VLR");
        SetString(HKEY_CLASSES_ROOT, "VLR\\shell\\open\\command", "", "\"bridge.exe\" \"%1\"");
        SetString(HKEY_CLASSES_ROOT, "VLR\\DefaultIcon", "", "bridge.exe,0");
        SetString(HKEY_CURRENT_USER, kAnswers, kGuid, "6");
        SetString(HKEY_CURRENT_USER, kAnswers, kOtherGuid, "6");
    }
    void TearDown() override {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProducts);
        RegDeleteTreeA(HKEY_CLASSES_ROOT, ".amf");
        RegDeleteTreeA(HKEY_CLASSES_ROOT, "VLR");
        HKEY h = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kAnswers, 0, KEY_SET_VALUE, &h) == ERROR_SUCCESS) {
            RegDeleteValueA(h, kGuid);
            RegDeleteValueA(h, kOtherGuid);
            RegCloseKey(h);
        }
    }

    // A product registered as "<model> Vellora" whose install folder is <base>\<folder>
    // (made unless told otherwise); returns the folder with a trailing backslash.
    std::string Register(const std::string& model, const std::string& folder, bool make = true) {
        const std::string path = base_ + folder + "\\";
        if (make)
            CreateDirectoryA(path.c_str(), nullptr);
        const std::string product = model + " Vellora";
        SetString(HKEY_LOCAL_MACHINE, std::string(kProducts) + "\\" + product, product.c_str(),
                  path.substr(0, path.size() - 1));
        return path;
    }

    // Another installed product whose "vlr_info" says whether it uses the bridge.
    void RegisterOther(const char* model, const char* bridge) {
        const std::string folder = Register(model, model);
        WriteInfoFile(folder + "vlr_info", {{"Title", model}, {"Bridge", bridge}});
    }

    // The files of one model in a folder: its media file (read-only, as installed),
    // "MediaName.def", "prn_info", and an "AddedminiMED" folder (empty unless told).
    static void ModelFiles(const std::string& folder, const std::string& file,
                           bool fullMiniMed = false) {
        CreateDirectoryA(folder.c_str(), nullptr);
        WriteFileBytes(folder + file, "med");
        SetFileAttributesA((folder + file).c_str(), FILE_ATTRIBUTE_READONLY);
        WriteFileBytes(folder + "MediaName.def", "names");
        WriteFileBytes(folder + "prn_info", "DriverName,Orvik VX\r\n");
        CreateDirectoryA((folder + "AddedminiMED").c_str(), nullptr);
        if (fullMiniMed) {
            WriteFileBytes(folder + "AddedminiMED\\a.med", "mini");
            CreateDirectoryA((folder + "AddedminiMED\\sub").c_str(), nullptr);
            WriteFileBytes(folder + "AddedminiMED\\sub\\b.med", "mini");
        }
    }

    // The install folder's own files: common file, "vlr_info" (with the dialog's GUID unless
    // told otherwise; its own "Bridge" 1 no longer counts once it is deleted), an "icc" tree
    // and a file of the installer's that is not ours to delete.
    static void ProductFiles(const std::string& folder, bool withGuid = true) {
        WriteFileBytes(folder + "common.dat", "common");
        InfoPairs info = {{"Title", "Fixture"}, {"Bridge", "1"}};
        if (withGuid)
            info.push_back({"DialogGUID", kGuid});
        WriteInfoFile(folder + "vlr_info", info);
        CreateDirectoryA((folder + "icc").c_str(), nullptr);
        CreateDirectoryA((folder + "icc\\sub").c_str(), nullptr);
        WriteFileBytes(folder + "icc\\a.icc", "icc");
        WriteFileBytes(folder + "icc\\sub\\b.icc", "icc");
        WriteFileBytes(folder + "VLR.exe", "MZ");
    }

    bool AssociationIntact() const {
        return HasKey(HKEY_CLASSES_ROOT, ".amf") &&
               HasKey(HKEY_CLASSES_ROOT, "VLR\\shell\\open\\command") &&
               HasKey(HKEY_CLASSES_ROOT, "VLR\\DefaultIcon");
    }
    bool AssociationGone() const {
        return !HasKey(HKEY_CLASSES_ROOT, ".amf") && !HasKey(HKEY_CLASSES_ROOT, "VLR");
    }
    bool BridgeIntact() const {
        return Exists(bridge_ + "bridge.exe") && Exists(bridge_ + "bridge.ini");
    }

    std::string base_;
    std::string bridge_;
};

TEST_F(CleanRun, SingleFormRemovesTheProductAndTheSharedPartsNoOtherProductUses) {
    const std::string folder = Register("VX900", "VX900 prog");
    ModelFiles(folder, "vx900.med");
    ProductFiles(folder);
    // Another product that does not use the bridge, and a key of some other kind.
    RegisterOther("VX500", "0");
    MakeKey(HKEY_LOCAL_MACHINE, std::string(kProducts) + "\\Something Else");

    EXPECT_EQ(RunClean("VX900 vx900.med common.dat Keep"), 0u);

    for (const char* gone :
         {"vx900.med", "MediaName.def", "prn_info", "common.dat", "vlr_info", "icc"})
        EXPECT_FALSE(Exists(folder + gone)) << gone;
    EXPECT_TRUE(Exists(folder + "AddedminiMED")) << "another pattern leaves it alone";
    EXPECT_TRUE(Exists(folder + "VLR.exe"));
    EXPECT_FALSE(HasValue(HKEY_CURRENT_USER, kAnswers, kGuid));
    EXPECT_TRUE(HasValue(HKEY_CURRENT_USER, kAnswers, kOtherGuid));
    EXPECT_TRUE(AssociationGone());
    EXPECT_FALSE(Exists(bridge_)) << "the bridge folder goes with its files";
    EXPECT_TRUE(Exists(base_ + "VX500\\vlr_info")) << "the other product is not touched";
}

TEST_F(CleanRun, AnotherProductStillUsingTheBridgeOrUnreadableKeepsTheSharedParts) {
    // Another product says so, or its install folder cannot be read: either way nobody can
    // tell that the bridge is free.
    for (int unreadable = 0; unreadable < 2; ++unreadable) {
        SetUp();
        const std::string folder = Register("VX900", "VX900 prog");
        ModelFiles(folder, "vx900.med");
        ProductFiles(folder);
        if (unreadable)
            MakeKey(HKEY_LOCAL_MACHINE, std::string(kProducts) + "\\VX500 Vellora");
        else
            RegisterOther("VX500", "1");

        EXPECT_EQ(RunClean("VX900 vx900.med common.dat Keep"), 0u);
        EXPECT_FALSE(Exists(folder + "vx900.med")) << unreadable;
        EXPECT_FALSE(Exists(folder + "vlr_info")) << unreadable;
        EXPECT_TRUE(AssociationIntact()) << unreadable;
        EXPECT_TRUE(BridgeIntact()) << unreadable;
        TearDown();
    }
}

TEST_F(CleanRun, SeriesFormCleansEveryModelFolderAndRemovesThoseLeftEmpty) {
    const std::string folder = Register("VX Series", "VX prog");
    ModelFiles(folder + "m1\\", "a.med");
    ModelFiles(folder + "m2\\", "b.med", true);
    ProductFiles(folder);

    EXPECT_EQ(RunClean("VX Series m1/m2 a.med/b.med common.dat Pattern1 ignored"), 0u);

    // m1: its files and its empty "AddedminiMED" go, and so the folder itself.
    EXPECT_FALSE(Exists(folder + "m1"));
    // m2: a full "AddedminiMED" stays with Pattern1, and so does the folder around it.
    EXPECT_FALSE(Exists(folder + "m2\\b.med"));
    EXPECT_FALSE(Exists(folder + "m2\\prn_info"));
    EXPECT_TRUE(Exists(folder + "m2\\AddedminiMED\\sub\\b.med"));
    for (const char* gone : {"common.dat", "vlr_info", "icc"})
        EXPECT_FALSE(Exists(folder + gone)) << gone;
    EXPECT_TRUE(AssociationGone());
}

TEST_F(CleanRun, SeriesFormWithOneEntryWorksOnTheInstallFolderItself) {
    const std::string folder = Register("VX Series", "VX prog");
    ModelFiles(folder, "a.med");
    ModelFiles(folder + "m1\\", "a.med");
    ProductFiles(folder);

    EXPECT_EQ(RunClean("VX Series m1 a.med common.dat Pattern1"), 0u);
    EXPECT_FALSE(Exists(folder + "a.med"));
    EXPECT_FALSE(Exists(folder + "MediaName.def"));
    EXPECT_FALSE(Exists(folder + "AddedminiMED"));
    EXPECT_TRUE(Exists(folder + "m1\\a.med")) << "the sub-folder is not the model's here";
    EXPECT_TRUE(Exists(folder));
}

TEST_F(CleanRun, Pattern2RemovesTheMiniMediaTreeAndTheDriverFoldersCopy) {
    const std::string folder = Register("VX900", "VX900 prog");
    // A name of this test's own in the shared driver folder.
    const std::string file = "clean" + testing_support::ProgramFolderFiles::ProcessTag() + ".med";
    ModelFiles(folder, file, true);
    ProductFiles(folder);
    const std::string driver = DriverFolder3();
    WriteFileBytes(driver + file, "med");
    WriteFileBytes(driver + "other" + file, "med");

    EXPECT_EQ(RunClean("VX900 " + file + " common.dat Pattern2"), 0u);
    EXPECT_FALSE(Exists(folder + "AddedminiMED"));
    EXPECT_FALSE(Exists(driver + file));
    EXPECT_TRUE(Exists(driver + "other" + file));
    EXPECT_FALSE(Exists(folder + "vlr_info"));
    EXPECT_TRUE(AssociationGone());
    DeleteFileA((driver + "other" + file).c_str());
}

TEST_F(CleanRun, ReadOnlyFilesInsideTheTreesStayWithTheirFoldersAndTheRestCarriesOn) {
    const std::string folder = Register("VX900", "VX900 prog");
    ModelFiles(folder, "vx900.med", true);
    ProductFiles(folder);
    SetFileAttributesA((folder + "AddedminiMED\\sub\\b.med").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA((folder + "icc\\a.icc").c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(RunClean("VX900 vx900.med common.dat Pattern2"), 0u);
    EXPECT_TRUE(Exists(folder + "AddedminiMED\\sub\\b.med"));
    EXPECT_FALSE(Exists(folder + "AddedminiMED\\a.med"));
    EXPECT_TRUE(Exists(folder + "icc\\a.icc"));
    EXPECT_FALSE(Exists(folder + "icc\\sub"));
    // What is left in those trees does not hold up the shared parts.
    EXPECT_TRUE(AssociationGone());
    EXPECT_FALSE(Exists(bridge_));
    SetFileAttributesA((folder + "AddedminiMED\\sub\\b.med").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesA((folder + "icc\\a.icc").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(CleanRun, AModelFileThatCannotGoEndsTheCleanUpThere) {
    const std::string folder = Register("VX Series", "VX prog");
    ModelFiles(folder + "m1\\", "a.med");
    ModelFiles(folder + "m2\\", "b.med");
    ProductFiles(folder);
    // A folder where m1's "MediaName.def" should be cannot be deleted as a file.
    DeleteFileA((folder + "m1\\MediaName.def").c_str());
    CreateDirectoryA((folder + "m1\\MediaName.def").c_str(), nullptr);

    EXPECT_EQ(RunClean("VX Series m1/m2 a.med/b.med common.dat Pattern1"), 0u);
    EXPECT_FALSE(Exists(folder + "m1\\a.med"));
    EXPECT_TRUE(Exists(folder + "m1\\prn_info"));
    EXPECT_TRUE(Exists(folder + "m2\\b.med")) << "the next model is not touched";
    EXPECT_TRUE(Exists(folder + "vlr_info"));
    EXPECT_TRUE(AssociationIntact());
    EXPECT_TRUE(BridgeIntact());
    EXPECT_FALSE(HasValue(HKEY_CURRENT_USER, kAnswers, kGuid)) << "that came before";
}

TEST_F(CleanRun, CommandLinesThatDoNotFitOrReachOutsideDeleteNothing) {
    const std::string folder = Register("VX900", "VX900 prog");
    ModelFiles(folder, "vx900.med");
    ModelFiles(folder + "m1\\", "a.med");
    ProductFiles(folder);
    // Files beside the install folder that a climbing name would reach.
    WriteFileBytes(base_ + "victim.txt", "keep");
    WriteFileBytes(base_ + "MediaName.def", "keep");
    WriteFileBytes(base_ + "prn_info", "keep");
    const std::string victim = base_ + "victim.txt";
    // The series forms below name a product of their own, at the same folder.
    Register("VX900 Series", "VX900 prog");
    const std::string lines[] = {
        "",
        "VX900",
        "VX900 vx900.med common.dat",
        "VX900 Series m1/m2 a.med common.dat Pattern1",
        "VX900 Series m1 a.med/b.med common.dat Pattern1",
        "VX900 ..\\victim.txt common.dat Keep",
        "VX900 vx900.med ..\\victim.txt Keep",
        "VX900 " + victim + " common.dat Keep",
        "VX900 Series ../m1 a.med/victim.txt common.dat Pattern1",
        "VX900 Series m1/.. a.med/victim.txt common.dat Pattern1",
        "VX900 *.* common.dat Keep",
        "VX900 vx900.med common.dat " + std::string(64, 'P'),
    };
    for (const std::string& line : lines) {
        EXPECT_EQ(RunClean(line), 0u) << line;
        EXPECT_TRUE(Exists(folder + "vx900.med")) << line;
        EXPECT_TRUE(Exists(folder + "m1\\a.med")) << line;
        EXPECT_TRUE(Exists(folder + "vlr_info")) << line;
        EXPECT_TRUE(Exists(victim)) << line;
        EXPECT_TRUE(Exists(base_ + "MediaName.def")) << line;
        EXPECT_TRUE(HasValue(HKEY_CURRENT_USER, kAnswers, kGuid)) << line;
        EXPECT_TRUE(AssociationIntact()) << line;
        EXPECT_TRUE(BridgeIntact()) << line;
    }
}

TEST_F(CleanRun, InstallFoldersThatClimbOrAreNotAbsoluteDeleteNothing) {
    // The real product folder, which a crafted value would lead to.
    const std::string target = base_ + "VX900 prog\\";
    CreateDirectoryA(target.c_str(), nullptr);
    ModelFiles(target, "vx900.med");
    ProductFiles(target);
    const std::string top = base_.substr(0, base_.size() - 1);
    const std::string values[] = {
        top + "\\elsewhere\\..\\VX900 prog",
        top + "\\.\\VX900 prog",
        top + "\\VX900 prog\\.",
        "VX900 prog",
        top.substr(2) + "\\VX900 prog", // no drive
        "\\\\?\\" + top + "\\VX900 prog",
        top + "/VX900 prog",
    };
    for (const std::string& value : values) {
        SetString(HKEY_LOCAL_MACHINE, std::string(kProducts) + "\\VX900 Vellora", "VX900 Vellora",
                  value);
        // A relative value would be taken from the current folder.
        EXPECT_EQ(RunClean("VX900 vx900.med common.dat Pattern2", base_), 0u) << value;
        EXPECT_TRUE(Exists(target + "vx900.med")) << value;
        EXPECT_TRUE(Exists(target + "vlr_info")) << value;
        EXPECT_TRUE(HasValue(HKEY_CURRENT_USER, kAnswers, kGuid)) << value;
        EXPECT_TRUE(AssociationIntact()) << value;
    }
}

TEST_F(CleanRun, MissingProductKeyDeletesNothing) {
    const std::string folder = base_ + "VX900 prog\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    ModelFiles(folder, "vx900.med");
    ProductFiles(folder);
    // Registered under another model only.
    Register("VX500", "VX900 prog");

    EXPECT_EQ(RunClean("VX900 vx900.med common.dat Keep"), 0u);
    EXPECT_TRUE(Exists(folder + "vx900.med"));
    EXPECT_TRUE(Exists(folder + "vlr_info"));
    EXPECT_TRUE(HasValue(HKEY_CURRENT_USER, kAnswers, kGuid));
    EXPECT_TRUE(AssociationIntact());
    EXPECT_TRUE(BridgeIntact());
}

TEST_F(CleanRun, AnInstallFolderAlreadyGoneLeavesTheBridgeFolder) {
    Register("VX900", "VX900 prog", false);
    EXPECT_EQ(RunClean("VX900 vx900.med common.dat Pattern1"), 0u);
    // Nothing of the product was left to stop it; the bridge folder is found only beside an
    // install folder that is there.
    EXPECT_TRUE(AssociationGone());
    EXPECT_TRUE(BridgeIntact());
}

TEST_F(CleanRun, NoDialogGuidLineDeletesNoRememberedAnswer) {
    const std::string folder = Register("VX900", "VX900 prog");
    ModelFiles(folder, "vx900.med");
    ProductFiles(folder, false);
    EXPECT_EQ(RunClean("VX900 vx900.med common.dat Keep"), 0u);
    EXPECT_FALSE(Exists(folder + "vlr_info"));
    EXPECT_TRUE(HasValue(HKEY_CURRENT_USER, kAnswers, kGuid));
    EXPECT_TRUE(HasValue(HKEY_CURRENT_USER, kAnswers, kOtherGuid));
}

TEST_F(CleanRun, AnExtensionKeyWithSubKeysKeepsTheProgIdButNotTheBridgeFolder) {
    const std::string folder = Register("VX900", "VX900 prog");
    ModelFiles(folder, "vx900.med");
    ProductFiles(folder);
    MakeKey(HKEY_CLASSES_ROOT, ".amf\\OpenWithProgids");

    EXPECT_EQ(RunClean("VX900 vx900.med common.dat Keep"), 0u);
    EXPECT_TRUE(AssociationIntact());
    EXPECT_FALSE(Exists(bridge_));
}

TEST_F(CleanRun, AProgIdWithoutItsOpenVerbIsLeftWhole) {
    const std::string folder = Register("VX900", "VX900 prog");
    ModelFiles(folder, "vx900.med");
    ProductFiles(folder);
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "VLR\\shell\\open");

    EXPECT_EQ(RunClean("VX900 vx900.med common.dat Keep"), 0u);
    EXPECT_FALSE(HasKey(HKEY_CLASSES_ROOT, ".amf"));
    EXPECT_TRUE(HasKey(HKEY_CLASSES_ROOT, "VLR\\shell"));
    EXPECT_TRUE(HasKey(HKEY_CLASSES_ROOT, "VLR\\DefaultIcon"));
}

} // namespace
