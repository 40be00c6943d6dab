/*
 * Collects the names of the user medium and, for a vendor's new medium, its id, checks them and
 * hands over to RegisterUserMedia. Each edit refreshes the Next button, which needs text in all
 * three name fields. Next then validates the names in turn against the other media on the printer;
 * the first refusal puts the focus on its field and ends the attempt. The names are stored once
 * they have passed, before the vendor id is checked.
 */
#include "ui/pages/DlgPageSetUserMediaName.h"

#include "ui/dialogs/DlgChangeMediaName.h"
#include "ui/operations/OperationSupport.h"
#include "ui/operations/UserMediaOperations.h"
#include "ui/operations/WizardOperations.h"

#include "app/Function.h"
#include "app/MediaNames.h"
#include "app/ParamMap.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "base/DialogUtil.h"
#include "base/TextUtil.h"
#include "mediadata/MediaList.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace {

// Enough for 65535, the largest id; five digits can still exceed it, as 99999 does, so
// VendorMediaIdOf checks the value too.
constexpr int kVendorIdDigits = 5;
constexpr int kEnglish = 2;
constexpr uint64_t kLargestMediaId = 0xFFFF;

CString WindowText(CWnd* window) {
    CString text;
    window->GetWindowText(text);
    return text;
}

// What the ASCII panel name takes of the panel name: the characters it may hold, so that the
// field never shows a name it could not keep.
CString AsciiPart(const CString& panelName) {
    CString ascii;
    for (int i = 0; i < panelName.GetLength(); ++i) {
        // One character and a terminating zero, so the name check can judge each character alone.
        const char one[2] = {panelName[i], 0};
        CString bad;
        // The cast matters where char is signed: a byte of 0xE9 would be negative there and pass
        // as smaller than 0x80.
        if (static_cast<unsigned char>(one[0]) < 0x80 && ValidateAsciiNameChars(one, bad) == 0)
            ascii += one[0];
    }
    return ascii;
}

} // namespace

void ShowEditWarning(CWnd* edit, const CString& text) {
    // The dialog is asked to move the focus, rather than SetFocus being called, so that it also
    // keeps its default button right. TRUE says that the first parameter is a window handle.
    HWND dialog = ::GetParent(edit->m_hWnd);
    ::SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit->m_hWnd), TRUE);
    // Selects the whole text, so that typing replaces the refused name.
    edit->SendMessage(EM_SETSEL, 0, -1);
    edit->SendMessage(EM_SCROLLCARET);
    Warning(text);
}

void ShowEditWarningId(CWnd* edit, UINT textId) {
    ShowEditWarning(edit, LoadText(textId));
}

// Checks characters, then length, then duplicates, and reports only the first failure. The field
// keeps its text in each case; the caller has only to stop on false.
bool ValidateNameEdit(CWnd* edit, const MediaList& list, int kind) {
    const CString text = WindowText(edit);
    CString bad;
    const int chars =
        kind == kNameKindAsciiPanel
            ? ValidateAsciiNameChars(text, bad)
            : ValidateMediaNameChars(
                  text, kind == kNameKindMedia ? kNameFieldMedia : kNameFieldPanel, bad);
    CString message;
    if (chars != 0) {
        message.Format(LoadText(IDS_NAME_BAD_CHAR), bad.GetString());
        ShowEditWarning(edit, message);
        return false;
    }
    // Truncation shortens its argument, so it works on a copy and the duplicate check below still
    // sees the full text. The part cut off goes into the message.
    CString copy = text;
    CString rest;
    if (TruncateToByteLength(copy, GetNameByteLimit(kind), &rest)) {
        ShowEditWarning(edit, NameTooLongText(kind, rest));
        return false;
    }
    if (IsMediaNameUsed(list, text, kind)) {
        ShowEditWarningId(edit, IDS_NAME_USED);
        return false;
    }
    return true;
}

// Reads the leading digits and returns 0 for anything that cannot be used as an id. "12ab" is read
// as 12, while "65536" reaches 6553 * 10 + 6, which is above the limit, and gives 0. Null or text
// without a leading digit leaves v at 0 and is refused as well.
unsigned VendorMediaIdOf(const char* text, const ParamMap& params) {
    // Read in 64 bits and stopped past 16: a long number must not wrap into a range.
    uint64_t v = 0;
    for (const char* c = text; c && std::isdigit(static_cast<unsigned char>(*c)); ++c) {
        v = v * 10 + static_cast<uint64_t>(*c - '0');
        if (v > kLargestMediaId)
            return 0;
    }
    // 0x9999 names the medium under definition on the printer: every later definition
    // replaces it and an abandon hides it, so no medium may keep it.
    if (v == 0 || v == kTemporaryMediaId)
        return 0;
    // The number must also lie in a range that the parameters grant to the vendor.
    return IsVendorMediaIdIn(&params, static_cast<unsigned>(v)) ? static_cast<unsigned>(v) : 0;
}

