#include "ui/operations/UserMediaOperations.h"

#include "ui/dialogs/BaseClipCopy.h"
#include "ui/dialogs/DlgSelectMediaType.h"
#include "ui/operations/OperationSupport.h"
#include "ui/operations/WizardOperations.h"
#include "ui/WizardFrame.h"

#include "app/OperationPutBack.h"

#include "app/ErrorMessage.h"
#include "base/ResultCodes.h"
#include "base/LevelTables.h"
#include "device/PrinterMediaList.h"
#include "device/AdminSession.h"
#include "device/PrinterMitCopy.h"
#include "device/PrinterPutBack.h"
#include "device/PrinterState.h"
#include "mediadata/clip/ClipManager.h"
#include "resources/ResourceIds.h"

#include "classlib/Seams.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kBaseMediumManualFeed = 99;
constexpr uint16_t kTrayManualFeed = 19;
constexpr uint16_t kTrayFront = 101;
constexpr int32_t kMediaTypeUserMedium = 50;
constexpr size_t kPrinterCapacity = 128;
constexpr uint32_t kClipFlagHighInkLevels = 0x20000;
constexpr DWORD kFirstStepPauseMs = 1000;

CWizardFrame* MainFrame() {
    return dynamic_cast<CWizardFrame*>(AfxGetMainWnd());
}

void Report(CVelloraApp& app, int code) {
    if (code != kResultCancelled)
        ShowErrorMessage(MainWindow(), code, IDS_CAPTION_WARNING, MB_OK | MB_ICONWARNING,
                         app.m_uiLanguage);
}

// The connection progress window of the registration: shown while the printer is written,
// hidden while the operator answers, with the main window disabled only while it shows.
class RegistrationProgress {
public:
    explicit RegistrationProgress(CVelloraApp& app) {
        if (CProgressWindowFactory* factory = app.GetProgressWindows())
            host_ = factory->MakeConnectionProgress();
        if (host_ && !host_->Create(AfxGetMainWnd()))
            host_.reset();
    }
    ~RegistrationProgress() { Hide(); }

    void Show() {
        if (HWND window = Window()) {
            ::ShowWindow(window, SW_SHOW);
            ::InvalidateRect(window, nullptr, TRUE);
            ::UpdateWindow(window);
        }
        SetBar(0);
        main_ = MainWindow();
        if (main_)
            ::EnableWindow(main_, FALSE);
    }
    void Hide() {
        if (HWND window = Window())
            ::ShowWindow(window, SW_HIDE);
        if (main_)
            ::EnableWindow(main_, TRUE);
        main_ = nullptr;
    }
    void SetBar(int percent) {
        if (Window())
            host_->Progress()->SetProgressPos(percent);
    }

private:
    HWND Window() { return host_ ? host_->Window() : nullptr; }

    std::unique_ptr<CConnectionProgressHost> host_;
    HWND main_ = nullptr;
};

// Step 5 of the registration, with the session open: the panel-name question, the paper
// source, and the trays set to the temporary definition once the printer is ready.
int ChoosePaperSource(CVelloraApp& app, CInfoUserMedia& user, IPaperSourceDialog& dialog,
                      RegistrationProgress& progress) {
    CCommunicatePrinter& device = *app.GetPrinter();
    for (;;) {
        CString question;
        question.Format(LoadText(IDS_REGISTER_LOAD_PAPER), user.panelName.GetString());
        if (Ask(question, IDS_CAPTION_NOTICE, MB_ICONINFORMATION) != IDOK)
            return kResultCancelled;

        LoadedMediaRecord* trays = nullptr;
        const int count = device.GetLoadedMedia(&trays);
        std::unique_ptr<LoadedMediaRecord[]> owned(trays);
        if (count < 1)
            return kResultConnectFailed;
        uint16_t code = 0;
        const std::vector<uint16_t> offered =
            OfferedPaperSources(trays, count, user.baseMedia.mediaId, user.paperSource, &code);
        if (dialog.Choose(offered, code) != IDOK)
            return kResultCancelled;

        const int loaded = device.IsMediaLoaded(code, 0);
        if (loaded == kResultPrinterRead)
            return kResultConnectFailed;
        if (loaded == kResultMediaNotLoaded) {
            CString text;
            text.Format(LoadText(IDS_LOAD_USER_MEDIUM), user.panelName.GetString());
            Warning(text);
            continue;
        }

        progress.Show();
        const int ready = CheckPrinterReady(device, kResultConnectFailed);
        if (ready != 0)
            return ready;
        app.GetOperationRecord().traysChanged = true;
        const int set = device.SetMediaTypeAndTray(kMediaTypeUserMedium, code);
        if (set == 0) {
            user.paperSource = code;
            progress.SetBar(100);
        }
        return set;
    }
}

