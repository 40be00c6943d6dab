// A failure of memory at each allocation of a whole job, in the native build (the test binary
// takes over the C runtime's malloc, calloc and realloc, beneath its operator new too:
// tests/support/FailingAllocation.h): a job of several planes in mode 256 whose fills are large
// enough to be read in parts on the readers' helpers, and whose rows are encoded on the
// encoders' helpers while the job file is written on a thread of its own. The C library's own
// calls fail with the job's: a FILE's opening, a thread's set-up.
#include "qrvagen/JobPipeline.h"
#include "qrvagen/WriterMessages.h"
#include "tests/qrvagen/QrvagenFixtures.h"
#include "tests/support/FailingAllocation.h"
#include "tests/support/ImageBuilders.h"
#include "tests/support/JobDecoding.h"
#include "tests/support/native/PosixJobFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

using namespace qrvagen_test;
using namespace qg_test;

namespace {

// The threads of this process.
int Threads() {
    int count = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            count += e->d_name[0] != '.';
        closedir(d);
    }
    return count;
}

// The files this process holds open (the listing's own among them, the same each time).
int OpenFiles() {
    int count = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d))
            count += e->d_name[0] != '.';
        closedir(d);
    }
    return count;
}

// The files beside path whose names begin with its own and go on: the job file's temporaries.
int TemporariesBeside(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = path.substr(0, slash), name = path.substr(slash + 1);
    int count = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string entry = e->d_name;
            count += entry.size() > name.size() && entry.compare(0, name.size(), name) == 0;
        }
        closedir(d);
    }
    return count;
}

// The threads of this process once those that were joined are gone from its list: a join
// returns when the thread has ended, which the kernel says a moment before it takes the
// thread out of /proc/self/task. A thread still running stays in the list for the whole wait.
int ThreadsAfterJoins(int expected) {
    int count = Threads();
    for (int i = 0; i < 200 && count != expected; ++i) {
        usleep(10000);
        count = Threads();
    }
    return count;
}

// Noise a PackBits row cannot shorten and a seed row cannot follow, with some rows of runs so
// that both forms go out.
Bytes ImageBmp(int32_t width, int height) {
    std::vector<Bytes> rows(height);
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < 3 * width; ++x) {
            state = state * 1103515245u + 12345u;
            rows[y].push_back(y % 5 == 0 ? static_cast<uint8_t>(x / 40)
                                         : static_cast<uint8_t>(state >> 16));
        }
    }
    return BuildBmp(width, rows, 24);
}

struct Outcome {
    int status = -1;
    bool threw = false; // std::bad_alloc came out of the pipeline, as its header allows
    bool hit = false;   // the allocation chosen was reached and failed
    uint64_t allocations = 0;
    std::string err;
    bool exists = false;
    Bytes file;
};

// Whether a job that failed said why, as the generator does for a failure of memory: what the
// pipeline throws is "Memory Full." from the export, a raster buffer that cannot be had is
// reported where it fails, and a file the C runtime could not open for want of memory (errno
// 12) with its name and cause; the job file's report, made for every cause, names the file.
bool ToldAsMemory(const Outcome& o, const std::string& out) {
    if (o.threw)
        return o.err.find("Memory Full.\n") != std::string::npos;
    for (const std::string& told :
         {std::string("Memory Full.\n"), std::string("QZewGWorld failed."),
          std::string("(errno=12)"), "ERROR!: Can't open the file \"" + out + "\""}) {
        if (o.err.find(told) != std::string::npos)
            return true;
    }
    return false;
}

