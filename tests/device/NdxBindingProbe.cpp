// Binds the printer I/O library the way the program does, from the folder this program
// lies in, and checks the result against the one expected (first argument). Built beside
// each variant of the test library; exit code 0 when the binding behaved as expected.
#include "device/OrvikNDXLib.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: NdxBindingProbe <expected result>\n");
        return 2;
    }
    const int expected = std::atoi(argv[1]);
    COrvikNDXLib library;
    const int result = library.LoadLibraryTable();
    std::printf("LoadLibraryTable: %d (expected %d)\n", result, expected);
    if (result != expected)
        return 1;
    if (result == 0) {
        if (!library.IsBound() || !library.Api().NDX_TicketGet2ClassCString ||
            library.Api().NDX_GetVersion() < kNdxMinimumVersion) {
            std::printf("bound, but not every entry point is there\n");
            return 1;
        }
        library.ResetLibrary();
    }
    // Whatever happened, nothing of the library may stay loaded or bound.
    if (library.IsBound() || library.Api().NDX_GetVersion || GetModuleHandleA("ovwndx6.dll")) {
        std::printf("the library stayed bound or loaded\n");
        return 1;
    }
    return 0;
}
