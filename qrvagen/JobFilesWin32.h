// The job-data file on Windows: a temporary file in the output's folder, moved over the
// output when the job is whole.
#pragma once

#include "qrvagen/JobPipeline.h"

#include <string>

class Win32JobFiles : public JobFiles {
public:
    std::FILE* CreateBeside(const std::string& target, std::string* name) override;
    bool Replace(const std::string& from, const std::string& target) override;
    void Remove(const std::string& path) override;
};

// The full path of `path` (GetFullPathNameA into 260 characters); false when it has none
// that fits.
bool QrvaGen_FullPath(const char* path, std::string* full);
