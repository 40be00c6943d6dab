// One classified line of the parameter file, kept in file order for the whole read: the
// required-item checks search these.
#pragma once

#include <cstdint>
#include <string>

struct ParamLine {
    int lineNumber = 0;
    std::string text;   // the line as read, without its line end
    std::string name;   // item name, or the header text of a section header
    std::string value;  // item value, or the line number of a section header
    int32_t number = 0; // written by the number parsers
    bool isHeader = false;
    bool hasEquals = false;
};
