/*
 * Checks how deleted ids are appended to MITDel.tmp in a model's AddedminiMED folder and read
 * back, both through the two free functions and through PrinterModelTransfer. SetUp builds a new
 * model folder with a prn_info, loads the model by name and sets the list's path; TearDown deletes
 * the folder with whatever the test left in it. The tests compare the file's bytes and the array's
 * ids. For reading, the result codes tell a missing list (188), a list that cannot be opened (185)
 * and a null array (184) apart.
 */
#include "device/DeletedIdList.h"
#include "device/MitTransfer.h"

#include "base/FileUtil.h"
#include "base/ProgramFolders.h"

#include "tests/support/InfoFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

// A model folder of this process below the program folder, with its "AddedminiMED".
class DeletedIdModel : public testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // The process tag keeps parallel test processes apart and the counter keeps tests within
        // one process apart, so no test meets another's list.
        name_ = "DelIdTest_" + testing_support::ProgramFolderFiles::ProcessTag() + "_" +
                std::to_string(++counter);
        // The model is loaded by its name alone, without a path, so its folder is made below the
        // program folder.
        CString program;
        ASSERT_TRUE(GetProgramFolder(program, nullptr));
        folder_ = std::string(program.GetString()) + "\\" + name_ + "\\";
        ASSERT_EQ(EnsureDirectory(folder_.c_str()), 0);
        ASSERT_EQ(EnsureDirectory((folder_ + "AddedminiMED").c_str()), 0);
        // The transfer test expects these values back: MITID as the text "1A", and BaseMEDName
        // joined to the model folder.
        WriteInfoFile(
            folder_ + "prn_info",
            {{"DriverName", "Orvik VX-900"}, {"MITID", "1A"}, {"BaseMEDName", "vx900.med"}});
        // Non-zero means success here, while the list functions return 0 for success.
        ASSERT_NE(model_.LoadModelInfo(name_.c_str()), 0);
        list_ = folder_ + "AddedminiMED\\MITDel.tmp";
    }
    void TearDown() override { DeleteFolderTree(folder_.c_str()); }

    static DeletedIdArray Ids(const std::vector<uint32_t>& values) {
        DeletedIdArray ids;
        for (uint32_t v : values)
            ids.Add(v);
        return ids;
    }
    static std::vector<uint32_t> Values(const DeletedIdArray& ids) {
        std::vector<uint32_t> values;
        for (INT_PTR i = 0; i < ids.GetSize(); ++i)
            values.push_back(ids[i]);
        return values;
    }

    std::string name_, folder_, list_;
    c_printer_model model_;
};

} // namespace

TEST_F(DeletedIdModel, AppendWritesFourUpperCaseDigitsAfterTheLinesThere) {
    WriteFileBytes(list_, "0x00A1\r\n");
    DeletedIdArray ids = Ids({0x1, 0xBEEF, 0xff00});
    ASSERT_EQ(AppendDeletedIdList(model_, &ids), 0);
    EXPECT_EQ(ReadFileBytes(list_), "0x00A1\r\n0x0001\r\n0xBEEF\r\n0xFF00\r\n");

    // The 7 must be gone after the read: a successful read replaces the array's content and does
    // not add to it.
    DeletedIdArray read = Ids({7});
    ASSERT_EQ(ReadDeletedIdList(model_, &read), 0);
    EXPECT_EQ(Values(read), (std::vector<uint32_t>{0xA1, 0x1, 0xBEEF, 0xFF00}));
}

TEST_F(DeletedIdModel, AppendMakesTheListAndLeavesItAloneForNothingToAdd) {
    DeletedIdArray none;
    EXPECT_EQ(AppendDeletedIdList(model_, &none), 0);
    // An empty array is a success that does not even create the file; a null array is an error,
    // 184.
    EXPECT_EQ(GetFileAttributesA(list_.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(AppendDeletedIdList(model_, nullptr), 184);

    DeletedIdArray ids = Ids({0x12});
    ASSERT_EQ(AppendDeletedIdList(model_, &ids), 0);
    EXPECT_EQ(ReadFileBytes(list_), "0x0012\r\n");
}

TEST_F(DeletedIdModel, AppendFailsWhenTheListCannotBeWritten) {
    // With AddedminiMED gone the append does not create the folder again, it returns -1. A model
    // that was never loaded gives the same result.
    DeleteFolderTree((folder_ + "AddedminiMED").c_str());
    DeletedIdArray ids = Ids({0x12});
    EXPECT_EQ(AppendDeletedIdList(model_, &ids), -1);
    c_printer_model unnamed;
    EXPECT_EQ(AppendDeletedIdList(unnamed, &ids), -1);
}

TEST_F(DeletedIdModel, ReadResults) {
    DeletedIdArray ids = Ids({5, 6});
    EXPECT_EQ(ReadDeletedIdList(model_, &ids), 188);
    EXPECT_EQ(Values(ids), (std::vector<uint32_t>{5, 6})) << "no file leaves the array";
    c_printer_model unnamed;
    EXPECT_EQ(ReadDeletedIdList(unnamed, &ids), 188);

    // Lines written by hand: with or without the prefix, lower case, a blank line.
    WriteFileBytes(list_, "0x0a1\n\nff01\r\n  0X0002\n");
    // The list exists by now, so 184 comes from the null array and not from a missing file.
    EXPECT_EQ(ReadDeletedIdList(model_, nullptr), 184);
    ASSERT_EQ(ReadDeletedIdList(model_, &ids), 0);
    EXPECT_EQ(Values(ids), (std::vector<uint32_t>{0xA1, 0xFF01, 0x2}));

    // An empty list file is a valid list of no ids: the read returns 0 and clears the array,
    // unlike a missing file, which leaves it as it was.
    WriteFileBytes(list_, "");
    ASSERT_EQ(ReadDeletedIdList(model_, &ids), 0);
    EXPECT_EQ(ids.GetSize(), 0);

    // Share mode 0 makes Windows refuse every other open while this handle is held, so the list
    // exists but can be neither read nor extended.
    HANDLE held = CreateFileA(list_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadDeletedIdList(model_, &ids), 185);
    DeletedIdArray more = Ids({1});
    EXPECT_EQ(AppendDeletedIdList(model_, &more), -1);
    // Closed before TearDown, because the open handle would also keep the file and its folder from
    // being deleted.
    CloseHandle(held);
}

// The synchronisation reaches the model record through PrinterModelTransfer.
TEST_F(DeletedIdModel, TransferModelGivesTheRecordsBaseMedMitIdAndList) {
    PrinterModelTransfer transfer(model_);
    EXPECT_STREQ(transfer.BaseMedPath(), (folder_ + "vx900.med").c_str());
    EXPECT_STREQ(transfer.MitIdText(), "1A");

    CArray<uint32_t, uint32_t> ids;
    EXPECT_EQ(transfer.ReadDeletedIds(ids), 188);
    WriteFileBytes(list_, "0x00A1\r\n0xFF02\r\n");
    ASSERT_EQ(transfer.ReadDeletedIds(ids), 0);
    ASSERT_EQ(ids.GetSize(), 2);
    EXPECT_EQ(ids[0], 0xA1u);
    EXPECT_EQ(ids[1], 0xFF02u);
}
