/*
 * Runs the start page: on opening it puts image buttons over their placeholders, loads the web
 * page library and may post the reminder to itself. Clicks arrive through OnCommand and either
 * store an operation mode and change page, or show a web page or version data, asking ChooseModel
 * where a model is needed. Key, mouse and click handling share m_focusPosition, a 1-based index
 * into kFocusIds that has to follow the real focus for the arrow keys to start from the right
 * button.
 */
#include "ui/pages/DlgPageTop.h"

#include "ui/dialogs/BaseClipCopy.h"
#include "ui/operations/WizardOperations.h"
#include "ui/WizardCaption.h"
#include "ui/WizardFrame.h"

#include "app/VelloraApp.h"
#include "base/CodeTables.h"
#include "base/ProgramFolders.h"
#include "base/ResourceText.h"
#include "mediadata/MedFile.h"
#include "resources/ResourceIds.h"

#include "classlib/Seams.h"

#include <imm.h>

#include <cstring>

namespace {

// The image buttons in focus order (positions 1 to 4), with the placeholder each stands over
// and its pictures: normal, pressed, disabled, focused.
struct ImageButton {
    int id;
    int placeholderId;
    int bitmaps[4];
};
// The entries line up with m_buttons and with the first four entries of kFocusIds, so a reordering
// has to be made in both tables. Only the pressed state has a picture of its own.
const ImageButton kImageButtons[4] = {
    {IDC_TOP_EDIT_MEDIA_LIST,
     IDC_TOP_PLACE_EDIT_MEDIA_LIST,
     {IDB_TOP_EDIT_MEDIA_LIST, IDB_TOP_EDIT_MEDIA_LIST_PRESSED, IDB_TOP_EDIT_MEDIA_LIST,
      IDB_TOP_EDIT_MEDIA_LIST}},
    {IDC_TOP_USER_MEDIA,
     IDC_TOP_PLACE_USER_MEDIA,
     {IDB_TOP_USER_MEDIA, IDB_TOP_USER_MEDIA_PRESSED, IDB_TOP_USER_MEDIA, IDB_TOP_USER_MEDIA}},
    {IDC_TOP_WEB_PAGE,
     IDC_TOP_PLACE_WEB_PAGE,
     {IDB_TOP_WEB_PAGE, IDB_TOP_WEB_PAGE_PRESSED, IDB_TOP_WEB_PAGE, IDB_TOP_WEB_PAGE}},
    {IDC_TOP_MODEL_WEB_PAGE,
     IDC_TOP_PLACE_MODEL_WEB_PAGE,
     {IDB_TOP_MODEL_WEB_PAGE, IDB_TOP_MODEL_WEB_PAGE_PRESSED, IDB_TOP_MODEL_WEB_PAGE,
      IDB_TOP_MODEL_WEB_PAGE}},
};

// The control of each focus position, 1 to 6.
const int kFocusIds[6] = {IDC_TOP_EDIT_MEDIA_LIST, IDC_TOP_USER_MEDIA,   IDC_TOP_WEB_PAGE,
                          IDC_TOP_MODEL_WEB_PAGE,  IDC_TOP_VERSION_INFO, IDC_TOP_CANCEL};

constexpr char kWebGeneralPage[] = "QLXXXXX";
constexpr char kDialogGuidKey[] = "DialogGUID";
// Bit 29 of a key message: Alt was held.
constexpr LPARAM kAltHeld = 1 << 29;

} // namespace

CDlgPageTop::CDlgPageTop(CWizardFrame* frame) : CWizardPage(IDD_PAGE_TOP, frame) {}

CDlgPageTop::~CDlgPageTop() {
    if (m_webLibrary)
        ::FreeLibrary(m_webLibrary);
}

void CDlgPageTop::DoDataExchange(CDataExchange* dx) {
    CWizardPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PAGE_TITLE, m_title);
    DDX_Control(dx, IDC_PAGE_BANNER, m_banner);
    DDX_Control(dx, IDC_TOP_VENDOR_MARK, m_vendorMark);
}

