/*
 * Runs the worker functions behind a printer search and a model set-up on the calling thread,
 * against doubles that record what reached them. The search worker turns a map of raw parameter
 * blocks into one device call. The set-up unpacks a package, writes a base ".med" into each
 * model's folder, passes the items to the support folders and reports progress on the way. Its
 * return value tells a cancelled run (1) from one that ran to an end (0), while success or an
 * error code arrives in the separate status, so the tests check both.
 */
#include "device/SetupWorkers.h"

#include "tests/device/FakeNdx.h"
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// A device object that notes what the search was asked for.
class RecordingPrinter : public CCommunicatePrinter {
public:
    RecordingPrinter() : CCommunicatePrinter(fake_ndx::Table()) {}
    // Notes the arguments and then runs the real search, so the codes the tests see are the
    // search's own. firstByte changes just when an address is given, which lets -1 mean that none
    // came.
    int SearchPrinters(CStringArray keys, int portKind, const uint8_t* address,
                       PrinterEntryList* printers) override {
        ++calls;
        kind = portKind;
        hadAddress = address != nullptr;
        if (address)
            firstByte = address[0];
        return CCommunicatePrinter::SearchPrinters(keys, portKind, address, printers);
    }
    int calls = 0, kind = 0, firstByte = -1;
    bool hadAddress = false;
};

// The context holds pointers to the fixture's own members, so a test changes the worker's input by
// changing those members.
class SearchPrintersTest : public testing::Test {
protected:
    void SetUp() override {
        fake_ndx::Reset();
        context.device = &printer;
        context.params = &params;
        context.keys.Add("MODEL");
        context.printers = &found;
    }
    // The map stores bare pointers and owns nothing, so each block is also kept in blocks. Putting
    // a key twice replaces the pointer in the map, while the earlier block stays listed and is
    // freed in TearDown.
    void Put(const char* key, const void* data, size_t size) {
        void* block = std::malloc(size);
        std::memcpy(block, data, size);
        params.SetAt(key, block);
        blocks.push_back(block);
    }
    void TearDown() override {
        for (void* b : blocks)
            std::free(b);
    }
    RecordingPrinter printer;
    CMapStringToPtr params;
    std::vector<void*> blocks;
    PrinterEntryList found;
    SearchPrintersContext context;
};

} // namespace

TEST_F(SearchPrintersTest, WithoutPrinterTypeOrKeysTheDeviceIsNotAsked) {
    // The keys are filled but PRINTER_TYPE is absent; the next call has the type but no keys, and
    // the last has no context at all.
    EXPECT_EQ(SearchPrintersThreadProc(&context), 184u);
    const int32_t local = 1;
    Put("PRINTER_TYPE", &local, 4);
    context.keys.RemoveAll();
    EXPECT_EQ(SearchPrintersThreadProc(&context), 184u);
    EXPECT_EQ(SearchPrintersThreadProc(nullptr), 184u);
    // The search itself also answers 184 to an empty key list, so the call count is what shows
    // that the worker refused by itself.
    EXPECT_EQ(printer.calls, 0);
}

