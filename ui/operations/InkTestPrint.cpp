/*
 * Prints the ink test patterns for the user medium and asks which level came out best.
 * RunInkTestPrint opens an admin session, checks the loaded paper, copies the base medium's CLIP
 * data, then sends the settings and reads them back. PrepareAndPrint turns the operator's choices
 * into job values and runs the worker thread behind a progress window. A single result code passes
 * through these steps: once it is non-zero the later ones are skipped, and ReportResult decides
 * what the operator sees. The dialogs come in through an interface, so the sequence does not
 * depend on how they are shown.
 */
#include "ui/operations/InkTestPrint.h"

#include "ui/DlgProgEntryNowConnecting.h"
#include "ui/operations/OperationSupport.h"
#include "ui/dialogs/BaseClipCopy.h"
#include "ui/dialogs/DlgPrintPrepareInk.h"
#include "ui/dialogs/DlgSelectPrintLevel.h"

#include "device/AdminSession.h"
#include "device/PrinterState.h"
#include "device/TestPrint.h"

#include "base/ProgramFolders.h"
#include "mediadata/clip/ClipManager.h"
#include "resources/ResourceIds.h"

#include "classlib/Seams.h"
#include "base/ResultCodes.h"

#include <process.h>

#include <memory>

namespace {

constexpr DWORD kReadBackPauseMs = 500;
constexpr DWORD kDonePauseMs = 1000;
// Tested apart from the five level bits in PreparationLevel; it reaches the job as highInkLevels.
constexpr uint32_t kFlagHighInkLevels = 0x20000;

// The level code the preparation dialog names, from the base medium's CLIP flags.
uint8_t PreparationLevel(uint32_t flags) {
    // The lowest set bit wins: flags of 0x3000 give 32, not 16. With none of the five bits set the
    // level is 0, which is also what follows when the flags could not be read.
    if (flags & 0x1000)
        return 32;
    if (flags & 0x2000)
        return 16;
    if (flags & 0x4000)
        return 8;
    if (flags & 0x8000)
        return 4;
    if (flags & 0x10000)
        return 2;
    return 0;
}

// The hint after string 111 for a failure of the set.
UINT FailureHint(int result) {
    // A result of 0 from here means there is no hint, and the caller then shows the general
    // message alone.
    switch (result) {
    case 3:
        return IDS_HINT_CONNECTION;
    case 5:
        return IDS_HINT_CAPTION;
    case 9:
        return IDS_HINT_JOB_FAILED;
    case 10:
        return IDS_HINT_JOB_STOPPED;
    case 11:
        return IDS_HINT_PRINTER_STOPPED;
    default:
        return 0;
    }
}

// Only these three settings decide whether the printer took the block; a difference in another
// field does not start the retries.
bool SameReadBack(const CustomMediaSettings& a, const CustomMediaSettings& b) {
    return a.rollPaperCut == b.rollPaperCut && a.borderlessPrint == b.borderlessPrint &&
           a.inkDryingTime == b.inkDryingTime;
}

// Step 7: the settings read back. Once a read differs, the next read that succeeds ends the
// wait whatever it holds; a printer that answers none of the retries has not taken them.
int ReadBackSettings(CCommunicatePrinter& device, const CustomMediaSettings& sent) {
    Seams().Sleep(kReadBackPauseMs);
    CustomMediaSettings read = {};
    // A first read that fails is returned at once, without retries. The retries are for a printer
    // that answers with other values than those sent.
    const int first = device.GetCustomMediaSettings(&read);
    if (first != 0 || SameReadBack(read, sent))
        return first;
    // With 20 retries at 500 ms each, the wait lasts about ten seconds on top of the first pause,
    // plus the time of the reads.
    for (int retry = 0; retry < kSettingsReadBackRetries; ++retry) {
        Seams().Sleep(kReadBackPauseMs);
        if (device.GetCustomMediaSettings(&read) == 0)
            return 0;
    }
    return kResultPrinterRead;
}

// The overloads exist because the argument goes through a printf-style format: the resource's
// placeholder must be a string for this one and an integer for the next.
CString Formatted(UINT id, const char* text) {
    CString line;
    line.Format(LoadText(id), text);
    return line;
}
CString Formatted(UINT id, int number) {
    CString line;
    line.Format(LoadText(id), number);
    return line;
}

} // namespace

