#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace testing_support {

namespace {

std::string g_folder;

void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string path = folder + name;
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                RemoveTree(path + "\\");
            } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveDirectoryA(path.c_str());
            } else {
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(h, &fd));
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
    char name[64];
    std::snprintf(name, sizeof name, "vlrtest-%lu-%lu\\", GetCurrentProcessId(), GetTickCount());
    g_folder = std::string(base) + name;
    CreateDirectoryA(g_folder.c_str(), nullptr);
    SetEnvironmentVariableA("TEMP", g_folder.c_str());
    SetEnvironmentVariableA("TMP", g_folder.c_str());
}

void RemoveProcessTempFolder() {
    if (!g_folder.empty())
        RemoveTree(g_folder);
}

const std::string& ProcessTempFolder() {
    return g_folder;
}

std::string MakeScratchFolder(const char* hint) {
    static std::atomic<int> counter{0};
    std::ostringstream name;
    name << g_folder << (hint ? hint : "scratch") << '-' << ++counter << '\\';
    std::string folder = name.str();
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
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

} // namespace testing_support
