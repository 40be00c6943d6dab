/*
 * Places test files beside the running executable and keeps lists of what to remove. Write records
 * each file and each folder it had to create, and the destructor works through those lists.
 * ProcessTag supplies the mark that UniqueName appends and OfAnotherProcess looks for, so the two
 * must agree on its form.
 */
#include "tests/support/ProgramFolderFiles.h"

#include "tests/support/TempFolder.h"

#include <windows.h>

#include <cctype>

namespace testing_support {

// Files go first and folders in reverse order of creation, because only empty folders can be
// removed.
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
    return hint + ProcessTag();
}

std::string ProgramFolderFiles::ProcessTag() {
    std::string tag = std::to_string(GetCurrentProcessId());
    // Set by the Wine launcher of the tests (cmake/wine-run.in).
    char slot[16] = {};
    const DWORD n = GetEnvironmentVariableA("VLR_DISPLAY_SLOT", slot, sizeof slot);
    // When the value does not fit, the call returns the size it needs, so a result of 16 or more
    // is not used.
    if (n > 0 && n < sizeof slot)
        tag += std::string("p") + slot;
    return tag;
}

bool ProgramFolderFiles::OfAnotherProcess(const std::string& name) {
    const std::string own = ProcessTag();
    const auto digitAt = [&name](size_t at) {
        return at < name.size() && std::isdigit(static_cast<unsigned char>(name[at]));
    };
    for (size_t at = 0; at < name.size();) {
        if (!digitAt(at)) {
            ++at;
            continue;
        }
        size_t end = at;
        while (digitAt(end))
            ++end;
        // A lone digit is taken as part of an ordinary name. With the own tag 1234p2,
        // "Model7_1234p2" gives false, while "Model1235p2" gives true.
        if (end - at >= 2) {
            if (end + 1 < name.size() && name[end] == 'p' && digitAt(end + 1))
                for (++end; digitAt(end);)
                    ++end;
            if (name.compare(at, end - at, own) != 0)
                return true;
        }
        at = end;
    }
    return false;
}

void ProgramFolderFiles::EnsureInfoFile() {
    const std::string info = Folder() + kInfoFile;
    if (GetFileAttributesA(info.c_str()) == INVALID_FILE_ATTRIBUTES)
        WriteFileBytes(info, "Title,Road\r\n");
}

std::string ProgramFolderFiles::Write(const std::string& relative, const std::string& bytes) {
    const std::string root = Folder();
    // Walks the backslashes from left to right, so each parent exists before its child.
    for (size_t at = relative.find('\\'); at != std::string::npos;
         at = relative.find('\\', at + 1)) {
        const std::string folder = root + relative.substr(0, at);
        // Creation fails for a folder that exists already, so such a folder is not recorded and
        // survives the cleanup.
        if (CreateDirectoryA(folder.c_str(), nullptr))
            folders_.push_back(folder);
    }
    const std::string path = root + relative;
    WriteFileBytes(path, bytes);
    files_.push_back(path);
    return path;
}

} // namespace testing_support