BOOL CDlgPageTop::OnInitDialog() {
    // Set before the base class's OnInitDialog, so that the id is there for whatever that call
    // does with the banner.
    m_banner.m_bitmapId = IDB_BANNER;
    CWizardPage::OnInitDialog();
    CreateImageButtons();
    LoadWebLibrary();
    SetBoldTexts();
    GotoDlgCtrl(&m_buttons[0]);
    m_focusPosition = 1;
    CVelloraApp* app = Application();
    if (app && app->GetParamMap()->IsVendorMode())
        ShowVendorMark();
    // The message is posted, not sent, so the box opens only after this method has returned. The
    // flag is set at posting time, so initialising this page object again does not queue a second
    // reminder.
    if (!m_noticeShown && !AnyModelApplied()) {
        PostMessage(WM_SHOW_MODEL_NOTICE);
        m_noticeShown = 1;
    }
    // The focus was set here.
    return FALSE;
}

// A missing placeholder or a failed creation skips that button and the loop goes on, so an element
// of m_buttons may have no window.
void CDlgPageTop::CreateImageButtons() {
    for (int i = 0; i < 4; ++i) {
        const ImageButton& spec = kImageButtons[i];
        HWND placeholder = ::GetDlgItem(m_hWnd, spec.placeholderId);
        if (!placeholder)
            continue;
        CRect place;
        ::GetWindowRect(placeholder, &place);
        ScreenToClient(&place);
        ::ShowWindow(placeholder, SW_HIDE);
        CMyBmpButton& button = m_buttons[i];
        // Created without WS_VISIBLE and shown by SetWindowPos below, which also inserts the
        // button right behind its placeholder in the z-order and so gives it the placeholder's
        // turn in the tab order.
        if (!button.Create("", WS_CHILD | WS_TABSTOP, place, this, static_cast<UINT>(spec.id)))
            continue;
        ::SetWindowPos(button.m_hWnd, placeholder, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        for (int state = 0; state < 4; ++state)
            button.m_imageIds[state] = spec.bitmaps[state];
        // Keys typed on a button are commands, never text.
        ::ImmAssociateContext(button.m_hWnd, nullptr);
    }
}

CString CDlgPageTop::WebLibraryPath() const {
    return GetProgramPath(kPathWebLibrary);
}

// A loaded library is kept when the page is initialised again. If the path, the library or the
// export is missing, m_webShowPage is null and ShowWebPage does nothing.
void CDlgPageTop::LoadWebLibrary() {
    if (!m_webLibrary) {
        const CString path = WebLibraryPath();
        // The flags limit the search for the library's dependencies to the program folder and
        // System32, leaving out the current directory and PATH.
        if (!path.IsEmpty())
            m_webLibrary = ::LoadLibraryExA(
                path, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    m_webShowPage = m_webLibrary ? reinterpret_cast<WebShowPageFn>(reinterpret_cast<void*>(
                                       ::GetProcAddress(m_webLibrary, kWebShowPageExport)))
                                 : nullptr;
}

// One font serves all five controls. WM_SETFONT does not hand over ownership, so m_boldFont has to
// live as long as the controls use it.
void CDlgPageTop::SetBoldTexts() {
    if (!MakeBoldFont(this, IDC_TOP_TEXT_EDIT_MEDIA_LIST, m_boldFont))
        return;
    for (int id : {IDC_TOP_TEXT_EDIT_MEDIA_LIST, IDC_TOP_TEXT_USER_MEDIA, IDC_TOP_TEXT_WEB_PAGE,
                   IDC_TOP_TEXT_MODEL_WEB_PAGE, IDC_PAGE_TITLE})
        ::SendMessageA(::GetDlgItem(m_hWnd, id), WM_SETFONT,
                       reinterpret_cast<WPARAM>(static_cast<HFONT>(m_boldFont)), TRUE);
}

// Reads the models' file headers in turn and stops at the first non-zero mark. A header that
// cannot be read counts as unmarked, so without readable files the answer is false.
bool CDlgPageTop::AnyModelApplied() const {
    CVelloraApp* app = Application();
    if (!app)
        return false;
    for (POSITION at = app->m_modelMap.GetStartPosition(); at;) {
        CString name;
        c_printer_model model;
        app->m_modelMap.GetNextAssoc(at, name, model);
        CMEDFile med(model.ModelDataPath(kModelBaseMed));
        MedFileHeader header;
        if (med.ReadHeader(&header) && header.bytes[MedFileHeader::kAppliedMark] != 0)
            return true;
    }
    return false;
}

void CDlgPageTop::ShowVendorMark() {
    m_vendorMark.SetWindowText(LoadText(IDS_TOP_VENDOR_MODE));
}

int CDlgPageTop::OnShowModelNotice() {
    CVelloraApp* app = Application();
    const CString guid = app ? app->m_infoFile.GetValue(kDialogGuidKey) : CString();
    if (guid.IsEmpty())
        return 0;
    Seams().MessageBoxCheck(m_hWnd, LoadText(IDS_TOP_MODEL_NOTICE), LoadText(IDS_CAPTION_NOTICE),
                            MB_OK | MB_ICONINFORMATION, IDOK, guid);
    return 1;
}

// Printers are reduced to their distinct models: printers of models A, B and A give A and B, and
// the operator is asked; two printers of model A give just A, which is returned at once. A search
// that does not return 0 counts as finding no printer.
CString CDlgPageTop::ChooseModel() {
    CVelloraApp* app = Application();
    if (!app)
        return CString();
    PrinterEntryList printers;
    std::vector<CString> models;
    if (app->FindInstalledPrinters("", &printers) == 0) {
        for (INT_PTR i = 0; i < printers.GetSize(); ++i) {
            const CString& model = printers[i].modelName;
            bool known = false;
            for (const CString& seen : models)
                known = known || seen == model;
            if (!known)
                models.push_back(model);
        }
    }
    if (models.size() == 1)
        return models[0];
    // This comes after the single-model test, so the fallback list is put to the operator even
    // when it holds one name.
    if (models.empty())
        models = app->GetModelNames();
    CString chosen;
    if (!m_dialogs || !m_dialogs->SelectModel(models, chosen))
        return CString();
    return chosen;
}

void CDlgPageTop::ShowWebPage(const char* page, int kind) {
    if (!m_webShowPage)
        return;
    // Zeroing the request and copying at most size minus 1 characters keeps page terminated; a
    // longer name is cut.
    WebShowPageRequest request = {};
    std::strncpy(request.page, page, sizeof request.page - 1);
    request.kind = kind;
    request.language = GetEffectiveLanguageId(UiLanguage());
    request.owner = m_hWnd;
    m_webShowPage(&request);
}

// Of version and Cancel, whichever is not the target loses the default style, even when the target
// does not exist. The focus moves before the new style is set, because the dialog's own focus
// handling can change default styles and would otherwise have the last word.
void CDlgPageTop::MakeDefault(int id) {
    for (int plain : {IDC_TOP_VERSION_INFO, IDC_TOP_CANCEL})
        if (plain != id)
            ::SendMessageA(::GetDlgItem(m_hWnd, plain), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    HWND control = ::GetDlgItem(m_hWnd, id);
    if (!control)
        return;
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    ::SendMessageA(control, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// Both media operations go to the same printer selection page and differ in the operation mode,
// which is therefore stored first. m_focusPosition is written after GoToPage, so the page object
// has to outlive that call.
void CDlgPageTop::OnBnClickedEditMediaList() {
    if (CVelloraApp* app = Application())
        app->GetParamMap()->SetParamInt(kParamOperationMode, kModeEditMediaList);
    if (Frame())
        Frame()->GoToPage(IDD_PAGE_PRINTER_SELECT);
    m_focusPosition = 1;
}

void CDlgPageTop::OnBnClickedUserMedia() {
    if (CVelloraApp* app = Application())
        app->GetParamMap()->SetParamInt(kParamOperationMode, kModeUserMediaMenu);
    if (Frame())
        Frame()->GoToPage(IDD_PAGE_PRINTER_SELECT);
    m_focusPosition = 2;
}

void CDlgPageTop::OnBnClickedWebPage() {
    ShowWebPage(kWebGeneralPage, kWebPageGeneral);
    MakeDefault(IDC_TOP_WEB_PAGE);
    m_focusPosition = 3;
}

void CDlgPageTop::OnBnClickedModelWebPage() {
    const CString model = ChooseModel();
    if (model.IsEmpty())
        return;
    ShowWebPage(model, kWebPageModel);
    MakeDefault(IDC_TOP_MODEL_WEB_PAGE);
    m_focusPosition = 4;
}

void CDlgPageTop::OnBnClickedVersionInfo() {
    const CString model = ChooseModel();
    if (model.IsEmpty())
        return;
    CVelloraApp* app = Application();
    // A model the application cannot find opens no dialog, yet the focus still moves to the
    // version button.
    if (c_printer_model* info = app ? app->FindPrinterModel(model) : nullptr) {
        if (m_dialogs)
            m_dialogs->ShowVersionInfo(*info);
    }
    MakeDefault(IDC_TOP_VERSION_INFO);
    m_focusPosition = 5;
}

void CDlgPageTop::OnCancel() {
    // The program ends as by the close box: through the same leave decision.
    if (Frame() && LeaveOperation(LeaveWay::kCloseBox) == LeaveAnswer::kLeft)
        Frame()->EndDialog(IDCANCEL);
    m_focusPosition = 6;
}

// Both positions must be 1 to 6, since each less 1 indexes kFocusIds.
void CDlgPageTop::MoveFocus(int fromPosition, int toPosition) {
    ::SendMessageA(::GetDlgItem(m_hWnd, kFocusIds[fromPosition - 1]), BM_SETSTYLE, BS_PUSHBUTTON,
                   TRUE);
    MakeDefault(kFocusIds[toPosition - 1]);
    m_focusPosition = toPosition;
}

BOOL CDlgPageTop::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN) {
        const WPARAM key = msg->wParam;
        // The arrows walk the image buttons only: Down takes 3 to 4, Up takes 2 to 1. At the ends
        // and on positions 5 and 6 nothing moves, but the key is still swallowed, so the dialog's
        // own arrow handling cannot shift the focus behind m_focusPosition.
        if (key == VK_UP || key == VK_DOWN) {
            const int from = m_focusPosition;
            if (key == VK_UP && from >= 2 && from <= 4)
                MoveFocus(from, from - 1);
            else if (key == VK_DOWN && from >= 1 && from <= 3)
                MoveFocus(from, from + 1);
            return TRUE;
        }
        if (key == VK_TAB) {
            // Only the count advances here, 5 to 6 and 6 round to 1; the key itself goes on to the
            // base class.
            m_focusPosition = m_focusPosition % 6 + 1;
        } else if ((msg->lParam & kAltHeld) && (::GetKeyState(VK_CONTROL) & 0x8000)) {
            CVelloraApp* app = Application();
            if (app && key == 'G') {
                app->GetPrinter()->SetFirmwareCheck(0);
            } else if (app && key == 'P') {
                ParamMap* params = app->GetParamMap();
                CString lower, upper;
                lower.Format(kParamVendorIdLowerFormat, 1);
                upper.Format(kParamVendorIdUpperFormat, 1);
                void* value = nullptr;
                // Only the presence of both limits of range 1 is checked, not their values; if
                // either is missing the key changes nothing.
                if (params->LookupParam(lower, value) && params->LookupParam(upper, value)) {
                    params->SetParamString(kParamSpecialMode, kVendorModeText);
                    ShowVendorMark();
                }
            }
        }
    } else if (msg->message == WM_LBUTTONDOWN) {
        // The message's point and GetWindowRect both use screen coordinates, so nothing is
        // converted. A click outside the six controls leaves the position alone.
        POINT cursor = msg->pt;
        for (int position = 1; position <= 6; ++position) {
            RECT rect;
            HWND control = ::GetDlgItem(m_hWnd, kFocusIds[position - 1]);
            if (control && ::GetWindowRect(control, &rect) && cursor.x > rect.left &&
                cursor.x < rect.right && cursor.y > rect.top && cursor.y < rect.bottom) {
                m_focusPosition = position;
                break;
            }
        }
    }
    return CWizardPage::PreTranslateMessage(msg);
}

// Cancel has no case here and goes to the base class.
BOOL CDlgPageTop::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_TOP_EDIT_MEDIA_LIST:
            OnBnClickedEditMediaList();
            return TRUE;
        case IDC_TOP_USER_MEDIA:
            OnBnClickedUserMedia();
            return TRUE;
        case IDC_TOP_WEB_PAGE:
            OnBnClickedWebPage();
            return TRUE;
        case IDC_TOP_MODEL_WEB_PAGE:
            OnBnClickedModelWebPage();
            return TRUE;
        case IDC_TOP_VERSION_INFO:
            OnBnClickedVersionInfo();
            return TRUE;
        default:
            break;
        }
    }
    return CWizardPage::OnCommand(wParam, lParam);
}

BOOL CDlgPageTop::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_SHOW_MODEL_NOTICE) {
        *result = OnShowModelNotice();
        return TRUE;
    }
    return CWizardPage::OnWndMsg(message, wParam, lParam, result);
}
