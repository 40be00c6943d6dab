// Files a test puts into the running program's own folder (where the program looks for its
// model folders, "Custom" and the standard image), removed again with the object. Names
// carry the process id, so tests running side by side never meet on one.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

class ProgramFolderFiles {
public:
    ProgramFolderFiles() = default;
    ~ProgramFolderFiles();
    ProgramFolderFiles(const ProgramFolderFiles&) = delete;
    ProgramFolderFiles& operator=(const ProgramFolderFiles&) = delete;

    // The program's folder, with a trailing backslash.
    static std::string Folder();
    // hint followed by the process id: a name no other test process uses.
    static std::string UniqueName(const std::string& hint);

    // Writes a file below the program folder (relative path; its folders are made) and
    // returns its full path.
    std::string Write(const std::string& relative, const std::string& bytes);

private:
    std::vector<std::string> files_;
    std::vector<std::string> folders_; // made here, removed last first
};

} // namespace testing_support
