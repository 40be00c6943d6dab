// The IPv6 address edit over a real edit control: which texts are usable addresses, the
// groups read from them, and the text shown for an address.
#include "tests/support/ControlHost.h"
#include "tests/support/TestResources.h"
#include "tests/support/resources/TestResourceIds.h"
#include "ui/controls/IPv6Edit.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using testing_support::ControlHostDialog;
using testing_support::TestResources;

namespace {

using Groups = std::array<unsigned short, CIPv6Edit::kGroupCount>;

class IPv6Edit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Open());
        // The control under test takes over the dialog's own edit window, so texts pass through
        // real window text in both directions.
        ASSERT_TRUE(edit.SubclassDlgItem(IDC_TEST_ADDRESS, &host));
    }
    void TearDown() override { host.DestroyWindow(); }
    // Puts the text in the control and reads the groups back from there. The control keeps the
    // text afterwards, which lets a test go on to ask IsValidAddress about it.
    Groups Parse(const char* text) {
        edit.SetWindowText(text);
        Groups groups;
        // The filler shows a group that ParseGroups leaves unwritten, which zeros would hide.
        groups.fill(0xEEEE);
        edit.ParseGroups(groups.data());
        return groups;
    }
    std::string Shown() {
        CString text;
        edit.GetWindowText(text);
        return text.str();
    }

    // Declared first, so it is destroyed last, after the dialog and the control.
    TestResources resources;
    ControlHostDialog host;
    CIPv6Edit edit;
};

TEST_F(IPv6Edit, ValidTextsAndTheirGroups) {
    // The "::" stands for as many zero groups as are lacking: six in "fe80::2", one in
    // "1::2:3:4:5:6:7". A single leading colon counts as an empty first group of 0, and blanks
    // around the colons are passed over.
    struct Case {
        const char* text;
        Groups groups;
    } cases[] = {
        {"::1", {0, 0, 0, 0, 0, 0, 0, 1}},
        {"fe80::2", {0xfe80, 0, 0, 0, 0, 0, 0, 2}},
        {"1:2:3:4:5:6::", {1, 2, 3, 4, 5, 6, 0, 0}},
        {":1:2:3:4:5:6:7", {0, 1, 2, 3, 4, 5, 6, 7}},
        {"::", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"1:2:3:4:5:6:7:8", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"1234::1", {0x1234, 0, 0, 0, 0, 0, 0, 1}},
        {"1 :: 2", {1, 0, 0, 0, 0, 0, 0, 2}},
        {"2001:DB8:0:0:8:800:200C:417A", {0x2001, 0xdb8, 0, 0, 8, 0x800, 0x200c, 0x417a}},
        {"1::2:3:4:5:6:7", {1, 0, 2, 3, 4, 5, 6, 7}},
        {"ab:cd::ef:12", {0xab, 0xcd, 0, 0, 0, 0, 0xef, 0x12}},
    };
    for (const Case& c : cases) {
        // Parse has to come first, as IsValidAddress judges the text it left in the control.
        EXPECT_EQ(Parse(c.text), c.groups) << c.text;
        EXPECT_EQ(edit.IsValidAddress(), 1) << c.text;
    }
}

TEST_F(IPv6Edit, InvalidTexts) {
    // The single trailing colon is refused although the single leading one in ":1:2:3:4:5:6:7" is
    // accepted, so the two ends are not treated alike.
    const char* texts[] = {
        "1:2:3:4:5:6:7",     // too few groups without "::"
        "1:2:3:4:5:6:7:8:9", // eight colons
        "1::2::3",           // two "::"
        "1:::2",             // three colons in a row
        "12345::1",          // five digits
        "::ffff:1.2.3.4",    // embedded IPv4 notation
        "1:2:3:4:5:6:7:",    // a single trailing colon
        "1:2",               // one colon
        "",                  // nothing
        "g::1",              // not hexadecimal
        "1::2:3:4:5:6:7:8",  // eight colons with "::"
    };
    for (const char* text : texts) {
        edit.SetWindowText(text);
        EXPECT_EQ(edit.IsValidAddress(), 0) << text;
    }
}

TEST_F(IPv6Edit, GroupCheck) {
    // An empty group passes, as do one to four hexadecimal digits in either case.
    EXPECT_EQ(edit.IsValidGroup(""), 1);
    EXPECT_EQ(edit.IsValidGroup("09af"), 1);
    EXPECT_EQ(edit.IsValidGroup("FFFF"), 1);
    EXPECT_EQ(edit.IsValidGroup("12345"), 0);
    EXPECT_EQ(edit.IsValidGroup("0x1"), 0);
    EXPECT_EQ(edit.IsValidGroup("g"), 0);
    // A blank fails here although "1 :: 2" is a usable address, so the blanks there are not let
    // through by this check.
    EXPECT_EQ(edit.IsValidGroup(" 1"), 0);
}

TEST_F(IPv6Edit, AddressShownUncompressedAndReadBack) {
    const Groups address = {0x2001, 0x0DB8, 0, 0, 0, 0, 0, 1};
    edit.SetAddress(address.data());
    // Groups are shown in lower case without leading zeros, 0x0DB8 as "db8", and a run of zeros is
    // not shortened to "::".
    EXPECT_EQ(Shown(), "2001:db8:0:0:0:0:0:1");
    Groups read;
    read.fill(0xEEEE);
    edit.GetAddress(read.data());
    EXPECT_EQ(read, address);
    edit.SetAddressGroups(0, 0, 0, 0, 0, 0, 0, 0);
    // An address of zeros is still written out in full, neither left empty nor shown as "::".
    EXPECT_EQ(Shown(), "0:0:0:0:0:0:0:0");
    edit.SetAddressGroups(0xffff, 0xABCD, 1, 0x10, 0x100, 0x1000, 2, 3);
    EXPECT_EQ(Shown(), "ffff:abcd:1:10:100:1000:2:3");
}

} // namespace
