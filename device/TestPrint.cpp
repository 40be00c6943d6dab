// The ink test print's worker, one set of jobs after another on its thread.
#include "device/TestPrint.h"

#include "device/AdminSession.h"
#include "device/CaptionBitmap.h"
#include "device/GdiTiff.h"
#include "device/PrinterState.h"

#include "base/CodeTables.h"
#include "base/FileReplace.h"
#include "base/FileUtil.h"
#include "base/LevelTables.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"
#include "base/ProgramFolders.h"
#include "base/ResourceText.h"
#include "base/WorkerBody.h"
#include "mediadata/clip/ClipUtil.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// Goes into the job's MediumCuttingType. Each job of a set carries kPositionMore except the final
// one, which carries kPositionLast.
constexpr uint16_t kPositionMore = 1;
constexpr uint16_t kPositionLast = 2;

// Width of the paper's margins in tenths of millimetres: {top, bottom}.
struct Margins {
    int top, bottom;
};

// Moves on from the position currently shown instead of setting an absolute one, so callers need
// not track a total. Does nothing without a progress object.
void Advance(IConnectionProgress* progress, int step) {
    if (progress)
        progress->SetProgressPos(progress->GetProgressPos() + step);
}

// "label : value", the form of every caption but the file name.
CString Caption(UINT labelId, const char* value) {
    CString text;
    text.Format("%s : %s", LoadText(labelId).GetString(), value ? value : "");
    return text;
}

// A margin flag of 1 widens the top margin from 5 mm to 32 mm. On a roll the bottom margin is 5 mm
// either way; for the other sources it is 72 mm with the flag and 23 mm without.
Margins MarginsFor(int32_t marginFlag, uint16_t trayAlias) {
    const bool roll = trayAlias == kTrayRoll;
    if (marginFlag == 1)
        return roll ? Margins{320, 50} : Margins{320, 720};
    return roll ? Margins{50, 50} : Margins{50, 230};
}

// The bound keys of "prn_info" for the paper source: {width min, width max, height min,
// height max}.
struct TrayBoundKeys {
    const char* widthMin;
    const char* widthMax;
    const char* heightMin;
    const char* heightMax;
};

// Any source that is neither a cut-sheet tray nor the roll is held to the front tray's bounds.
TrayBoundKeys BoundKeysFor(uint16_t trayAlias) {
    if (trayAlias == kTrayCutSheet1 || trayAlias == kTrayCutSheet2)
        return {kPrnCutTrayWidthMin, kPrnCutTrayWidthMax, kPrnCutTrayHeightMin,
                kPrnCutTrayHeightMax};
    if (trayAlias == kTrayRoll)
        return {kPrnRollTrayWidthMin, kPrnRollTrayWidthMax, kPrnRollTrayHeightMin,
                kPrnRollTrayHeightMax};
    return {kPrnFrontTrayWidthMin, kPrnFrontTrayWidthMax, kPrnFrontTrayHeightMin,
            kPrnFrontTrayHeightMax};
}

// Without printer information a bound reads as 0.
int Bound(const c_printer_info* info, const char* key) {
    return info ? info->GetDecimal(key) : 0;
}

// Gives an empty string when the name cannot be read, so the parameter file still gets its line,
// with an empty value.
CString ComputerName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    return ::GetComputerNameA(name, &size) ? CString(name) : CString();
}

CString UserName() {
    char name[257] = {};
    DWORD size = sizeof name;
    return ::GetUserNameA(name, &size) ? CString(name) : CString();
}

// Lines as the text-mode stream of the parameter file writes them: CR LF became CR CR LF.
class ConfigText {
public:
    // The adding methods return the object itself so that lines can be chained; the order of the
    // calls is the order in the file.
    ConfigText& Line(const char* text) {
        text_ += text;
        text_ += "\r\r\n";
        return *this;
    }
    ConfigText& Empty() { return Line(""); }
    ConfigText& Item(const char* name, const char* value) {
        CString line;
        line.Format("%s=%s", name, value);
        return Line(line);
    }
    // Numeric literals are passed with LL because a plain 0 would convert equally well to this
    // type and to a null const char*, and the call would be ambiguous. The type also matches %lld
    // for the narrower values passed in.
    ConfigText& Item(const char* name, long long value) {
        CString line;
        line.Format("%s=%lld", name, value);
        return Line(line);
    }
    ConfigText& Quoted(const char* name, const char* value) {
        CString line;
        line.Format("%s=\"%s\"", name, value);
        return Line(line);
    }
    const CString& Text() const { return text_; }

private:
    CString text_;
};

