// The job-data generator is taken only from beside the program: this test program has none
// there, while its current folder and PATH hold one (the folder of the set tests).
#include "tests/device/TestPrintSim.h"

using namespace testing_support;

namespace {

TEST_F(TestPrintSimTest, NoGeneratorBesideTheProgramEndsTheJobWith8) {
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, folder);
    ASSERT_NE(GetFileAttributesA((std::string(folder) + "\\QRVAgen6.dll").c_str()),
              INVALID_FILE_ATTRIBUTES)
        << "the current folder holds a generator";
    set_.levels = {2};
    EXPECT_EQ(Run(), 8);
    EXPECT_EQ(failure_.fault, kTestPrintFaultNoGenerator) << "the message names the library";
    EXPECT_EQ(GeneratorCalls(), 0);
    EXPECT_EQ(sim_.JobCount(), 0u);
    EXPECT_FALSE(InTemp("TestPrint.cfg"));
    EXPECT_FALSE(InTemp("TestPrint.prn"));
}

} // namespace
