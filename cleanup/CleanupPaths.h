// The checks every path vlrclean deletes from goes through. Names come from the
// uninstaller's command line and folders from the registry; both are joined only after they
// have been checked, so no name can climb out of the folder it belongs to.
#pragma once

#include <string>

namespace vlrclean {

// Bytes of the character at `at` in the ANSI code page: 2 for a lead byte with its trail.
size_t CharLength(const std::string& text, size_t at);
// Offset of the last backslash that is a character of its own; npos when there is none.
size_t FindLastBackslash(const std::string& text);

// A plain name of one folder entry: not empty, no folder separators, no drive colon, no
// wildcards or other characters Windows refuses in a name, not "." or "..", and no
// trailing dot or blank (Windows drops those, so "x." would name "x").
bool IsPlainName(const std::string& name);

// An install folder as the registry holds it: an absolute path on a drive ("C:\..."), with
// at least one folder below the root, no empty, "." or ".." parts and no part that is not
// a plain name, shorter than MAX_PATH. On success `folder` is the path without trailing
// backslashes.
bool NormaliseInstallFolder(const std::string& value, std::string& folder);

// folder + "\" + name.
std::string JoinName(const std::string& folder, const std::string& name);

// The folder's path up to its last backslash ("C:\A\B" gives "C:\A"; "C:\A" gives "C:").
std::string ParentFolder(const std::string& folder);

} // namespace vlrclean
