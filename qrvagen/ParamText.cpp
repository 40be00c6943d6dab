/*
 * Splits file bytes into lines and turns pieces of text into trimmed, unquoted or numeric values.
 * TextLineReader carries the only state, a position and a line count; the other functions work on
 * their arguments alone. The number tests judge the whole text, while the conversions stop quietly
 * at the first foreign character, so a caller that must refuse bad input tests before it converts.
 */
#include "qrvagen/ParamText.h"

#include <climits>
#include <cstring>

bool TextLineReader::Next(std::string& line) {
    line.clear();
    // 0x1A is never stepped over, so once it is reached each further call returns false as well.
    if (m_pos >= m_size || m_data[m_pos] == 0x1A) {
        return false;
    }
    bool cut = false; // a NUL or the line limit was met: the rest of the line is dropped
    while (m_pos < m_size) {
        uint8_t c = m_data[m_pos];
        if (c == 0x1A) {
            break;
        }
        ++m_pos;
        if (c == '\r') {
            // The pair counts as one line end, so the line numbers stay right.
            if (m_pos < m_size && m_data[m_pos] == '\n') {
                ++m_pos;
            }
            break;
        }
        if (c == '\n') {
            break;
        }
        if (c == 0) {
            cut = true;
        }
        // Once cut, the loop still runs to the line end, so dropped characters do not turn up as a
        // further line or shift the line numbers.
        if (!cut) {
            line.push_back(static_cast<char>(c));
            if (line.size() == kLineLimit) {
                cut = true;
            }
        }
    }
    ++m_lineNumber;
    return true;
}

namespace {
bool IsLeadBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsTrailBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

std::string ParamText_Trim(const std::string& text) {
    size_t begin = 0;
    // CR and LF are not leading blanks: a blank followed by CR LF trims to a lone CR.
    while (begin < text.size() && IsLeadBlank(text[begin])) {
        ++begin;
    }
    size_t end = text.size();
    // The first character is never taken by the trailing trim.
    while (end > begin + 1 && IsTrailBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

bool ParamText_IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int ParamText_HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool ParamText_IsDecimal(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool ParamText_IsHexNumber(const std::string& text) {
    if (text.size() < 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
        return false;
    }
    for (size_t i = 2; i < text.size(); ++i) {
        if (!ParamText_IsHexDigit(text[i])) {
            return false;
        }
    }
    return true;
}

int32_t ParamText_ToInt32(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Held one above INT32_MAX, since negating 2147483648 must still give INT32_MIN; a
        // positive value is brought down to INT32_MAX below.
        if (value > static_cast<int64_t>(INT32_MAX) + 1) {
            value = static_cast<int64_t>(INT32_MAX) + 1; // clamped below; no overflow
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

uint32_t ParseHexText(const std::string& text) {
    size_t i = 0;
    if (i < text.size() && text[i] == '+') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        i += 2;
    }
    uint32_t sum = 0;
    for (; i < text.size(); ++i) {
        int digit = ParamText_HexDigitValue(text[i]);
        if (digit < 0) {
            break;
        }
        // Higher digits shift out: 0x123456789 gives 0x23456789.
        sum = (sum << 4) | static_cast<uint32_t>(digit);
    }
    return negative ? 0u - sum : sum;
}

bool UnquoteValue(const std::string& value, std::string* text) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        return false;
    }
    // Built apart so that *text changes only on success.
    std::string out;
    size_t last = value.size() - 1; // the closing quote
    for (size_t i = 1; i < last; ++i) {
        char c = value[i];
        // The test against last keeps the closing quote out of a pair: in "a\" the backslash stays
        // a plain character, giving a\, while "a"" is refused for its lone quote.
        if ((c == '"' || c == '\\') && i + 1 < last && value[i + 1] == '"') {
            out.push_back('"');
            ++i;
        } else if (c == '"') {
            return false;
        } else {
            out.push_back(c);
        }
    }
    *text = out;
    return true;
}

bool ParamText_IsLeadingPart(const std::string& text, const char* word) {
    size_t n = std::strlen(word);
    // The size is tested first, so memcmp reads no further than the word's end.
    return text.size() <= n && std::memcmp(text.data(), word, text.size()) == 0;
}