// The job with its n-th allocation failing (0: none); only the job's own allocations count.
Outcome RunJob(const ParamRecord& record, const std::string& out, uint64_t failAt = 0) {
    Outcome o;
    unlink(out.c_str()); // a job that fails before its file is opened leaves an older one alone
    std::FILE* err = std::tmpfile();
    QG_SetMessageStreams(nullptr, err);
    std::string logErr;
    {
        JobLog log(nullptr, &logErr);
        PosixJobFiles files;
        testing_support::FailAllocation(failAt);
        try {
            o.status = JobPipeline_WriteJob(record, log, files);
        } catch (...) {
            o.threw = true;
            o.status = JobPipeline_ReportThrown(); // as the export does
        }
        o.allocations = testing_support::AllocationsCounted();
        o.hit = testing_support::AllocationFailed();
        testing_support::FailAllocation(0);
    }
    QG_SetMessageStreams(nullptr, nullptr);
    o.err = ReadText(err) + logErr;
    std::fclose(err);
    o.exists = access(out.c_str(), F_OK) == 0;
    if (o.exists)
        o.file = ReadAll(out);
    return o;
}

} // namespace

// Each allocation of the job fails in turn (those of its helper threads and of the C library
// among them), and none ends the process: the job ends with status 1 and its message (or hands
// what it threw to the export, which reports it as "Memory Full."), leaves no file, no open file
// and no thread behind, or, where the failure was met by a way round it, writes the same job as
// without one. A job after the failures is whole again.
TEST(JobAllocationFailure, EveryAllocationOfAJobEndsItCleanly) {
    const int32_t width = 1500; // 4,500 bytes a row: a fill of 300 rows spans more than a window
    const std::string image = TempPath("alloc.bmp"), out = TempPath("alloc.prn");
    testing_support::WriteFileBytes(image, [&] {
        const Bytes b = ImageBmp(width, 600);
        return std::string(b.begin(), b.end());
    }());
    CfgBuilder cfg;
    cfg.qrva += "JobTime=0\n"; // the same bytes from every run
    cfg.image += "ImageFileRGB=\"C:\\w\\cfg\\alloc.bmp\"\n";
    ReadResult read = ReadCfg(cfg.Text());
    ASSERT_EQ(read.status, 0) << read.err;
    ParamRecord& record = read.record;
    record.OutFilePath = out;
    ASSERT_EQ(record.ImageBlocks.size(), 1u);
    ASSERT_EQ(record.ImageBlocks[0].DataFormat, 3256);
    record.ImageBlocks[0].ImageFileRGB = image;

    const int threads = Threads();
    const Outcome reference = RunJob(record, out);
    ASSERT_EQ(reference.status, 0) << reference.err;
    ASSERT_GT(reference.file.size(), 2 * (size_t(1) << 20)); // several buffers of the job file

    const int openFiles = OpenFiles();
    const uint64_t allocations = reference.allocations;
    ASSERT_GT(allocations, 20u);

    int failed = 0, inTheCLibrary = 0;
    for (uint64_t n = 1; n <= allocations; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(allocations));
        const Outcome o = RunJob(record, out, n);
        EXPECT_EQ(ThreadsAfterJoins(threads), threads);
        EXPECT_EQ(OpenFiles(), openFiles) << "a file of the job left open";
        EXPECT_EQ(TemporariesBeside(out), 0) << "a temporary job file left behind";
        if (!o.hit || o.status == 0) {
            // Not reached this time (the helpers' allocations fall in another order from one
            // run to the next), or met by a way round it.
            EXPECT_EQ(o.status, 0) << o.err;
            EXPECT_TRUE(o.file == reference.file);
            continue;
        }
        ++failed;
        EXPECT_EQ(o.status, 1);
        EXPECT_FALSE(o.exists);
        EXPECT_TRUE(ToldAsMemory(o, out)) << o.err;
        inTheCLibrary += o.err.find("(errno=12)") != std::string::npos;
    }
    EXPECT_GT(failed, static_cast<int>(allocations / 2));
    EXPECT_GT(inTheCLibrary, 0) << "no call of the C library failed: the C runtime was not reached";

    const Outcome after = RunJob(record, out);
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_TRUE(after.file == reference.file);
    EXPECT_EQ(ThreadsAfterJoins(threads), threads);
}
