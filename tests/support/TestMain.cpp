// The main of every test program: the program's runtime locale, a private TEMP folder for
// the process, then GoogleTest.
#include "classlib/RuntimeLocale.h"

#include <gmock/gmock.h>
#include <windows.h>

namespace testing_support {
void InitProcessTempFolder();
void RemoveProcessTempFolder();
} // namespace testing_support

int main(int argc, char** argv) {
    // A crash must end the test, not wait for someone to close an error box.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // As the program does at start-up, so text functions see the same locale.
    InitRuntimeLocale();
    testing::InitGoogleMock(&argc, argv);
    testing_support::InitProcessTempFolder();
    int result = RUN_ALL_TESTS();
    testing_support::RemoveProcessTempFolder();
    return result;
}
