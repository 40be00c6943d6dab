// Small path and name functions shared by the media-file code: the trailing-backslash rule
// and the splitting, joining and filtering of paths and file names.
#pragma once

#include "classlib/CString.h"
#include "classlib/Collections.h"

#include <cstddef>
#include <string>
#include <vector>

// One rule in four forms: a text that is not empty and does not end with a backslash gets
// one. An empty text stays empty.
char* AppendBackslash(char* buffer, size_t size);        // unchanged when there is no room
char* AppendBackslashBounded(char* buffer, size_t size); // only when length + 1 < size
CString WithTrailingBackslash(const CString& text);
std::string AddTrailingBackslash(const std::string& text);

// Lower-cases the single-byte letters of a NUL-terminated text in place; the bytes of a
// double-byte character are left alone. False for a null text.
bool ToLowerInPlace(char* text);

// Whether the text from the name's last "." on equals the extension (with its dot), without
// regard to case. The dot is searched in the whole text, so with 'Rolls.old\Paper' the text
// compared is '.old\Paper'. False when either is null or the name has no dot.
bool HasExtension(const char* fileName, const char* extension);

// folder: up to and including the last backslash (empty when there is none); name: the rest.
// A null path gives two empty texts.
void SplitPath(const char* path, CString& folder, CString& name);

// The folder, with a trailing backslash when it has none, followed by the name; the empty
// text when either is empty or null.
CString JoinPath(const char* folder, const char* name);

// Empties result and fills it, in list order, with the names that have the extension. False,
// with result untouched, when the list is empty or the extension null.
bool FilterByExtension(const CStringArray& names, const char* extension, CStringArray& result);
