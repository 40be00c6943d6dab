// The one entry the test build of ovwport6.dll has beyond the shipped seven: it puts a
// stand-in machine in place of the system's device calls, and a null table gives them back.
#include "portio/PortDevices.h"

extern "C" __declspec(dllexport) void WINAPI
    Ovwport6Test_SetDeviceCalls(const portdev::DeviceCalls* calls) {
    portdev::g_deviceCalls = calls ? calls : &portdev::SystemCalls();
}
