// Every test process works in a TEMP folder of its own, so tests that run in parallel in
// one Wine prefix never meet on a file name.
#pragma once

#include <string>

namespace testing_support {

// The process's own temporary folder, with a trailing backslash.
const std::string& ProcessTempFolder();

// A fresh, empty folder below the process's temporary folder; removed with it at exit.
std::string MakeScratchFolder(const char* hint);

// Writes bytes to a file, creating or replacing it; aborts the test on failure.
void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);

// Number of files (not folders) directly in a folder given with its trailing backslash;
// tests use it to see that no temporary file was left behind.
int CountFiles(const std::string& folder);

// Whether a file or folder is there.
bool PathExists(const std::string& path);

} // namespace testing_support
