// vlr-demo-folder <program folder> <simulator folder> <build's bin folder> <files folder>:
// writes the demo's program folder, the simulator's state and the files to add and import
// (DemoFolder.h), and installs the printer queue the printer selection page offers: the
// simulator's printer behind a queue of the model's driver (the demo's printer I/O library
// maps the queue to the simulator). vlr-demo-folder --queue installs the queue alone, for a
// run on the folders an earlier one wrote.
#include "tests/demo/DemoFolder.h"
#include "tests/support/PrinterQueue.h"

#include <windows.h>

#include <cstdio>
#include <string>

using namespace testing_support;

int main(int argc, char** argv) {
    const bool queueOnly = argc == 2 && std::string(argv[1]) == "--queue";
    if (argc != 5 && !queueOnly) {
        std::fprintf(stderr, "usage: vlr-demo-folder <program folder> <simulator folder> "
                             "<bin folder> <files folder> | --queue\n");
        return 2;
    }
    if (!queueOnly) {
        std::string failed = WriteDemoFolder(argv[1], argv[2], argv[3]);
        std::string files = argv[4];
        if (!files.empty() && files.back() != '\\')
            files += '\\';
        if (failed.empty() && !CreateDirectoryA(files.c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            failed = files;
        if (failed.empty())
            failed = WriteDemoAddFolder(files);
        if (!failed.empty()) {
            std::fprintf(stderr, "vlr-demo-folder: cannot write %s\n", failed.c_str());
            return 1;
        }
    }
    if (!InstallPrinterQueue(kDemoQueue, kDemoDriver))
        std::fprintf(stderr,
                     "vlr-demo-folder: the printer \"%s\" could not be installed; search "
                     "for 127.0.0.1 on the printer selection page instead\n",
                     kDemoQueue);
    return 0;
}