CDlgPageSetUserMediaName::CDlgPageSetUserMediaName(CWizardFrame* frame)
    : CUserMediaPage(IDD_PAGE_USER_MEDIA_NAME, frame) {}

void CDlgPageSetUserMediaName::DoDataExchange(CDataExchange* dx) {
    CUserMediaPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PAGE_TITLE, m_title);
    m_banner.m_bitmapId = IDB_BANNER;
    DDX_Control(dx, IDC_PAGE_BANNER, m_banner);
}

CString CDlgPageSetUserMediaName::Text(int id) const {
    CString text;
    GetDlgItemText(id, text);
    return text;
}

BOOL CDlgPageSetUserMediaName::OnInitDialog() {
    CUserMediaPage::OnInitDialog(); // caption 256 and the banner
    CVelloraApp* app = Application();
    CInfoUserMedia* user = UserMedium();
    if (!user)
        return TRUE;
    FocusDlgItem(this, IDC_NAME_NEXT);
    SetDlgItemText(IDC_NAME_MEDIA, user->mediaName);
    SetDlgItemText(IDC_NAME_PANEL, user->panelName);
    // Set after the panel name: filling that field raises EN_CHANGE, which in English rewrites the
    // ASCII field, and the stored ASCII name has to have the last word.
    SetDlgItemText(IDC_NAME_ASCII, user->asciiPanelName);

    const ParamMap& params = *app->GetParamMap();
    // The id can be entered only while a medium is being added; Next uses the field's visibility
    // to decide whether to check it.
    const bool vendorId = params.IsVendorMode() && CurrentOperationMode() == kModeAddUserMedia;
    for (int id : {IDC_NAME_VENDOR_ID, IDC_NAME_VENDOR_LABEL})
        ::ShowWindow(::GetDlgItem(m_hWnd, id), vendorId ? SW_SHOW : SW_HIDE);
    if (params.IsVendorMode() && user->vendorMediaId != 0) {
        CString id;
        id.Format("%d", static_cast<int>(user->vendorMediaId));
        SetDlgItemText(IDC_NAME_VENDOR_ID, id);
    }
    // Limits typing only; text set by the program is not cut by it.
    SendDlgItemMessage(IDC_NAME_VENDOR_ID, EM_LIMITTEXT, kVendorIdDigits);
    // The texts set above already caused updates while some fields were still empty; this call
    // settles the state with all of them filled.
    UpdateNextButton();
    return FALSE; // the focus was set
}

void CDlgPageSetUserMediaName::UpdateNextButton() {
    const CInfoUserMedia* user = UserMedium();
    bool filled = true;
    // All three fields count, even one that is disabled, and a field of blanks counts as empty.
    for (int id : {IDC_NAME_MEDIA, IDC_NAME_PANEL, IDC_NAME_ASCII}) {
        const CString text = Text(id);
        filled = filled && !text.IsEmpty() && !IsBlank(text);
    }
    EnableDlgItem(this, IDC_NAME_NEXT, filled);
    // The media name is locked when the base medium has no clip record or the field already holds
    // the no-clip name.
    const bool mediaName =
        user && !user->baseMedia.noClipRecord && Text(IDC_NAME_MEDIA).str() != kNoClipMediaName;
    for (int id : {IDC_NAME_MEDIA, IDC_NAME_MEDIA_LABEL})
        EnableDlgItem(this, id, mediaName);
    // In English the field is locked, because OnEnChangePanelName fills it from the panel name.
    const bool ascii = UiLanguage() != kEnglish;
    for (int id : {IDC_NAME_ASCII, IDC_NAME_ASCII_LABEL})
        EnableDlgItem(this, id, ascii);
}

// Returns 0 both without an application object and for an id that cannot be used, so the caller
// has one value to test.
unsigned CDlgPageSetUserMediaName::CheckVendorMediaId() {
    CVelloraApp* app = Application();
    return app ? VendorMediaIdOf(Text(IDC_NAME_VENDOR_ID), *app->GetParamMap()) : 0;
}

void CDlgPageSetUserMediaName::OnEnChangeName() {
    UpdateNextButton();
}

void CDlgPageSetUserMediaName::OnEnChangePanelName() {
    // In English the ASCII panel name is the panel name, as far as ASCII can hold it.
    if (UiLanguage() == kEnglish)
        SetDlgItemText(IDC_NAME_ASCII, AsciiPart(Text(IDC_NAME_PANEL)));
    UpdateNextButton();
}

