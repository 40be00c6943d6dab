// Names that open a device instead of a file, wherever a name is checked before it becomes
// a path: CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, ASCII letters folded; the console
// names CONIN$ and CONOUT$ too when asked. Windows also opens COM and LPT with the superscript
// digits U+00B9, U+00B2 and U+00B3 as devices; the stem is therefore UTF-16 text (ANSI text is
// decoded in its code page first: those digits have other bytes, or none, in other code
// pages). No Windows headers: the archive reader's byte-level core uses it.
#pragma once

#include <cstddef>

template <class Char>
bool IsDeviceName(const Char* stem, size_t length, bool withConsoleNames = false) {
    static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    auto upper = [](Char c) -> unsigned {
        unsigned u = static_cast<unsigned>(c);
        return (u >= 'a' && u <= 'z') ? u - ('a' - 'A') : u;
    };
    auto equals = [&](const char* name) {
        size_t i = 0;
        for (; name[i]; ++i)
            if (i >= length || upper(stem[i]) != static_cast<unsigned char>(name[i]))
                return false;
        return i == length;
    };
    for (size_t k = 0; k < (withConsoleNames ? 6u : 4u); ++k)
        if (equals(kNames[k]))
            return true;
    if (length == 4) {
        unsigned digit = static_cast<unsigned>(stem[3]);
        bool com = upper(stem[0]) == 'C' && upper(stem[1]) == 'O' && upper(stem[2]) == 'M';
        bool lpt = upper(stem[0]) == 'L' && upper(stem[1]) == 'P' && upper(stem[2]) == 'T';
        const bool superscript = digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
        return (com || lpt) && ((digit >= '1' && digit <= '9') || superscript);
    }
    return false;
}