// Called once per strip, so the file repeats the [Image] heading for each one, with the order of
// the calls as the order of the strips. Positions are 0 in each; only the path differs between the
// sections of a job.
void ImageSection(ConfigText& text, const CString& path, int32_t resolution) {
    text.Empty().Line("[Image]");
    text.Item("StartingPositionX", 0LL).Item("StartingPositionY", 0LL);
    text.Quoted("ImageFileRGB", path).Empty();
    text.Item("ColorSpace", 2LL).Item("NumOfPlanes", 3LL);
    text.Item("CompressionMode", "vela_id_val_compression_packbits_seedrow");
    text.Item("PixelDepthR", 8LL).Item("PixelDepthG", 8LL).Item("PixelDepthB", 8LL);
    text.Item("GraphicResolutionH", resolution).Item("GraphicResolutionV", resolution);
}

// Records why the job or set failed; its result.
int Fail(TestPrintFailure& failure, TestPrintFault fault, int code, int result) {
    failure.fault = fault;
    failure.code = code;
    return result;
}

// Takes one job from temporary files to the printer, each step relying on those before it: paths,
// tables, captions, paper size, parameter file, job data, sending. The first failure ends it with
// a nonzero result and leaves the files where they are, since RunTestPrintJob removes them.
int RunJobSteps(TestPrintContext& context, const TestPrintJobRecord& job,
                const TestPrintClipRecord& clip, int level, const CString& headHeightText,
                const CString& adsorptionText) {
    TestPrintFailure& failure = context.failure;
    // Must come first: besides the paths it puts job and clip into the context, where
    // ExtractImageTables reads the clip.
    if (!SetTestPrintPaths(context, job, clip))
        return Fail(failure, kTestPrintFaultTempFolder, 0, 8);
    if (!context.target.device || !IsPrinterReadyForTestPrint(*context.target.device)) {
        // The state is read again only to report it; it stays 0 when there is no device to ask.
        int32_t state = 0;
        if (context.target.device)
            context.target.device->GetPrinterState(&state);
        return Fail(failure, kTestPrintFaultNotReady, state, 3);
    }
    // Comes before the captions because it also sets context.resolution, which gives the dpi of
    // the strips and the resolution in the settings.
    if (!ExtractImageTables(context))
        return Fail(failure, kTestPrintFaultTables, 0, 8);
    if (!CreateCaptionImages(context, job.imagePath, level, headHeightText, adsorptionText))
        return Fail(failure, kTestPrintFaultCaptions, 0, 5);

    TestPrintJobSettings settings;
    settings.quality = clip.quality;
    settings.priority = clip.priority;
    settings.cuttingType = job.position;
    settings.trayAlias = job.trayAlias;
    settings.savePaper = job.savePaper;
    settings.fileCaption = job.fileCaption;
    settings.medium = static_cast<int16_t>(job.mediaId);
    settings.mediumType = job.mediumType;
    settings.marginFlag = job.marginFlag;
    settings.resolution = context.resolution;
    settings.jobCreatorId = kTestPrintJobCreatorId;
    // The paper takes every strip stacked: the widest and the sum of the heights, with
    // "file.tiff" counted whether or not it is printed.
    {
        // The object lives only in this block, so it is gone before the generator is called on the
        // same images.
        CGdi_Tiff gdi;
        for (const CString* image : {&context.imageTiff, &context.levelTiff, &context.fileTiff,
                                     &context.absorptionTiff, &context.headHeightTiff}) {
            RECT rect;
            gdi.GetImageRectCm(*image, &rect);
            // Strips of 18 by 25 cm and 12 by 1 cm, for example, need a width of 18 and a length
            // of 26. The conversion to tenths of a millimetre and the printer's limits come later,
            // in FormatTestPrintConfig.
            settings.paperWidthCm = std::max<int32_t>(settings.paperWidthCm, rect.right);
            settings.paperLengthCm += rect.bottom;
        }
    }

    if (!WriteTestPrintConfig(context, settings))
        return Fail(failure, kTestPrintFaultConfig, 0, 8);
    int generatorResult = 0;
    // There are two failures to tell apart: -1 when the generator could not be loaded or lacks its
    // export, and 1 when it ran and failed or the old job file could not be removed.
    const int generated = CallJobDataGenerator(context, &generatorResult);
    if (generated == -1)
        return Fail(failure, kTestPrintFaultNoGenerator, 0, 8);
    if (generated != 0)
        return Fail(failure, kTestPrintFaultGenerator, generatorResult, 8);
    // A generator that reports success without leaving a file is caught here. The file cannot be
    // an older one, since CallJobDataGenerator makes sure none is there beforehand.
    if (::GetFileAttributesA(context.prnPath) == INVALID_FILE_ATTRIBUTES)
        return Fail(failure, kTestPrintFaultNoJobFile, 0, 4);
    int sendResult = 0;
    if (!SendJobFile(context, &sendResult))
        return Fail(failure, kTestPrintFaultSend, sendResult, 4);
    return 0;
}

} // namespace