CString TestPrintFailureText(int result, const TestPrintFailure& failure) {
    CString cause;
    // The recorded fault names the cause. The result code is consulted only when the fault is a
    // failed wait or none, where FailureHint may still know a reason.
    switch (failure.fault) {
    case kTestPrintFaultNoJob:
        cause = LoadText(IDS_TP_NO_PATTERN);
        break;
    case kTestPrintFaultBaseLevel:
        cause = Formatted(IDS_TP_BASE_LEVEL, failure.code);
        break;
    case kTestPrintFaultTempFolder:
    case kTestPrintFaultConfig:
        cause = LoadText(IDS_TP_FILES_NOT_WRITTEN);
        break;
    case kTestPrintFaultNotReady:
        cause = Formatted(IDS_TP_NOT_READY, failure.code);
        break;
    case kTestPrintFaultTables:
        cause = LoadText(IDS_TP_TABLES);
        break;
    case kTestPrintFaultCaptions:
        cause = LoadText(IDS_HINT_CAPTION);
        break;
    case kTestPrintFaultNoGenerator:
        cause = Formatted(IDS_TP_NO_GENERATOR, kJobDataGeneratorFile);
        break;
    case kTestPrintFaultGenerator: {
        // This text takes two values, the generator's file name and then its code, so the
        // one-value helpers do not fit.
        cause.Format(LoadText(IDS_TP_GENERATOR_FAILED), kJobDataGeneratorFile, failure.code);
        break;
    }
    case kTestPrintFaultNoJobFile:
        cause = Formatted(IDS_TP_NO_JOB_FILE, kJobDataGeneratorFile);
        break;
    case kTestPrintFaultSend:
        cause = Formatted(IDS_TP_JOB_REFUSED, failure.code);
        break;
    case kTestPrintFaultNoSession:
        cause = LoadText(IDS_HINT_CONNECTION);
        break;
    case kTestPrintFaultWait:
    case kTestPrintFaultNone:
        if (const UINT hint = FailureHint(result))
            cause = LoadText(hint);
        break;
    }
    CString text = LoadText(IDS_TEST_PRINT_FAILED);
    if (!cause.IsEmpty())
        text += "\n" + cause;
    return text;
}

