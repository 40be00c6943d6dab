// The one way a file is rewritten: the new content goes into a temporary file beside the
// target, which then replaces the target in one move. When anything fails the old file is
// still there and the failure is reported.
#pragma once

#include "classlib/CString.h"

// A new, empty temporary file ("~VL" prefix) in the target's folder, so that the final move
// stays on one volume; empty when none can be made.
CString MakeReplacementFile(const char* targetPath);

// Moves the temporary file over the target (created when absent). On failure the temporary
// file is deleted and the target left as it was. False on failure (GetLastError tells why).
bool ReplaceWithFile(const char* tempPath, const char* targetPath);

// Writes bytes as the whole new content of targetPath through a replacement file.
bool ReplaceFileContent(const char* targetPath, const void* data, size_t size);

// Copies source over targetPath (made when absent) through a replacement file, the target's
// read-only attribute cleared first, so a failed copy leaves the old target whole. The copy
// gets normal attributes. False on failure.
bool CopyOverFile(const char* source, const char* targetPath);
