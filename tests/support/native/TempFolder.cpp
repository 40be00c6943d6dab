// The temporary folders of the native test build (host POSIX): the same promises as the
// Windows side, with "/" as the separator.
#include "tests/support/TempFolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace testing_support {

namespace {

// Ends with the separator once set, so a file name can be appended directly; empty until
// InitProcessTempFolder has run.
std::string g_folder;

// Works depth first, because rmdir removes only empty folders. The folder must end with "/", as
// names are appended to it unchanged.
void RemoveTree(const std::string& folder) {
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            // Following ".." would climb out of the folder and delete its parent's contents.
            if (name == "." || name == "..")
                continue;
            std::string path = folder + name;
            struct stat st;
            // A link is removed, never followed.
            if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                RemoveTree(path + "/");
            else
                unlink(path.c_str());
        }
        closedir(d);
    }
    rmdir(folder.c_str());
}

} // namespace

void InitProcessTempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vlrtest-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern then holds the real name.
    if (!mkdtemp(pattern.data()))
        std::abort();
    g_folder = pattern + "/";
}

void RemoveProcessTempFolder() {
    if (!g_folder.empty())
        RemoveTree(g_folder);
}

const std::string& ProcessTempFolder() {
    return g_folder;
}

// A const at namespace scope is local to its file unless declared extern.
extern const char kFolderSeparator = '/';

bool CreateFolder(const std::string& path) {
    return mkdir(path.c_str(), 0700) == 0;
}

// The folder must end with "/". Folders and links are not counted, and a folder that cannot be
// opened gives 0.
int CountFiles(const std::string& folder) {
    int n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            struct stat st;
            if (lstat((folder + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                ++n;
        }
        closedir(d);
    }
    return n;
}

bool PathExists(const std::string& path) {
    struct stat st;
    // stat follows links, so a link whose target is gone counts as absent.
    return stat(path.c_str(), &st) == 0;
}

} // namespace testing_support
