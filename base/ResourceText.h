// A string of the program's language library by its id; empty when the library lacks it,
// so that a missing text shows as a blank rather than stopping what asked for it.
#pragma once

#include "classlib/CString.h"

CString LoadText(UINT id);
