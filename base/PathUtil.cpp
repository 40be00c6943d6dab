/*
 * Takes ANSI paths apart, puts them together again and checks file names. RebuildPath splits with
 * SplitPathParts, swaps in the caller's parts and writes through Put, which guards the output
 * size. The CString helpers below them split at backslashes only, while SplitPathParts accepts
 * both separators. Name checks run on wide text, so that half of a double-byte character is not
 * taken for a forbidden one.
 */
#include "base/PathUtil.h"

#include "base/DeviceNames.h"

#include "classlib/Mbcs.h"

#include <cerrno>
#include <cstring>
#include <cwchar>

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Offset of the last "\" or "/" that is a character of its own; -1 when there is none.
long LastSeparator(const char* text, size_t len) {
    // Each search gives -1 on a miss, so the larger offset is the later separator, or -1 when both
    // miss.
    long back = mbcs::ReverseFindChar(text, len, '\\');
    long slash = mbcs::ReverseFindChar(text, len, '/');
    return back > slash ? back : slash;
}

// If the last byte's character starts earlier, that byte is the second half of a double-byte
// character and no separator, even when its value is 0x5C.
bool EndsWithSeparator(const char* text, size_t len) {
    if (len == 0)
        return false;
    size_t last = mbcs::CharStart(text, len, len - 1);
    return last == len - 1 && IsSeparator(text[last]);
}

// Appends text to the output at pos; false when it and the NUL do not fit.
bool Put(char* out, size_t size, size_t& pos, const char* text, size_t len) {
    // Needs pos < size, or the subtraction would wrap. Each successful call keeps that true: with
    // size 8 and pos 3, at most 4 bytes fit beside the NUL.
    if (len >= size - pos)
        return false;
    std::memcpy(out + pos, text, len);
    pos += len;
    out[pos] = '\0';
    return true;
}

bool Put(char* out, size_t size, size_t& pos, char c) {
    return Put(out, size, pos, &c, 1);
}

bool IsBadNameChar(wchar_t c) {
    // What a long file name may not hold: the separators, the wildcards, the characters
    // the shell gives a meaning to and every control character.
    return c < 0x20 || std::wcschr(L"\\/:*?\"<>|", c) != nullptr;
}

} // namespace

int SplitPathParts(const char* path, PathParts& parts) {
    parts = PathParts();
    if (!path)
        return EINVAL;
    size_t len = std::strlen(path);
    size_t pos = 0;
    // After a lead byte, the second byte belongs to the same character and cannot be a drive
    // colon.
    if (len >= 2 && path[1] == ':' && !mbcs::IsLeadByte(static_cast<unsigned char>(path[0])))
        pos = 2;
    const char* rest = path + pos;
    size_t restLen = len - pos;
    long sep = LastSeparator(rest, restLen);
    size_t nameStart = sep < 0 ? 0 : static_cast<size_t>(sep) + 1;
    const char* name = rest + nameStart;
    size_t nameLen = restLen - nameStart;
    // Only the name is searched, so a dot in a folder does not count. "C:\Jobs\a.b.txt" splits
    // into "C:", "\Jobs\", "a.b" and ".txt"; ".cfg" has an empty name and the extension ".cfg".
    long dot = mbcs::ReverseFindChar(name, nameLen, '.');
    size_t stemLen = dot < 0 ? nameLen : static_cast<size_t>(dot);
    // Tested before any part is stored, so that parts stays empty on ERANGE. The folder's length
    // includes its trailing separator.
    if (nameStart > kMaxPathPart || stemLen > kMaxPathPart || nameLen - stemLen > kMaxPathPart)
        return ERANGE;
    parts.drive = CString(path, static_cast<int>(pos));
    parts.folder = CString(rest, static_cast<int>(nameStart));
    parts.name = CString(name, static_cast<int>(stemLen));
    parts.extension = CString(name + stemLen, static_cast<int>(nameLen - stemLen));
    return 0;
}