// A registration that failed past the point of trying again ends the operation: what its
// record says it left on the printer is put back as an abandon puts it back, without the
// abandon's question. False when the printer could not be put back: the operator has been
// told, and the operation stays open so that Cancel tries again.
bool EndFailedRegistration() {
    return LeaveOperation(LeaveWay::kQuiet) == LeaveAnswer::kLeft;
}

} // namespace

INT_PTR CModalPaperSourceDialog::Choose(const std::vector<uint16_t>& offered, uint16_t& code) {
    CDlgSelectMediaType dialog(AfxGetMainWnd());
    dialog.SetCodeList(offered);
    dialog.SetCode(code);
    const INT_PTR answer = dialog.DoModal();
    code = dialog.GetCode();
    return answer;
}

int BeginEditUserMedia(int* next) {
    CVelloraApp* app = GetVelloraApp();
    if (!app)
        return kResultGeneric;
    ParamMap& params = *app->GetParamMap();
    params.SetParamInt(kParamOperationMode, kModeEditUserMedia);
    if (!app->CreateUserMedia())
        return kResultGeneric;
    const MediaList* selected = params.GetMediaList(kParamSelectedMedia);
    if (!selected)
        return kResultGeneric;
    if (selected->size() != 1)
        return kResultInvalidArgument;
    const int result =
        app->GetUserMedia()->SetTextsFromRecord(&selected->front(), app->Media().list, &params);
    if (result == 0 && next)
        *next = IDD_PAGE_CONFIRM_EDIT_MEDIA;
    return result;
}

std::vector<uint16_t> OfferedPaperSources(const LoadedMediaRecord* trays, int count,
                                          uint32_t baseMediaId, uint16_t current,
                                          uint16_t* preset) {
    std::vector<uint16_t> offered;
    uint16_t chosen = current;
    bool frontOffered = false;
    for (int i = 0; i < count; ++i) {
        const LoadedMediaRecord& tray = trays[i];
        const bool manual = tray.trayAlias == kTrayManualFeed;
        if (manual != (baseMediaId == kBaseMediumManualFeed))
            continue;
        offered.push_back(tray.trayAlias);
        if (chosen == 0 && tray.mediumCode == kTemporaryMediaId)
            chosen = tray.trayAlias;
        frontOffered = frontOffered || tray.trayAlias == kTrayFront;
    }
    if (chosen == 0 && frontOffered)
        chosen = kTrayFront;
    if (preset)
        *preset = chosen;
    return offered;
}

int RegisterUserMedia(CVelloraApp& app, IPaperSourceDialog& dialog) {
    CWaitCursor wait;
    const int* mode = static_cast<const int*>(app.GetParamMap()->GetParam(kParamOperationMode));
    CInfoUserMedia* user = app.GetUserMedia();
    int result = kResultGeneric;
    OperationRecord& record = app.GetOperationRecord();
    bool haveTrays = false;
    if (mode && user) {
        RegistrationProgress progress(app);
        progress.Show();
        Seams().Sleep(kFirstStepPauseMs);
        progress.SetBar(20);
        // The trays as they stand before the registration changes them: a registration that
        // fails after that gives them back. A printer whose trays cannot be read is not
        // changed at all, since they could not be given back.
        CCommunicatePrinter& device = *app.GetPrinter();
        {
            std::vector<LoadedMediaRecord> trays;
            AdminSession session(device);
            haveTrays = session.Run([&] { return ReadPrinterTrays(device, trays); },
                                    kResultConnectFailed) == 0;
            // A registration again (after Back) keeps the trays from before the first while
            // they may still name its definition.
            if (haveTrays && !record.traysChanged)
                record.traysBefore = trays;
        }
        const size_t held = app.Media().printerOnly.size() + app.Media().list.size() +
                            (*mode == kModeAddUserMedia ? 1 : 0);
        result = !haveTrays                ? kResultConnectFailed
                 : held < kPrinterCapacity ? app.GetFunction()->SendUserMediaDefinition(user)
                                           : kResultMediaListFull;
        progress.SetBar(100);
        progress.Hide();

        if (result == 0) {
            AdminSession session(device);
            result = session.IsOpen() ? ChoosePaperSource(app, *user, dialog, progress)
                                      : kResultConnectFailed;
        }
    }

    // Leaving the operation gives the trays back as the record holds them, after the paper
    // source was chosen as after it was cancelled.
    if (result == 0) {
        if (CWizardFrame* frame = MainFrame())
            frame->GoToPage(IDD_PAGE_MIT_PARAMETER);
        return 0;
    }
    if (result == kResultCancelled)
        return result;
    Report(app, result);
    // The page stays for another try: the trays go back now, and stay in the record for a
    // later put-back when they cannot.
    if (result == kResultConnectFailed || result == kResultPrinterNotReady ||
        result == kResultPrinterNotReadyState8) {
        const PutBackOutcome trays = PutTraysBack(app);
        if (trays.failed)
            Warning(LoadText(IDS_TRAYS_NOT_PUT_BACK));
        else if (trays.traysSetBack > 0)
            Notice(LoadText(IDS_TRAYS_PUT_BACK));
        return result;
    }
    if (!EndFailedRegistration())
        return result;
    if (CWizardFrame* frame = MainFrame())
        frame->GoBackPage(IDD_PAGE_USER_MEDIA);
    return result;
}