// Maps the clip's quality, coded 1, 2 and 4, to the number written to the parameter file: 4
// becomes 3, and anything else, 3 included, becomes 255.
int TestPrintQualityValue(uint16_t quality) {
    switch (quality) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 4:
        return 3;
    default:
        return 255;
    }
}

// The mapping does not follow the numeric order: 1, 2 and 4 become 3, 4 and 2. Other values give
// 255.
int TestPrintPriorityValue(int32_t priority) {
    switch (priority) {
    case 1:
        return 3;
    case 2:
        return 4;
    case 4:
        return 2;
    default:
        return 255;
    }
}

// With bounds of 890 and 2160, a side of 500 becomes 890, 3000 becomes 2160 and 1500 stays. The
// minimum is tested first.
int32_t BoundPaperSide(int32_t deciMm, int32_t minimum, int32_t maximum) {
    if (deciMm < minimum)
        return minimum;
    if (deciMm > maximum)
        return maximum;
    return deciMm;
}

// The context must outlive the thread, which writes the failure and the result back into it. The
// result is also the thread's exit code; a null context ends the thread at once with 0x40000000.
unsigned __stdcall TestPrintThreadProc(void* raw) {
    auto* context = static_cast<TestPrintThreadContext*>(raw);
    if (!context)
        return 0x40000000;
    // Working copies: changes made to these fields of the context once the run has begun do not
    // reach it.
    const TestPrintMediumSettings medium = context->medium;
    const TestPrintSetParams set = context->set;
    const CString headHeightText = context->headHeightText;
    const CString adsorptionText = context->adsorptionText;
    // The main window takes no input during the run and is enabled again after the body has
    // returned, whether the set succeeded or failed.
    if (context->mainWindow)
        ::EnableWindow(context->mainWindow, FALSE);
    const int result = RunWorkerBody(kWorkerFault, [&] {
        return RunTestPrintSet(context->target, medium, set, headHeightText, adsorptionText,
                               context->progress, &context->failure);
    });
    if (context->mainWindow)
        ::EnableWindow(context->mainWindow, TRUE);
    context->result = result;
    return static_cast<unsigned>(result);
}

