#include "mediadata/PathNames.h"

#include "classlib/Mbcs.h"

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
