// The ink test print: while a user medium is being defined the operator prints a set of test
// patterns, an optional first job with the base medium's colour data and one job per ink
// level with the model's reference colour data. Each job is composed here: the six
// image-processing tables taken from the CLIP data, the caption images rendered, the
// parameter file "TestPrint.cfg" written, the job-data generator run on it, and its job-data
// file "TestPrint.prn" sent as one raw job. After the last job the worker waits until the
// printer lists no more jobs of this computer.
//
// Results of a job and of a set: 0 success; 3 the printer is not ready or no admin session
// was had for the wait; 4 the job was not sent; 5 a caption image was not made; 8 the tables,
// the parameter file or the generator failed (also a base level no level code can be made
// of); 13 the set held no job; otherwise the result of CCommunicatePrinter::WaitForJobs.
#pragma once

#include "device/CommunicatePrinter.h"
#include "device/PrinterModel.h"
#include "device/Progress.h"

#include "classlib/CString.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// The job-data generator, loaded by name from the program folder for every job.
constexpr char kJobDataGeneratorFile[] = "QRVAgen6.dll";
constexpr char kJobDataGeneratorExport[] = "makeQRVAData";

// The fixed identifiers every test-print job carries. The creator id must not be
// 0xFFFFFFFF, which the generator takes for an item not given.
constexpr char kTestPrintJobCreatorId[] = "0x564C5254";
constexpr char kTestPrintClientJobUuid[] = "5C1E7A42-93B0-4D6E-A1F8-2B7C90D4E613";

// What the job values hold for every job of a set.
struct TestPrintMediumSettings {
    uint16_t mediaId = 0;    // the "Medium" of the jobs: the base medium's kind
    uint16_t mediumType = 0; // the user medium's temporary id 0x9999
    int32_t fileCaption = 0; // 1: the image's file name is printed as a caption
    CString imagePath;       // printed by every job
    int32_t trayAlias = 0;
    int32_t marginFlag = 0; // 1: wide top and bottom margins
};

struct TestPrintSetParams {
    int32_t firstJob = 0;         // 1: a first job with the base medium's colour data
    uint16_t quality = 0;         // quality bit 1, 2 or 4
    int32_t priority = 0;         // print-priority bit 1, 2 or 4
    CString clipPath;             // the first job's CLIP data
    CString baseMedPath;          // the model's base ".med"
    uint16_t baseMediaId = 0;     // the first job's CLIP media id
    CString referenceClipPath;    // the level jobs' CLIP data
    uint16_t baseLevel = 0;       // the base medium's level byte, sign-extended
    std::vector<uint16_t> levels; // 1 to 5, one job each, in this order
    int32_t resolution = 0;       // 150, 300, 600 or 1200 dpi
    // 1 when the base medium's record in the base ".med" CLIP data carries flag 0x20000: its
    // level codes then lie 16 above the plain ones, as the medium's own level code does.
    int32_t highInkLevels = 0;
};

// Where a set prints: the device object (only this worker uses it while the set runs) and
// the printer model's information file "prn_info", whose tray bounds size the paper.
struct TestPrintTarget {
    CCommunicatePrinter* device = nullptr;
    const c_printer_info* printerInfo = nullptr; // may be null: no bounds (all 0)
};

// Why a set failed, for the operator's message: the step, and the generator's or the printer's
// own result where the step had one.
enum TestPrintFault {
    kTestPrintFaultNone,
    kTestPrintFaultNoJob,       // 13: no pattern chosen
    kTestPrintFaultBaseLevel,   // 8: code = the base level
    kTestPrintFaultTempFolder,  // 8
    kTestPrintFaultNotReady,    // 3: code = the printer's state (0 when unread)
    kTestPrintFaultTables,      // 8
    kTestPrintFaultCaptions,    // 5
    kTestPrintFaultConfig,      // 8
    kTestPrintFaultNoGenerator, // 8: the library or its export is missing
    kTestPrintFaultGenerator,   // 8: code = the generator's result
    kTestPrintFaultNoJobFile,   // 4: the generator left no job-data file
    kTestPrintFaultSend,        // 4: code = the device object's send result
    kTestPrintFaultNoSession,   // 3: no admin session for the wait
    kTestPrintFaultWait,        // the wait's result
};
struct TestPrintFailure {
    TestPrintFault fault = kTestPrintFaultNone;
    int code = 0;
};

// The record the starter fills on its stack and hands to TestPrintThreadProc.
struct TestPrintThreadContext {
    HWND mainWindow = nullptr;               // disabled while the set runs; may be null
    IConnectionProgress* progress = nullptr; // its bar is moved by the worker
    int32_t result = 0;                      // written by the worker
    TestPrintMediumSettings medium;
    TestPrintSetParams set;
    CString headHeightText;
    CString adsorptionText;
    TestPrintTarget target;
    TestPrintFailure failure; // written by the worker
};

