// The applied mark rewrites only its byte of the base ".med", and leaves a file it cannot
// mark as it was, named; the driver folder's copy takes a plain file name only.
#include "app/ApplyFiles.h"

#include "app/ErrorMessage.h"
#include "base/ResultCodes.h"
#include "resources/ResourceIds.h"

#include "tests/app/MediaOpsFixture.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/TempFolder.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <string>

using namespace testing_support;

TEST(MarkBaseMedApplied, OnlyTheMarkChangesAndNoWorkFileStays) {
    const std::string folder = MakeScratchFolder("mark");
    const std::string base = folder + "base.med";
    const std::string before = MedOf({MakeMedium(0x0101, 3, 0x0101), MakeMedium(50, 3, 50)});
    ASSERT_GT(before.size(), 100u);
    ASSERT_EQ(before[79], 0);
    WriteFileBytes(base, before);
    ASSERT_EQ(MarkBaseMedApplied(base.c_str()), 0);
    std::string expected = before;
    expected[79] = 1;
    EXPECT_TRUE(ReadFileBytes(base) == expected);
    EXPECT_EQ(CountFiles(folder), 1);
    // Marked already: nothing to rewrite, so a reader that lets nobody write is no matter.
    HANDLE reader = CreateFileA(base.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(MarkBaseMedApplied(base.c_str()), 0);
    CloseHandle(reader);
}

TEST(MarkBaseMedApplied, AFileWithoutAHeaderIsNamedAndLeftAsItWas) {
    ProgramResources resources;
    const std::string folder = MakeScratchFolder("mark");
    const std::string base = folder + "short.med";
    WriteFileBytes(base, "too short for a header");
    EXPECT_EQ(MarkBaseMedApplied(base.c_str()), kResultMedRead);
    EXPECT_EQ(TakeFailureCause(kResultMedRead).str(), LoadedFormat(IDS_CAUSE_FILE, base));
    EXPECT_EQ(ReadFileBytes(base), "too short for a header");
    const std::string missing = folder + "missing.med";
    EXPECT_EQ(MarkBaseMedApplied(missing.c_str()), kResultMedRead);
    EXPECT_EQ(TakeFailureCause(kResultMedRead).str(), LoadedFormat(IDS_CAUSE_FILE, missing));
    EXPECT_EQ(CountFiles(folder), 1);
}

// "BaseMEDName" comes from the model's information file: a name that reaches out of the
// driver's folder writes nothing there.
TEST(CopyBaseMedToDriverFolder, ANameWithAFolderPartIsRefused) {
    ProgramResources resources;
    const std::string base = MakeScratchFolder("copy") + "base.med";
    WriteFileBytes(base, MedOf({MakeMedium(0x0101, 3, 0x0101)}));
    char folder[520] = {};
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder),
                                           sizeof folder, &needed));
    const std::string name = "vlr" + ProgramFolderFiles::ProcessTag() + "_outside.med";
    c_printer_model model;
    model.GetInfo().SetValue(kPrnBaseMedName, ("..\\" + name).c_str());
    EXPECT_EQ(CopyBaseMedToDriverFolder(base.c_str(), model), kResultDriverCopyFailed);
    EXPECT_EQ(TakeFailureCause(kResultDriverCopyFailed).str(),
              LoadedFormat(IDS_START_DRIVER_COPY, base, "..\\" + name));
    EXPECT_FALSE(PathExists(std::string(folder) + "\\" + name));
}