int RegisterUserMedia() {
    CVelloraApp* app = GetVelloraApp();
    if (!app)
        return kResultGeneric;
    CModalPaperSourceDialog dialog;
    return RegisterUserMedia(*app, dialog);
}

bool InkLevelCode(uint8_t baseLevelByte, int level, uint32_t clipFlags, uint16_t* code) {
    if (level <= 0) {
        *code = 0;
        return true;
    }
    // The base medium's data of the higher levels are the ones 0x10 further on, as the
    // test print prints them. The byte is signed, as the test print reads it.
    return MakeReferenceMediumCode(static_cast<int8_t>(baseLevelByte), level,
                                   (clipFlags & kClipFlagHighInkLevels) != 0, code);
}

int UpdateInkLevelFromClip(CVelloraApp& app, int* next) {
    CInfoUserMedia* user = app.GetUserMedia();
    if (!user)
        return kResultGeneric;
    const int level = user->GetInkLevel();
    const uint8_t baseLevel = user->baseMedia.mitParams.setting405;
    uint16_t code = 0;
    // A base level that makes no level code would take the tables of some other medium.
    if (!InkLevelCode(baseLevel, level, 0, &code)) {
        user->inkLevelCode = 0;
        return kResultModelDataInvalid;
    }
    uint32_t flags = 0;
    int result = 0;
    if (level > 0) {
        CBaseClipCopy clip(app);
        if (!clip.IsCopied()) {
            result = kResultMedWrite;
        } else {
            CCLIPManager manager(clip.Path(), CCLIPManager::kClipFile);
            if (manager.GetMediaFlags(static_cast<uint16_t>(user->baseMedia.clipMediaId), &flags) !=
                1)
                flags = 0;
        }
    }
    InkLevelCode(baseLevel, level, flags, &code);
    user->inkLevelCode = code;
    if (result == 0 && next)
        *next = IDD_PAGE_CONFIRM_USER_MEDIA;
    return result;
}

int UpdateInkLevelFromClip(int* next) {
    CVelloraApp* app = GetVelloraApp();
    return app ? UpdateInkLevelFromClip(*app, next) : kResultGeneric;
}

int RefreshMediaFromPrinter() {
    CVelloraApp* app = GetVelloraApp();
    if (!app)
        return kResultNothingFound;
    CWaitCursor wait;
    ConnectionProgress window(*app);
    const int read =
        LoadPrinterMediaList(*app->GetPrinter(), app->Media().list, app->Media().printerOnly,
                             window.Progress(), nullptr, app->m_uiLanguage);
    return read != 0 ? kResultNothingFound : 0;
}

int CheckSpectrophotometer() {
    CVelloraApp* app = GetVelloraApp();
    if (!app)
        return kResultNothingFound;
    CCommunicatePrinter& device = *app->GetPrinter();
    AdminSession session(device);
    if (!session.IsOpen())
        return kResultNothingFound;
    const int state = device.GetSpectrophotometerState();
    constexpr int kSpectrophotometerReady = 4;
    return state == kSpectrophotometerReady ? 0 : kResultSpectrophotometerNotReady;
}

int ReadMediaForCalibration() {
    CVelloraApp* app = GetVelloraApp();
    if (!app)
        return kResultNothingFound;
    ConnectionProgress window(*app);
    int32_t unfinished = 0;
    const int read =
        LoadPrinterMediaList(*app->GetPrinter(), app->Media().list, app->Media().printerOnly,
                             window.Progress(), &unfinished, app->m_uiLanguage);
    if (read != 0)
        return kResultNothingFound;
    return unfinished ? kResultUnfinishedUserMedium : 0;
}
