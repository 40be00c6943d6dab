#include "base/TextUtil.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr WORD kBlankTypes = C1_SPACE | C1_CNTRL | C1_BLANK;

} // namespace

bool TrimBlankChars(char* output, const char* text, int flags) {
    if (!output)
        return false;
    if (!text) {
        output[0] = '\0';
        return false;
    }
    size_t length = std::strlen(text);
    if (length > 0x7FFFFFFE) {
        output[0] = '\0';
        return false;
    }
    int bytes = static_cast<int>(length);
    // The text is ANSI: it is read and written back with the ANSI code page, so that
    // characters outside ASCII survive and are classified as what they are.
    std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[length + 1]);
    std::unique_ptr<WORD[]> types(new (std::nothrow) WORD[length + 1]);
    if (!wide || !types) {
        output[0] = '\0';
        return false;
    }
    int chars = 0;
    if (bytes > 0) {
        chars = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, bytes, wide.get(), bytes);
        if (chars <= 0) {
            output[0] = '\0';
            return false;
        }
    }
    int first = 0;
    int end = chars;
    if (chars > 0) {
        if (!GetStringTypeW(CT_CTYPE1, wide.get(), chars, types.get())) {
            output[0] = '\0';
            return false;
        }
        if (flags & kTrimTrailing) {
            while (end > 0 && (types[end - 1] & kBlankTypes))
                --end;
        }
        if (flags & kTrimLeading) {
            while (first < end && (types[first] & kBlankTypes))
                ++first;
        }
    }
    // output may be text itself: it is cleared only now that the text is in wide form.
    std::memset(output, 0, length + 1);
    if (end > first) {
        int n = WideCharToMultiByte(CP_ACP, 0, wide.get() + first, end - first, output, bytes,
                                    nullptr, nullptr);
        if (n <= 0) {
            output[0] = '\0';
            return false;
        }
    }
    return true;
}

bool IsBlank(const char* text) {
    if (!text)
        return true;
    const char* p = text;
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '\0')
        return true;
    size_t length = std::strlen(text);
    std::unique_ptr<char[]> copy(new (std::nothrow) char[length + 1]);
    if (!copy)
        return false;
    std::memcpy(copy.get(), text, length + 1);
    if (!TrimBlankChars(copy.get(), copy.get(), kTrimLeading | kTrimTrailing))
        return false;
    return copy[0] == '\0';
}

char* TrimTrailingSpaces(char* text, int count) {
    if (!text || count <= 0)
        return nullptr;
    // A field padded with NULs or spaces, or both: the padding ends where the text does.
    int last = count - 1;
    while (last >= 0 && (text[last] == ' ' || text[last] == '\0')) {
        text[last] = '\0';
        --last;
    }
    return last >= 0 ? text + last : nullptr;
}

bool WideToAnsi(const wchar_t* text, char* buffer, int size) {
    if (!text || !buffer || size <= 0)
        return false;
    std::memset(buffer, 0, static_cast<size_t>(size));
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, size, nullptr, nullptr);
    if (n <= 0) {
        // A conversion that stopped at the end of the buffer leaves no terminator.
        std::memset(buffer, 0, static_cast<size_t>(size));
        return false;
    }
    return true;
}

bool AnsiToWide(const char* text, wchar_t* buffer, size_t sizeInBytes) {
    if (!text || !buffer || sizeInBytes == 0)
        return false;
    size_t length = std::strlen(text);
    if (sizeInBytes / 2 < length + 1)
        return false;
    // The runtime's locale was set once at start-up; it is read here, never changed, so a
    // conversion on a worker thread meets no other thread's setlocale.
    std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[length + 1]);
    if (!wide)
        return false;
    size_t n = std::mbstowcs(wide.get(), text, length + 1);
    if (n == static_cast<size_t>(-1))
        return false;
    wide[n] = L'\0';
    std::memcpy(buffer, wide.get(), (n + 1) * sizeof(wchar_t));
    return true;
}
