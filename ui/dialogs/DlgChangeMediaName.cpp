/*
 * Runs a modal dialog that edits the two names of one entry in a list owned by the caller.
 * SetTarget must come before the dialog opens, because OnInitDialog fills the edits from the entry
 * and works out the names that Reset puts back. Each change of text re-evaluates the OK button. OK
 * checks the names first and writes to the entry only when none is refused; a refusal keeps the
 * dialog open with the entry untouched.
 */
#include "ui/dialogs/DlgChangeMediaName.h"

#include "app/MediaNames.h"
#include "app/VelloraApp.h"

#include "base/DialogUtil.h"
#include "base/ResourceText.h"
#include "resources/ResourceIds.h"

namespace {

CString EditText(const CEdit& edit) {
    CString text;
    edit.GetWindowText(text);
    return text;
}

} // namespace

// A kind other than panel or ASCII panel is reported as the media name.
CString NameTooLongText(int kind, const CString& rest) {
    const UINT field = kind == kNameKindPanel        ? IDS_NAME_FIELD_PANEL
                       : kind == kNameKindAsciiPanel ? IDS_NAME_FIELD_ASCII
                                                     : IDS_NAME_FIELD_MEDIA;
    CString text;
    text.Format(LoadText(IDS_NAME_TOO_LONG), LoadText(field).GetString(), GetNameByteLimit(kind),
                rest.GetString());
    return text;
}

CDlgChangeMediaName::CDlgChangeMediaName(CWnd* parent) : CDialog(IDD_CHANGE_MEDIA_NAME, parent) {}

void CDlgChangeMediaName::SetTarget(MediaList* list, int position) {
    m_list = list;
    m_position = position;
}

// The entry is looked up afresh on each call and not kept as a pointer. Null stands for no list, a
// negative position or one past the end: with 3 entries, positions 0 to 2 are accepted.
MediaEntry* CDlgChangeMediaName::Target() {
    if (!m_list || m_position < 0 || static_cast<size_t>(m_position) >= m_list->size())
        return nullptr;
    return &(*m_list)[static_cast<size_t>(m_position)];
}

void CDlgChangeMediaName::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_RENAME_NAME, m_editName);
    DDX_Control(dx, IDC_RENAME_PANEL_NAME, m_editPanelName);
}

BOOL CDlgChangeMediaName::OnInitDialog() {
    CDialog::OnInitDialog();
    // Over the window it is modal to, not where the template or the screen puts it.
    CenterWindow();
    const MediaEntry* entry = Target();
    if (!entry) {
        // Nothing to rename: only Cancel is of use.
        EnableDlgItem(this, IDC_RENAME_OK, false);
        return TRUE;
    }
    if (entry->noClipRecord) {
        EnableDlgItem(this, IDC_RENAME_NAME_LABEL, false);
        EnableDlgItem(this, IDC_RENAME_NAME, false);
    }
    // Both edits are filled before the button is updated, since it depends on the two texts
    // together.
    m_editName.SetWindowText(entry->mediaName);
    m_editPanelName.SetWindowText(entry->panelName);
    UpdateOkButton();

    const CVelloraApp* app = GetVelloraApp();
    if (app)
        app->Media().names.GetMediaNames(static_cast<uint16_t>(entry->mediaId), app->m_uiLanguage,
                                         m_defaultName, m_defaultPanelName);
    // Trimming comes before the comparison, so that "unknown" followed by blanks is recognised
    // too.
    m_defaultName.TrimRight();
    m_defaultPanelName.TrimRight();
    // The table says "unknown" for a medium it has no name for.
    if (m_defaultName == "unknown")
        m_defaultName.Empty();
    // Each name falls back on its own to the entry's current one, also when there is no
    // application object to ask. Reset then restores the name the dialog opened with.
    if (m_defaultName.IsEmpty())
        m_defaultName = entry->mediaName;
    if (m_defaultPanelName.IsEmpty())
        m_defaultPanelName = entry->panelName;
    return TRUE;
}

void CDlgChangeMediaName::OnEnChangeName() {
    UpdateOkButton();
}

void CDlgChangeMediaName::UpdateOkButton() {
    const CString name = EditText(m_editName);
    const CString panelName = EditText(m_editPanelName);
    const bool usable =
        !name.IsEmpty() && !panelName.IsEmpty() && !IsBlankName(name) && !IsBlankName(panelName);
    EnableDlgItem(this, IDC_RENAME_OK, usable);
}

