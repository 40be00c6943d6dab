// The built QRVAgen6.dll: what it exports, its leftovers, calls in one load, and its test
// tool qrvagen-run.exe with the streams and exit code a caller sees.
#include "tests/qrvagen/JobRunner.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>

using namespace qrvagen_test;

namespace {

const std::string kBin = VLR_TEST_BIN_DIR;

struct Library {
    explicit Library(const char* name = "QRVAgen6.dll")
        : module(LoadLibraryExA((kBin + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {}
    HMODULE module;
    ~Library() {
        if (module)
            FreeLibrary(module);
    }
    template <typename T> T Get(const char* name) const {
        return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
};

// The names in the export directory of a loaded module.
std::set<std::string> ExportNames(HMODULE module) {
    const auto* base = reinterpret_cast<const uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::set<std::string> names;
    if (dir.Size == 0)
        return names;
    const auto* exports =
        reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    const auto* nameRvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        names.insert(reinterpret_cast<const char*>(base + nameRvas[i]));
    return names;
}

struct RunResult {
    DWORD exitCode = 0xFFFFFFFF;
    std::string out, err;
};

// The streams of a console program are text streams: each line ends with CR LF.
std::string Lines(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

// Runs qrvagen-run.exe on `cfg` with both streams caught in files of their own (the console
// host may hold a child's handles a moment after it ended).
RunResult RunTool(const JobFolder& folder, const std::string& cfg) {
    static int run = 0;
    ++run;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const std::string outPath = folder.Path("tool" + std::to_string(run) + ".out");
    const std::string errPath = folder.Path("tool" + std::to_string(run) + ".err");
    HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi = {};
    std::string command = "\"" + kBin + "qrvagen-run.exe\" \"" + cfg + "\"";
    RunResult result;
    if (testing_support::StartTestProcess(&command[0], TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                          &si, &pi)) {
        WaitForSingleObject(pi.hProcess, 60000);
        GetExitCodeProcess(pi.hProcess, &result.exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    } else {
        ADD_FAILURE() << "qrvagen-run.exe does not start (" << GetLastError() << ")";
    }
    CloseHandle(out);
    CloseHandle(err);
    result.out = Lines(testing_support::ReadFileBytes(outPath));
    result.err = Lines(testing_support::ReadFileBytes(errPath));
    return result;
}

const std::string kBlock = "[Image]\nColorSpace=2\nNumOfPlanes=3\nCompressionMode=256\n"
                           "PixelDepthR=8\nPixelDepthG=8\nPixelDepthB=8\n"
                           "GraphicResolutionH=300\nGraphicResolutionV=300\n"
                           "ImageFileRGB=\"rgb.tif\"\n";

Bytes SmallRgb() {
    std::vector<Bytes> rows;
    for (int y = 0; y < 5; ++y) {
        Bytes row;
        for (int x = 0; x < 7; ++x)
            for (int c = 0; c < 3; ++c)
                row.push_back(static_cast<uint8_t>(x * 30 + y * 7 + c));
        rows.push_back(row);
    }
    return ChannelTiff(7, rows, 3);
}

} // namespace

TEST(QrvagenDll, ExportsByNameWhatItsCallersMayLookFor) {
    Library library;
    ASSERT_NE(library.module, nullptr) << GetLastError();
    const std::set<std::string> expected = {
        "makeQRVAData",
        "fnqrvagen_lib",
        "nqrvagen_lib",
        "_ZN12Cqrvagen_libC1Ev",   // the default constructor
        "_ZN12Cqrvagen_libC2Ev",   // its base-object form
        "_ZN12Cqrvagen_libaSERKS_" // the copying assignment
    };
    EXPECT_EQ(ExportNames(library.module), expected);
    ASSERT_NE(library.Get<int (*)()>("fnqrvagen_lib"), nullptr);
    EXPECT_EQ(library.Get<int (*)()>("fnqrvagen_lib")(), 42);
    ASSERT_NE(library.Get<int*>("nqrvagen_lib"), nullptr);
    EXPECT_EQ(*library.Get<int*>("nqrvagen_lib"), 0);
}

// Every call starts from the state of a freshly loaded library, whatever the call before it
// did or where it failed.
TEST(QrvagenDll, CallsInOneLoadStartAfresh) {
    Library library;
    const auto make = library.Get<int (*)(const char*)>("makeQRVAData");
    ASSERT_NE(make, nullptr);
    JobFolder folder("dll");
    folder.Put("rgb.tif", SmallRgb());
    folder.PutText("t.tbl", "table");
    const std::string plain = folder.Global() + QrvaVela() + kBlock;
    folder.PutText("plain.cfg", plain);
    // Another version, other attributes, a table file, settings and a second block.
    folder.PutText(
        "other.cfg",
        folder.Global() + "ImageProcessingFile=\"t.tbl\"\n" +
            "[QRVA]\nVersion=2\nJobName=\"Other\"\nJobTime=0\nCOLMode=1\nJobCopies=3\n" +
            "[VELA]\nPrinterResolutionH=300\nPrinterResolutionV=300\n"
            "PaperName=\"A3\"\nPaperOrient=\"SHORTEDGE\"\nBanner=\"ON\"\n"
            "NewPJL=\"X=1\"\nMarginTop=1\nMarginBottom=1\nMarginLeft=1\nMarginRight=1\n" +
            kBlock + "[Image]\nStartingPositionX=5\nImageFileRGB=\"rgb.tif\"\n");
    // A job that fails in its second block, after the first was sent.
    folder.PutText("broken.cfg",
                   folder.Global() + QrvaVela() + kBlock + "[Image]\nImageFileRGB=\"t.tbl\"\n");
    const std::string out = folder.Path("out.prn");
    qg_test::CapturedStreams streams("dll"); // the library's own streams stay the process's
    ASSERT_EQ(make(folder.Path("plain.cfg").c_str()), 0);
    const Bytes first = qg_test::ReadAll(out);
    ASSERT_EQ(make(folder.Path("other.cfg").c_str()), 0);
    EXPECT_NE(qg_test::ReadAll(out), first);
    EXPECT_EQ(make(folder.Path("broken.cfg").c_str()), 1);
    EXPECT_FALSE(FileExists(out));
    ASSERT_EQ(make(folder.Path("plain.cfg").c_str()), 0);
    EXPECT_EQ(qg_test::ReadAll(out), first);
    ASSERT_EQ(make(folder.Path("plain.cfg").c_str()), 0);
    EXPECT_EQ(qg_test::ReadAll(out), first);
    // A relative path is taken from the current folder.
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.Dir().c_str()));
    const int relative = make("plain.cfg");
    SetCurrentDirectoryA(before);
    EXPECT_EQ(relative, 0);
    EXPECT_EQ(qg_test::ReadAll(out), first);
    EXPECT_EQ(make(nullptr), 1);
}

TEST(QrvagenDll, TheToolExitsWithTheResult) {
    JobFolder folder("tool");
    folder.Put("rgb.tif", SmallRgb());
    folder.PutText("good.cfg", folder.Global() + QrvaVela() + kBlock);
    RunResult run = RunTool(folder, folder.Path("good.cfg"));
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_EQ(run.out.find(std::string(70, '-') + "\nThe Parameters you set are...\n"), 0u)
        << run.out;
    ASSERT_GE(run.out.size(), 6u);
    EXPECT_EQ(run.out.substr(run.out.size() - 6), "done.\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(FileExists(folder.Path("out.prn")));
    // A fault: its message on the standard error stream, exit code 1, no job-data file.
    DeleteFileA(folder.Path("out.prn").c_str());
    folder.PutText("bad.cfg", folder.Global() + QrvaVela() + kBlock + "Nonsense=1\n");
    run = RunTool(folder, folder.Path("bad.cfg"));
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.err, "UNKNOWN ITEM!: line 25.\nNonsense=1\n");
    EXPECT_EQ(run.out.find("done."), std::string::npos) << run.out;
    EXPECT_FALSE(FileExists(folder.Path("out.prn")));
}

namespace {

// A 24-bit BMP whose fills of 300 rows span more than a window of the file, of noise, so that
// its job data fills several buffers of the job file while the planes are encoded.
Bytes NoiseRgb(int32_t width, int height) {
    std::vector<Bytes> rows(height);
    uint32_t state = 777;
    for (Bytes& row : rows)
        for (int x = 0; x < 3 * width; ++x) {
            state = state * 1103515245u + 12345u;
            row.push_back(static_cast<uint8_t>(state >> 16));
        }
    return qg_test::BuildBmp(width, rows, 24);
}

DWORD WINAPI FreeLibraryThread(void* module) {
    return FreeLibrary(static_cast<HMODULE>(module)) ? 0 : 1;
}

} // namespace

// A job ended by a failure of memory at each of its large allocations in turn (the window of a
// reader, a raster buffer, a buffer of the job file while the planes are encoded on their
// helpers): makeQRVAData returns 1, and the library then unloads. No thread of the job is left
// for its static destructors to join under the loader lock, which would hang FreeLibrary.
TEST(QrvagenDll, UnloadsAfterAJobEndedByAFailureOfMemory) {
    JobFolder folder("dllmem");
    folder.Put("noise.bmp", NoiseRgb(1500, 600));
    std::string block = kBlock;
    block.replace(block.find("rgb.tif"), 7, "noise.bmp");
    folder.PutText("noise.cfg", folder.Global() + QrvaVela() + block);
    const std::string cfg = folder.Path("noise.cfg");
    const uint64_t large = uint64_t(1) << 20;
    uint64_t allocations = 0;
    {
        Library library("QRVAgen6-failing.dll");
        ASSERT_NE(library.module, nullptr) << GetLastError();
        library.Get<void (*)(uint64_t, uint64_t)>("QrvagenTest_FailAllocation")(0, large);
        ASSERT_EQ(library.Get<int (*)(const char*)>("makeQRVAData")(cfg.c_str()), 0);
        allocations = library.Get<uint64_t (*)()>("QrvagenTest_AllocationsCounted")();
    }
    ASSERT_GE(allocations, 4u);
    int failed = 0;
    for (uint64_t n = 1; n <= allocations; ++n) {
        SCOPED_TRACE("large allocation " + std::to_string(n));
        Library library("QRVAgen6-failing.dll");
        ASSERT_NE(library.module, nullptr);
        library.Get<void (*)(uint64_t, uint64_t)>("QrvagenTest_FailAllocation")(n, large);
        const int status = library.Get<int (*)(const char*)>("makeQRVAData")(cfg.c_str());
        if (library.Get<int (*)()>("QrvagenTest_AllocationFailed")() && status == 1) {
            ++failed;
            EXPECT_FALSE(FileExists(folder.Path("out.prn")));
        }
        HANDLE thread = CreateThread(nullptr, 0, FreeLibraryThread, library.module, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        library.module = nullptr;
        if (WaitForSingleObject(thread, 30000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "FreeLibrary does not return";
            std::fflush(nullptr);
            TerminateProcess(GetCurrentProcess(), 3); // the loader lock is held for good
        }
        CloseHandle(thread);
    }
    EXPECT_GT(failed, 0);
}
