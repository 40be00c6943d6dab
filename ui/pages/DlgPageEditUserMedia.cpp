/*
 * Collects the user media into m_userMedia when the page opens, builds the list columns the model
 * calls for, and stores each medium's id as its row's item data. The buttons and the operations
 * look the selected ids up in the application's current media list, not in m_userMedia, so a row
 * may refer to a medium that is no longer there. OnCommand sends a click to its handler, which
 * prepares the operation and moves the frame on, or shows the failure through Report. The columns
 * made in OnInitDialog and the cells written by FillUserMediaList follow the same switches and
 * must be changed together.
 */
#include "ui/pages/DlgPageEditUserMedia.h"

#include "ui/operations/OperationSupport.h"
#include "ui/operations/UserMediaOperations.h"
#include "ui/WizardCaption.h"
#include "ui/WizardFrame.h"

#include "app/ErrorMessage.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "base/DialogUtil.h"
#include "mediadata/MediaList.h"
#include "resources/ResourceIds.h"

#include "classlib/ResourceHandle.h"
#include "classlib/Seams.h"

namespace {

constexpr uint8_t kCalibrationDone = 2;
constexpr uint8_t kCalibrationSupported = 2;
constexpr size_t kAddLimit = 127;
constexpr int kHelpTopicUserMedia = 2;
// What the columns leave for the borders besides the scroll bar.
constexpr int kColumnsMargin = 6;

} // namespace

// The tests run from the strongest condition down: without calibration support the other bytes do
// not matter. With support 2, state 2, step mode 1 and step state 2 the answer is "both steps";
// with step mode 0 the same medium is "done" if the model has the button and "none" if it has not.
UINT GetCalibrationStateText(uint8_t stepState, uint8_t stepMode, uint8_t calibState,
                             uint8_t calibSupport, bool calibrationButton) {
    if (calibSupport != kCalibrationSupported)
        return IDS_CALIBRATION_STATE_NONE;
    if (calibState == kCalibrationDone) {
        // This answer does not depend on calibrationButton, so it also appears for a model without
        // the button.
        if (stepMode != 0 && stepState == kCalibrationDone)
            return IDS_CALIBRATION_STATE_BOTH_STEPS;
        return calibrationButton ? IDS_CALIBRATION_STATE_DONE : IDS_CALIBRATION_STATE_NONE;
    }
    return calibrationButton ? IDS_CALIBRATION_STATE_POSSIBLE : IDS_CALIBRATION_STATE_NONE;
}

CDlgPageEditUserMedia::CDlgPageEditUserMedia(CWizardFrame* frame)
    : CWizardPage(IDD_PAGE_USER_MEDIA, frame) {}

CDlgPageEditUserMedia::~CDlgPageEditUserMedia() {
    // The page owns the accelerator table for its whole life. OnInitDialog loads it only while the
    // handle is null, so opening the page again does not load a second one.
    if (m_accelerators)
        DestroyAcceleratorTable(m_accelerators);
}

// A model that cannot be found reads as having the switch off.
bool CDlgPageEditUserMedia::ModelSwitch(const char* key) const {
    const c_printer_model* model = App().FindPrinterModel(nullptr);
    return model && model->GetInfo().GetValue(key).str() == "1";
}

void CDlgPageEditUserMedia::DoDataExchange(CDataExchange* dx) {
    CWizardPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PAGE_TITLE, m_title);
    m_banner.m_bitmapId = IDB_BANNER;
    DDX_Control(dx, IDC_PAGE_BANNER, m_banner);
    DDX_Control(dx, IDC_USER_MEDIA_LIST, m_list);
}

