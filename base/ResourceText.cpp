/*
 * Returns a string resource by value, so callers need no buffer.
 */
#include "base/ResourceText.h"

CString LoadText(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}
