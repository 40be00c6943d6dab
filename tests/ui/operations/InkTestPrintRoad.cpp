// The ink test print end to end: RunInkTestPrint with the program's own dialogs, driven by
// the clicks a user makes, the built QRVAgen6.dll beside this program, and a printer-sim
// process. Each job the printer receives is decoded from the formats: its tables, its PJL
// paper size and margins, and the planes of each image block, which must be those of the
// TIFF files the program makes of the chart and the captions at the job's resolution. The
// decoded planes are kept as PNG files in the test output folder for people to look at.
#include "ui/operations/InkTestPrint.h"

#include "tests/support/JobDecoding.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPrintFixtures.h"
#include "tests/support/TiffReader.h"
#include "tests/ui/dialogs/TestPrintApp.h"

#include "device/CaptionBitmap.h"
#include "device/GdiTiff.h"
#include "device/TestPrint.h"
#include "app/TestPrintLayout.h"
#include "base/CodeTables.h"

#include "base/ProgramFolders.h"
#include "resources/ResourceIds.h"

#include <objidl.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

constexpr int kDpi = 300;
constexpr int kChosenLevel = 3;

std::string Text(UINT id) {
    return LoadedText(id);
}

std::string ControlText(HWND window, int id) {
    char text[512] = {};
    GetDlgItemTextA(window, id, text, sizeof text);
    return text;
}

