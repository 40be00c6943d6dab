// Small path and name functions shared by the media-file code: the trailing-backslash rule
// and the splitting, joining and filtering of paths and file names.
#pragma once

#include "classlib/CString.h"

#include <cstddef>
#include <string>

// One rule in four forms: a text that is not empty and does not end with a backslash gets
// one. An empty text stays empty.
char* AppendBackslash(char* buffer, size_t size);        // unchanged when there is no room
char* AppendBackslashBounded(char* buffer, size_t size); // only when length + 1 < size
CString WithTrailingBackslash(const CString& text);
std::string AddTrailingBackslash(const std::string& text);
