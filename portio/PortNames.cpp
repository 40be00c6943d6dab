#include "portio/PortNames.h"

#include <windows.h>

namespace {

// A digit as the system's character tables see it: alphanumeric but not alphabetic.
bool IsDigit(char c) {
    return c != 0 && IsCharAlphaNumericA(c) && !IsCharAlphaA(c);
}

// The prefix (any case) followed by exactly `digits` digits and then the end or `tail`.
bool PrefixAndDigits(const char* name, const char* prefix, int digits, char tail) {
    if (!name)
        return false;
    int i = 0;
    for (; prefix[i]; ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i])
            return false;
    }
    for (int d = 0; d < digits; ++d, ++i)
        if (!IsDigit(name[i]))
            return false;
    return name[i] == 0 || (tail != 0 && name[i] == tail && name[i + 1] == 0);
}

} // namespace

bool IsLptPortName(const char* name) {
    return PrefixAndDigits(name, "LPT", 1, ':');
}

bool IsUsbPortName(const char* name) {
    return PrefixAndDigits(name, "USB", 3, 0);
}

bool IsUsbPrnPortName(const char* name) {
    return PrefixAndDigits(name, "USBPRN", 2, 0);
}
