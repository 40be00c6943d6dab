// The job pipeline of the job-data generator, below its export: the parameter file read,
// the packet writer set up, the VELA job head, the image blocks once per impression and the
// end packets. Its caller judges the job by the job-data file alone, so the file is written
// beside its name and put in place only when the whole job is in it; a job that fails
// leaves no file there. No Windows headers: the platform hands in its file functions.
#pragma once

#include "qrvagen/JobLog.h"
#include "qrvagen/ParamRecord.h"

#include <cstdio>
#include <string>

// How the platform makes and replaces the job-data file.
class JobFiles {
public:
    virtual ~JobFiles() = default;
    // A new, empty file in the folder of `target`, open for writing ("wb+"), and its name;
    // nullptr when none can be made there or `target` could not be replaced (a read-only
    // file, a folder).
    virtual std::FILE* CreateBeside(const std::string& target, std::string* name) = 0;
    // Puts file `from` in the place of `target`; false leaves `target` as it was.
    virtual bool Replace(const std::string& from, const std::string& target) = 0;
    virtual void Remove(const std::string& path) = 0;
};

// Every piece of library-wide job state back to that of a freshly loaded library.
void JobPipeline_ResetState();

// One job from the parameter file at `fullPath` (a full path): 0 when the job-data file was
// written whole, 1 when a fault ended the job (reported on the log); then nothing is left at
// the output's name. Progress goes to the log's standard output, faults to its standard
// error. Throws only what the standard library throws (std::bad_alloc, std::system_error), after
// the output was cleaned up.
int JobPipeline_MakeJob(const std::string& fullPath, JobLog& log, JobFiles& files);

// The job of a record already read, from the opening of the job-data file on.
int JobPipeline_WriteJob(const ParamRecord& record, JobLog& log, JobFiles& files);

// The end of a job that threw, called in the handler that caught it: reports what was thrown on
// the standard error stream ("Memory Full." for a failure of memory, a thread or a lock the
// system had no room for) and gives the job's status, 1.
int JobPipeline_ReportThrown() noexcept;
