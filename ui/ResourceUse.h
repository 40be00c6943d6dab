// The resources the user interface loads from the language library, for the check that the
// library holds them all: dialog templates, strings (with the conversions of the arguments
// passed when a string is used as a format), bitmaps and icons. Modules add their rows here
// as they come.
#pragma once

#include <vector>

struct UiResourceUse {
    enum Kind { kTemplate, kString, kBitmap, kIcon };
    Kind kind;
    int id;
    // For a string used as a format: the conversions of the arguments, in order ("s", "d",
    // "sd", "" for none); null for a string shown as it stands.
    const char* formatArguments;
};

std::vector<UiResourceUse> UiResourceUses();
