#include "base/PathNames.h"

#include "classlib/Mbcs.h"

#include <cctype>
#include <cstring>

namespace {

// The last character is a backslash only when it is a character of its own: in a
// double-byte code page the byte 0x5C can be the second half of a character.
bool EndsWithBackslash(const char* text, size_t len) {
    if (len == 0)
        return false;
    size_t last = mbcs::CharStart(text, len, len - 1);
    return last == len - 1 && text[last] == '\\';
}

} // namespace

char* AppendBackslash(char* buffer, size_t size) {
    if (!buffer)
        return buffer;
    size_t len = strnlen(buffer, size);
    if (len == 0 || len >= size || EndsWithBackslash(buffer, len))
        return buffer;
    if (len + 1 >= size)
        return buffer; // no room for the backslash and the NUL
    buffer[len] = '\\';
    buffer[len + 1] = '\0';
    return buffer;
}

char* AppendBackslashBounded(char* buffer, size_t size) {
    return AppendBackslash(buffer, size);
}

CString WithTrailingBackslash(const CString& text) {
    if (text.IsEmpty() || EndsWithBackslash(text.GetString(), text.GetLength()))
        return text;
    return text + '\\';
}

std::string AddTrailingBackslash(const std::string& text) {
    if (text.empty() || EndsWithBackslash(text.data(), text.size()))
        return text;
    return text + '\\';
}

bool ToLowerInPlace(char* text) {
    if (!text)
        return false;
    size_t len = std::strlen(text);
    // Single-byte characters fold as the runtime's locale says; a trail byte may fall in
    // 'A'..'Z', and folding it would turn its character into another, so double-byte
    // characters stay as they are.
    for (size_t pos = 0; pos < len; pos = mbcs::NextChar(text, len, pos)) {
        if (mbcs::CharLength(text, len, pos) == 1)
            text[pos] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos])));
    }
    return true;
}

bool HasExtension(const char* fileName, const char* extension) {
    if (!fileName || !extension)
        return false;
    long dot = mbcs::ReverseFindChar(fileName, std::strlen(fileName), '.');
    if (dot < 0)
        return false;
    std::string tail(fileName + dot), wanted(extension);
    ToLowerInPlace(&tail[0]);
    ToLowerInPlace(&wanted[0]);
    return tail == wanted;
}

void SplitPath(const char* path, CString& folder, CString& name) {
    folder.Empty();
    name.Empty();
    if (!path)
        return;
    CString whole(path);
    int slash = whole.ReverseFind('\\');
    if (slash < 0) {
        name = whole;
        return;
    }
    folder = whole.Left(slash + 1);
    name = whole.Mid(slash + 1);
}

CString JoinPath(const char* folder, const char* name) {
    if (!folder || !*folder || !name || !*name)
        return CString();
    return WithTrailingBackslash(CString(folder)) + name;
}

bool FilterByExtension(const CStringArray& names, const char* extension, CStringArray& result) {
    if (names.IsEmpty() || !extension)
        return false;
    // Built aside so that a caller may filter a list into itself.
    CStringArray kept;
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        if (HasExtension(names[i], extension))
            kept.Add(names[i]);
    result.Copy(kept);
    return true;
}
