/*
 * Checks the functions that report the program's folders and build paths below them, using as
 * reference a folder read straight from Windows or the one the test support supplies. The buffer
 * functions share one contract: a size of 0 asks how much room is needed, a buffer that is too
 * small gives 0 or false with an empty string, and a good call returns the length without the NUL.
 * The CString functions are checked for fixed names under the program's folder and for what they
 * give on failure.
 */
#include "base/ProgramFolders.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <string>

namespace {

// The test program's own folder, with its trailing backslash, read straight from Windows.
std::string ExeFolder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string text(path, n);
    // The + 1 keeps the backslash: in C:\bin\t.exe the last one has index 6, so the first 7
    // characters, C:\bin\, are returned.
    return text.substr(0, text.rfind('\\') + 1);
}

TEST(GetExeFolder, SizeRule) {
    const std::string folder = ExeFolder();
    const int len = static_cast<int>(folder.size());

    // The size asked for counts the NUL, while the successful copies below return the length
    // without it.
    EXPECT_EQ(len + 1, GetExeFolder(nullptr, 0));

    // Filled with x so that the NUL expected at the front can only come from the call under test.
    std::string buffer(folder.size() + 8, 'x');
    EXPECT_EQ(0, GetExeFolder(&buffer[0], len)) << "no room for the NUL";
    EXPECT_EQ('\0', buffer[0]);

    EXPECT_EQ(len, GetExeFolder(&buffer[0], len + 1));
    EXPECT_EQ(folder, buffer.c_str());

    EXPECT_EQ(len, GetFolderByKind(kFolderExe, &buffer[0], len + 1));
    EXPECT_EQ(folder, buffer.c_str());
    // Kinds 3 and 0 name no folder, so they give 0 although the buffer is large enough.
    EXPECT_EQ(0, GetFolderByKind(3, &buffer[0], len + 1));
    EXPECT_EQ(0, GetFolderByKind(0, &buffer[0], len + 1));
}

TEST(GetTempFolder, IsTheProcessTempFolderWithSizeRule) {
    const std::string& temp = testing_support::ProcessTempFolder();
    const int len = static_cast<int>(temp.size());
    char buffer[kPathBufferSize];
    EXPECT_EQ(len + 1, GetTempFolder(buffer, 0));
    EXPECT_EQ(0, GetTempFolder(buffer, len));
    EXPECT_EQ(len, GetTempFolder(buffer, sizeof buffer));
    EXPECT_EQ(temp, buffer);
    EXPECT_EQ(len, GetFolderByKind(kFolderTemp, buffer, sizeof buffer));
    EXPECT_EQ(temp, buffer);
}

TEST(GetModulePath, WithAndWithoutName) {
    const std::string folder = ExeFolder();
    const std::string bare = folder.substr(0, folder.size() - 1);
    char buffer[kPathBufferSize];

    ASSERT_TRUE(GetModulePath(buffer, sizeof buffer, nullptr));
    EXPECT_EQ(bare, buffer);
    ASSERT_TRUE(GetModulePath(buffer, sizeof buffer, "Custom\\a.cip"));
    EXPECT_EQ(folder + "Custom\\a.cip", buffer);

    // Exactly as long as the result leaves no room for the NUL.
    std::strcpy(buffer, "garbage");
    EXPECT_FALSE(GetModulePath(buffer, bare.size(), nullptr));
    EXPECT_STREQ("", buffer);
    EXPECT_TRUE(GetModulePath(buffer, bare.size() + 1, nullptr));
    std::strcpy(buffer, "garbage");
    // The name a.cip has 5 characters, so this size equals the length of the whole result and is
    // one short for the NUL.
    EXPECT_FALSE(GetModulePath(buffer, folder.size() + 5, "a.cip"));
    EXPECT_STREQ("", buffer);
    EXPECT_FALSE(GetModulePath(nullptr, 100, nullptr));
}

TEST(GetProgramFolder, TooLongANameFailsAndLeavesTheOutput) {
    CString out("kept");
    // The name alone has kPathBufferSize characters, even before the folder is put in front of it.
    std::string name(kPathBufferSize, 'n');
    EXPECT_FALSE(GetProgramFolder(out, name.c_str()));
    EXPECT_EQ(CString("kept"), out);
    ASSERT_TRUE(GetProgramFolder(out, "vlr_info"));
    EXPECT_EQ(CString((ExeFolder() + "vlr_info").c_str()), out);
}

TEST(GetProgramPath, Codes) {
    const std::string folder = ExeFolder();
    // Codes 17 and 18 lie between valid ones, so checking only the lowest and highest code would
    // not be enough.
    const struct {
        int code;
        const char* tail; // null: the empty string
    } cases[] = {
        {15, "Custom"},
        {16, "Custom\\Default.tif"},
        {19, "vlr_info"},
        {20, "ovwweb.dll"},
        {21, "Custom\\Help\\html"},
        {22, "region.txt"},
        {23, "icc"},
        {17, nullptr},
        {14, nullptr},
        {18, nullptr},
        {24, nullptr},
        {0, nullptr},
        {-1, nullptr},
    };
    for (const auto& c : cases) {
        std::string expected = c.tail ? folder + c.tail : std::string();
        EXPECT_EQ(CString(expected.c_str()), GetProgramPath(c.code)) << c.code;
    }
}

TEST(GetSpecialFolderPath, RealAndVirtualFolders) {
    char windows[MAX_PATH];
    ASSERT_NE(0u, GetWindowsDirectoryA(windows, MAX_PATH));
    char buffer[MAX_PATH];
    ASSERT_TRUE(GetSpecialFolderPath(CSIDL_WINDOWS, buffer));
    // Compared without regard to case, because the two Windows calls need not spell the folder
    // alike.
    EXPECT_EQ(0, lstrcmpiA(windows, buffer)) << buffer;
    // The control panel is a folder of the shell's own with no place in the file system.
    std::strcpy(buffer, "garbage");
    EXPECT_FALSE(GetSpecialFolderPath(CSIDL_CONTROLS, buffer));
    EXPECT_STREQ("", buffer);
    EXPECT_FALSE(GetSpecialFolderPath(CSIDL_WINDOWS, nullptr));
}

} // namespace
