// The entries of QRVAgen6-failing.dll, the test build of QRVAgen6.dll whose operator new fails
// where a test chooses (tests/support/FailingAllocation.h). The shipped library has neither.
#include "tests/support/FailingAllocation.h"

extern "C" {

__declspec(dllexport) void QrvagenTest_FailAllocation(uint64_t n, uint64_t minBytes) {
    testing_support::FailAllocation(n, static_cast<size_t>(minBytes));
}

__declspec(dllexport) uint64_t QrvagenTest_AllocationsCounted() {
    return testing_support::AllocationsCounted();
}

__declspec(dllexport) int QrvagenTest_AllocationFailed() {
    return testing_support::AllocationFailed() ? 1 : 0;
}
}
