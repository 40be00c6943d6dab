// The printer a simulator fuzz target starts from: what a state file gives a printer when it
// names little more than the printer itself (as the simulator's start-up fills it in).
#pragma once

#include "tools/printer-sim/SimPrinter.h"

inline SimPrinter MakeFuzzSimPrinter() {
    SimPrinter p;
    p.section = "Printer1";
    p.name = "P1";
    p.model = "QZ-1";
    p.port = "TCPIP";
    p.address = "127.0.0.1";
    p.addressBytes = {127, 0, 0, 1};
    p.ints["qelvo.PrinterStateAndReason"] = 0x00060000;
    p.ints["qelvo.FirmVersion"] = 100;
    p.trays = {{1, 0, 0}, {2, 1, 0x21}};
    p.data["qelvo.MultiSensorInfo"] = std::vector<uint8_t>(256, 0x10);
    p.data["qelvo.AcquireResource"] = std::vector<uint8_t>(512, 0x80);
    return p;
}

// Puts the printer back into that state: assigned into the same storage, since a fresh MIT
// image of 750 KB would cost every run more than the run itself.
inline void ResetFuzzSimPrinter(SimPrinter& printer) {
    static const SimPrinter fresh = MakeFuzzSimPrinter();
    printer = fresh;
}
