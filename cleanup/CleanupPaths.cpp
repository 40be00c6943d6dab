#include "cleanup/CleanupPaths.h"

#include <windows.h>

#include <cstring>

namespace vlrclean {

size_t CharLength(const std::string& text, size_t at) {
    if (at + 1 < text.size() && IsDBCSLeadByte(static_cast<BYTE>(text[at])))
        return 2;
    return 1;
}

size_t FindLastBackslash(const std::string& text) {
    size_t found = std::string::npos;
    for (size_t at = 0; at < text.size(); at += CharLength(text, at)) {
        if (text[at] == '\\')
            found = at;
    }
    return found;
}

bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    size_t last = 0;
    for (size_t at = 0; at < name.size(); at += CharLength(name, at)) {
        last = at;
        const size_t length = CharLength(name, at);
        const unsigned char c = static_cast<unsigned char>(name[at]);
        // A trail byte may be '\\' or '|' in the double-byte code pages: only a character
        // of its own is judged.
        if (length == 1 && (c < 0x20 || std::strchr("\\/:*?\"<>|", c)))
            return false;
    }
    // '.' and ' ' are below every trail byte, so the last byte tells.
    const char end = name[last];
    return !(CharLength(name, last) == 1 && (end == '.' || end == ' '));
}

bool NormaliseInstallFolder(const std::string& value, std::string& folder) {
    std::string path = value;
    while (path.size() > 3 && FindLastBackslash(path) == path.size() - 1)
        path.pop_back();
    if (path.size() < 4 || path.size() >= MAX_PATH)
        return false;
    const unsigned char drive = static_cast<unsigned char>(path[0]);
    if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')) || path[1] != ':' ||
        path[2] != '\\')
        return false;
    // Every part below the root must be a name of its own.
    size_t start = 3;
    for (size_t at = 3; at <= path.size(); at += at < path.size() ? CharLength(path, at) : 1) {
        if (at < path.size() && path[at] != '\\')
            continue;
        if (!IsPlainName(path.substr(start, at - start)))
            return false;
        start = at + 1;
    }
    folder = path;
    return true;
}

std::string JoinName(const std::string& folder, const std::string& name) {
    return folder + "\\" + name;
}

std::string ParentFolder(const std::string& folder) {
    const size_t last = FindLastBackslash(folder);
    return last == std::string::npos ? std::string() : folder.substr(0, last);
}

} // namespace vlrclean