// Runs the optional first job and then one job per level, all through one shared context, and
// finally waits for the printer to finish them. The first job that fails ends the set: its result
// is returned, its reason is copied out, and neither the later jobs nor the wait take place.
int RunTestPrintSet(const TestPrintTarget& target, const TestPrintMediumSettings& medium,
                    const TestPrintSetParams& set, const CString& headHeightText,
                    const CString& adsorptionText, IConnectionProgress* progress,
                    TestPrintFailure* failure) {
    TestPrintFailure ignored;
    // Binding to a local record when the caller passes none lets the code below write the reason
    // without null checks. The reset clears what an earlier run may have left.
    TestPrintFailure& failed = failure ? *failure : ignored;
    failed = TestPrintFailure();
    TestPrintContext context;
    context.target = target;
    context.progress = progress;
    // These two flags manage image.tiff across the set: it is converted while imageConverted is 0,
    // reused by later jobs, and deleted only once lastJob is set.
    context.imageConverted = 0;
    context.lastJob = 0;
    if (progress)
        progress->SetProgressPos(0);

    const int jobs = static_cast<int>(set.levels.size()) + (set.firstJob ? 1 : 0);
    if (jobs == 0)
        return Fail(failed, kTestPrintFaultNoJob, 0, 13);
    // Sending gets half of the 90 points, and the wait is given the same step and job count. Three
    // jobs give a step of 15, so the bar stands at 45 once all are sent. The division rounds down:
    // seven jobs give 6 and reach 42.
    const int step = 90 / (2 * jobs);
    // A base level without level codes (outside 0 to 99; a negative byte reads as 0xFFxx)
    // prints no pattern of some other medium, and nothing at all.
    const int baseLevel = static_cast<int16_t>(set.baseLevel);
    // All levels are checked before the first job is sent, so an unusable base level does not
    // waste paper on part of a set. The null pointer asks for the check alone; the code itself is
    // made in the loop below.
    for (const uint16_t level : set.levels)
        if (!MakeReferenceMediumCode(baseLevel, level, false, nullptr))
            return Fail(failed, kTestPrintFaultBaseLevel, baseLevel, 8);

    // Shared by all jobs of the set; only position changes from one to the next.
    TestPrintJobRecord job;
    job.mediaId = medium.mediaId;
    job.mediumType = medium.mediumType;
    job.savePaper = 1;
    job.fileCaption = medium.fileCaption;
    job.imagePath = medium.imagePath;
    job.position = kPositionMore;
    job.trayAlias = static_cast<uint16_t>(medium.trayAlias);
    job.marginFlag = medium.marginFlag;

    TestPrintClipRecord clip;
    clip.baseMedPath = set.baseMedPath;
    clip.quality = set.quality;
    clip.priority = set.priority;
    clip.resolution = set.resolution;

    // This job takes its tables from the base medium's own clip and media id and is captioned as
    // level 0; the level jobs switch to the reference clip.
    if (set.firstJob) {
        clip.firstJob = 1;
        clip.clipPath = set.clipPath;
        clip.mediaId = set.baseMediaId;
        // With no levels to follow, this is also the last job. Both marks have to be set before it
        // runs, as its cleanup reads lastJob to decide whether image.tiff goes.
        if (set.levels.empty()) {
            job.position = kPositionLast;
            context.lastJob = 1;
        }
        const int result = RunTestPrintJob(context, job, clip, 0, headHeightText, adsorptionText);
        // Set after the first run, so the following jobs find image.tiff in place and do not
        // convert the picture again.
        context.imageConverted = 1;
        if (result != 0) {
            failed = context.failure;
            return result;
        }
        Advance(progress, step);
    }

    clip.firstJob = 0;
    clip.clipPath = set.referenceClipPath;
    for (size_t i = 0; i < set.levels.size(); ++i) {
        const uint16_t level = set.levels[i];
        // For three levels this holds at i = 2 only; the jobs before it keep kPositionMore.
        if (i + 1 == set.levels.size()) {
            job.position = kPositionLast;
            context.lastJob = 1;
        }
        // The code changes with each level and selects the tables in the clip. The id in job stays
        // that of the medium being tested and is what the parameter file names as Medium.
        MakeReferenceMediumCode(baseLevel, level, set.highInkLevels != 0, &clip.mediaId);
        const int result =
            RunTestPrintJob(context, job, clip, level, headHeightText, adsorptionText);
        context.imageConverted = 1;
        if (result != 0) {
            failed = context.failure;
            return result;
        }
        Advance(progress, step);
    }

    CCommunicatePrinter* device = target.device;
    if (!device)
        return Fail(failed, kTestPrintFaultNoSession, 0, 3);
    // Held until the function returns, so the session stays open throughout the wait.
    AdminSession session(*device);
    if (!session.IsOpen())
        return Fail(failed, kTestPrintFaultNoSession, 0, 3);
    JobWaitProgress wait = {progress, jobs, step};
    // The wait gets a null pointer when there is no progress object, not a record with an empty
    // one inside.
    const int result =
        device->WaitForJobs(nullptr, nullptr, job.trayAlias, progress ? &wait : nullptr);
    // The value from the wait serves as both detail code and result, so the return value of Fail
    // is not needed.
    if (result != 0)
        Fail(failed, kTestPrintFaultWait, result, result);
    return result;
}

int RunTestPrintJob(TestPrintContext& context, const TestPrintJobRecord& job,
                    const TestPrintClipRecord& clip, int level, const CString& headHeightText,
                    const CString& adsorptionText) {
    // The steps sit in a function of their own so that their many early returns all lead to the
    // cleanup below.
    const int result = RunJobSteps(context, job, clip, level, headHeightText, adsorptionText);
    DeleteTestPrintFiles(context);
    return result;
}