std::string WindowText(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

void Click(HWND dialog, int id) {
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// What the operator does in the dialogs, played from a timer of the thread that runs them,
// and what the dialogs and the progress window showed.
struct Operator {
    bool ownImage = false;
    std::string imagePath;
    bool prepared = false, progressSeen = false, levelChosen = false;
    std::string title, progressCaption, progressText;
    std::vector<std::string> levelTexts;
};
Operator* g_operator = nullptr;

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (IsWindowVisible(window) && std::string(name) == "#32770")
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

void CALLBACK OnOperatorTimer(HWND, UINT, UINT_PTR, DWORD) {
    Operator& op = *g_operator;
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows) {
        if (!op.prepared && GetDlgItem(window, IDC_PREPARE_START)) {
            op.prepared = true;
            op.title = ControlText(window, IDC_PREPARE_TITLE);
            // The base medium's colour data and level 3 only.
            for (int id : {IDC_PATTERN_BIT1, IDC_PATTERN_BIT2, IDC_PATTERN_BIT4, IDC_PATTERN_BIT5})
                Click(window, id);
            HWND resolutions = GetDlgItem(window, IDC_PRINT_RESOLUTION);
            const std::string item = "Draft (300 dpi)";
            const LRESULT at =
                SendMessageA(resolutions, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(item.c_str()));
            SendMessageA(resolutions, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
            if (op.ownImage) {
                Click(window, IDC_OWN_IMAGE);
                SetDlgItemTextA(window, IDC_IMAGE_PATH, op.imagePath.c_str());
            }
            Click(window, IDC_PREPARE_START); // the paper notice answers OK
        } else if (!op.progressSeen && GetDlgItem(window, IDC_PROGRESS_BAR)) {
            op.progressSeen = true;
            op.progressCaption = WindowText(window);
            op.progressText = ControlText(window, IDC_PROGRESS_TEXT);
        } else if (!op.levelChosen && GetDlgItem(window, IDC_LEVEL_FIRST)) {
            op.levelChosen = true;
            for (int id = IDC_LEVEL_FIRST; id <= IDC_LEVEL_LAST; ++id)
                op.levelTexts.push_back(ControlText(window, id));
            Click(window, IDC_LEVEL_FIRST + kChosenLevel);
            Click(window, IDOK);
        }
    }
}

// The channels of an 8-bit RGB TIFF as planes of rows.
std::vector<std::vector<qg_test::Bytes>> Planes(const TiffImage& image) {
    std::vector<std::vector<qg_test::Bytes>> planes(3);
    for (const auto& row : image.rows)
        for (int p = 0; p < 3; ++p) {
            qg_test::Bytes plane;
            for (size_t x = p; x < row.size(); x += 3)
                plane.push_back(row[x]);
            planes[p].push_back(plane);
        }
    return planes;
}

// Decoded rows as a PNG file, through GDI+ (a session must be open).
void SavePng(const std::string& path, const qg_test::RasterPrinter& printer, size_t width,
             size_t height) {
    const size_t stride = (width * 3 + 3) & ~size_t{3};
    std::vector<uint8_t> pixels(stride * height, 0xFF);
    for (size_t y = 0; y < height && y < printer.rows.size(); ++y)
        for (size_t x = 0; x < width; ++x)
            for (int p = 0; p < 3; ++p) // BGR in the bitmap, R G B planes in the job
                if (p < static_cast<int>(printer.rows[y].size()) && x < printer.rows[y][p].size())
                    pixels[y * stride + x * 3 + (2 - p)] = printer.rows[y][p][x];
    using namespace Gdiplus::DllExports;
    Gdiplus::GpBitmap* bitmap = nullptr;
    CLSID png;
    if (CGdi_Tiff::GetEncoderClsid(L"image/png", &png) < 0 ||
        GdipCreateBitmapFromScan0(static_cast<INT>(width), static_cast<INT>(height),
                                  static_cast<INT>(stride), PixelFormat24bppRGB, pixels.data(),
                                  &bitmap) != Gdiplus::Ok)
        return;
    GdipSaveImageToFile(bitmap, CStringW(path.c_str()), &png, nullptr);
    GdipDisposeImage(bitmap);
}

// The "@PJL SET name=" value of the stream, or -1.
int PjlValue(const std::string& stream, const std::string& name) {
    const std::string key = "@PJL SET " + name + "=";
    const size_t at = stream.find(key);
    return at == std::string::npos ? -1 : std::atoi(stream.c_str() + at + key.size());
}

class InkTestPrintRoad : public testing::Test {
protected:
    void SetUp() override {
        const std::string generator = std::string(VLR_TEST_BIN_DIR) + kJobDataGeneratorFile;
        if (GetFileAttributesA(generator.c_str()) == INVALID_FILE_ATTRIBUTES)
            GTEST_SKIP() << "the job-data generator " << kJobDataGeneratorFile
                         << " is not built in the program folder";
        ASSERT_NE(
            GetFileAttributesA((ProgramFolderFiles::Folder() + kJobDataGeneratorFile).c_str()),
            INVALID_FILE_ATTRIBUTES)
            << "the generator is copied beside this program";
        // The jobs stay listed for two polls: the wait sees them, then sees them gone.
        ASSERT_NO_FATAL_FAILURE(sim_.Start(MitImageBuilder().Build(),
                                           "State=0x00060000\r\nTrays=201:1:39321\r\n"
                                           "Custom=1,1,2,0,0,0,0,3\r\nJobPolls=2\r\n"));
        printer_.reset(new CCommunicatePrinter(sim_.Api()));
        ASSERT_EQ(printer_->ConnectByAddress(kSimQueue), 0);
        ASSERT_NO_FATAL_FAILURE(app_.Set(BuildTestPrintClip({{0x0010, 0x4001}}), 0x0010, 201,
                                         {{"RollTrayWidth_Min", "100"},
                                          {"RollTrayWidth_Max", "90000"},
                                          {"RollTrayHeight_Min", "100"},
                                          {"RollTrayHeight_Max", "90000"}}));
        app_.app.printer = printer_.get();
        app_.SetReferenceClip({{0x0303}});
        app_.SetPrintedUserMedium();
        output_ = std::string(VLR_TEST_RES_DIR) + "InkTestPrint\\";
        CreateDirectoryA(output_.c_str(), nullptr);
        folder_ = MakeScratchFolder("road");
    }

    // The print, as the operator makes it on the ink-quantity page.
    void Print(Operator& op) {
        headHeight_ = app_.app.GetUserMedia()->headHeightText.str();
        adsorption_ = app_.app.GetUserMedia()->adsorptionText.str();
        g_operator = &op;
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, OnOperatorTimer);
        CModalTestPrintDialogs dialogs; // the program's own
        result_ = RunInkTestPrint(&level_, app_.app, dialogs);
        KillTimer(nullptr, timer);
        g_operator = nullptr;
    }

    // The TIFF the program makes of a source at the job's resolution, read back.
    TiffImage Converted(const std::string& source, const std::string& name) {
        CGdi_Tiff gdi;
        const std::string target = folder_ + name + ".tiff";
        EXPECT_EQ(gdi.SaveImageAsTiff(kDpi, kDpi, source.c_str(), target.c_str()), 1) << name;
        return ReadTiffFile(target);
    }
    TiffImage Caption(const std::string& text, const std::string& name) {
        const std::string bmp = folder_ + name + ".bmp";
        EXPECT_TRUE(WriteTextBitmap(bmp.c_str(), text.c_str(), kCaptionBlack, 600));
        return Converted(bmp, name);
    }
    static std::string Labelled(UINT label, const std::string& value) {
        return Text(label) + " : " + value;
    }

    // One received job against what the program must have sent for it.
    void CheckJob(const std::string& job, uint16_t tablesOf, int level, const std::string& image,
                  bool fileCaption, int marginTop, int marginBottom, const std::string& name) {
        SCOPED_TRACE(name);
        bool whole = false;
        const std::vector<qg_test::Packet> packets =
            qg_test::SplitPackets(qg_test::ToBytes(job), &whole);
        ASSERT_TRUE(whole) << "the job is whole QRVA packets";
        const std::string stream = qg_test::VelaStream(packets);

        // The six tables, in the order the parameter file names them.
        size_t at = stream.find("\033%0A\033E");
        ASSERT_NE(at, std::string::npos);
        at += 6;
        const std::string tables[6] = {TestPrintTableText("colour conversion", tablesOf),
                                       TestPrintTableText("ED", tablesOf),
                                       TestPrintTableText("index", tablesOf),
                                       kTestPrintInputGamma,
                                       TestPrintTableText("o_gamma", tablesOf),
                                       TestPrintTableText("Res", tablesOf)};
        for (const std::string& table : tables) {
            const std::string command = "\033$b" + std::to_string(table.size()) + "W";
            ASSERT_EQ(stream.compare(at, command.size(), command), 0) << table;
            at += command.size();
            EXPECT_EQ(stream.substr(at, table.size()), table);
            at += table.size();
        }

        // The strips the program prints, each as the program converts it.
        const TiffImage converted = Converted(image, name + "-image");
        const TiffImage file = Caption(image.substr(image.rfind('\\') + 1), name + "-file");
        const TiffImage levelStrip = Caption(
            Labelled(IDS_TEST_PRINT_LEVEL, Text(TestPrintLevelTextId(level))), name + "-level");
        const TiffImage head =
            Caption(Labelled(IDS_TEST_PRINT_HEAD_HEIGHT, headHeight_), name + "-headheight");
        const TiffImage adsorption =
            Caption(Labelled(IDS_TEST_PRINT_ADSORPTION, adsorption_), name + "-absorption");
        std::vector<std::pair<std::string, const TiffImage*>> strips = {{"image", &converted}};
        if (fileCaption)
            strips.push_back({"file", &file});
        strips.push_back({"level", &levelStrip});
        strips.push_back({"head height", &head});
        strips.push_back({"adsorption", &adsorption});

        // The paper: the widest strip and all five heights (the file caption counted always),
        // in whole centimetres begun.
        int width = 0, length = 0;
        {
            CGdi_Tiff gdi;
            for (const char* strip : {"-image", "-level", "-file", "-absorption", "-headheight"}) {
                RECT rect;
                gdi.GetImageRectCm((folder_ + name + strip + ".tiff").c_str(), &rect);
                width = std::max<int>(width, rect.right);
                length += rect.bottom;
            }
        }
        EXPECT_EQ(PjlValue(stream, "PAPERWIDTH"), width * 100);
        EXPECT_EQ(PjlValue(stream, "PAPERLENGTH"), length * 100);
        EXPECT_EQ(PjlValue(stream, "TOPMARGIN"), marginTop);
        EXPECT_EQ(PjlValue(stream, "BOTTOMMARGIN"), marginBottom);
        EXPECT_EQ(PjlValue(stream, "LEFTMARGIN"), 50);
        EXPECT_EQ(PjlValue(stream, "RIGHTMARGIN"), 50);
        EXPECT_EQ(PjlValue(stream, "HRESOLUTION"), kDpi);

        size_t block = stream.find("\033*r1A");
        CGdi_Tiff session; // for the PNG files
        for (const auto& strip : strips) {
            SCOPED_TRACE(strip.first);
            ASSERT_NE(block, std::string::npos) << "an image block for each strip";
            const TiffImage& tiff = *strip.second;
            ASSERT_TRUE(tiff.read);
            qg_test::RasterPrinter printer;
            printer.planes = 3;
            printer.rowLength = tiff.width;
            printer.padByte = 0x00;
            printer.skippedByte = 0xFF;
            printer.Run(stream, block + 5);
            ASSERT_FALSE(printer.failed);
            SavePng(output_ + name + "-" + strip.first + ".png", printer, tiff.width, tiff.height);
            const auto planes = Planes(tiff);
            ASSERT_LE(printer.rows.size(), tiff.height);
            for (size_t y = 0; y < tiff.height; ++y)
                for (int p = 0; p < 3; ++p) {
                    if (y >= printer.rows.size()) {
                        ASSERT_TRUE(std::all_of(planes[p][y].begin(), planes[p][y].end(),
                                                [](uint8_t b) { return b == 0xFF; }))
                            << "row " << y << " is blank when not sent";
                        continue;
                    }
                    ASSERT_EQ(printer.rows[y][p], planes[p][y]) << "row " << y << " plane " << p;
                }
            block = stream.find("\033*r1A", block + 5);
        }
        EXPECT_EQ(block, std::string::npos) << "no more image blocks than strips";
    }

    ProgramResources resources_;
    SeamRecorder seams_;
    SimHarness sim_;
    std::unique_ptr<CCommunicatePrinter> printer_;
    TestPrintApp app_;
    std::string output_, folder_, headHeight_, adsorption_;
    int result_ = -7, level_ = -7;
};

void ExpectRoad(const Operator& op, int result, int level, const SeamRecorder& seams) {
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(op.prepared);
    EXPECT_NE(op.title.find("Glossy Photo"), std::string::npos);
    EXPECT_TRUE(op.progressSeen);
    EXPECT_EQ(op.progressCaption, Text(IDS_TEST_PRINT_CAPTION));
    EXPECT_EQ(op.progressText, Text(IDS_TEST_PRINT_TEXT));
    EXPECT_TRUE(op.levelChosen);
    std::vector<std::string> levels;
    for (int i = 0; i < 6; ++i)
        levels.push_back(Text(TestPrintLevelTextId(i)));
    EXPECT_EQ(op.levelTexts, levels);
    EXPECT_EQ(level, kChosenLevel);
    const std::vector<DWORD> sleeps = seams.Sleeps();
    EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), 3000u), sleeps.end())
        << "the wait saw this computer's jobs listed";
}

