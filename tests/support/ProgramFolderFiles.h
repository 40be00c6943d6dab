// Files a test puts into the running program's own folder (where the program looks for its
// model folders, "Custom" and the standard image), removed again with the object. Names
// carry the process's tag, so tests running side by side never meet on one.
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
    // hint followed by the process's tag: a name no other test process uses.
    static std::string UniqueName(const std::string& hint);
    // The process id, and for a test on a display of the pool the slot's number after a
    // "p": the window tests run in Wine prefixes of their own, each with a server that
    // hands out the same process ids, while they share the build folder.
    static std::string ProcessTag();
    // Whether a name below the program folder carries another process's tag: a run of two
    // digits or more, perhaps followed by "p" and a slot, other than this process's own.
    static bool OfAnotherProcess(const std::string& name);
    // The program's information file, which the archive converter reads. Every test process
    // of the folder shares it, so it is written once, when missing, and left.
    static constexpr char kInfoFile[] = "vlr_info";
    static void EnsureInfoFile();

    // Writes a file below the program folder (relative path; its folders are made) and
    // returns its full path.
    std::string Write(const std::string& relative, const std::string& bytes);

private:
    std::vector<std::string> files_;
    std::vector<std::string> folders_; // made here, removed last first
};

} // namespace testing_support