bool SetTestPrintPaths(TestPrintContext& context, const TestPrintJobRecord& job,
                       const TestPrintClipRecord& clip) {
    // Copied before the folder is looked up, so the context holds this job and clip even when
    // false is returned.
    context.job = job;
    context.clip = clip;
    char folder[kPathBufferSize];
    if (GetTempFolder(folder, sizeof folder) == 0)
        return false;
    // Names are joined without a separator, so the folder has to end in a backslash. They are
    // fixed, too: each job reuses the files of the one before, so jobs have to run one after
    // another.
    auto in = [&folder](const char* name) { return CString(folder) + name; };
    context.cfgPath = in("TestPrint.cfg");
    context.prnPath = in("TestPrint.prn");
    context.imageTiff = in("image.tiff");
    context.fileTiff = in("file.tiff");
    context.levelTiff = in("level.tiff");
    context.headHeightTiff = in("HeadHeight.tiff");
    context.absorptionTiff = in("absorption.tiff");
    context.csc2Table = in("csc2.tbl");
    context.edTable = in("ED.tbl");
    context.indexTable = in("index.tbl");
    context.inputGammaTable = in("i_gamma.tbl");
    context.outputGammaTable = in("o_gamma.tbl");
    context.resTable = in("Res.tbl");
    context.fileBmp = in("file.bmp");
    context.levelBmp = in("level.bmp");
    context.absorptionBmp = in("absorption.bmp");
    context.headHeightBmp = in("HeadHeight.bmp");
    return true;
}

int IsPrinterReadyForTestPrint(CCommunicatePrinter& device) {
    int32_t state = 0;
    // A state that cannot be read counts as not ready.
    if (device.GetPrinterState(&state) != 0)
        return 0;
    const uint32_t now = PrinterStateOf(state);
    // Both ends of the range count as ready.
    return now >= kPrinterStateTestPrintFirst && now <= kPrinterStateTestPrintLast ? 1 : 0;
}

int ExtractImageTables(TestPrintContext& context) {
    const TestPrintClipRecord& clip = context.clip;
    CClipUtil util;
    // The clip's media id, priority, quality and resolution together select what is opened; no
    // match means no tables and a result of 0.
    if (!util.Open(clip.clipPath, clip.mediaId, static_cast<uint32_t>(clip.priority), clip.quality,
                   static_cast<uint16_t>(clip.resolution)))
        return 0;
    // Stops at the first table that cannot be saved. Those already written are removed by
    // DeleteTestPrintFiles at the end of the job.
    if (!util.SaveCsc2Table(context.csc2Table) || !util.SaveEdTable(context.edTable) ||
        !util.SaveIndexTable(context.indexTable) ||
        !util.SaveInputGammaTable(context.inputGammaTable) ||
        !util.SaveOutputGammaTable(context.outputGammaTable) ||
        !util.SaveResTable(context.resTable))
        return 0;
    // Set only on full success, and read afterwards as the dpi of the captions and the resolution
    // of the job.
    context.resolution = clip.resolution;
    return 1;
}

int CreateCaptionImages(TestPrintContext& context, const char* imagePath, int level,
                        const char* headHeightText, const char* adsorptionText) {
    const UINT levelId = TestPrintLevelTextId(level);
    // A level without a text id is captioned with the label alone.
    const CString levelText = levelId ? LoadText(levelId) : CString();
    WriteTextBitmap(context.fileBmp, GetFileNamePart(imagePath), kCaptionBlack,
                    kCaptionHeightParameter);
    WriteTextBitmap(context.levelBmp, Caption(IDS_TEST_PRINT_LEVEL, levelText), kCaptionBlack,
                    kCaptionHeightParameter);
    WriteTextBitmap(context.absorptionBmp, Caption(IDS_TEST_PRINT_ADSORPTION, adsorptionText),
                    kCaptionBlack, kCaptionHeightParameter);
    WriteTextBitmap(context.headHeightBmp, Caption(IDS_TEST_PRINT_HEAD_HEIGHT, headHeightText),
                    kCaptionBlack, kCaptionHeightParameter);

    const int dpi = context.resolution;
    bool made = true;
    {
        CGdi_Tiff gdi;
        // The call stands to the left of && made so that it runs even after an earlier failure;
        // the other way round, the first failure would skip the remaining conversions. One failure
        // is enough to make the result 0.
        made = gdi.SaveImageAsTiff(dpi, dpi, context.fileBmp, context.fileTiff) && made;
        made = gdi.SaveImageAsTiff(dpi, dpi, context.levelBmp, context.levelTiff) && made;
        made = gdi.SaveImageAsTiff(dpi, dpi, context.absorptionBmp, context.absorptionTiff) && made;
        made = gdi.SaveImageAsTiff(dpi, dpi, context.headHeightBmp, context.headHeightTiff) && made;
        // The picture is the same for the whole set, so only the first job converts it, while the
        // captions are made anew each time.
        if (!context.imageConverted)
            made = gdi.SaveImageAsTiff(dpi, dpi, imagePath, context.imageTiff) && made;
    }
    // The bitmaps were only a step towards the TIFF files and go whether or not the conversion
    // worked; DeleteTestPrintFiles does not list them.
    for (const CString* bmp :
         {&context.fileBmp, &context.levelBmp, &context.absorptionBmp, &context.headHeightBmp})
        ::DeleteFileA(*bmp);
    return made ? 1 : 0;
}

