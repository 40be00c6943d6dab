// The file operations of vlrclean: presence, deleting one file, deleting a folder tree
// without ever entering a link, and reading one value of an information file.
#pragma once

#include <windows.h>

#include <string>

namespace vlrclean {

// Folder listing behind the tree deletion; tests replace it to show links to the walk.
class FolderLister {
public:
    virtual ~FolderLister() = default;
    virtual HANDLE FindFirst(const char* pattern, WIN32_FIND_DATAA* data);
    virtual BOOL FindNext(HANDLE search, WIN32_FIND_DATAA* data);
    virtual BOOL FindClose(HANDLE search);
    static FolderLister& System();
};

// A path is present when FindFirstFileA finds it; `data` (optional) receives what it found.
bool IsPresent(const std::string& path, WIN32_FIND_DATAA* data = nullptr);

// Deletes folder\name when present, after setting its attributes to normal (a read-only
// model file goes too). An absent file is a success; a failing call is a failure.
bool DeleteFileIfPresent(const std::string& folder, const std::string& name);

// Deletes every file and sub-folder of the folder and then the folder itself; true when all
// of it is gone. Files keep their attributes, so a read-only file stays and with it its
// folders. A link (a reparse point) is removed as one entry and never entered: what it
// leads to is not ours.
bool DeleteDirectoryTree(const std::string& folder, FolderLister& lister = FolderLister::System());

// The value of the first line of the file (lines of up to 255 characters) that contains
// `name` anywhere: the text after its first ',', leading blanks and tabs skipped, the line's
// end left out, at most `length` bytes. False when the file is absent or no line holds the
// name, or when that line holds no ','.
bool ReadInfoValue(const std::string& file, const std::string& name, size_t length,
                   std::string& value);

} // namespace vlrclean
