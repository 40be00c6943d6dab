/*
 * Keeps two borrowed report streams, which it never closes, and formats error lines onto one of
 * them.
 */
#include "qrvagen/WriterMessages.h"

namespace {
// Null means the process's own stream, resolved at each call, so reporting works before any
// set-up.
std::FILE* g_out = nullptr;
std::FILE* g_err = nullptr;
} // namespace

void QG_SetMessageStreams(std::FILE* out, std::FILE* err) {
    g_out = out;
    g_err = err;
}

std::FILE* QG_Out() {
    return g_out ? g_out : stdout;
}
std::FILE* QG_Err() {
    return g_err ? g_err : stderr;
}

void QG_ReportError(const char* text, int number, const char* source, int line) {
    std::fprintf(QG_Err(), "ERROR! %s(%d) %s(%d)\n", text, number, source, line);
}
