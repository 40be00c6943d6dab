#include "mediadata/MediaIndexLine.h"

#include "mediadata/MediaIdText.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// White space is single-byte: no lead or trail byte of a multibyte code page is one, nor a
// comma, so the line can be split byte by byte.
bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

void Trim(const char*& begin, const char*& end) {
    while (begin < end && IsSpace(*begin))
        ++begin;
    while (end > begin && IsSpace(end[-1]))
        --end;
}

} // namespace

int ParseMediaIndexFields(const char* line, size_t length, uint32_t& mediaId, int& value) {
    const char* begin = line;
    const char* end = line + length;
    Trim(begin, end);
    const char* first = static_cast<const char*>(std::memchr(begin, ',', end - begin));
    if (!first)
        return kMediaIndexBadLine;
    const char* second = static_cast<const char*>(std::memchr(first + 1, ',', end - first - 1));
    if (!second)
        return kMediaIndexBadLine;
    const char* idBegin = first + 1;
    const char* idEnd = second;
    Trim(idBegin, idEnd);
    if (!ReadMediaIdText(idBegin, static_cast<size_t>(idEnd - idBegin), mediaId) || mediaId == 0)
        return kMediaIndexBadId;
    const char* valueBegin = second + 1;
    const char* valueEnd = end;
    Trim(valueBegin, valueEnd);
    value = static_cast<int>(std::strtol(std::string(valueBegin, valueEnd).c_str(), nullptr, 10));
    return kMediaIndexOk;
}