TEST_F(SearchPrintersTest, TheAddressOfThePortKindIsHandedOn) {
    const uint8_t v4[4] = {4, 3, 2, 1};
    uint8_t v6[16] = {6};
    Put("SEARCH_ADDRESS_IPV4", v4, 4);
    Put("SEARCH_ADDRESS_IPV6", v6, 16);
    // Both addresses are in the map for all three kinds, so the kind alone picks: 2 takes the
    // block starting with 4, 3 the one starting with 6, and 1 takes neither.
    struct Case {
        int32_t kind;
        int firstByte;
    } cases[] = {{2, 4}, {3, 6}, {1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Put("PRINTER_TYPE", &c.kind, 4);
        // Without this the last case would still see the 6 left by the kind before it.
        printer.firstByte = -1;
        EXPECT_EQ(SearchPrintersThreadProc(&context), 0u);
        EXPECT_EQ(printer.kind, c.kind);
        EXPECT_EQ(printer.firstByte, c.firstByte);
    }
}

TEST_F(SearchPrintersTest, ANetworkKindWithoutItsAddressReachesTheSearchWithout) {
    const int32_t ipv4 = 2;
    Put("PRINTER_TYPE", &ipv4, 4);
    const uint8_t v6[16] = {};
    Put("SEARCH_ADDRESS_IPV6", v6, 16); // another kind's address is not taken
    EXPECT_EQ(SearchPrintersThreadProc(&context), 184u);
    // One call means the 184 came from the search refusing a null address, not from the worker.
    EXPECT_EQ(printer.calls, 1);
    EXPECT_FALSE(printer.hadAddress);
}

namespace {

// The progress a set-up reported, and a cancel switched on by the test.
struct ProgressLog {
    std::vector<int> percents;
    bool cancel = false;
};
// The progress callback has no parameter for user data, so the running test's log is reached
// through this pointer. It must be set before a set-up runs.
ProgressLog* g_progress = nullptr;

// Returning 0 asks the set-up to stop. The percent is stored first, so the report that was
// answered with a cancel is in the list as well.
int RecordProgress(int percent, const char*, HWND) {
    g_progress->percents.push_back(percent);
    return g_progress->cancel ? 0 : 1;
}

int g_doneResult = -1;
void RecordDone(int result, HWND) {
    g_doneResult = result;
}

class RecordingSupportFolders : public IDriverSupportFolders {
public:
    int UpdateDriverSupportFolders(const std::vector<ArchiveItem>& items) override {
        ++calls;
        itemCount = items.size();
        return answer;
    }
    int calls = 0, answer = 0;
    size_t itemCount = 0;
};

// The package's own extraction, with what the test does to the extracted files after it.
class TestExtractor : public IMediaArchiveExtractor {
public:
    explicit TestExtractor(const std::string& work) : real_(work.c_str()) {}
    // The hook runs after the files are on disk and before the set-up gets control back, which
    // lets a test lock a file or switch on the cancel at exactly that point.
    int ExtractMediaArchive(const char* path, CString* folder,
                            std::vector<ArchiveItem>* items) override {
        const int rc = real_.ExtractMediaArchive(path, folder, items);
        if (after)
            after(*folder);
        return rc;
    }
    std::function<void(const CString& folder)> after;

private:
    FolderArchiveExtractor real_;
};

std::string PrnInfo(const std::string& model, const std::string& header) {
    return InfoFileText(
        {{"DriverName", "Orvik " + model}, {"BaseMEDName", model + ".med"}, {"MEDHeader", header}});
}

// SetUp wires the callbacks and doubles into the context and services, Package builds the input,
// and Run passes the fixture's members as outputs.
class SetupModelsTest : public testing::Test {
protected:
    void SetUp() override {
        g_progress = &progressLog;
        context.ProgressCallback = RecordProgress;
        context.DoneCallback = RecordDone;
        context.dialog = nullptr;
        services.extractor = &extractor;
        services.supportFolders = &support;
        services.uiLanguage = 2;
    }
    // The log is a member of the fixture, so the global must not outlive it.
    void TearDown() override { g_progress = nullptr; }

    // Writes a package of three items: a shared ".med" and one prn_info for each of two models.
    // ALPHA's is fixed and good; the caller supplies BETA's, so a failure there comes after a good
    // first model.
    std::string Package(const std::string& secondPrnInfo, const std::string& name = "setup.amf") {
        const std::string shared = MedFileBuilder().Mit(MitImageBuilder().Build()).Build();
        const std::string bytes = ArchiveBuilder()
                                      .Kind('0')
                                      .Add("common/shared.med", shared)
                                      .Add("ALPHA/prn_info", PrnInfo("ALPHA", "QZWAHEAD"))
                                      .Add("BETA/prn_info", secondPrnInfo)
                                      .Build();
        const std::string path = root + name;
        WriteFileBytes(path, bytes);
        return path;
    }
    int Run(const std::string& path) {
        return SetupModels(path.c_str(), &items, &version, &folder, &status, &context, services);
    }
    bool Exists(const std::string& path) {
        return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    // Must stay declared above extractor, whose initializer uses it; members are initialized in
    // the order of declaration.
    std::string root = MakeScratchFolder("setup");
    ProgressLog progressLog;
    ProgressThreadContext context{};
    TestExtractor extractor{root + "work"};
    RecordingSupportFolders support;
    ModelSetupServices services{};
    std::vector<ArchiveItem> items;
    // The "keep" values and the -1 below show whether a run wrote to its outputs.
    CString version = "keep", folder = "keep";
    int32_t status = -1;
};

} // namespace

TEST_F(SetupModelsTest, EveryModelGetsItsBaseMedAndTheItemsGoToTheCaller) {
    const std::string path = Package(PrnInfo("BETA", "QZWBHEAD"));
    EXPECT_EQ(Run(path), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(progressLog.percents, (std::vector<int>{0, 10, 20, 30}));
    const std::string out = std::string(folder) + "\\";
    ASSERT_TRUE(Exists(out + "ALPHA\\ALPHA.med"));
    // The eight characters at offset 15 are the MEDHeader value of the model's own prn_info, so a
    // mix-up between the two models would show here.
    EXPECT_EQ(ReadFileBytes(out + "ALPHA\\ALPHA.med").substr(15, 8), "QZWAHEAD");
    EXPECT_EQ(ReadFileBytes(out + "BETA\\BETA.med").substr(15, 8), "QZWBHEAD");
    EXPECT_EQ(support.calls, 1);
    EXPECT_EQ(support.itemCount, 3u);
    EXPECT_EQ(items.size(), 3u);
    EXPECT_NE(version, CString("keep"));
}

TEST_F(SetupModelsTest, AnUnreadableSecondPrnInfoFailsBeforeAnyBaseMed) {
    const std::string path = Package(PrnInfo("BETA", "QZWBHEAD"));
    HANDLE held = INVALID_HANDLE_VALUE;
    extractor.after = [&](const CString& out) {
        // A share mode of 0 makes every later open of this file fail until the handle is closed,
        // although extraction has already written it.
        held = CreateFileA((std::string(out) + "\\BETA\\prn_info").c_str(), GENERIC_READ, 0,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    };
    EXPECT_EQ(Run(path), 0);
    CloseHandle(held);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(status, 149);
    EXPECT_EQ(support.calls, 0);
    EXPECT_TRUE(items.empty());
    EXPECT_STREQ(folder, "keep");
    // These are the same reports as in a successful run, so progress does not reveal the failure;
    // status does.
    EXPECT_EQ(progressLog.percents, (std::vector<int>{0, 10, 20, 30}));
    // Neither model's base ".med" was made, not even the first's.
    WIN32_FIND_DATAA data;
    // The extraction folder is the package's file name with an underscore added, below the
    // extractor's work folder.
    HANDLE find = FindFirstFileA((root + "work\\setup.amf_\\ALPHA\\*.med").c_str(), &data);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
}

TEST_F(SetupModelsTest, UnsafeNamesFromAPrnInfoFailTheSetUp) {
    int n = 0;
    const struct {
        // The first base name would climb from BETA into the extraction folder, the second would
        // go down into a subfolder, and the third case puts the climb in the model name instead.
        const char* model;
        const char* base;
    } cases[] = {{"Orvik BETA", "..\\escape.med"},
                 {"Orvik BETA", "sub\\x.med"},
                 {"Orvik ..\\..", "escape.med"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        // A new package name for each case gives it an extraction folder of its own, so files from
        // an earlier case cannot affect the check.
        const std::string name = "unsafe" + std::to_string(++n) + ".amf";
        const std::string path = Package(
            InfoFileText(
                {{"DriverName", c.model}, {"BaseMEDName", c.base}, {"MEDHeader", "QZWBHEAD"}}),
            name);
        EXPECT_EQ(Run(path), 0);
        EXPECT_EQ(status, 149);
        EXPECT_FALSE(Exists(root + "work\\" + name + "_\\escape.med"));
        EXPECT_EQ(support.calls, 0);
    }
}

TEST_F(SetupModelsTest, ACancelDuringTheExtractionEndsAtTheNextReport) {
    const std::string path = Package(PrnInfo("BETA", "QZWBHEAD"));
    extractor.after = [&](const CString&) { progressLog.cancel = true; };
    EXPECT_EQ(Run(path), 1);
    EXPECT_EQ(status, 174);
    // The cancel is on once extraction ends and the first report after that stops the run, so 30
    // is that report and 0, 10 and 20 came before it.
    EXPECT_EQ(progressLog.percents, (std::vector<int>{0, 10, 20, 30}));
    EXPECT_FALSE(Exists(root + "work\\setup.amf_\\ALPHA\\ALPHA.med"));
    EXPECT_EQ(support.calls, 0);
    EXPECT_TRUE(items.empty());
}

TEST_F(SetupModelsTest, TheSupportFoldersCodeEndsTheSetUp) {
    const std::string path = Package(PrnInfo("BETA", "QZWBHEAD"));
    support.answer = 151;
    EXPECT_EQ(Run(path), 0);
    // The double's answer is passed on unchanged as the status, and the items and version are
    // withheld from the caller.
    EXPECT_EQ(status, 151);
    EXPECT_TRUE(items.empty());
    EXPECT_STREQ(version, "keep");
}

TEST_F(SetupModelsTest, TheThreadProcReportsThroughTheDialogsCallbacks) {
    const std::string path = Package(PrnInfo("BETA", "QZWBHEAD"));
    SetupModelsParams params;
    params.packagePath = path.c_str();
    params.services = services;
    context.userData = &params;
    // Reset because the global keeps its value from earlier runs; a 0 afterwards proves that the
    // callback was called.
    g_doneResult = -1;
    EXPECT_EQ(SetupModelsThreadProc(&context), 0u);
    EXPECT_EQ(g_doneResult, 0);
    EXPECT_EQ(params.status, 0);
    EXPECT_EQ(params.items.size(), 3u);

    context.userData = nullptr;
    // Without parameters there is no status field to fill, so the thread's exit code carries the
    // error: 1u << 30 is 0x40000000.
    EXPECT_EQ(SetupModelsThreadProc(&context), 1u << 30);
}
