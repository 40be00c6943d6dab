// What printer-sim's control client (printer-sim-ctl.exe) shows of the demo's printer: its
// media table and the jobs it received, as the client prints them.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

// The client's output for the printer kDemoQueue of the simulator on that port; exitCode gets
// the client's exit code (999 when it did not run or end in time). scratchFolder (with its
// trailing backslash) takes the file the output is caught in.
std::string DemoPrinterView(uint16_t port, const std::string& scratchFolder, unsigned* exitCode);

} // namespace testing_support
