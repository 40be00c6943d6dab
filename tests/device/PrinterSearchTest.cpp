// The printer search: the search records byte for byte, the model-name prefix rule, names
// that fill the whole buffer, and connecting to a listed printer.
#include "device/CommunicatePrinter.h"

#include "tests/device/FakeNdx.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using testing::ElementsAre;

namespace {

// Reset comes first because the double's state is shared between tests. Taking mark last leaves
// anything logged while the printer is built in front of it, so LogFrom(mark) starts with the
// test's own calls.
class PrinterSearchTest : public testing::Test {
protected:
    void SetUp() override {
        fake_ndx::Reset();
        printer.reset(new CCommunicatePrinter(fake_ndx::Table()));
        mark = fake_ndx::S().log.size();
    }
    // Returns the first match after mark, or an empty string when no list was created. A test with
    // several searches has to move mark before each one, or it would be handed the earlier
    // search's line again.
    std::string ListCreateLine() {
        for (const std::string& line : fake_ndx::LogFrom(mark)) {
            if (line.rfind("PrinterListCreate", 0) == 0)
                return line;
        }
        return "";
    }
    static CStringArray Keys(std::initializer_list<const char*> keys) {
        CStringArray a;
        for (const char* k : keys)
            a.Add(k);
        return a;
    }

