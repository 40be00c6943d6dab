/*
 * Gives the test process a TEMP folder of its own and removes it with all it holds at the end,
 * beside the small Windows folder functions the tests share. InitProcessTempFolder must run before
 * anything asks for ProcessTempFolder, which is empty until then. Folder paths carry a trailing
 * backslash throughout, because names are appended to them directly.
 */
#include "tests/support/TempFolder.h"

#include <windows.h>

#include <cstdio>

namespace testing_support {

namespace {

std::string g_folder;

void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            // Following these two would send the recursion back into this folder or up into its
            // parent.
            if (name == "." || name == "..")
                continue;
            std::string path = folder + name;
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                RemoveTree(path + "\\");
            } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // A link to a folder is removed as a link and not entered, so the files it points
                // to outside the tree stay.
                RemoveDirectoryA(path.c_str());
            } else {
                // DeleteFileA refuses a read-only file, so the attribute is cleared first.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(h, &fd));
        // The search handle must be closed before the folder is removed, as it keeps the folder in
        // use.
        FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
}

} // namespace

void InitProcessTempFolder() {
    char base[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, base);
    if (n == 0 || n >= MAX_PATH)
        std::abort();
    // Process ids are reused quickly, so the name also carries a fine clock and a folder is
    // only ours when this process created it.
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        char name[96];
        std::snprintf(name, sizeof name, "vlrtest-%lu-%llx-%u\\", GetCurrentProcessId(),
                      static_cast<unsigned long long>(now.QuadPart), attempt);
        std::string folder = std::string(base) + name;
        // Creation fails when the name is already there, so success proves the folder is new;
        // otherwise the next attempt number changes the name.
        if (CreateDirectoryA(folder.c_str(), nullptr)) {
            g_folder = folder;
            SetEnvironmentVariableA("TEMP", g_folder.c_str());
            SetEnvironmentVariableA("TMP", g_folder.c_str());
            return;
        }
    }
    std::abort();
}

void RemoveProcessTempFolder() {
    if (!g_folder.empty())
        RemoveTree(g_folder);
}

const std::string& ProcessTempFolder() {
    return g_folder;
}

// A const at namespace scope is private to its source file by default; extern lets
// TempFolderCommon.cpp link to it.
extern const char kFolderSeparator = '\\';

bool CreateFolder(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

int CountFiles(const std::string& folder) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &fd);
    int n = 0;
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                ++n;
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    return n;
}

bool PathExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace testing_support
