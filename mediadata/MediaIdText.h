// The media identifier as the media tables write it ("MediaName.def", the media index): a
// hexadecimal number, "0x" in front or not. Only hexadecimal digits are read, up to the first
// character that is not one; no blanks and no sign are skipped, so " 0x0a1", "+0x0a1" and
// "-1" name no medium. No Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>

// The number in the first length units of text (8- or 16-bit characters); 0 without digits.
// False, value 0, when the number does not fit 32 bits: it would name another medium.
template <class Unit> bool ReadMediaIdText(const Unit* text, size_t length, uint32_t& value) {
    value = 0;
    size_t at = 0;
    if (length >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        at = 2;
    uint64_t number = 0;
    for (; at < length; ++at) {
        unsigned c = static_cast<unsigned>(text[at]), digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        number = number * 16 + digit;
        if (number > UINT32_MAX)
            return false;
    }
    value = static_cast<uint32_t>(number);
    return true;
}
