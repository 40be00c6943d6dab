/*
 * Walks ANSI text in which a character takes one or two bytes. A table of lead bytes per code page
 * decides every step: TableFor supplies it, CharLength turns it into 1 or 2, and NextChar adds
 * that to the offset. Searches, counts and folding begin at the start of the text, because a byte
 * seen alone may be a lead byte or a trail byte. Offsets and lengths are in bytes, not characters.
 */
#include "Mbcs.h"

#include <windows.h>

#include <cstring>

namespace mbcs {

namespace {

struct LeadTable {
    // This start value marks a table not yet filled, so the first comparison in TableFor leads to
    // Fill.
    unsigned codePage = ~0u;
    bool lead[256] = {};
};

// When GetCPInfo fails or the code page is single-byte, the table stays all false and every byte
// counts as a character.
void Fill(LeadTable& t, unsigned codePage) {
    std::memset(t.lead, 0, sizeof t.lead);
    CPINFO info;
    if (GetCPInfo(codePage == kAnsiCodePage ? CP_ACP : codePage, &info) && info.MaxCharSize > 1) {
        // LeadByte holds pairs of first and last lead byte, ended by a zero. For code page 932 the
        // pairs 81-9F and E0-FC (hex) mark those two ranges.
        for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i]; i += 2) {
            for (unsigned b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b)
                t.lead[b] = true;
        }
    }
    t.codePage = codePage;
}

const LeadTable& TableFor(unsigned codePage) {
    // The ANSI table is fixed for the run; other code pages are asked for rarely and
    // kept per thread so that no lock is needed.
    static const LeadTable ansi = [] {
        LeadTable t;
        Fill(t, kAnsiCodePage);
        return t;
    }();
    if (codePage == kAnsiCodePage || codePage == GetACP())
        return ansi;
    // Each thread keeps one such table. A call for another code page refills it, so a returned
    // reference describes its code page only until then.
    thread_local LeadTable other;
    if (other.codePage != codePage)
        Fill(other, codePage);
    return other;
}

} // namespace

bool IsLeadByte(unsigned char byte, unsigned codePage) {
    return TableFor(codePage).lead[byte];
}

size_t CharLength(const char* text, size_t len, size_t pos, unsigned codePage) {
    // The length test comes first so that text[pos + 1] is read only inside the text. A zero byte
    // is not taken as a trail byte, which keeps a step from jumping over the terminator.
    if (pos + 1 < len && TableFor(codePage).lead[static_cast<unsigned char>(text[pos])] &&
        text[pos + 1] != '\0')
        return 2;
    return 1;
}

size_t CharStart(const char* text, size_t len, size_t pos, unsigned codePage) {
    const LeadTable& t = TableFor(codePage);
    size_t i = 0;
    // With the bytes 83 41 42 (hex) in code page 932 and pos 1, the first character covers offsets
    // 0 and 1, so 0 is returned. A pos at or beyond len comes back unchanged.
    while (i < len) {
        size_t n =
            (i + 1 < len && t.lead[static_cast<unsigned char>(text[i])] && text[i + 1]) ? 2 : 1;
        if (pos < i + n)
            return i;
        i += n;
    }
    return pos;
}

size_t CharCount(const char* text, size_t len, unsigned codePage) {
    size_t count = 0;
    for (size_t i = 0; i < len; i = NextChar(text, len, i, codePage))
        ++count;
    return count;
}

long FindChar(const char* text, size_t len, size_t start, char ch, unsigned codePage) {
    for (size_t i = 0; i < len; i = NextChar(text, len, i, codePage)) {
        // The walk starts at 0 even for a later start, so a start inside a double-byte character
        // moves on to the next whole one.
        if (i >= start && text[i] == ch && CharLength(text, len, i, codePage) == 1)
            return static_cast<long>(i);
    }
    return -1;
}

long ReverseFindChar(const char* text, size_t len, char ch, unsigned codePage) {
    long found = -1;
    for (size_t i = 0; i < len; i = NextChar(text, len, i, codePage)) {
        if (text[i] == ch && CharLength(text, len, i, codePage) == 1)
            found = static_cast<long>(i);
    }
    return found;
}

bool MatchesAt(const char* text, size_t len, size_t pos, const char* sub, size_t subLen,
               unsigned codePage) {
    // Testing pos > len first keeps the unsigned len - pos from wrapping around.
    if (pos > len || subLen > len - pos || std::memcmp(text + pos, sub, subLen) != 0)
        return false;
    // A needle that ends in a lone lead byte would otherwise match the first half of a
    // double-byte character and split it.
    size_t i = pos;
    // For the text 83 41 (hex) and the needle 83, memcmp agrees, but the walk steps to pos + 2
    // instead of pos + 1 and the match is refused.
    while (i < pos + subLen)
        i = NextChar(text, len, i, codePage);
    return i == pos + subLen;
}

long FindText(const char* text, size_t len, size_t start, const char* sub, size_t subLen,
              unsigned codePage) {
    // An empty needle is found at start itself, the end of the text included.
    if (subLen == 0)
        return start <= len ? static_cast<long>(start) : -1;
    for (size_t i = 0; i + subLen <= len; i = NextChar(text, len, i, codePage)) {
        if (i >= start && MatchesAt(text, len, i, sub, subLen, codePage))
            return static_cast<long>(i);
    }
    return -1;
}

int CompareNoCase(const char* a, const char* b, unsigned codePage) {
    const LeadTable& t = TableFor(codePage);
    // Each character becomes (first byte folded, trail byte or 0); characters compare
    // by those two bytes, so double-byte characters compare whole and unfolded.
    auto next = [&t](const unsigned char*& p) -> unsigned {
        unsigned c = *p;
        // A double-byte character gives a key such as 8341 (hex), while 'A' folds to 'a' and gives
        // 6100.
        if (t.lead[c] && p[1]) {
            unsigned key = (c << 8) | p[1];
            p += 2;
            return key;
        }
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        // The pointer stays on the terminator, so an ended string keeps giving 0. "ab" therefore
        // sorts before "abc": 0 against 6300 (hex).
        if (*p)
            ++p;
        return c << 8;
    };
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    for (;;) {
        unsigned ca = next(p), cb = next(q);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

namespace {

void FoldAscii(char* text, size_t len, char from, char to, unsigned codePage) {
    for (size_t i = 0; i < len; i = NextChar(text, len, i, codePage)) {
        // Only single-byte characters are changed, each to another single byte, so the offsets of
        // the walk stay right. From 'a' to 'A', 'c' becomes 'c' - 'a' + 'A', which is 'C'.
        if (CharLength(text, len, i, codePage) == 1 && text[i] >= from && text[i] <= from + 25)
            text[i] = static_cast<char>(text[i] - from + to);
    }
}

} // namespace

void MakeUpperAscii(char* text, size_t len, unsigned codePage) {
    FoldAscii(text, len, 'a', 'A', codePage);
}

void MakeLowerAscii(char* text, size_t len, unsigned codePage) {
    FoldAscii(text, len, 'A', 'a', codePage);
}

} // namespace mbcs
