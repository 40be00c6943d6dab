// Whole jobs of the generator for the tests: a folder holding a parameter file and the files
// it names, the job run through the pipeline with the real Windows file functions, and the
// job-data file a job of the simplest form must come to, built from the packet layout.
#pragma once

#include "qrvagen/JobFilesWin32.h"
#include "qrvagen/JobPipeline.h"
#include "tests/support/ImageBuilders.h"
#include "tests/support/JobDecoding.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace qrvagen_test {

using qg_test::Bytes;

struct Job {
    int status = -1;
    std::string out, err;
    bool exists = false; // a file at the output's name
    Bytes file;
    std::string stream; // the VELA stream, without the universal exit of the last packet
};

inline bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::string VelaStreamOf(const Bytes& file) {
    std::string s = qg_test::VelaStream(qg_test::SplitPackets(file));
    const std::string exit = "\033%-12345X";
    if (s.size() >= exit.size() && s.compare(s.size() - exit.size(), exit.size(), exit) == 0)
        s.erase(s.size() - exit.size());
    return s;
}

// A folder of its own with the parameter file and the files beside it.
class JobFolder {
public:
    explicit JobFolder(const char* hint) : dir_(testing_support::MakeScratchFolder(hint)) {}

    const std::string& Dir() const { return dir_; }
    std::string Path(const std::string& name) const { return dir_ + name; }
    void Put(const std::string& name, const Bytes& bytes) const {
        testing_support::WriteFileBytes(Path(name), std::string(bytes.begin(), bytes.end()));
    }
    void PutText(const std::string& name, const std::string& text) const {
        testing_support::WriteFileBytes(Path(name), text);
    }

    // Runs the pipeline on `cfg` written as `cfgName`; the output is read from `output`
    // (a name in the folder), by default the "out.prn" the test's [Global] names.
    Job Run(const std::string& cfg, JobFiles* files = nullptr,
            const std::string& output = "out.prn", const std::string& cfgName = "TestPrint.cfg") {
        PutText(cfgName, cfg);
        Job job;
        Win32JobFiles windows;
        {
            qg_test::CapturedStreams streams("job");
            JobLog log;
            job.status = JobPipeline_MakeJob(Path(cfgName), log, files ? *files : windows);
            job.out = streams.Out();
            job.err = streams.Err();
        }
        job.exists = FileExists(Path(output));
        if (job.exists) {
            job.file = qg_test::ReadAll(Path(output));
            job.stream = VelaStreamOf(job.file);
        }
        return job;
    }

    // The [Global] section naming this folder's "out.prn".
    std::string Global() const {
        std::string path = Path("out.prn");
        std::string escaped;
        for (char c : path) {
            escaped += c;
            if (c == '"')
                escaped += c;
        }
        return "[Global]\nOutFilePath=\"" + escaped + "\"\n";
    }

private:
    std::string dir_;
};

// One packet of the job-data file from its fields.
inline Bytes PacketBytes(uint8_t flags, uint16_t opcode, const Bytes& block) {
    Bytes p = {0xCD,
               0xCA,
               0x10,
               flags,
               static_cast<uint8_t>(opcode >> 8),
               static_cast<uint8_t>(opcode),
               0x00,
               0x01,
               static_cast<uint8_t>(block.size() >> 8),
               static_cast<uint8_t>(block.size())};
    p.resize(20, 0);
    p.insert(p.end(), block.begin(), block.end());
    return p;
}

// The job-data file of a version-1 job whose [QRVA] gives only JobName "Test" and JobTime
// 0, around the VELA stream `stream`.
inline Bytes ExpectedJob(const std::string& stream, uint16_t impressions = 1) {
    Bytes f;
    const auto add = [&](uint8_t flags, uint16_t opcode, const Bytes& block) {
        const Bytes p = PacketBytes(flags, opcode, block);
        f.insert(f.end(), p.begin(), p.end());
    };
    add(0, 17, {0x00, 0x01, 0x11, 0x71, 0x01, 0, 0, 0, 0, 0, 0, 0, 0});
    add(0, 18, {0x00, 0x04, 0x00, 0x03, 0x04, 'T', 'e', 's', 't'});
    add(0, 18,
        {0x07, 0xD4, static_cast<uint8_t>(impressions >> 8), static_cast<uint8_t>(impressions)});
    add(0, 20, {0x00, 0x01, 0x15, 0x59});
    add(0, 23, {0x00, 0x01, 0x19, 0x41});
    add(0, 24, {0x00, 0x2E, 0x7B, 0x00, 0x00});
    for (size_t at = 0; at < stream.size(); at += 0xFFFE) {
        Bytes block = {0x01};
        const size_t n = std::min<size_t>(0xFFFE, stream.size() - at);
        block.insert(block.end(), stream.begin() + at, stream.begin() + at + n);
        add(0x02, 26, block);
    }
    add(0x00, 26, {0x01, 0x1B, '%', '-', '1', '2', '3', '4', '5', 'X'});
    add(0, 25, {});
    add(0, 22, {});
    add(0, 19, {0x00});
    return f;
}

constexpr const char* kA4Lines = "@PJL SET PAPER=A4\n@PJL SET PAPERORIENT=LONGEDGE\n";

// The VELA header up to and with the table files' end, for a job of 600 x 600 dpi, margins
// 0, the paper lines `paperLines` and the PJL lines `extra` after the margins.
inline std::string HeaderText(const std::string& paperLines = kA4Lines,
                              const std::string& extra = "", const std::string& tables = "") {
    return "\033%-12345X@PJL\n@PJL RESET\n@PJL SET HRESOLUTION=600\n@PJL SET VRESOLUTION=600\n" +
           paperLines +
           "@PJL SET TOPMARGIN=0\n@PJL SET BOTTOMMARGIN=0\n@PJL SET LEFTMARGIN=0\n"
           "@PJL SET RIGHTMARGIN=0\n" +
           extra + "\033%0A\033E" + tables + "\033&a1N";
}

// The [QRVA] and [VELA] sections of those jobs.
inline std::string QrvaVela(const std::string& qrvaExtra = "", const std::string& velaExtra = "",
                            const std::string& paper = "PaperName=\"A4\"\n"
                                                       "PaperOrient=\"LONGEDGE\"\n") {
    return "[QRVA]\nJobName=\"Test\"\nJobTime=0\n" + qrvaExtra +
           "[VELA]\nPrinterResolutionH=600\nPrinterResolutionV=600\n" + paper +
           "MarginTop=0\nMarginBottom=0\nMarginLeft=0\nMarginRight=0\n" + velaExtra;
}

// An 8-bit image of `channels` channels, uncompressed, one strip; photometric 2 (RGB,
// light values) for three channels, 5 (separated, ink values) for four, 0 otherwise.
inline Bytes ChannelTiff(uint32_t width, const std::vector<Bytes>& rows, uint16_t channels) {
    qg_test::TiffSpec s;
    s.width = width;
    s.height = static_cast<uint32_t>(rows.size());
    s.bitsPerSample.assign(channels, 8);
    s.photometric = channels == 3 ? 2 : channels == 4 ? 5 : 0;
    s.strips = {qg_test::Join(rows)};
    return qg_test::BuildTiff(s);
}

} // namespace qrvagen_test