namespace {

void ReportResult(int result, const TestPrintFailure& failure, CVelloraApp& app,
                  CCommunicatePrinter& device) {
    switch (result) {
    case 0: {
        Notice(LoadText(IDS_TEST_PRINT_DONE));
        CInfoUserMedia* user = app.GetUserMedia();
        CustomMediaSettings settings = {};
        // The texts are refreshed from what the printer now reports. If that read fails they stay
        // as they were, and the cutting check below uses them all the same.
        if (user && device.GetCustomMediaSettings(&settings) == 0)
            user->SetTextsFromSettings(settings);
        // Roll paper that is not cut is cut by hand.
        if (user && user->rollPaperCutText.CompareNoCase(LoadText(IDS_ROLL_CUT_NONE)) == 0)
            Notice(LoadText(IDS_TEST_PRINT_CUT_BY_HAND));
        break;
    }
    case kResultPrinterWrite:
        Warning(LoadText(IDS_ERR_PRINTER_IO) + "\n" + LoadText(IDS_HINT_CONNECTION));
        break;
    case kResultCancelled:
    case kResultGeneric: // nothing to print for (no user medium, an unknown image choice)
        break;
    default:
        Warning(TestPrintFailureText(result, failure));
        break;
    }
}

// Steps 8 to 12: the preparation dialog, the job values and the worker behind the progress
// window.
int PrepareAndPrint(CVelloraApp& app, IInkTestPrintDialogs& dialogs, CCommunicatePrinter& device,
                    const CBaseClipCopy& clip, uint32_t clipFlags, TestPrintFailure& failure) {
    // The caller has already checked that there is a user medium, so it is dereferenced directly.
    CInfoUserMedia& user = *app.GetUserMedia();
    const MediaEntry& base = user.baseMedia;
    PrintPrepareChoices choices;
    if (dialogs.Prepare(PreparationLevel(clipFlags), base.panelName, choices) != IDOK)
        return kResultCancelled;
    // The choice starts as 0, so a dialog that accepted without setting an image ends here, before
    // any job is built.
    if (choices.imageChoice != kImageChoiceStandard && choices.imageChoice != kImageChoiceOwn)
        return kResultGeneric;

    TestPrintThreadContext context;
    context.mainWindow = MainWindow();
    context.medium.mediaId = static_cast<uint16_t>(base.mediaKind);
    context.medium.mediumType = kTemporaryMediaId;
    // The check above leaves two image choices, so exactly one of fileCaption and marginFlag is 1:
    // the caption flag for the operator's own image, the margin flag for the standard one.
    context.medium.fileCaption = choices.imageChoice == kImageChoiceOwn ? 1 : 0;
    context.medium.imagePath = choices.imagePath;
    context.medium.trayAlias = user.paperSource;
    context.medium.marginFlag = choices.imageChoice == kImageChoiceStandard ? 1 : 0;

    TestPrintSetParams& set = context.set;
    // Bit 0 selects the first job, which needs the copied CLIP file; bits 1 to 5 select the levels
    // below.
    set.firstJob = choices.patternFlags & 1;
    if (set.firstJob)
        set.clipPath = clip.Path();
    set.quality = choices.quality;
    set.priority = choices.printMode;
    set.resolution = choices.resolution;
    set.baseMedPath = clip.BaseMedPath();
    set.baseMediaId = static_cast<uint16_t>(base.clipMediaId);
    // The casts keep the sign: a setting byte of 0xFF is read as -1 and becomes 0xFFFF, while 5
    // stays 5.
    set.baseLevel =
        static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(base.mitParams.setting405)));
    // A value of 2 or more means a bit above bit 0 is set, so the reference CLIP is needed for
    // more than the first job.
    if (choices.patternFlags >= 2)
        set.referenceClipPath =
            GetProgramPath(kPathCustomFolder) + "\\" + app.m_infoFile.GetValue("ReferenceCLIPName");
    // Bit 1 stands for level 5 and bit 5 for level 1, so levels are added from high to low. For
    // example, flags of 0x23 select the first job and the levels 5 and 1.
    for (int bit = 1; bit <= 5; ++bit)
        if (choices.patternFlags & (1 << bit))
            set.levels.push_back(static_cast<uint16_t>(6 - bit));
    set.highInkLevels = clipFlags & kFlagHighInkLevels ? 1 : 0;
    context.headHeightText = user.headHeightText;
    context.adsorptionText = user.adsorptionText;
    const c_printer_model* model = app.FindPrinterModel(nullptr);
    context.target.device = &device;
    context.target.printerInfo = model ? &model->GetInfo() : nullptr;

    CWnd* main = AfxGetMainWnd();
    CDlgProgEntryNowConnecting progress(main);
    progress.SetInitialCaption(LoadText(IDS_TEST_PRINT_CAPTION));
    progress.SetInitialText(LoadText(IDS_TEST_PRINT_TEXT));
    // The window is only for show: when it cannot be created, context.progress is not set and the
    // print goes ahead without it.
    if (progress.Create(main)) {
        progress.ShowWindow(SW_SHOW);
        progress.Invalidate();
        progress.UpdateWindow();
        context.progress = &progress;
    }
    // The worker gets the address of a context on this stack, so this function must not return
    // before the thread has ended.
    HANDLE thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, &TestPrintThreadProc, &context, 0, nullptr));
    // Reported when the thread cannot be started; otherwise the worker's own result replaces it.
    int result = kResultOutOfMemory;
    if (thread) {
        // The worker moves the bar and disables the main window; this thread keeps the
        // windows answering until it ends.
        progress.WaitForWorker(thread);
        ::CloseHandle(thread);
        // Read only after the wait, when the worker can no longer be writing to the context.
        result = context.result;
        failure = context.failure;
    }
    // After a success the full bar stays visible for one second before the window goes.
    if (result == 0 && context.progress) {
        progress.SetProgressPos(100);
        Seams().Sleep(kDonePauseMs);
    }
    progress.DestroyWindow();
    return result;
}

} // namespace

