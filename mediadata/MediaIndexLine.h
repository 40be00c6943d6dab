// One line of the media index of a media package: "name,identifier,value", the name not
// read, the identifier in hexadecimal (MediaIdText.h), the value in decimal; the line and
// each field trimmed of white space. The file side is c_media_index (MediaIndex.h).
// No Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>

// Results of c_media_index::ReadMediaIndex and of one line.
enum MediaIndexResult {
    kMediaIndexOk = 0,
    kMediaIndexCannotRead = 1,  // cannot be opened, or a read failed
    kMediaIndexBadId = 2,       // an identifier that is 0 or not hexadecimal
    kMediaIndexBadLine = 4,     // a line without two commas (an empty line included)
    kMediaIndexDuplicateId = 5, // an identifier on a second line
};

// The result of the line's length bytes (kMediaIndexOk when it is well formed) with its
// identifier and value.
int ParseMediaIndexFields(const char* line, size_t length, uint32_t& mediaId, int& value);
