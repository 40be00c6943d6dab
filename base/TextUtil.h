// Text helpers that touch no file: trimming blank characters by their character type,
// the blank test, trimming fixed-width fields, and UTF-16/ANSI conversion into buffers.
#pragma once

#include <cstddef>

enum TrimFlags {
    kTrimLeading = 1,
    kTrimTrailing = 2,
};

// Copies text into output without its leading (kTrimLeading) and/or trailing
// (kTrimTrailing) blank characters: those of character type space, control or blank in
// the user's default locale, classified through the ANSI code page. output holds at least
// strlen(text) + 1 bytes and may be text itself. False when memory runs out, a conversion
// fails or an argument is null (output is then empty when it exists).
bool TrimBlankChars(char* output, const char* text, int flags);

// True for a null text, an empty one, or one of blank characters only. False also when
// memory for the work copy cannot be had.
bool IsBlank(const char* text);

// Within the first count bytes of text, turns the trailing spaces into NULs and returns
// the last character that remains; null when nothing remains or count <= 0. For the
// space-padded fixed-width fields of media files.
char* TrimTrailingSpaces(char* text, int count);

// UTF-16 to the ANSI code page into buffer (size bytes, NUL included). False for null
// arguments, size 0, or text that cannot be converted or does not fit; the buffer is then
// all zero.
bool WideToAnsi(const wchar_t* text, char* buffer, int size);

// ANSI text (the runtime's character-type locale) to UTF-16 into buffer; sizeInBytes must
// be at least 2 * strlen(text) + 2. False for null arguments, too small a buffer, memory
// running out or text that cannot be converted.
bool AnsiToWide(const char* text, wchar_t* buffer, size_t sizeInBytes);
