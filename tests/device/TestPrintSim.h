// Test-print sets against a printer-sim process of the test's own, with the fake clock of the
// seam recorder: a ready printer with roll paper, a base CLIP file with the first job's
// medium, a reference CLIP file with the level media, and an image of the operator's own.
// Whatever job-data generator lies beside the test program is the one the set runs.
#pragma once

#include "device/TestPrint.h"

#include "tests/support/MediaFileBuilders.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPrintFixtures.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace testing_support {

// The bar positions the worker gave, and whether the main window was enabled at each.
class RecordingProgress : public IConnectionProgress {
public:
    void SetProgressPos(int percent) override {
        positions.push_back(percent);
        if (mainWindow)
            enabled.push_back(IsWindowEnabled(mainWindow) != FALSE);
    }
    int GetProgressPos() override { return positions.empty() ? 0 : positions.back(); }
    void SetProgressText(const char*) override {}
    std::vector<int> positions;
    std::vector<bool> enabled;
    HWND mainWindow = nullptr;
};

class TestPrintSimTest : public testing::Test {
public:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            sim_.Start(MitImageBuilder().Build(), "State=0x00060000\r\nTrays=201:1:39321\r\n"));
        // The starter opens the admin session before the worker runs.
        ASSERT_NO_FATAL_FAILURE(sim_.Connect());
        folder_ = MakeScratchFolder("tprint");
        baseClip_ = folder_ + "base.cip";
        referenceClip_ = folder_ + "reference.cip";
        WriteFileBytes(baseClip_, BuildTestPrintClip({{0x0010}, {0x0020, 0x20001}}));
        std::vector<TestPrintClipMedium> levels;
        for (uint16_t id :
             {0x0501, 0x0502, 0x0503, 0x0504, 0x0505, 0x0511, 0x0512, 0x0513, 0x0514, 0x0515})
            levels.push_back({id});
        WriteFileBytes(referenceClip_, BuildTestPrintClip(levels));
        image_ = folder_ + "own.tif";
        WriteFileBytes(image_, TestPrintImage(60, 30, 100));
        log_ = folder_ + "generator.log";
        SetEnvironmentVariableA("VLR_STANDIN_GENERATOR_LOG", log_.c_str());
        SetEnvironmentVariableA("VLR_STANDIN_GENERATOR", nullptr);

        info_.SetValue("RollTrayWidth_Min", "100");
        info_.SetValue("RollTrayWidth_Max", "100000");
        info_.SetValue("RollTrayHeight_Min", "100");
        info_.SetValue("RollTrayHeight_Max", "100000");

        medium_.mediaId = 3;
        medium_.mediumType = 0x9999;
        medium_.fileCaption = 1;
        medium_.imagePath = image_.c_str();
        medium_.trayAlias = 201;
        medium_.marginFlag = 0;

        set_.firstJob = 1;
        set_.quality = 1;
        set_.priority = 4;
        set_.clipPath = baseClip_.c_str();
        set_.baseMediaId = 0x0010;
        set_.referenceClipPath = referenceClip_.c_str();
        set_.baseLevel = 5;
        set_.resolution = 300;
        tempBefore_ = TempFiles();
    }

    void TearDown() override {
        SetEnvironmentVariableA("VLR_STANDIN_GENERATOR_LOG", nullptr);
        SetEnvironmentVariableA("VLR_STANDIN_GENERATOR", nullptr);
    }

    TestPrintTarget Target() { return {&sim_.Device(), &info_}; }
    // The set's result; failure_ gets why it failed.
    int Run() {
        return RunTestPrintSet(Target(), medium_, set_, "Low", "Strong", &progress_, &failure_);
    }

    std::vector<std::string> Jobs() {
        std::vector<std::string> jobs;
        for (uint32_t i = 0, n = sim_.JobCount(); i < n; ++i)
            jobs.push_back(sim_.JobBytes(i));
        return jobs;
    }
    // How often the generator ran.
    int GeneratorCalls() {
        const std::string text = ReadFileBytes(log_);
        int n = 0;
        for (char c : text)
            n += c == '\n';
        return n;
    }
    // The files of the process's temporary folder (folders left out).
    std::set<std::string> TempFiles() {
        std::set<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((ProcessTempFolder() + "*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.insert(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return names;
    }
    bool InTemp(const char* name) {
        return GetFileAttributesA((ProcessTempFolder() + name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    SeamRecorder seams_; // the fake clock: the job wait's pauses pass at once
    SimHarness sim_;
    std::string folder_, baseClip_, referenceClip_, image_, log_;
    c_printer_info info_;
    TestPrintMediumSettings medium_;
    TestPrintSetParams set_;
    RecordingProgress progress_;
    TestPrintFailure failure_;
    std::set<std::string> tempBefore_;
};

} // namespace testing_support
