// vlr-demo-folder <program folder> <simulator folder> <build's bin folder>: writes the demo's
// program folder and the simulator's state (DemoFolder.h), and installs the printer queue the
// printer selection page offers: the simulator's printer behind a queue of the model's driver
// (the demo's printer I/O library maps the queue to the simulator).
#include "tests/demo/DemoFolder.h"
#include "tests/support/PrinterQueue.h"

#include <cstdio>
#include <string>

using namespace testing_support;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: vlr-demo-folder <program folder> <simulator folder> "
                             "<bin folder>\n");
        return 2;
    }
    const std::string failed = WriteDemoFolder(argv[1], argv[2], argv[3]);
    if (!failed.empty()) {
        std::fprintf(stderr, "vlr-demo-folder: cannot write %s\n", failed.c_str());
        return 1;
    }
    if (!InstallPrinterQueue(kDemoQueue, kDemoDriver))
        std::fprintf(stderr,
                     "vlr-demo-folder: the printer \"%s\" could not be installed; search "
                     "for 127.0.0.1 on the printer selection page instead\n",
                     kDemoQueue);
    std::printf("demo program folder %s\n", argv[1]);
    return 0;
}
