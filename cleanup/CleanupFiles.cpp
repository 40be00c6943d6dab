/*
 * Looks up and deletes files and folder trees, and reads single values from a text file. A tree is
 * deleted from the inside out: entries first, then the folder that held them, carrying on past
 * entries that fail. Listing a tree goes through the FolderLister handed in, while deletion calls
 * Win32 directly. Paths that do not fit MAX_PATH are refused before any call.
 */
#include "cleanup/CleanupFiles.h"

#include "cleanup/CleanupPaths.h"

#include <cstdio>
#include <cstring>

namespace vlrclean {

HANDLE FolderLister::FindFirst(const char* pattern, WIN32_FIND_DATAA* data) {
    return FindFirstFileA(pattern, data);
}

BOOL FolderLister::FindNext(HANDLE search, WIN32_FIND_DATAA* data) {
    return FindNextFileA(search, data);
}

BOOL FolderLister::FindClose(HANDLE search) {
    // The leading :: selects the Win32 function; without it this method would call itself without
    // end.
    return ::FindClose(search);
}

FolderLister& FolderLister::System() {
    static FolderLister system;
    return system;
}

namespace {

// MAX_PATH is 260 and includes the terminator, so the longest path accepted has 259 characters.
bool Fits(const std::string& path) {
    return path.size() < MAX_PATH;
}

bool IsDots(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

bool IsFolder(const WIN32_FIND_DATAA& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsLink(const WIN32_FIND_DATAA& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool DeleteTreeEntries(const std::string& folder, FolderLister& lister);

bool DeleteTreeEntries(const std::string& folder, FolderLister& lister) {
    const std::string pattern = JoinName(folder, "*.*");
    if (!Fits(pattern))
        return false;
    bool complete = true;
    WIN32_FIND_DATAA data;
    HANDLE h = lister.FindFirst(pattern.c_str(), &data);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            // In a do-while loop, continue still evaluates the condition, so FindNext moves on to
            // the next entry.
            if (IsDots(data.cFileName))
                continue;
            const std::string entry = JoinName(folder, data.cFileName);
            if (!Fits(entry)) {
                complete = false;
                continue;
            }
            bool removed;
            // A folder that is a link loses only the link itself. Going into it would delete the
            // contents of its target, which may lie outside the tree.
            if (IsFolder(data) && !IsLink(data))
                removed = DeleteTreeEntries(entry, lister);
            else if (IsFolder(data))
                removed = RemoveDirectoryA(entry.c_str()) != 0;
            else
                removed = DeleteFileA(entry.c_str()) != 0;
            complete = complete && removed;
        } while (lister.FindNext(h, &data));
        // The search is closed before the folder is removed, since an open search handle can keep
        // the folder in place.
        lister.FindClose(h);
    }
    // RemoveDirectoryA stands first so that it is tried even after a failed entry. It removes
    // empty folders only, so whatever is left inside stays.
    return RemoveDirectoryA(folder.c_str()) != 0 && complete;
}

} // namespace

bool IsPresent(const std::string& path, WIN32_FIND_DATAA* data) {
    if (path.empty() || !Fits(path))
        return false;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(path.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    FindClose(h);
    if (data)
        *data = found;
    return true;
}

bool DeleteFileIfPresent(const std::string& folder, const std::string& name) {
    const std::string path = JoinName(folder, name);
    if (!Fits(path))
        return false;
    // An absent file counts as success, so a repeated clean-up does not stop here.
    if (!IsPresent(path))
        return true;
    // DeleteFileA refuses a read-only file, so the attributes are reset first.
    return SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL) && DeleteFileA(path.c_str());
}

bool DeleteDirectoryTree(const std::string& folder, FolderLister& lister) {
    if (!Fits(folder))
        return false;
    // The folder itself may be the link.
    WIN32_FIND_DATAA data;
    // Without a wildcard the search returns the folder's own entry, whose attributes show whether
    // it is a link.
    HANDLE h = lister.FindFirst(folder.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    lister.FindClose(h);
    if (IsLink(data))
        return RemoveDirectoryA(folder.c_str()) != 0;
    return DeleteTreeEntries(folder, lister);
}

bool ReadInfoValue(const std::string& file, const std::string& name, size_t length,
                   std::string& value) {
    if (name.empty() || !Fits(file))
        return false;
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return false;
    char line[256];
    bool found = false;
    while (std::fgets(line, sizeof line, f)) {
        // The name may stand anywhere in the line. The first line that contains it decides:
        // without a comma there the result is false, and later lines are not read.
        if (!std::strstr(line, name.c_str()))
            continue;
        const char* comma = std::strchr(line, ',');
        if (comma) {
            const char* p = comma + 1;
            while (*p == ' ' || *p == '\t')
                ++p;
            // The line's end is no part of the value, however short the value is.
            std::string text(p, std::strcspn(p, "\r\n"));
            // For the line "Name, abcdef" and length 4, the blank after the comma is skipped and
            // value becomes "abcd".
            value = text.substr(0, length);
            found = true;
        }
        break;
    }
    std::fclose(f);
    return found;
}

} // namespace vlrclean
