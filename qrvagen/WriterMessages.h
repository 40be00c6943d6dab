// Where the generator's writers and image readers send their reports. Faults go to the
// standard error stream and progress to the standard output stream; a test points them at
// files of its own to read what was reported.
#pragma once

#include <cstdio>

// nullptr puts a stream back to the process's own.
void QG_SetMessageStreams(std::FILE* out, std::FILE* err);
std::FILE* QG_Out();
std::FILE* QG_Err();

// "ERROR! %s(%d) %s(%d)\n": the text, a number (mostly errno), the source name and line.
void QG_ReportError(const char* text, int number, const char* source, int line);
