// Where the generator's reader reports: the echo of what it accepted on the standard output
// stream and every fault and warning on the standard error stream, or two strings when a
// test wants to read them. A fault that ends the job is thrown as JobFault after its message
// is written, and caught where the job is abandoned.
#pragma once

#include <exception>
#include <string>

class JobLog {
public:
    // The standard output and standard error streams of the writers' messages (the
    // process's own unless a test pointed them elsewhere).
    JobLog() = default;
    // Collects both streams into strings (either may be null to drop it).
    JobLog(std::string* out, std::string* err) : m_out(out), m_err(err), m_capture(true) {}

    void Out(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Err(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::string* m_out = nullptr;
    std::string* m_err = nullptr;
    bool m_capture = false;
};

// The end of a job: its message has been written; the pipeline closes what is open and
// returns 1 from its export.
class JobFault : public std::exception {
public:
    const char* what() const noexcept override { return "job abandoned"; }
};