// Builds the whole text in memory without touching a file. Paths come from the context, job values
// from settings and paper limits from the printer information.
CString FormatTestPrintConfig(const TestPrintContext& context,
                              const TestPrintJobSettings& settings) {
    ConfigText text;
    // This is where the generator learns the output path; CallJobDataGenerator passes it nothing
    // but the path of the parameter file.
    text.Line("[Global]").Quoted("OutFilePath", context.prnPath).Empty();
    for (const CString* table :
         {&context.csc2Table, &context.edTable, &context.indexTable, &context.inputGammaTable,
          &context.outputGammaTable, &context.resTable})
        text.Quoted("ImageProcessingFile", *table);

    text.Empty().Line("[QRVA]").Item("Version", 2LL).Empty();
    text.Item("JobCreatorID", settings.jobCreatorId);
    text.Quoted("JobName", "Custom::Test");
    text.Quoted("JobOwner", UserName());
    text.Quoted("PanelMessage", "TestPrint_Func").Empty();
    text.Item("TrayAlias", settings.trayAlias).Empty();
    text.Item("Medium", settings.medium);
    text.Item("MediumTypeEx", settings.mediumType);
    text.Item("Quality", TestPrintQualityValue(settings.quality)).Empty();
    text.Item("QualityOptimizedLevel", TestPrintPriorityValue(settings.priority)).Empty();
    text.Item("MediumCuttingType", settings.cuttingType);
    text.Item("HeadOneWayPrint", 1LL).Empty();
    text.Item("JobStartExecutionMode", 1LL).Empty();
    text.Item("COLMode", 3LL).Empty();
    text.Item("COLCount", 0LL).Empty();
    text.Item("JobStartMode", 4LL).Empty();
    text.Item("ClientJobID_UUID", kTestPrintClientJobUuid).Empty();
    // The job wait tells this computer's jobs by this name.
    text.Quoted("ClientJobID_JobInfo", ComputerName()).Empty();

    const TrayBoundKeys keys = BoundKeysFor(settings.trayAlias);
    const c_printer_info* info = context.target.printerInfo;
    const Margins margins = MarginsFor(settings.marginFlag, settings.trayAlias);
    text.Line("[VELA]");
    text.Item("PrinterResolutionH", settings.resolution);
    text.Item("PrinterResolutionV", settings.resolution);
    text.Quoted("PaperName", "CUSTOM");
    // One centimetre is 100 tenths of a millimetre: 21 cm becomes 2100 and, with a maximum of
    // 2000, is written as 2000.
    text.Item("PaperSizeInDeciMilliMeterH",
              BoundPaperSide(settings.paperWidthCm * 100, Bound(info, keys.widthMin),
                             Bound(info, keys.widthMax)));
    text.Item("PaperSizeInDeciMilliMeterV",
              BoundPaperSide(settings.paperLengthCm * 100, Bound(info, keys.heightMin),
                             Bound(info, keys.heightMax)));
    text.Item("MarginTop", margins.top).Item("MarginBottom", margins.bottom);
    text.Item("MarginLeft", 50LL).Item("MarginRight", 50LL);
    text.Quoted("SavePaper", settings.savePaper == 1 ? "ON" : "OFF");

    ImageSection(text, context.imageTiff, settings.resolution);
    // The setting decides only whether the section is written. The strip is still made, and its
    // height is part of the paper length.
    if (settings.fileCaption == 1)
        ImageSection(text, context.fileTiff, settings.resolution);
    ImageSection(text, context.levelTiff, settings.resolution);
    ImageSection(text, context.headHeightTiff, settings.resolution);
    ImageSection(text, context.absorptionTiff, settings.resolution);
    return text.Text();
}

