// The parts of TempFolder.h that the Windows and the native test builds share; each build
// brings its own folder functions (TempFolder.cpp, native/TempFolder.cpp).
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace testing_support {

// Of the build's own side: makes one folder, and the separator its paths end with.
bool CreateFolder(const std::string& path);
extern const char kFolderSeparator;

std::string MakeScratchFolder(const char* hint) {
    static std::atomic<int> counter{0};
    std::ostringstream name;
    name << ProcessTempFolder() << (hint ? hint : "scratch") << '-' << ++counter
         << kFolderSeparator;
    std::string folder = name.str();
    if (!CreateFolder(folder))
        ADD_FAILURE() << "cannot make the scratch folder " << folder;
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

} // namespace testing_support
