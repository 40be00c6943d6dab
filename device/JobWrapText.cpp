// The job wrapper's text conversion: the one part that needs the system's code pages.
#include "device/JobWrap.h"

#include <windows.h>

#include <cstring>
#include <new>
#include <vector>

// Decodes a NUL-terminated multibyte string into a vector of wide units and then splits each unit
// into two bytes, high byte first. The whole text is converted before the caller's room is judged,
// so a call with a null buffer and size 0 returns kJobWrapDidNotFit yet leaves the needed byte
// count in *size for a second call. On success *size is the number of bytes written, with no
// terminator counted or added.
int ToUtf16Be(int codePage, const char* text, uint8_t* buffer, int32_t* size) {
    if (!text || !size || (*size != 0 && !buffer))
        return kJobWrapNullArgument;
    if (reinterpret_cast<const void*>(text) == buffer)
        return kJobWrapBadConversionArgument;
    if (*size < 0)
        return kJobWrapDidNotFit;
    const UINT page = codePage == 936 || codePage == 949 || codePage == 1251
                          ? static_cast<UINT>(codePage)
                          : GetACP();
    const size_t length = std::strlen(text);
    std::vector<wchar_t> wide;
    if (length > 0) {
        if (length > 0x7FFFFFFF)
            return kJobWrapBadConversionArgument;
        const DWORD flags = MB_ERR_INVALID_CHARS | MB_PRECOMPOSED;
        int units = MultiByteToWideChar(page, flags, text, static_cast<int>(length), nullptr, 0);
        if (units > 0) {
            try {
                wide.resize(static_cast<size_t>(units));
            } catch (const std::bad_alloc&) {
                return kJobWrapNoMemory;
            }
            units = MultiByteToWideChar(page, flags, text, static_cast<int>(length), wide.data(),
                                        units);
        }
        if (units <= 0) {
            switch (GetLastError()) {
            case ERROR_INVALID_PARAMETER:
                return kJobWrapBadConversionArgument;
            case ERROR_INSUFFICIENT_BUFFER:
                return kJobWrapDidNotFit;
            case ERROR_NO_UNICODE_TRANSLATION:
                return kJobWrapNotRepresentable;
            default:
                return kJobWrapConversionFailed;
            }
        }
        wide.resize(static_cast<size_t>(units));
    }
    // 0x3FFFFFFF units double to 0x7FFFFFFE bytes, the largest even count an int32_t can hold.
    if (wide.size() > 0x3FFFFFFF)
        return kJobWrapDidNotFit;
    const int32_t bytes = static_cast<int32_t>(wide.size() * 2);
    // Empty text needs 0 bytes: with room in the buffer it succeeds and sets *size to 0.
    if (!buffer || *size == 0 || *size < bytes) {
        *size = bytes;
        return kJobWrapDidNotFit;
    }
    for (size_t i = 0; i < wide.size(); ++i) {
        buffer[2 * i] = static_cast<uint8_t>(wide[i] >> 8);
        buffer[2 * i + 1] = static_cast<uint8_t>(wide[i]);
    }
    *size = bytes;
    return 0;
}
