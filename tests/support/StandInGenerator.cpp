// A job-data generator of the tests' own, built as "QRVAgen6.dll" beside the test programs
// that run test prints. It reads the parameter file it is given and writes a job-data file
// that shows the printer what the program handed over: the parameter file itself and every
// image-processing table it names, each behind a line "== <file name> ==". What it does is
// chosen by the test through VLR_STANDIN_GENERATOR:
//   (unset) the job as above, result 0;
//   "partial" the first bytes of a job, result 1 (a job the generator gave up);
//   "nofile" no job-data file, result 0.
// Every call is appended to the file VLR_STANDIN_GENERATOR_LOG names, when it is set.
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Env(const char* name) {
    char value[1024] = {};
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The quoted values of every line "name=...".
std::vector<std::string> Values(const std::string& text, const std::string& name) {
    std::vector<std::string> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, name.size() + 2, name + "=\"") != 0)
            continue;
        const size_t end = line.rfind('"');
        if (end > name.size() + 1)
            values.push_back(line.substr(name.size() + 2, end - name.size() - 2));
    }
    return values;
}

} // namespace

extern "C" __declspec(dllexport) int makeQRVAData(const char* path) {
    const std::string log = Env("VLR_STANDIN_GENERATOR_LOG");
    if (!log.empty())
        std::ofstream(log, std::ios::binary | std::ios::app) << path << "\n";
    const std::string mode = Env("VLR_STANDIN_GENERATOR");
    const std::string config = ReadAll(path);
    const std::vector<std::string> out = Values(config, "OutFilePath");
    if (mode == "nofile" || out.empty())
        return 0;
    std::string job = "STAND-IN JOB\n== TestPrint.cfg ==\n" + config;
    for (const std::string& table : Values(config, "ImageProcessingFile"))
        job += "== " + table.substr(table.rfind('\\') + 1) + " ==\n" + ReadAll(table) + "\n";
    if (mode == "partial") {
        std::ofstream(out[0], std::ios::binary) << job.substr(0, 40);
        return 1;
    }
    std::ofstream(out[0], std::ios::binary) << job;
    return 0;
}
