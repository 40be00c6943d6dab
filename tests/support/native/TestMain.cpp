// The main of every native test program: a private temporary folder, then GoogleTest.
#include <gmock/gmock.h>

namespace testing_support {
void InitProcessTempFolder();
void RemoveProcessTempFolder();
} // namespace testing_support

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    testing_support::InitProcessTempFolder();
    int result = RUN_ALL_TESTS();
    testing_support::RemoveProcessTempFolder();
    return result;
}