int RebuildPath(char* output, size_t outputSize, const char* path, const char* drive,
                const char* folder, const char* name, const char* extension) {
    if (!output || outputSize == 0)
        return EINVAL;
    // This write comes before path is read, so neither path nor a given part may point into
    // output.
    output[0] = '\0';
    PathParts parts;
    int split = SplitPathParts(path, parts);
    if (split != 0)
        return split;
    // Null keeps the split part, while an empty string removes it. "C:\Jobs\a.txt" with only the
    // extension "bak" given becomes "C:\Jobs\a.bak".
    const char* d = drive ? drive : parts.drive.GetString();
    const char* f = folder ? folder : parts.folder.GetString();
    const char* n = name ? name : parts.name.GetString();
    const char* e = extension ? extension : parts.extension.GetString();

    size_t pos = 0;
    bool ok = true;
    // Only the first character of the drive is used and the colon is added here, so "D" and "D:"
    // give the same result.
    if (*d)
        ok = Put(output, outputSize, pos, d[0]) && Put(output, outputSize, pos, ':');
    size_t fLen = std::strlen(f);
    if (ok && fLen) {
        ok = Put(output, outputSize, pos, f, fLen);
        if (ok && !EndsWithSeparator(f, fLen))
            ok = Put(output, outputSize, pos, '\\');
    }
    if (ok)
        ok = Put(output, outputSize, pos, n, std::strlen(n));
    if (ok && *e) {
        if (*e != '.')
            ok = Put(output, outputSize, pos, '.');
        if (ok)
            ok = Put(output, outputSize, pos, e, std::strlen(e));
    }
    if (!ok) {
        output[0] = '\0';
        return ERANGE;
    }
    return 0;
}

CString GetFileNamePart(const char* path) {
    if (!path)
        return CString();
    CString text(path);
    int pos = text.ReverseFind('\\');
    return pos < 0 ? text : text.Mid(pos + 1);
}

CString GetFolderPart(const char* path) {
    if (!path)
        return CString();
    CString text(path);
    int pos = text.ReverseFind('\\');
    return pos < 0 ? text : text.Left(pos);
}

CString ContainingFolderName(const char* path) {
    CString folder = GetFolderPart(path);
    // Doubled backslashes leave some at the end: "x\US\\page.html" gives the folder "x\US\", whose
    // name part would be empty without this loop.
    while (!folder.IsEmpty() && folder[folder.GetLength() - 1] == '\\')
        folder = folder.Left(folder.GetLength() - 1);
    return GetFileNamePart(folder);
}

int RewriteSeparators(const char* path, CString& output, bool toBackslash) {
    // Emptied before path is read, so path must not be output's own text.
    output.Empty();
    if (!path)
        return -1;
    const char from = toBackslash ? '/' : '\\';
    const char to = toBackslash ? '\\' : '/';
    size_t len = std::strlen(path);
    int parts = 0;
    size_t start = 0;
    while (start <= len) {
        long found = mbcs::FindChar(path, len, start, from);
        size_t end = found < 0 ? len : static_cast<size_t>(found);
        // Empty parts are skipped, which drops leading, trailing and repeated separators: "/a//b/"
        // becomes "a\b" and the result is 1.
        if (end > start) {
            if (parts++ > 0)
                output += to;
            output.Append(path + start, static_cast<int>(end - start));
        }
        start = end + 1;
    }
    return parts > 0 ? parts - 1 : 0;
}

int ValidateFileName(const char* name) {
    if (!name)
        return kFileNameEmpty;
    // CString loads the text when name is a resource id.
    CString text(name);
    CStringW wide(text.GetString());
    wide.Trim();
    if (wide.IsEmpty())
        return kFileNameEmpty;
    // The checks run in a fixed order and the first failure decides: ".a?" reports the leading
    // dot, not the bad character.
    if (wide.GetAt(0) == L'.')
        return kFileNameLeadingDot;
    for (int i = 0; i < wide.GetLength(); ++i)
        if (IsBadNameChar(wide.GetAt(i)))
            return kFileNameBadChar;
    int dot = wide.Find(L'.');
    // The part before the first dot names a device when it is a device name, in any case.
    if (IsDeviceName(wide.GetString(), static_cast<size_t>(dot < 0 ? wide.GetLength() : dot)))
        return kFileNameReserved;
    return kFileNameOk;
}

// Reads the characters of name directly, so unlike ValidateFileName it must not be given a
// resource id. The byte search also refuses a double-byte character whose second byte is 0x5C.
bool IsPlainFileName(const char* name) {
    return name && *name && !std::strpbrk(name, "\\/:") && ValidateFileName(name) == kFileNameOk;
}