void CDlgPageSetUserMediaName::OnSetFocusAsciiName() {
    // ASCII is typed without the input method.
    m_asciiContext = ImmAssociateContext(::GetDlgItem(m_hWnd, IDC_NAME_ASCII), nullptr);
}

// Gives the field back the input context that was returned when it was detached on gaining the
// focus. The two handlers must stay paired, or the field would remain without an input method.
void CDlgPageSetUserMediaName::OnKillFocusAsciiName() {
    ImmAssociateContext(::GetDlgItem(m_hWnd, IDC_NAME_ASCII), m_asciiContext);
}

void CDlgPageSetUserMediaName::OnBnClickedNext() {
    CVelloraApp* app = Application();
    CInfoUserMedia* user = UserMedium();
    if (!user)
        return;
    const CString mediaName = Text(IDC_NAME_MEDIA);
    const CString panelName = Text(IDC_NAME_PANEL);
    const CString asciiName = Text(IDC_NAME_ASCII);

    // A local list, so removing the edited medium below affects only this check.
    MediaList others = app->Media().OnPrinter();
    // The edited medium's own names are not taken by another.
    if (user->editedMedia) {
        const MediaKey& key = user->editedMedia->mitParams.mediaKey;
        // Found by key, not by name: the edited medium may keep its names, while another medium
        // with the same name still leads to a refusal.
        auto own = std::find_if(others.begin(), others.end(), [&key](const MediaEntry& e) {
            return e.mitParams.mediaKey == key;
        });
        if (own != others.end())
            others.erase(own);
    }
    // The no-clip name skips all checks of the media name, the duplicate check included.
    if (mediaName.str() != kNoClipMediaName &&
        !ValidateNameEdit(GetDlgItem(IDC_NAME_MEDIA), others, kNameKindMedia))
        return;
    if (!ValidateNameEdit(GetDlgItem(IDC_NAME_PANEL), others, kNameKindPanel))
        return;
    // In English the operator cannot type in this field, so it is not checked for a correction.
    if (UiLanguage() != kEnglish &&
        !ValidateNameEdit(GetDlgItem(IDC_NAME_ASCII), others, kNameKindAsciiPanel))
        return;
    // Nothing is stored until every name has passed. A vendor id refused below leaves these names
    // stored, and the next attempt writes them again.
    user->mediaName = mediaName;
    user->panelName = panelName;
    user->asciiPanelName = asciiName;

    // An edited medium keeps the id it has; only a new one with the field showing gets it from
    // here.
    if (!user->editedMedia && app->GetParamMap()->IsVendorMode() &&
        ::IsWindowVisible(::GetDlgItem(m_hWnd, IDC_NAME_VENDOR_ID))) {
        const unsigned id = CheckVendorMediaId();
        MediaEntry found;
        // Chooses the refusal text, or 0 to go on. An id of 0 is out of range; otherwise a
        // position of 0 or more in either list means that a medium already has it.
        const UINT refusal = id == 0 ? IDS_VENDOR_ID_OUT_OF_RANGE
                             : FindMediaById(id, app->Media().list, found) >= 0 ||
                                     FindMediaById(id, app->Media().printerOnly, found) >= 0
                                 ? IDS_VENDOR_ID_USED
                                 : 0;
        if (refusal) {
            Warning(LoadText(refusal));
            FocusDlgItem(this, IDC_NAME_VENDOR_ID);
            return;
        }
        user->vendorMediaId = id;
    }
    // Reached only when every check has passed and the user medium holds the names and any new
    // vendor id.
    RegisterUserMedia();
}

BOOL CDlgPageSetUserMediaName::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (!Application())
        return CUserMediaPage::OnCommand(wParam, lParam);
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDC_NAME_NEXT:
        if (code == BN_CLICKED) {
            OnBnClickedNext();
            return TRUE;
        }
        break;
    case IDC_NAME_MEDIA:
    case IDC_NAME_ASCII:
        if (code == EN_CHANGE)
            OnEnChangeName();
        else if (id == IDC_NAME_ASCII && code == EN_SETFOCUS)
            OnSetFocusAsciiName();
        else if (id == IDC_NAME_ASCII && code == EN_KILLFOCUS)
            OnKillFocusAsciiName();
        // Every notification of these two fields ends here, even one without a handler; the panel
        // name's do the same below.
        return TRUE;
    case IDC_NAME_PANEL:
        if (code == EN_CHANGE)
            OnEnChangePanelName();
        return TRUE;
    default:
        break;
    }
    return CUserMediaPage::OnCommand(wParam, lParam);
}
