/*
 * Checks reading, writing and take-once access to registry values under HKEY_CURRENT_USER. The
 * fixture gives each test a key of its own and offers raw helpers, so that a result is set up or
 * confirmed without relying on the function being tested. The tests pin down three different ways
 * of reporting: ReadRegistryValue gives a byte count or -1, ReadAndDeleteRegistryValue gives
 * success plus a flag for existence, and TakeRegistryString changes its outputs only when it took
 * something. A value may be deleted only once it has really been read.
 */
#include "base/RegistryUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Each test works under a key of its own process, removed afterwards.
class RegistryUtilTest : public testing::Test {
protected:
    void SetUp() override {
        // wsprintfA is not told the size of this buffer. The fixed prefix takes 21 characters, the
        // process id at most 10, and the dash and the NUL one each, which leaves 63 for the name
        // of a test.
        char name[96];
        wsprintfA(name, "Software\\VellaraTest\\%lu-%s", GetCurrentProcessId(),
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        key_ = name;
        // Process ids are reused, so a run that was cut short may have left values under the same
        // name. The result is ignored because the key normally does not exist yet.
        RegDeleteTreeA(HKEY_CURRENT_USER, key_.c_str());
    }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, key_.c_str()); }

    // Written and read back with the registry's own calls, not the ones under test.
    void PutRaw(const char* value, DWORD type, const void* data, DWORD size) {
        // Creates the key when it is missing. A failing ASSERT here leaves only this helper, not
        // the test that called it.
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0,
                                                 KEY_SET_VALUE, nullptr, &key, nullptr));
        // The size is passed on as given, which lets a test store text without its NUL or a value
        // with no bytes.
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetValueExA(key, value, 0, type, static_cast<const BYTE*>(data), size));
        RegCloseKey(key);
    }
    bool HasValue(const char* value) {
        // With no type restriction and no place for data, the call succeeds for a value of
        // whatever type, even an empty one.
        return RegGetValueA(HKEY_CURRENT_USER, key_.c_str(), value, RRF_RT_ANY, nullptr, nullptr,
                            nullptr) == ERROR_SUCCESS;
    }
    std::string RawString(const char* value) {
        char data[256] = {};
        DWORD size = sizeof data - 1;
        DWORD type = 0;
        EXPECT_EQ(ERROR_SUCCESS, RegGetValueA(HKEY_CURRENT_USER, key_.c_str(), value,
                                              RRF_RT_REG_SZ | RRF_NOEXPAND, &type, data, &size));
        return data;
    }

    const char* key() const { return key_.c_str(); }

private:
    std::string key_;
};

TEST_F(RegistryUtilTest, WriteThenRead) {
    ASSERT_EQ(0, WriteRegistryString(HKEY_CURRENT_USER, key(), "Path", "C:\\media"));
    EXPECT_EQ("C:\\media", RawString("Path"));

    // Without a buffer the call returns the stored size: 8 characters of C:\media plus the NUL
    // make 9.
    EXPECT_EQ(9, ReadRegistryValue(HKEY_CURRENT_USER, key(), "Path", nullptr, 0));
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(9, ReadRegistryValue(HKEY_CURRENT_USER, key(), "Path", buffer, sizeof buffer));
    EXPECT_STREQ("C:\\media", buffer);

    // Writing again replaces the text in the key that is there now.
    ASSERT_EQ(0, WriteRegistryString(HKEY_CURRENT_USER, key(), "Path", "D:"));
    EXPECT_EQ("D:", RawString("Path"));

    // A missing value and a missing key both give -1, so the caller cannot tell them apart.
    EXPECT_EQ(-1, ReadRegistryValue(HKEY_CURRENT_USER, key(), "Missing", buffer, sizeof buffer));
    std::string noKey = std::string(key()) + "\\nothing";
    EXPECT_EQ(-1, ReadRegistryValue(HKEY_CURRENT_USER, noKey.c_str(), "Path", nullptr, 0));

    const DWORD number = 0x01020304;
    PutRaw("Number", REG_DWORD, &number, sizeof number);
    DWORD read = 0;
    EXPECT_EQ(4, ReadRegistryValue(HKEY_CURRENT_USER, key(), "Number", &read, sizeof read));
    EXPECT_EQ(number, read);
}