BOOL CDlgPageEditUserMedia::OnInitDialog() {
    CWizardPage::OnInitDialog(); // caption 297 and the banner
    // Cleared before the application is tested, so that a page opened without application state
    // keeps no media from an earlier visit.
    m_userMedia.clear();
    if (!Application())
        return TRUE;
    CVelloraApp& app = App();
    app.GetFunction()->CollectUserMedia(&app.Media().list, &m_userMedia, true);

    // Without full-row selection a click selects a row only on its first column, and here that
    // column has no width.
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_list.SetFont(GetFont());
    m_list.m_options = LEC_GREYLOCKED;
    m_list.m_editColumnA = 0;
    m_list.m_editColumnB = 1;
    const bool history = ModelSwitch("CalibTargetHistory");
    CRect outer;
    m_list.GetWindowRect(&outer);
    // The width is shared by three columns, or four with the calibration history: an outer width
    // of 423 with a scroll bar of 17 leaves 400, which gives 133 or 100 each. The id column of
    // vendor mode is not counted, so it makes the list wider than its window.
    const int width =
        (outer.Width() - GetSystemMetrics(SM_CXVSCROLL) - kColumnsMargin) / (history ? 4 : 3);
    int column = 0;
    // Column 0 is an empty one of zero width; the visible texts start at subitem 1, and
    // FillUserMediaList counts from there too.
    m_list.InsertColumn(column++, "", LVCFMT_LEFT, 0);
    for (UINT heading : {IDS_MEDIA_COLUMN_NAME, IDS_MEDIA_COLUMN_PANEL, IDS_USER_MEDIA_COLUMN_BASE})
        m_list.InsertColumn(column++, LoadText(heading), LVCFMT_LEFT, width);
    if (history)
        m_list.InsertColumn(column++, LoadText(IDS_USER_MEDIA_COLUMN_CALIBRATION), LVCFMT_LEFT,
                            width);
    if (app.GetParamMap()->IsVendorMode())
        m_list.InsertColumn(column++, LoadText(IDS_USER_MEDIA_COLUMN_ID), LVCFMT_LEFT, width);

    const bool calibration = ModelSwitch("CalibTargetButton");
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_USER_MEDIA_CALIBRATION), calibration ? SW_SHOW : SW_HIDE);
    if (calibration)
        m_title.SetWindowText(LoadText(IDS_USER_MEDIA_TITLE_CALIBRATION));

    // The buttons are set by an explicit call because an empty list has no row to select and so no
    // selection change that would update them.
    FillUserMediaList(0);
    UpdateButtons();
    if (!m_accelerators)
        m_accelerators =
            LoadAcceleratorsA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_LIST_ACCELERATORS));
    return TRUE;
}

// Rebuilds the rows from m_userMedia without collecting the media again, then selects the given
// row. A row outside the list, such as -1 or any row of an empty list, leaves nothing selected.
void CDlgPageEditUserMedia::FillUserMediaList(int row) {
    m_list.DeleteAllItems();
    CVelloraApp& app = App();
    const bool history = ModelSwitch("CalibTargetHistory");
    const bool calibration = ModelSwitch("CalibTargetButton");
    const bool vendor = app.GetParamMap()->IsVendorMode();
    int at = 0;
    for (const MediaEntry& e : m_userMedia) {
        at = m_list.InsertItem(m_list.GetItemCount(), "");
        if (at < 0)
            continue;
        // The id stored here is what UpdateButtons and CollectSelectedMedia look up later; of the
        // flags, the two lowest bits are kept.
        m_list.SetItemDataAndFlags(at, e.mediaId, static_cast<DWORD>(e.flags) & 3);
        m_list.SetItemText(at, 1, e.mediaName);
        m_list.SetItemText(at, 2, e.panelName);
        MediaEntry base;
        // The cell stays empty when the base medium is not in the current list. A base with
        // noClipRecord set is shown by its panel name instead of its media name.
        if (FindMediaById(e.mitParams.baseMediaId, app.Media().list, base) >= 0)
            m_list.SetItemText(at, 3, base.noClipRecord ? base.panelName : base.mediaName);
        // The running index keeps the cells under their headings: the id goes to column 5 after
        // the calibration history and to column 4 without it.
        int column = 4;
        if (history) {
            const MitParams& p = e.mitParams;
            m_list.SetItemText(at, column++,
                               LoadText(GetCalibrationStateText(
                                   p.calibrationState, p.calibrationMode, p.calibrationByte4938,
                                   p.calibrationSupport, calibration)));
        }
        if (vendor) {
            CString id;
            id.Format("%d", static_cast<int>(e.mediaId));
            m_list.SetItemText(at, column, id);
        }
    }
    if (row >= 0 && row < m_list.GetItemCount()) {
        // This state change reaches OnNotify as LVN_ITEMCHANGED and so updates the buttons as a
        // user's click would.
        m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(row, FALSE);
    }
}

// Export and delete take one or more rows, edit and calibration exactly one. Calibration also
// needs the medium to be in the current list and to support it, so a row whose medium has gone
// leaves that button disabled.
void CDlgPageEditUserMedia::UpdateButtons() {
    const int n = static_cast<int>(m_list.GetSelectedCount());
    EnableDlgItem(this, IDC_USER_MEDIA_EXPORT, n >= 1);
    EnableDlgItem(this, IDC_USER_MEDIA_DELETE, n >= 1);
    EnableDlgItem(this, IDC_USER_MEDIA_EDIT, n == 1);
    bool calibratable = false;
    if (n == 1) {
        MediaEntry e;
        const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
        calibratable = FindMediaById(static_cast<uint32_t>(m_list.GetItemData(row)),
                                     App().Media().list, e) >= 0 &&
                       e.mitParams.calibrationSupport == kCalibrationSupported;
    }
    EnableDlgItem(this, IDC_USER_MEDIA_CALIBRATION, calibratable);
}

