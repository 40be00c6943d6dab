// CIPv6Edit: the edit control in which the operator types a printer's IPv6 address. It shows
// an address as eight hexadecimal groups, tells whether its text is a usable address (eight
// groups, or fewer with one "::"; no embedded IPv4 notation) and reads the text into eight
// 16-bit groups, group 0 first, in host order.
#pragma once

#include "classlib/Controls.h"

class CIPv6Edit : public CEdit {
public:
    static constexpr int kGroupCount = 8;

    virtual void SetAddress(const unsigned short groups[kGroupCount]);
    // "%x:%x:...": lower case, no leading zeros, no "::" compression.
    virtual void SetAddressGroups(unsigned short g0, unsigned short g1, unsigned short g2,
                                  unsigned short g3, unsigned short g4, unsigned short g5,
                                  unsigned short g6, unsigned short g7);
    virtual void GetAddress(unsigned short groups[kGroupCount]);
    // Splits the text into the groups without judging it: only the groups of a text that
    // IsValidAddress accepts mean anything.
    virtual void ParseGroups(unsigned short groups[kGroupCount]);
    virtual int IsValidAddress();
    // 1 for at most 4 hexadecimal digits (none included), else 0.
    virtual int IsValidGroup(const char* text);
};
