/*
 * Formats each message whole, then either appends it to the caller's string or writes it to the
 * stream and flushes at once. Out and Err differ only in the string and stream they pass to Emit;
 * a null string drops the text.
 */
#include "qrvagen/JobLog.h"

#include "qrvagen/WriterMessages.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

std::string FormatText(const char* format, va_list args) {
    va_list again;
    // vsnprintf uses up args, so the second pass for longer text needs its own copy. A
    // 600-character message returns n = 600, misses the 512-byte array and gets 601 bytes.
    va_copy(again, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, args);
    std::string text;
    if (n < 0) {
        va_end(again);
        return text;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        text.assign(big.data(), static_cast<size_t>(n));
    }
    va_end(again);
    return text;
}

void Emit(bool capture, std::string* sink, std::FILE* stream, const std::string& text) {
    if (capture) {
        if (sink) {
            sink->append(text);
        }
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

} // namespace

void JobLog::Out(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    Emit(m_capture, m_out, QG_Out(), text);
}

void JobLog::Err(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    Emit(m_capture, m_err, QG_Err(), text);
}