void CDlgChangeMediaName::OnBnClickedReset() {
    const MediaEntry* entry = Target();
    if (!entry)
        return;
    // The media name of an entry without CLIP record stays as shown; its edit is disabled as well.
    if (!entry->noClipRecord)
        m_editName.SetWindowText(m_defaultName);
    m_editPanelName.SetWindowText(m_defaultPanelName);
}

// The rules are tried in a fixed order, characters, length, then duplicates, and the first one
// broken decides the code. The list is dereferenced here, so the caller must have got an entry
// from Target() first.
int CDlgChangeMediaName::CheckName(const CString& text, int field, int kind,
                                   CString& offending) const {
    offending.Empty();
    if (ValidateMediaNameChars(text, field, offending) != 0)
        return kNameBadChar;
    // The length test works by cutting, so it is done on a copy: the operator's text is never
    // shortened, and the part cut off becomes what the message shows.
    CString copy = text;
    if (TruncateToByteLength(copy, GetNameByteLimit(kind), &offending))
        return kNameTooLong;
    offending.Empty();
    if (IsMediaNameUsed(*m_list, text, kind, m_position))
        return kNameUsed;
    return 0;
}

// The code serves as the string id of its message too. Focus returns to the refused edit with all
// of its text selected, so that typing replaces it.
void CDlgChangeMediaName::RefuseName(CEdit& edit, int code, int kind, const CString& offending) {
    // 252 and 253 name what is wrong; a text that could not even be converted has nothing to
    // name, and an empty argument still reads better than a bare placeholder.
    CString text = LoadText(static_cast<UINT>(code));
    if (code == kNameTooLong)
        text = NameTooLongText(kind, offending);
    else if (code != kNameUsed)
        text.Format(LoadText(static_cast<UINT>(code)), offending.GetString());
    MessageBox(text, LoadText(IDS_CAPTION_WARNING), MB_OK | MB_ICONWARNING);
    GotoDlgCtrl(&edit);
    edit.SetSel(0, -1);
}

void CDlgChangeMediaName::OnBnClickedOk() {
    MediaEntry* entry = Target();
    if (!entry)
        return;
    const CString name = EditText(m_editName);
    const CString panelName = EditText(m_editPanelName);
    CString offending;
    if (!entry->noClipRecord) {
        const int code = CheckName(name, kNameFieldMedia, kNameKindMedia, offending);
        if (code != 0) {
            RefuseName(m_editName, code, kNameKindMedia, offending);
            return;
        }
    }
    // The panel name is checked before either name is stored; a good media name with a bad panel
    // name therefore changes nothing.
    const int code = CheckName(panelName, kNameFieldPanel, kNameKindPanel, offending);
    if (code != 0) {
        RefuseName(m_editPanelName, code, kNameKindPanel, offending);
        return;
    }
    // The marks tell the rebuild of the media file which names to write back; it writes a
    // panel name into the MIT entry, which a medium without CLIP record has too.
    if (!entry->noClipRecord) {
        // The comparison must precede the assignment, or the names would always be equal. A mark
        // is only ever set here: renaming A to B and later back to A leaves it at 1.
        if (name != entry->mediaName)
            entry->mediaNameChanged = 1;
        entry->mediaName = name;
    }
    if (panelName != entry->panelName)
        entry->panelNameChanged = 1;
    entry->panelName = panelName;
    EndDialog(IDOK);
}

// Enter arrives here whatever the button's state, so the state is tested explicitly. The base
// class is not called, because it would close the dialog without the checks.
void CDlgChangeMediaName::OnOK() {
    if (::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_RENAME_OK)))
        OnBnClickedOk();
}

// Other notifications of these four controls, such as a focus change, are swallowed with TRUE;
// commands of other ids go to the base class.
BOOL CDlgChangeMediaName::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDC_RENAME_NAME:
    case IDC_RENAME_PANEL_NAME:
        if (code == EN_CHANGE)
            OnEnChangeName();
        return TRUE;
    case IDC_RENAME_RESET:
        if (code == BN_CLICKED)
            OnBnClickedReset();
        return TRUE;
    case IDC_RENAME_OK:
        if (code == BN_CLICKED)
            OnBnClickedOk();
        return TRUE;
    case IDC_RENAME_CANCEL:
        if (code == BN_CLICKED)
            OnCancel();
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}
