// The job-data file of a job run on the host (native tests, the generator's benchmark): made
// beside its target with mkstemp and put in place by rename.
#pragma once

#include "qrvagen/JobPipeline.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

class PosixJobFiles : public JobFiles {
public:
    std::FILE* CreateBeside(const std::string& target, std::string* name) override {
        std::string temp = target + ".XXXXXX";
        const int fd = mkstemp(&temp[0]);
        if (fd < 0)
            return nullptr;
        std::FILE* file = fdopen(fd, "wb+");
        if (!file) {
            close(fd);
            unlink(temp.c_str());
            return nullptr;
        }
        try {
            *name = temp;
        } catch (...) {
            std::fclose(file);
            unlink(temp.c_str());
            throw;
        }
        return file;
    }
    bool Replace(const std::string& from, const std::string& target) override {
        return std::rename(from.c_str(), target.c_str()) == 0;
    }
    void Remove(const std::string& path) override { unlink(path.c_str()); }
};
