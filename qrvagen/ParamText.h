// Text pieces shared by the parameter-file reader and the command-definition file: the line
// reader over the file's bytes, trimming, the number forms and their conversions, and the
// unquoting of string values. No Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Lines of a text file as the generator reads them: CR, LF and the CR LF pair of a text file
// each end a line, a line keeps its first 1,023 characters (the rest up to its end is
// dropped), a last line without a line end is still read. A byte 0x1A ends the text, as it
// ends a file read in text mode; a NUL ends the usable text of its line.
class TextLineReader {
public:
    static constexpr size_t kLineLimit = 1023;

    TextLineReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // False at the end of the text (an empty tail ends the reading).
    bool Next(std::string& line);
    // Number of the line last returned, from 1.
    int LineNumber() const { return m_lineNumber; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    int m_lineNumber = 0;
};

// Leading blanks and tabs; trailing blanks, tabs, CR and LF.
std::string ParamText_Trim(const std::string& text);

bool ParamText_IsDecimal(const std::string& text); // one or more decimal digits
// "0x" or "0X" followed by hexadecimal digits, possibly none.
bool ParamText_IsHexNumber(const std::string& text);
bool ParamText_IsHexDigit(char c);
int ParamText_HexDigitValue(char c);

// The standard signed 32-bit conversion of a decimal text: optional blanks and sign, the
// digits that follow, values past the range clamped to it; text that is no number reads 0.
int32_t ParamText_ToInt32(const std::string& text);

// One optional '+', one optional '-', an optional "0x"/"0X", then the hexadecimal digits
// summed modulo 2^32 (only the last eight count); negated after a '-'.
uint32_t ParseHexText(const std::string& text);

// A value written as a double quote, the text and a closing double quote that is the
// value's last character; inside, "" and \" each stand for one double quote. False for
// any other form, a lone double quote inside included.
bool UnquoteValue(const std::string& value, std::string* text);

// True when `text` is a leading part of `word` (the empty text included).
bool ParamText_IsLeadingPart(const std::string& text, const char* word);
