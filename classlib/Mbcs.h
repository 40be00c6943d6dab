// Where a multibyte character begins. Every cut, search or count of ANSI text goes
// through here so that a trail byte is never taken for a character of its own.
#pragma once

#include <cstddef>

namespace mbcs {

// Code page 0 stands for the process's ANSI code page.
constexpr unsigned kAnsiCodePage = 0;

bool IsLeadByte(unsigned char byte, unsigned codePage = kAnsiCodePage);

// Length in bytes (1 or 2) of the character at text[pos] within len bytes. A lead byte
// without a trail byte inside the text counts as one byte.
size_t CharLength(const char* text, size_t len, size_t pos, unsigned codePage = kAnsiCodePage);

// Offset of the character that begins after the one at pos.
inline size_t NextChar(const char* text, size_t len, size_t pos,
                       unsigned codePage = kAnsiCodePage) {
    return pos + CharLength(text, len, pos, codePage);
}

// Offset of the first byte of the character that holds the byte at pos, found by a walk
// from the start (the only reliable way for double-byte code pages).
size_t CharStart(const char* text, size_t len, size_t pos, unsigned codePage = kAnsiCodePage);

// Number of characters in the first len bytes.
size_t CharCount(const char* text, size_t len, unsigned codePage = kAnsiCodePage);

// Byte offset of the first / last single-byte character ch; -1 when absent.
long FindChar(const char* text, size_t len, size_t start, char ch,
              unsigned codePage = kAnsiCodePage);
long ReverseFindChar(const char* text, size_t len, char ch, unsigned codePage = kAnsiCodePage);

// True when sub stands at pos as whole characters: pos is a character start (the caller
// walks character starts) and the match does not end in the middle of a double-byte
// character of the text.
bool MatchesAt(const char* text, size_t len, size_t pos, const char* sub, size_t subLen,
               unsigned codePage = kAnsiCodePage);

// Byte offset of the first occurrence of sub that begins and ends on character boundaries.
long FindText(const char* text, size_t len, size_t start, const char* sub, size_t subLen,
              unsigned codePage = kAnsiCodePage);

// Case-insensitive compare: ASCII letters fold, double-byte characters compare whole.
int CompareNoCase(const char* a, const char* b, unsigned codePage = kAnsiCodePage);

// Folds the ASCII letters of the text in place, leaving double-byte characters (whose trail
// bytes may look like letters) untouched: the same folding CompareNoCase uses.
void MakeUpperAscii(char* text, size_t len, unsigned codePage = kAnsiCodePage);
void MakeLowerAscii(char* text, size_t len, unsigned codePage = kAnsiCodePage);

} // namespace mbcs