int RunInkTestPrint(int* level, CVelloraApp& app, IInkTestPrintDialogs& dialogs) {
    CWaitCursor wait;
    CInfoUserMedia* user = app.GetUserMedia();
    if (!user)
        return kResultGeneric;
    CCommunicatePrinter& device = *app.GetPrinter();

    // The session lives until this function returns, so it also spans the report and the choice of
    // the level.
    AdminSession session(device);
    int result = session.IsOpen() ? 0 : kResultPrinterWrite;
    if (result == 0) {
        // Other failures of this query keep their code and go on to ReportResult. Only the
        // not-loaded answer returns from here, because its own warning, with the medium's name,
        // has just been shown.
        result = device.IsMediaLoaded(user->paperSource, kTemporaryMediaId);
        if (result == kResultMediaNotLoaded) {
            CString text;
            text.Format(LoadText(IDS_LOAD_USER_MEDIUM), user->panelName.GetString());
            Warning(text);
            return kResultMediaNotLoaded;
        }
    }
    // The base medium's CLIP data, kept until the operation ends: the first job prints from it.
    std::unique_ptr<CBaseClipCopy> clip;
    if (result == 0) {
        clip.reset(new CBaseClipCopy(app));
        if (!clip->IsCopied())
            result = kResultMedWrite;
    }
    uint32_t clipFlags = 0;
    if (result == 0) {
        CCLIPManager manager(clip->Path(), CCLIPManager::kClipFile);
        // Flags that cannot be read do not stop the print: they count as 0, which gives level 0 in
        // the preparation dialog and no high ink levels.
        if (manager.GetMediaFlags(static_cast<uint16_t>(user->baseMedia.clipMediaId), &clipFlags) !=
            1)
            clipFlags = 0;
        CustomMediaSettings settings = {};
        user->MakeSettingsBlock(&settings);
        // The settings must be on the printer before the print, so the preparation dialog opens
        // only after the read-back has returned 0.
        result = device.SetCustomMediaSettings(&settings);
        if (result == 0)
            result = ReadBackSettings(device, settings);
    }
    TestPrintFailure failure;
    if (result == 0)
        result = PrepareAndPrint(app, dialogs, device, *clip, clipFlags, failure);

    ReportResult(result, failure, app, device);
    if (result == 0) {
        // Closing the choice without confirming leaves the caller's level untouched and the result
        // at 0, since the print itself succeeded. A null level is allowed and only discards the
        // answer.
        int chosen = -1;
        if (dialogs.SelectLevel(chosen) == IDOK && level)
            *level = chosen;
    }
    return result;
}

INT_PTR CModalTestPrintDialogs::Prepare(uint8_t levelCode, const char* mediaName,
                                        PrintPrepareChoices& choices) {
    CDlgPrintPrepareInk dialog(AfxGetMainWnd());
    dialog.SetLevel(levelCode);
    dialog.SetMediaName(mediaName);
    // Every answer but IDOK becomes IDCANCEL, and the choices are then left as the caller passed
    // them.
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    choices.imageChoice = dialog.GetImageChoice();
    choices.imagePath = dialog.GetImagePath();
    choices.patternFlags = dialog.GetPatternFlags();
    choices.printMode = dialog.GetPrintMode();
    choices.quality = dialog.GetQuality();
    choices.resolution = dialog.GetResolution();
    return IDOK;
}

INT_PTR CModalTestPrintDialogs::SelectLevel(int& level) {
    CDlgSelectPrintLevel dialog(AfxGetMainWnd());
    const INT_PTR answer = dialog.DoModal();
    // The level is read whatever the answer was, so the caller must check for IDOK before using
    // it.
    level = dialog.GetLevel();
    return answer;
}

// Without an application object this returns the general failure and shows no message.
int RunInkTestPrint(int* level) {
    CVelloraApp* app = GetVelloraApp();
    if (!app)
        return kResultGeneric;
    CModalTestPrintDialogs dialogs;
    return RunInkTestPrint(level, *app, dialogs);
}