// One job of a set, in two records.
struct TestPrintJobRecord {
    uint16_t mediaId = 0;
    uint16_t mediumType = 0;
    int32_t savePaper = 1;
    int32_t fileCaption = 0;
    CString imagePath;
    uint16_t position = 1; // 1 while more jobs follow, 2 for the last one
    uint16_t trayAlias = 0;
    int32_t marginFlag = 0;
};

struct TestPrintClipRecord {
    int32_t firstJob = 0;
    CString clipPath;
    CString baseMedPath;
    uint16_t quality = 0;
    int32_t priority = 0;
    uint16_t mediaId = 0; // the medium whose tables the job prints
    int32_t resolution = 0;
};

// The values of one job's parameter file.
struct TestPrintJobSettings {
    uint16_t quality = 0;
    int32_t priority = 0;
    uint16_t cuttingType = 0; // the job's position
    uint16_t trayAlias = 0;
    int32_t savePaper = 0;
    int32_t fileCaption = 0;
    int16_t medium = 0;
    uint16_t mediumType = 0;
    int32_t resolution = 0;
    int32_t paperLengthCm = 0;
    int32_t paperWidthCm = 0;
    CString jobCreatorId;
    int32_t marginFlag = 0;
};

// One set's state: the temporary files, the current job, and what the set has done so far.
struct TestPrintContext {
    CString cfgPath, prnPath;
    CString imageTiff, fileTiff, levelTiff, headHeightTiff, absorptionTiff;
    CString csc2Table, edTable, indexTable, inputGammaTable, outputGammaTable, resTable;
    CString fileBmp, levelBmp, absorptionBmp, headHeightBmp;
    TestPrintJobRecord job;
    TestPrintClipRecord clip;
    int32_t resolution = 0;
    IConnectionProgress* progress = nullptr;
    int imageConverted = 0; // the operator's image is "image.tiff" for the rest of the set
    int lastJob = 0;
    TestPrintTarget target;
    TestPrintFailure failure; // the step that failed
};

// The thread procedure (the C run-time's thread start): the set's result, also stored in the
// context.
unsigned __stdcall TestPrintThreadProc(void* context);

int RunTestPrintSet(const TestPrintTarget& target, const TestPrintMediumSettings& medium,
                    const TestPrintSetParams& set, const CString& headHeightText,
                    const CString& adsorptionText, IConnectionProgress* progress,
                    TestPrintFailure* failure = nullptr);
// One job; level 0 for the first job, else the level number.
int RunTestPrintJob(TestPrintContext& context, const TestPrintJobRecord& job,
                    const TestPrintClipRecord& clip, int level, const CString& headHeightText,
                    const CString& adsorptionText);

// The temporary file names (the user's temporary folder) and copies of both records; false
// when the temporary folder is unknown.
bool SetTestPrintPaths(TestPrintContext& context, const TestPrintJobRecord& job,
                       const TestPrintClipRecord& clip);
// 1 when the printer's state allows a test print (high word 5, 6 or 7).
int IsPrinterReadyForTestPrint(CCommunicatePrinter& device);
// 1 when the six table files of the job's medium and print mode were written; the job
// resolution then becomes the clip record's.
int ExtractImageTables(TestPrintContext& context);
// 1 when every caption image (and, once per set, "image.tiff") was made at the job
// resolution.
int CreateCaptionImages(TestPrintContext& context, const char* imagePath, int level,
                        const char* headHeightText, const char* adsorptionText);
// 1 when "TestPrint.cfg" was written whole; 0 otherwise.
int WriteTestPrintConfig(const TestPrintContext& context, const TestPrintJobSettings& settings);
// The parameter file's text, every line ended with CR CR LF.
CString FormatTestPrintConfig(const TestPrintContext& context,
                              const TestPrintJobSettings& settings);
// Runs the generator on "TestPrint.cfg": 0 it ran and reported success; -1 it could not be
// loaded or has no export; 1 it reported a failure (its job-data file is then incomplete),
// its own result then in generatorResult when given.
int CallJobDataGenerator(const TestPrintContext& context, int* generatorResult = nullptr);
// 1 when "TestPrint.prn" was read whole and sent as one job. sendResult, when given, gets the
// device object's result of the send (-1 when the file was missing or unreadable).
int SendJobFile(const TestPrintContext& context, int* sendResult = nullptr);
void DeleteTestPrintFiles(const TestPrintContext& context);

// Mappings of the parameter file's items.
int TestPrintQualityValue(uint16_t quality);  // 1 -> 1, 2 -> 2, 4 -> 3, else 255
int TestPrintPriorityValue(int32_t priority); // 1 -> 3, 2 -> 4, 4 -> 2, else 255
// A paper side in tenths of millimetres held within the bounds: below the minimum the
// minimum, else above the maximum the maximum.
int32_t BoundPaperSide(int32_t deciMm, int32_t minimum, int32_t maximum);