// Passes the length without the terminating null and turns the outcome into 1 or 0.
int WriteTestPrintConfig(const TestPrintContext& context, const TestPrintJobSettings& settings) {
    // Written whole or not at all: a file cut short would make another job than the one asked.
    const CString text = FormatTestPrintConfig(context, settings);
    return ReplaceFileContent(context.cfgPath, text.GetString(),
                              static_cast<size_t>(text.GetLength()))
               ? 1
               : 0;
}

int CallJobDataGenerator(const TestPrintContext& context, int* generatorResult) {
    // The generator's result alone does not tell a finished job from one left by an earlier
    // run, so no job-data file may be there before it runs.
    ::DeleteFileA(context.prnPath);
    // The deletion may have failed, for instance because the file is held open. Going on could
    // send old data, so this counts as a failure and generatorResult keeps the caller's value.
    if (::GetFileAttributesA(context.prnPath) != INVALID_FILE_ATTRIBUTES)
        return 1;
    // Only the copy beside the program is taken, never one in the current folder or on PATH.
    HMODULE library =
        ::LoadLibraryExA(kJobDataGeneratorFile, nullptr,
                         LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library)
        return -1;
    using MakeJobData = int (*)(const char*);
    auto make = reinterpret_cast<MakeJobData>(
        reinterpret_cast<void*>(::GetProcAddress(library, kJobDataGeneratorExport)));
    // A library without the export is as useless as a missing one, so it gives the same -1, after
    // the library has been released.
    if (!make) {
        ::FreeLibrary(library);
        return -1;
    }
    const int result = make(context.cfgPath);
    ::FreeLibrary(library);
    // Reached only when the generator has really run; on the earlier returns the caller's value is
    // left alone.
    if (generatorResult)
        *generatorResult = result;
    // A failed job leaves an incomplete job-data file behind; it is never sent.
    return result == 0 ? 0 : 1;
}

int SendJobFile(const TestPrintContext& context, int* sendResult) {
    int ignored = 0;
    int& sent = sendResult ? *sendResult : ignored;
    // Stays -1 when the job fails before it is handed to the device, so the caller can report that
    // apart from a result of SendRawJob.
    sent = -1;
    DWORD size = 0;
    if (QueryFileSize(context.prnPath, &size) != 0 || !context.target.device)
        return 0;
    std::vector<uint8_t> bytes;
    try {
        // The job is read into memory whole. If there is no room for it, the exception is turned
        // into a failed send and does not leave the function.
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    HANDLE file = INVALID_HANDLE_VALUE;
    if (FileOpen(file, context.prnPath) != kFileOk)
        return 0;
    // An empty file needs no read and counts as read.
    const int read = size ? FileRead(file, bytes.data(), size) : kFileOk;
    // Closed before the outcome of the read is checked, so both paths release the handle.
    FileClose(file);
    if (read != kFileOk)
        return 0;
    sent = context.target.device->SendRawJob(size, bytes.data());
    return sent == 0 ? 1 : 0;
}

void DeleteTestPrintFiles(const TestPrintContext& context) {
    for (const CString* file :
         {&context.fileTiff, &context.levelTiff, &context.absorptionTiff, &context.headHeightTiff,
          &context.cfgPath, &context.prnPath, &context.csc2Table, &context.edTable,
          &context.inputGammaTable, &context.indexTable, &context.outputGammaTable,
          &context.resTable}) {
        // Paths are empty when SetTestPrintPaths failed before any were set. Files a failed job
        // never got to make do no harm: deleting them simply fails.
        if (!file->IsEmpty())
            ::DeleteFileA(*file);
    }
    // Kept between jobs because the later ones do not convert the picture again; deleting it
    // earlier would leave them without their main image.
    if (context.lastJob && !context.imageTiff.IsEmpty())
        ::DeleteFileA(context.imageTiff);
}
