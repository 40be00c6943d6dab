// "scripts/demo again" without a display: VLR.exe started once more on the program folder and
// the printer that the last run of the demo left (VLR_DEMO_DIR), as a restart finds them,
// after a send that failed for example. printer-sim takes up its state file again; every
// message box and the start page are shot into build/demo/Again/ and the boxes' texts printed,
// each box answered with OK; from the start page it goes to the printer's media list (where a
// printer behind its files is told) and back, the program is closed on its start page and the
// printer's table printed. No CTest test: it needs what a run of the demo left.
#include "tests/demo/DemoClient.h"
#include "tests/demo/DemoFolder.h"

#include "tests/support/PrinterQueue.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/RoadWizard.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestResources.h"
#include "tests/support/TempFolder.h"

#include "device/SpoolerControl.h"
#include "resources/ResourceIds.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace testing_support;

namespace {

TEST(DemoAgain, TheProgramStartsOnTheFolderAndPrinterTheLastRunLeft) {
    char given[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableA("VLR_DEMO_DIR", given, sizeof given), 0u)
        << "VLR_DEMO_DIR names the demo's folder";
    std::string demo = given;
    if (demo.back() != '\\')
        demo += '\\';
    const std::string program = demo + "program\\";
    const std::string sim = demo + "sim\\";
    ASSERT_NE(GetFileAttributesA((program + "VLR.exe").c_str()), INVALID_FILE_ATTRIBUTES)
        << "no program folder: run scripts/demo first";
    ASSERT_NE(GetFileAttributesA((sim + "state.ini").c_str()), INVALID_FILE_ATTRIBUTES)
        << "no printer state: run scripts/demo first";

    ProgramResources resources; // the page captions the harness compares
    DisplayFocusLock focus;
    NetStartService("Spooler");
    ASSERT_TRUE(InstallPrinterQueue(kDemoQueue, kDemoDriver));
    SimProcess printer;
    ASSERT_NO_FATAL_FAILURE(printer.Start(sim, sim + "state.ini"));
    const std::string port = std::to_string(printer.Port());
    WriteFileBytes(program + "ovwndx6.ini", "[Network]\r\nPort=" + port + "\r\n[Queues]\r\n" +
                                                kDemoQueue + "=127.0.0.1," + port + "," +
                                                kDemoQueue + "\r\n");
    const std::string temp = MakeScratchFolder("demotemp");
    const std::string shots = demo + "Again\\";
    {
        RoadProgram vlr(program, temp, shots, "", demo + "generator.log");
        // What start-up shows before the start page, then the start page and its notice.
        std::string text;
        const DWORD start = GetTickCount();
        while (!vlr.WaitForPage(IDD_PAGE_TOP, 500)) {
            ASSERT_TRUE(vlr.Started());
            ASSERT_LT(GetTickCount() - start, 120000u) << "no start page in two minutes";
            if (vlr.MessageBoxUp(&text)) {
                std::printf("demo: VLR.exe says: %s\n", text.c_str());
                vlr.AnswerMessageBox(0);
            } else if (vlr.WaitForExit(0) != 999) {
                FAIL() << "VLR.exe ended before its start page";
            }
        }
        if (HWND notice = vlr.WaitForDialog(IDOK, 15000)) {
            vlr.ClickIn(notice, IDOK);
            EXPECT_TRUE(vlr.WaitUntilGone(notice));
        }
        std::printf("demo: VLR.exe came up on its start page\n");
        // The printer's media list, as an operator would look at it after a send that failed:
        // what the program says of a printer behind its files comes on the way.
        vlr.Click(IDC_TOP_EDIT_MEDIA_LIST);
        ASSERT_TRUE(vlr.WaitForPage(IDD_PAGE_PRINTER_SELECT)) << vlr.AnswerMessageBox(0);
        vlr.Click(IDC_SELECT_NEXT);
        for (const std::string& said : AnswerUntil(vlr, IDD_PAGE_EDIT_MEDIA_LIST))
            std::printf("demo: VLR.exe says: %s\n", said.c_str());
        std::printf("demo: VLR.exe shows the printer's media list; closed\n");
        vlr.Click(IDC_MEDIA_LIST_CANCEL);
        for (const std::string& said : AnswerUntil(vlr, IDD_PAGE_TOP))
            std::printf("demo: VLR.exe says: %s\n", said.c_str());
        vlr.Click(IDC_TOP_CANCEL);
        EXPECT_EQ(vlr.WaitForExit(), 0u) << vlr.AnswerMessageBox(0);
    }
    unsigned code = 999;
    const std::string view = DemoPrinterView(printer.Port(), temp, &code);
    EXPECT_EQ(code, 0u) << view;
    std::printf("demo: the printer \"%s\" holds:\n%s", kDemoQueue, view.c_str());
    RemovePrinterQueue(kDemoQueue);
}

} // namespace