// With no row selected the stored list is left as it was and the result is true; UpdateButtons
// disables the buttons that need a selection in that state. Otherwise the list is emptied first,
// so it holds just the present selection.
bool CDlgPageEditUserMedia::CollectSelectedMedia() {
    if (m_list.GetSelectedCount() == 0)
        return true;
    CVelloraApp& app = App();
    MediaList* selected = app.GetParamMap()->GetMediaList(kParamSelectedMedia);
    if (!selected)
        return false;
    selected->clear();
    bool all = true;
    // Starting from -1 makes the search begin at the first row; a negative result ends the walk.
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = m_list.GetNextItem(row, LVNI_SELECTED)) {
        MediaEntry e;
        if (FindMediaById(static_cast<uint32_t>(m_list.GetItemData(row)), app.Media().list, e) >= 0)
            selected->push_back(e);
        else
            all = false;
    }
    return all;
}

void CDlgPageEditUserMedia::OnSelectAll() {
    m_list.SelectAllRows();
}

BOOL CDlgPageEditUserMedia::PreTranslateMessage(MSG* msg) {
    // The window handle is tested first because GetFocus can return null, which would equal the
    // null handle of a list not yet created. Returning TRUE below keeps the message from the
    // dialog's own key handling.
    if (m_list.GetSafeHwnd() && ::GetFocus() == m_list.m_hWnd) {
        // Enter in the list would press the page's default button.
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
            return TRUE;
        if (m_accelerators && TranslateAcceleratorA(m_hWnd, m_accelerators, msg))
            return TRUE;
    }
    return CWizardPage::PreTranslateMessage(msg);
}

// A cancelled operation ends without a message, since the user chose to stop.
void CDlgPageEditUserMedia::Report(int code) {
    if (code != kResultCancelled)
        ShowErrorMessage(MainWindow(), code, IDS_CAPTION_WARNING, MB_OK | MB_ICONWARNING,
                         UiLanguage());
}

void CDlgPageEditUserMedia::GoTo(int page) {
    if (Frame())
        Frame()->GoToPage(page);
}

// Does not read the printer again, and refuses to start if even one selected medium is missing
// from the current list.
void CDlgPageEditUserMedia::OnBnClickedExport() {
    if (!CollectSelectedMedia()) {
        Report(kResultGeneric);
        return;
    }
    App().GetParamMap()->SetParamInt(kParamOperationMode, kModeExportArchive);
    GoTo(IDD_PAGE_SAVE_AM1);
}

void CDlgPageEditUserMedia::OnBnClickedImport() {
    // Any nonzero result stops here, before the operation mode is changed.
    if (const int read = RefreshMediaFromPrinter()) {
        Report(read);
        return;
    }
    ParamMap& params = *App().GetParamMap();
    params.SetParamInt(kParamOperationMode, kModeImportArchive);
    // File names left from an earlier import are dropped, so the selection page starts with none.
    if (ParamStringList* files = params.GetStringList(kParamImportFile))
        files->RemoveAll();
    GoTo(IDD_PAGE_SELECT_AM1);
}

void CDlgPageEditUserMedia::OnBnClickedAdd() {
    if (const int read = RefreshMediaFromPrinter()) {
        Report(read);
        return;
    }
    CVelloraApp& app = App();
    app.GetParamMap()->SetParamInt(kParamOperationMode, kModeAddUserMedia);
    // Media known only to the printer count as well: 120 in the list and 7 on the printer make 127
    // and are refused, while 126 in all may go on.
    if (app.Media().list.size() + app.Media().printerOnly.size() >= kAddLimit) {
        Report(kResultMediaListFull);
        return;
    }
    if (!app.CreateUserMedia()) {
        Report(kResultGeneric);
        return;
    }
    GoTo(IDD_PAGE_BASE_MEDIA);
}

// The selection is collected after the refresh, so the entries copied are the current ones.
// BeginEditUserMedia chooses the page that follows and returns it through next.
void CDlgPageEditUserMedia::OnBnClickedEdit() {
    int result = RefreshMediaFromPrinter();
    int next = 0;
    if (result == 0) {
        CollectSelectedMedia();
        result = BeginEditUserMedia(&next);
    }
    if (result != 0)
        Report(result);
    else
        GoTo(next);
}

