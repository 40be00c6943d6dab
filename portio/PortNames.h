// The port names ovwport6 tells apart: which port class serves a name, and the names of
// the system's own USB port monitor.
#pragma once

// "LPT" (any case), one digit, then the end or ':' (LPT1, lpt2:).
bool IsLptPortName(const char* name);
// "USB" (any case) and exactly three digits (USB001).
bool IsUsbPortName(const char* name);
// "USBPRN" (any case) and exactly two digits (USBPRN01).
bool IsUsbPrnPortName(const char* name);
