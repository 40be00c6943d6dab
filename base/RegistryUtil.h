// Registry values under a root key the caller chooses: writing a text, reading a value of
// any type into the caller's buffer, and the one-time read-and-delete of the values the
// installer leaves for the program's first start. A value longer than the caller's buffer
// is refused, never written past it.
#pragma once

#include "classlib/CString.h"

// Writes text (with its NUL) as a string value, making the key when it is missing. 0, or -1
// when the key cannot be opened or made or the write fails.
int WriteRegistryString(HKEY root, const char* subKey, const char* valueName, const char* text);

// The value's size in bytes (a string's NUL included). Without a buffer only the size is
// asked. With one, the value is read into it when it fits bufferSize; -1 when the key or
// the value is missing, the value does not fit (buffer untouched) or the read fails.
int ReadRegistryValue(HKEY root, const char* subKey, const char* valueName, void* buffer,
                      DWORD bufferSize);

// Empties the buffer, reads the value into it and deletes the value. A missing value:
// existed false, 1. A value that is there: existed true; 1 when it was read and deleted
// (and when the key cannot be opened for writing), 0 when it does not fit the buffer (the
// value stays), the read fails or the deletion fails.
int ReadAndDeleteRegistryValue(HKEY root, const char* subKey, const char* valueName, char* buffer,
                               DWORD bufferSize, bool* existed);

// The one-time read: 0 when the value is missing or empty (text and existed untouched);
// otherwise ReadAndDeleteRegistryValue's result with the value's text (terminated even when
// the value was stored without a NUL).
int TakeRegistryString(HKEY root, const char* subKey, const char* valueName, CString& text,
                       bool& existed);
