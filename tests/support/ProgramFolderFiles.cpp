#include "tests/support/ProgramFolderFiles.h"

#include "tests/support/TempFolder.h"

#include <windows.h>

namespace testing_support {

ProgramFolderFiles::~ProgramFolderFiles() {
    for (const std::string& file : files_)
        DeleteFileA(file.c_str());
    for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder)
        RemoveDirectoryA(folder->c_str());
}

std::string ProgramFolderFiles::Folder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.rfind('\\') + 1);
}

std::string ProgramFolderFiles::UniqueName(const std::string& hint) {
    return hint + std::to_string(GetCurrentProcessId());
}

std::string ProgramFolderFiles::Write(const std::string& relative, const std::string& bytes) {
    const std::string root = Folder();
    for (size_t at = relative.find('\\'); at != std::string::npos;
         at = relative.find('\\', at + 1)) {
        const std::string folder = root + relative.substr(0, at);
        if (CreateDirectoryA(folder.c_str(), nullptr))
            folders_.push_back(folder);
    }
    const std::string path = root + relative;
    WriteFileBytes(path, bytes);
    files_.push_back(path);
    return path;
}

} // namespace testing_support