TEST_F(InkTestPrintRoad, StandardImage) {
    Operator op;
    Print(op);
    ExpectRoad(op, result_, level_, seams_);
    // The paper notice with string 16's values, then the success.
    const std::vector<MessageBoxCall> boxes = seams_.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    const std::string image = GetProgramPath(kPathDefaultImage).str();
    const TestPrintLayout l = ComputeTestPrintLayout(image.c_str(), 2, 0, 1);
    CString notice;
    notice.Format(Text(IDS_PAPER_NEEDED).c_str(), 2, l.widthMm, l.widthInches, l.lengthMm,
                  l.lengthInches, 1, l.totalMetres, l.totalInches);
    EXPECT_EQ(boxes[0].text, notice.str());
    EXPECT_EQ(boxes[1].text, Text(IDS_TEST_PRINT_DONE));
    ASSERT_EQ(sim_.JobCount(), 2u);
    CheckJob(sim_.JobBytes(0), 0x0010, 0, image, false, 320, 50, "standard-base");
    CheckJob(sim_.JobBytes(1), 0x0303, 3, image, false, 320, 50, "standard-level3");
    // The user medium's texts are the printer's settings now: the fixed head height it was
    // sent, no longer the automatic one it held before.
    const CInfoUserMedia& user = *app_.app.GetUserMedia();
    EXPECT_EQ(user.headHeightText.str(), Text(IDS_HEAD_HEIGHT_2));
    TestPrintApp::ExpectTextsOfPrinter(*printer_, user);
}

TEST_F(InkTestPrintRoad, OwnImage) {
    Operator op;
    op.ownImage = true;
    op.imagePath = folder_ + "own chart.tif";
    WriteFileBytes(op.imagePath, TestPrintImage(240, 120, 150));
    Print(op);
    ExpectRoad(op, result_, level_, seams_);
    ASSERT_EQ(sim_.JobCount(), 2u);
    CheckJob(sim_.JobBytes(0), 0x0010, 0, op.imagePath, true, 50, 50, "own-base");
    CheckJob(sim_.JobBytes(1), 0x0303, 3, op.imagePath, true, 50, 50, "own-level3");
}

} // namespace