TEST_F(RegistryUtilTest, ValueLongerThanTheBufferIsRefused) {
    ASSERT_EQ(0, WriteRegistryString(HKEY_CURRENT_USER, key(), "Long", "0123456789"));
    char buffer[12];
    std::memset(buffer, 'x', sizeof buffer);
    // The text takes 11 bytes with its NUL, so 10 is one short and 11 fits exactly.
    EXPECT_EQ(-1, ReadRegistryValue(HKEY_CURRENT_USER, key(), "Long", buffer, 10));
    EXPECT_EQ(std::string(12, 'x'), std::string(buffer, 12)) << "nothing written";
    EXPECT_EQ(11, ReadRegistryValue(HKEY_CURRENT_USER, key(), "Long", buffer, 11));

    bool existed = false;
    std::memset(buffer, 'x', sizeof buffer);
    // Here 0 together with existed set to true means that the value is there but was not read.
    // Unlike the plain read above, the call does touch the buffer, ending it at its first byte.
    EXPECT_EQ(0,
              ReadAndDeleteRegistryValue(HKEY_CURRENT_USER, key(), "Long", buffer, 10, &existed));
    EXPECT_TRUE(existed);
    EXPECT_EQ('\0', buffer[0]);
    EXPECT_EQ(std::string(11, 'x'), std::string(buffer + 1, 11)) << "nothing written past";
    EXPECT_TRUE(HasValue("Long")) << "a value that was not read is kept";
}

TEST_F(RegistryUtilTest, ReadAndDelete) {
    ASSERT_EQ(0, WriteRegistryString(HKEY_CURRENT_USER, key(), "Once", "yes"));
    char buffer[8] = "garbage";
    bool existed = false;
    EXPECT_EQ(1, ReadAndDeleteRegistryValue(HKEY_CURRENT_USER, key(), "Once", buffer, sizeof buffer,
                                            &existed));
    EXPECT_TRUE(existed);
    EXPECT_STREQ("yes", buffer);
    EXPECT_FALSE(HasValue("Once"));

    // Both outputs start with the opposite of what is expected, so the call has to set them. A
    // missing value still counts as success, with an empty text and existed false.
    std::strcpy(buffer, "garbage");
    existed = true;
    EXPECT_EQ(1, ReadAndDeleteRegistryValue(HKEY_CURRENT_USER, key(), "Once", buffer, sizeof buffer,
                                            &existed));
    EXPECT_FALSE(existed);
    EXPECT_STREQ("", buffer);
}

TEST_F(RegistryUtilTest, TakeRegistryString) {
    CString text("kept");
    bool existed = false;
    EXPECT_EQ(0, TakeRegistryString(HKEY_CURRENT_USER, key(), "Absent", text, existed));
    EXPECT_EQ(CString("kept"), text);
    EXPECT_FALSE(existed);
    // Run again with the flag the other way round: only both runs together show that an absent
    // value leaves it alone, rather than setting it to false.
    existed = true;
    EXPECT_EQ(0, TakeRegistryString(HKEY_CURRENT_USER, key(), "Absent", text, existed));
    EXPECT_TRUE(existed) << "left as it was";

    ASSERT_EQ(0, WriteRegistryString(HKEY_CURRENT_USER, key(), "Empty", ""));
    existed = false;
    // An empty text is stored with its NUL and so has one byte. It counts as present, replaces the
    // old text and is deleted, unlike the value of no bytes further down.
    EXPECT_EQ(1, TakeRegistryString(HKEY_CURRENT_USER, key(), "Empty", text, existed));
    EXPECT_TRUE(existed);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(HasValue("Empty"));

    ASSERT_EQ(0, WriteRegistryString(HKEY_CURRENT_USER, key(), "Lang", "Japanese"));
    existed = false;
    EXPECT_EQ(1, TakeRegistryString(HKEY_CURRENT_USER, key(), "Lang", text, existed));
    EXPECT_TRUE(existed);
    EXPECT_EQ(CString("Japanese"), text);
    EXPECT_FALSE(HasValue("Lang"));

    // A zero-length value counts as missing and stays.
    PutRaw("Zero", REG_BINARY, "", 0);
    text = "kept";
    existed = false;
    EXPECT_EQ(0, TakeRegistryString(HKEY_CURRENT_USER, key(), "Zero", text, existed));
    EXPECT_EQ(CString("kept"), text);
    EXPECT_FALSE(existed);
}

TEST_F(RegistryUtilTest, ValuesWithoutNulStillGiveATerminatedText) {
    // Neither value carries a NUL, so the text has to be ended by the stored size, after 6 and 3
    // bytes.
    PutRaw("Binary", REG_BINARY, "abcdef", 6);
    PutRaw("String", REG_SZ, "xyz", 3); // stored without its NUL
    CString text;
    bool existed = false;
    EXPECT_EQ(1, TakeRegistryString(HKEY_CURRENT_USER, key(), "Binary", text, existed));
    EXPECT_TRUE(existed);
    EXPECT_EQ(CString("abcdef"), text);
    EXPECT_FALSE(HasValue("Binary"));

    existed = false;
    EXPECT_EQ(1, TakeRegistryString(HKEY_CURRENT_USER, key(), "String", text, existed));
    EXPECT_TRUE(existed);
    EXPECT_EQ(CString("xyz"), text);
}

} // namespace
