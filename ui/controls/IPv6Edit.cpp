#include "ui/controls/IPv6Edit.h"

#include "base/TextUtil.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kGroupDigits = 4;

std::string Trimmed(const std::string& field) {
    std::string out(field.size() + 1, '\0');
    if (!TrimBlankChars(&out[0], field.c_str(), kTrimLeading | kTrimTrailing))
        return field;
    out.resize(std::strlen(out.c_str()));
    return out;
}

// The field before the first ':' of rest, rest going on after it; false when rest holds none.
bool TakeLeft(std::string& rest, std::string& field) {
    const size_t colon = rest.find(':');
    if (colon == std::string::npos)
        return false;
    field = rest.substr(0, colon);
    rest.erase(0, colon + 1);
    return true;
}

// The field after the last ':' of rest, or the whole rest, which is then empty.
std::string TakeRight(std::string& rest) {
    const size_t colon = rest.rfind(':');
    std::string field;
    if (colon == std::string::npos) {
        field.swap(rest);
    } else {
        field = rest.substr(colon + 1);
        rest.erase(colon);
    }
    return field;
}

unsigned short GroupValue(const std::string& field) {
    const std::string digits = Trimmed(field);
    if (digits.empty())
        return 0;
    return static_cast<unsigned short>(std::strtol(digits.c_str(), nullptr, 16));
}

} // namespace

void CIPv6Edit::SetAddressGroups(unsigned short g0, unsigned short g1, unsigned short g2,
                                 unsigned short g3, unsigned short g4, unsigned short g5,
                                 unsigned short g6, unsigned short g7) {
    CString text;
    text.Format("%x:%x:%x:%x:%x:%x:%x:%x", g0, g1, g2, g3, g4, g5, g6, g7);
    SetWindowText(text);
}

void CIPv6Edit::SetAddress(const unsigned short groups[kGroupCount]) {
    SetAddressGroups(groups[0], groups[1], groups[2], groups[3], groups[4], groups[5], groups[6],
                     groups[7]);
}

void CIPv6Edit::GetAddress(unsigned short groups[kGroupCount]) {
    ParseGroups(groups);
}

void CIPv6Edit::ParseGroups(unsigned short groups[kGroupCount]) {
    CString window;
    GetWindowText(window);
    std::string rest = window.str();
    for (int i = 0; i < kGroupCount; ++i) {
        std::string field;
        if (i == kGroupCount - 1 || !TakeLeft(rest, field)) {
            field.swap(rest);
            rest.clear();
        }
        if (!Trimmed(field).empty()) {
            groups[i] = GroupValue(field);
            continue;
        }
        // The "::": the groups after it are the fields at the right end of the text.
        groups[i] = 0;
        for (int j = kGroupCount - 1; j > i; --j)
            groups[j] = GroupValue(TakeRight(rest));
        return;
    }
}

int CIPv6Edit::IsValidAddress() {
    CString window;
    GetWindowText(window);
    std::string rest = window.str();
    const size_t colons = static_cast<size_t>(std::count(rest.begin(), rest.end(), ':'));
    if (colons < 2 || colons > 7)
        return 0;
    for (int i = 0; i < kGroupCount; ++i) {
        std::string field;
        if (i < kGroupCount - 1) {
            if (!TakeLeft(rest, field))
                return 0; // too few groups without "::"
        } else {
            field.swap(rest);
            rest.clear();
        }
        const std::string group = Trimmed(field);
        if (group.size() > kGroupDigits)
            return 0;
        if (!group.empty()) {
            if (!IsValidGroup(group.c_str()))
                return 0;
            continue;
        }
        if (i == kGroupCount - 1)
            return 0; // a single trailing ':'
        // "::" here (or a single ':' leading the text): a third ':' may not follow it.
        if (i > 0) {
            const size_t colon = rest.find(':');
            if (colon != std::string::npos && Trimmed(rest.substr(0, colon)).empty())
                return 0;
        }
        for (int j = kGroupCount - 1; j > i; --j) {
            const std::string right = Trimmed(TakeRight(rest));
            if (right.size() > kGroupDigits || !IsValidGroup(right.c_str()))
                return 0;
            // An empty field is a zero group only once the text is used up: another "::".
            if (right.empty() && !rest.empty())
                return 0;
        }
        return 1;
    }
    return 1;
}

int CIPv6Edit::IsValidGroup(const char* text) {
    if (!text)
        return 0;
    const size_t length = std::strlen(text);
    if (length > kGroupDigits)
        return 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return 0;
    }
    return 1;
}