// Only prepares the deletion: the selected media and the operation mode are stored, and the
// confirmation page carries it out when the user executes it there.
void CDlgPageEditUserMedia::OnBnClickedDelete() {
    if (const int read = RefreshMediaFromPrinter()) {
        Report(read);
        return;
    }
    CollectSelectedMedia();
    ParamMap& params = *App().GetParamMap();
    const MediaList* selected = params.GetMediaList(kParamSelectedMedia);
    if (!selected) {
        Report(kResultUserMediaNotDeleted);
        return;
    }
    CString question;
    // A single medium is named in the question by its media and panel names; for several the
    // question is general.
    if (selected->size() == 1)
        question.Format(LoadText(IDS_DELETE_USER_MEDIUM), selected->front().mediaName.GetString(),
                        selected->front().panelName.GetString());
    else
        question = LoadText(IDS_DELETE_USER_MEDIA);
    if (Ask(question, IDS_CAPTION_QUESTION, MB_ICONINFORMATION) != IDOK)
        return;
    params.SetParamInt(kParamOperationMode, kModeDeleteUserMedia);
    GoTo(IDD_PAGE_UPDATE_CONFIRMATION);
}

// The measuring device is checked before anything is prepared, and the operation mode is set last,
// once the media have been read. The page proposed by BeginEditUserMedia is not used, because
// calibration has its own first page.
void CDlgPageEditUserMedia::OnBnClickedCalibration() {
    int result = CheckSpectrophotometer();
    if (result == 0) {
        CollectSelectedMedia();
        int next = 0;
        result = BeginEditUserMedia(&next);
    }
    if (result != 0) {
        Report(result);
        return;
    }
    const CInfoUserMedia* user = UserMedium();
    const MitParams* p = user && user->editedMedia ? &user->editedMedia->mitParams : nullptr;
    // One finished state is enough to ask: a calibrationState of 0 with a calibrationByte4938 of 2
    // brings up the question, while 0 in both goes straight on. Ask stands last in the condition
    // so that it does not open needlessly.
    if (p &&
        (p->calibrationState == kCalibrationDone || p->calibrationByte4938 == kCalibrationDone) &&
        Ask(LoadText(IDS_CALIBRATE_AGAIN), IDS_CAPTION_QUESTION, MB_ICONINFORMATION) != IDOK)
        return;
    result = ReadMediaForCalibration();
    if (result != 0) {
        Report(result);
        return;
    }
    App().GetParamMap()->SetParamInt(kParamOperationMode, kModeCalibrateUserMedia);
    GoTo(IDD_PAGE_CALIBRATION);
}

void CDlgPageEditUserMedia::OnCancel() {
    if (Frame())
        Frame()->GoBackPage(IDD_PAGE_TOP);
}

BOOL CDlgPageEditUserMedia::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The handlers below use App() without testing it, so without application state the command
    // goes to the base class.
    if (!Application())
        return CWizardPage::OnCommand(wParam, lParam);
    const int id = LOWORD(wParam);
    // Tested without looking at the high word, because a command from an accelerator carries 1
    // there and not BN_CLICKED, which is 0.
    if (id == ID_LIST_SELECT_ALL) {
        OnSelectAll();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (id) {
        case IDC_USER_MEDIA_EXPORT:
            OnBnClickedExport();
            return TRUE;
        case IDC_USER_MEDIA_IMPORT:
            OnBnClickedImport();
            return TRUE;
        case IDC_USER_MEDIA_ADD:
            OnBnClickedAdd();
            return TRUE;
        case IDC_USER_MEDIA_DELETE:
            OnBnClickedDelete();
            return TRUE;
        case IDC_USER_MEDIA_EDIT:
            OnBnClickedEdit();
            return TRUE;
        case IDC_USER_MEDIA_CALIBRATION:
            OnBnClickedCalibration();
            return TRUE;
        case IDC_USER_MEDIA_HELP:
            OpenHelpPage(AfxGetMainWnd(), kHelpTopicUserMedia);
            return TRUE;
        default:
            break;
        }
    }
    return CWizardPage::OnCommand(wParam, lParam);
}

BOOL CDlgPageEditUserMedia::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Moving the selection changes more than one row and sends this more than once; UpdateButtons
    // works from the whole list state, so repeated calls do no harm.
    if (header->code == LVN_ITEMCHANGED && header->idFrom == IDC_USER_MEDIA_LIST && Application()) {
        UpdateButtons();
        *result = 0;
        return TRUE;
    }
    return CWizardPage::OnNotify(wParam, lParam, result);
}