    std::unique_ptr<CCommunicatePrinter> printer;
    size_t mark = 0;
};

TEST_F(PrinterSearchTest, SearchRecordsByPortKind) {
    const uint8_t ipv4[4] = {192, 168, 0, 5};
    // 2001:db8::1 as eight groups, each low byte first.
    const uint8_t ipv6[16] = {0x01, 0x20, 0xb8, 0x0d, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00};
    PrinterEntryList found;
    EXPECT_EQ(0, printer->SearchPrinters(Keys({"M"}), 2, ipv4, &found));
    // The record is two four-byte values, low byte first (b80b0000 is 3000, 01000000 is 1), then
    // the address in the order given: 192, 168, 0, 5 becomes c0 a8 00 05.
    EXPECT_EQ("PrinterListCreate TCPIP b80b000001000000c0a80005", ListCreateLine());
    mark = fake_ndx::S().log.size();
    EXPECT_EQ(0, printer->SearchPrinters(Keys({"M"}), 3, ipv6, &found));
    // The same eight leading bytes, but here each address pair is swapped: 01 20 b8 0d goes in and
    // 20 01 0d b8 comes out.
    EXPECT_EQ("PrinterListCreate TCPIP_V6 b80b00000100000020010db8000000000000000000000001",
              ListCreateLine());
    mark = fake_ndx::S().log.size();
    EXPECT_EQ(0, printer->SearchPrinters(Keys({"M"}), 1, nullptr, &found));
    EXPECT_EQ("PrinterListCreate Local null", ListCreateLine());
}

TEST_F(PrinterSearchTest, ModelNameIsTheFirstKeyTheNameBeginsWith) {
    fake_ndx::S().listed = {"ABC", "XYZ", "B-AB"};
    const uint8_t ipv4[4] = {10, 1, 2, 3};
    PrinterEntryList found;
    ASSERT_EQ(0, printer->SearchPrinters(Keys({"A", "AB"}), 2, ipv4, &found));
    ASSERT_EQ(3, found.GetSize());
    EXPECT_STREQ("ABC", found[0].name);
    // Key order decides, not length: "AB" also begins "ABC", but "A" was added first.
    EXPECT_STREQ("A", found[0].modelName);
    EXPECT_STREQ("", found[1].modelName); // listed all the same
    EXPECT_STREQ("", found[2].modelName); // a key inside the name does not count
    EXPECT_EQ(2, found[0].portKind);
    EXPECT_EQ(3, found[0].ipv4[3]);
    EXPECT_STREQ("", found[0].driverName);
    EXPECT_THAT(fake_ndx::LogFrom(mark),
                testing::IsSupersetOf({"SearchKeyListAppend A", "SearchKeyListAppend AB"}));
    // Nothing of the library's stays alive while found is still in use, so the entries cannot
    // depend on the lists they were read from.
    EXPECT_TRUE(fake_ndx::S().liveAddresses.empty());
    EXPECT_EQ(0, fake_ndx::S().liveKeyLists);
    EXPECT_EQ(0, fake_ndx::S().livePrinterLists);
}

TEST_F(PrinterSearchTest, RefusalsAndAFailedLastName) {
    PrinterEntryList found;
    PrinterEntry old;
    old.name = "old";
    found.Add(old);
    // The four refusals are a missing address for kinds 2 and 3, an empty key list and a null
    // result list. Each returns before the caller's list is touched, so "old" survives.
    EXPECT_EQ(184, printer->SearchPrinters(Keys({"M"}), 2, nullptr, &found));
    EXPECT_EQ(184, printer->SearchPrinters(Keys({"M"}), 3, nullptr, &found));
    EXPECT_EQ(184, printer->SearchPrinters(Keys({}), 1, nullptr, &found));
    EXPECT_EQ(184, printer->SearchPrinters(Keys({"M"}), 1, nullptr, nullptr));
    ASSERT_EQ(1, found.GetSize());
    EXPECT_STREQ("old", found[0].name);

    fake_ndx::S().listed = {"M1", "M2"};
    fake_ndx::S().failingIndexes = {1};
    // Index 1 is the second name. The search reports 190 yet keeps what it had read: "old" is gone
    // and "M1" stands alone.
    EXPECT_EQ(190, printer->SearchPrinters(Keys({"M"}), 1, nullptr, &found));
    ASSERT_EQ(1, found.GetSize());
    EXPECT_STREQ("M1", found[0].name);

    fake_ndx::S().failures["PrinterListCreate Local null"] = 5;
    EXPECT_EQ(190, printer->SearchPrinters(Keys({"M"}), 1, nullptr, &found));
    fake_ndx::S().failures["SearchKeyListAppend M"] = 5;
    EXPECT_EQ(190, printer->SearchPrinters(Keys({"M"}), 1, nullptr, &found));
    // The key list must be released on the failing paths too.
    EXPECT_EQ(0, fake_ndx::S().liveKeyLists);
}

TEST_F(PrinterSearchTest, NameFillingTheWholeBufferIsNotReadBeyondIt) {
    // The name is 20 characters longer than the buffer, so the expected length is exactly the
    // buffer size and the copy has to be bounded by that size, not by a terminator.
    fake_ndx::S().listed = {std::string(kNdxPrinterNameSize + 20, 'N')};
    PrinterEntryList found;
    ASSERT_EQ(0, printer->SearchPrinters(Keys({"N"}), 1, nullptr, &found));
    ASSERT_EQ(1, found.GetSize());
    EXPECT_EQ(static_cast<int>(kNdxPrinterNameSize), found[0].name.GetLength());
}

TEST_F(PrinterSearchTest, ConnectBySearchKeepsOnlyTheNamedPrinter) {
    fake_ndx::S().listed = {"Model X a", "Model X b"};
    EXPECT_EQ(0, printer->ConnectBySearch("Model X", 1, nullptr, "Model X b"));
    EXPECT_TRUE(printer->HasAddress());
    EXPECT_STREQ("Model X b", printer->GetPrinterName());
    // The search listed two printers, so the address of the one not chosen must have been
    // released.
    EXPECT_EQ(1u, fake_ndx::S().liveAddresses.size());

    // A null name leaves the connection as it was; an unknown one disconnects.
    EXPECT_EQ(184, printer->ConnectBySearch("Model X", 1, nullptr, nullptr));
    EXPECT_TRUE(printer->HasAddress());
    // "Model X" begins both listed names but equals neither; the printer name has to match in
    // full.
    EXPECT_EQ(151, printer->ConnectBySearch("Model X", 1, nullptr, "Model X"));
    EXPECT_FALSE(printer->HasAddress());
    EXPECT_STREQ("", printer->GetPrinterName());
    EXPECT_TRUE(fake_ndx::S().liveAddresses.empty());
    EXPECT_EQ(0, fake_ndx::S().livePrinterLists);
    // "Model X a" is still listed, so it is the null first argument that yields no address.
    EXPECT_EQ(nullptr, printer->FindPrinterAddress(nullptr, 1, nullptr, "Model X a"));
}

} // namespace
