/*
 * Runs the wizard page on which the operator edits the application's current media list in place.
 * Selecting a category gathers its media kinds and refills the media rows. Each row carries only a
 * medium's identifier, its display flags and its texts, and the handlers go from the row back to
 * the list entry before changing both. Selection changes arrive as notifications and switch the
 * buttons on and off. The page needs the application's state: without it the dialog keeps its
 * template look and commands go to the base class. Next sorts and renumbers the list before the
 * confirmation page opens.
 */
#include "ui/pages/DlgPageEditMediaList.h"

#include "ui/dialogs/BaseClipCopy.h"
#include "ui/dialogs/DlgChangeMediaName.h"
#include "ui/operations/OperationSupport.h"
#include "ui/operations/WizardOperations.h"
#include "ui/WizardFrame.h"

#include "app/ErrorMessage.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "mediadata/MediaList.h"
#include "resources/ResourceIds.h"

#include "classlib/ResourceHandle.h"
#include "classlib/Seams.h"

#include <imm.h>

#include <algorithm>

// Rows that share a string id form one category, wherever they stand: id 210 covers kinds 40, 13,
// 44 and 4. The 17 rows make 12 categories, shown in the order of this table. The kind 0 row
// stands last, and OnInitDialog selects the last category listed.
const MediaCategoryRow MediaListCategoryTable[kMediaCategoryRows] = {
    {11, 3},   {12, 36},  {12, 37},  {191, 38}, {191, 39}, {20, 104},
    {203, 52}, {131, 45}, {210, 40}, {210, 13}, {210, 44}, {210, 4},
    {219, 8},  {270, 25}, {221, 50}, {422, 14}, {310, 0},
};

namespace {

// The widths the columns leave for the scroll bar and the borders.
constexpr int kKindColumnWidth = 70;
// 70 for the kind column plus 6 to spare; the two name columns share what remains after the scroll
// bar. With a control 500 wide and a scroll bar of 17, each gets (500 - 17 - 76) / 2 = 203.
constexpr int kNameColumnsMargin = 76;
constexpr int kCategoryColumnMargin = 6;

} // namespace

// The flags come from the caller, as the row holds them, while the counts come from the list, so
// the two must agree for the answer to hold. The callers pass the flags of the row that stands for
// e.
bool MayDeleteMedium(const MediaList& list, const MediaEntry& e, DWORD flags) {
    if (e.entryKind != 0)
        return false;
    // The medium itself is among those counted, so a count of 1 means that it is the last one
    // shown there. With flags 3, five media on the panel and one in the CLIP data, the answer is
    // no. A hidden medium, flags 0, passes both tests.
    int panel = 0, clip = 0;
    for (const MediaEntry& entry : list) {
        panel += (entry.flags & kDisplayPanel) ? 1 : 0;
        clip += (entry.flags & kDisplayClip) ? 1 : 0;
    }
    if ((flags & kDisplayClip) && clip < 2)
        return false;
    if ((flags & kDisplayPanel) && panel < 2)
        return false;
    return true;
}

// Gives one value for the whole selection, so rows that differ come into step at the first click
// and cycle together from then on: {0, 3} gives 3, and the next click, with {3, 3}, gives 0.
DWORD NextDisplayFlags(const std::vector<DWORD>& collected) {
    if (collected.empty())
        return 0;
    for (DWORD flags : collected)
        if (flags != collected.front())
            return kDisplayPanel | kDisplayClip;
    switch (collected.front()) {
    case 0:
        return kDisplayPanel;
    case kDisplayPanel:
        return kDisplayPanel | kDisplayClip;
    case kDisplayPanel | kDisplayClip:
        return 0;
    // Reached by a medium shown in the CLIP data alone, value 2: it gains the panel and joins the
    // cycle at 3.
    default:
        return kDisplayPanel | kDisplayClip;
    }
}

CDlgPageEditMediaList::CDlgPageEditMediaList(CWizardFrame* frame)
    : CWizardPage(IDD_PAGE_EDIT_MEDIA_LIST, frame) {}

CDlgPageEditMediaList::~CDlgPageEditMediaList() {
    if (m_accelerators)
        DestroyAcceleratorTable(m_accelerators);
}

void CDlgPageEditMediaList::DoDataExchange(CDataExchange* dx) {
    CWizardPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_MEDIA_LIST, m_mediaList);
    DDX_Control(dx, IDC_MEDIA_CATEGORIES, m_categoryList);
    DDX_Control(dx, IDC_MEDIA_LIST_TITLE, m_title);
    m_banner.m_bitmapId = IDB_BANNER;
    DDX_Control(dx, IDC_MEDIA_LIST_BANNER, m_banner);
}

BOOL CDlgPageEditMediaList::OnInitDialog() {
    CWizardPage::OnInitDialog(); // caption 188 and the banner
    // Without the application's state (the window alone, as the main window's tests show
    // it) the page stays as its template made it.
    if (!Application())
        return TRUE;

    m_mediaList.SetExtendedStyle(m_mediaList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_mediaList.SetFont(GetFont());
    m_mediaList.m_options = LEC_DRAGMOVE | LEC_GREYLOCKED;
    m_mediaList.m_editColumnA = 1;
    m_mediaList.m_editColumnB = 2;
    // The control gets the address of the application's list, not a copy, so what it does through
    // this pointer changes the same entries that the handlers here look up.
    m_mediaList.m_boundList = &App().Media().list;
    CRect client;
    m_mediaList.GetClientRect(&client);
    const int scrollBar = GetSystemMetrics(SM_CXVSCROLL);
    CRect outer;
    m_mediaList.GetWindowRect(&outer);
    const int nameWidth = (outer.Width() - scrollBar - kNameColumnsMargin) / 2;
    m_mediaList.InsertColumn(0, LoadText(IDS_MEDIA_COLUMN_KIND), LVCFMT_LEFT, kKindColumnWidth);
    m_mediaList.InsertColumn(1, LoadText(IDS_MEDIA_COLUMN_NAME), LVCFMT_LEFT, nameWidth);
    m_mediaList.InsertColumn(2, LoadText(IDS_MEDIA_COLUMN_PANEL), LVCFMT_LEFT, nameWidth);
    CRect categories;
    m_categoryList.GetWindowRect(&categories);
    m_categoryList.SetExtendedStyle(m_categoryList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_categoryList.InsertColumn(0, LoadText(IDS_MEDIA_COLUMN_CATEGORY), LVCFMT_LEFT,
                                categories.Width() - scrollBar - kCategoryColumnMargin);

    FillCategoryList();
    // Selecting a category sends the notification that first fills the media list, so the columns
    // of both lists must exist by now. The move buttons do not exist yet, which is why
    // UpdateMoveButtons tests their windows and is called again below.
    const int last = m_categoryList.GetItemCount() - 1;
    if (last >= 0) {
        m_categoryList.SetItemState(last, LVIS_SELECTED | LVIS_FOCUSED,
                                    LVIS_SELECTED | LVIS_FOCUSED);
        m_categoryList.EnsureVisible(last, FALSE);
    }

    CreateMoveButton(m_up, IDC_MEDIA_UP, IDB_UP_NORMAL, WS_GROUP);
    CreateMoveButton(m_down, IDC_MEDIA_DOWN, IDB_DOWN_NORMAL, 0);
    m_mediaList.SetFocus();
    UpdateMoveButtons();
    // Loaded once and kept until the destructor, so a second initialisation of the page does not
    // leave an earlier table behind.
    if (!m_accelerators)
        m_accelerators =
            LoadAcceleratorsA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_LIST_ACCELERATORS));
    return FALSE; // the focus is set
}

// Replaces the template's placeholder by a picture button with the same id, centred on the same
// spot and at the same place in the tab order. When the template has no such control, no button is
// made, and the code that enables the buttons passes over it.
void CDlgPageEditMediaList::CreateMoveButton(CMyBmpButton& button, int id, int firstImageId,
                                             DWORD style) {
    // The state order of the button is normal, pressed, disabled, focused; the pictures come
    // in threes (image, mask, shade), three states apart.
    const int firsts[4] = {firstImageId, firstImageId - 3, firstImageId - 9, firstImageId - 6};
    // For a first image id N, the normal state uses N to N + 2, pressed N - 3 to N - 1, disabled N
    // - 9 to N - 7 and focused N - 6 to N - 4. Disabled is stored before focused, but its pictures
    // have the lower ids.
    for (int state = 0; state < 4; ++state) {
        button.m_imageIds[state] = firsts[state];
        button.m_maskIds[state] = firsts[state] + 1;
        button.m_shadeIds[state] = firsts[state] + 2;
    }
    button.m_composed = 1;
    HWND placeholder = ::GetDlgItem(m_hWnd, id);
    if (!placeholder)
        return;
    CRect place;
    ::GetWindowRect(placeholder, &place);
    ScreenToClient(&place);
    // Must be read before the placeholder is destroyed, since afterwards its neighbour can no
    // longer be asked for. Null means that the placeholder was the first child.
    HWND before = ::GetWindow(placeholder, GW_HWNDPREV);
    ::DestroyWindow(placeholder);
    SIZE size = {place.Width(), place.Height()};
    // The picture is loaded only to measure it and is released at once. If it cannot be loaded,
    // the button takes the placeholder's size.
    if (HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageA(
            AfxGetResourceHandle(), MAKEINTRESOURCEA(firstImageId), IMAGE_BITMAP, 0, 0, 0))) {
        BITMAP info{};
        ::GetObjectA(bitmap, sizeof info, &info);
        size = {info.bmWidth, info.bmHeight};
        ::DeleteObject(bitmap);
    }
    // Half of the spare room goes on each side: a placeholder 40 wide at 100 and a picture 24 wide
    // give a button from 108 to 132. A picture larger than the placeholder sticks out evenly.
    const CRect rect(place.left + (place.Width() - size.cx) / 2,
                     place.top + (place.Height() - size.cy) / 2,
                     place.left + (place.Width() - size.cx) / 2 + size.cx,
                     place.top + (place.Height() - size.cy) / 2 + size.cy);
    if (!button.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, rect, this,
                       static_cast<UINT>(id)))
        return;
    // Where the placeholder stood in the tab order.
    ::SetWindowPos(button.m_hWnd, before ? before : HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Detaches the input method from the button, which takes no text, so that keys pressed on it
    // do not start a composition.
    ImmAssociateContext(button.m_hWnd, nullptr);
}

// Lists only categories that have a medium in the current list, besides the one for all media. The
// string id is kept as item data, from which OnItemChangedCategory finds the kinds again.
void CDlgPageEditMediaList::FillCategoryList() {
    m_categoryList.DeleteAllItems();
    const MediaList& list = App().Media().list;
    std::vector<uint32_t> added;
    for (const MediaCategoryRow& row : MediaListCategoryTable) {
        // An id counts as added only once it has been inserted. If no medium of kind 36 exists but
        // one of kind 37 does, the first row of id 12 is passed over and the second one still
        // brings the category in.
        if (std::find(added.begin(), added.end(), row.stringId) != added.end())
            continue;
        const bool present = row.stringId == IDS_CATEGORY_ALL ||
                             std::any_of(list.begin(), list.end(), [&row](const MediaEntry& e) {
                                 return e.mediaKind == row.mediaKind;
                             });
        if (!present)
            continue;
        const int at =
            m_categoryList.InsertItem(m_categoryList.GetItemCount(), LoadText(row.stringId));
        m_categoryList.SetItemData(at, row.stringId);
        added.push_back(row.stringId);
    }
}

void CDlgPageEditMediaList::OnItemChangedCategory(const NMLISTVIEW& change) {
    // Acts only when a row goes from unselected to selected. The deselection of the former
    // category and mere focus changes are ignored, so the media list is refilled once for a change
    // of category.
    if (!(change.uNewState & LVIS_SELECTED) || (change.uOldState & LVIS_SELECTED))
        return;
    const uint32_t category = static_cast<uint32_t>(m_categoryList.GetItemData(change.iItem));
    std::vector<uint16_t> kinds;
    for (const MediaCategoryRow& row : MediaListCategoryTable)
        if (row.stringId == category)
            kinds.push_back(row.mediaKind);
    FillMediaList(kinds);
}

// Rebuilds the rows in list order for the given kinds. Under a filter, row numbers and list
// positions differ, so code that starts from a row must find the entry by its identifier or names,
// not by the row number.
void CDlgPageEditMediaList::FillMediaList(const std::vector<uint16_t>& kinds) {
    m_mediaList.DeleteAllItems();
    CFunction* function = App().GetFunction();
    int row = 0;
    for (const MediaEntry& e : App().Media().list) {
        const bool shown = std::any_of(kinds.begin(), kinds.end(), [&e](uint16_t kind) {
            return kind == 0 || kind == e.mediaKind;
        });
        if (!shown)
            continue;
        CString kindText;
        // Media with another entryKind keep an empty kind column; MayDeleteMedium refuses those
        // same media.
        if (e.entryKind == 0)
            kindText = LoadText(function->IsUserMediaId(e.mediaId) ? IDS_MEDIA_KIND_USER
                                                                   : IDS_MEDIA_KIND_VENDOR);
        const int at = m_mediaList.InsertItem(row, kindText);
        if (at < 0)
            continue;
        // Only the two display bits go into the row. The entry may hold others, which
        // OnBnClickedDisplay keeps when it writes back.
        m_mediaList.SetItemDataAndFlags(at, e.mediaId, static_cast<DWORD>(e.flags) & 3);
        m_mediaList.SetItemText(at, 1, e.mediaName);
        m_mediaList.SetItemText(at, 2, e.panelName);
        ++row;
    }
    if (m_mediaList.GetItemCount() > 0)
        SelectOnly(0);
    // An empty list sends no change of selection: the buttons are set here.
    OnItemChangedMediaList();
}

// Row -1 addresses all rows, so the old selection is cleared first and exactly one row ends up
// selected and focused.
void CDlgPageEditMediaList::SelectOnly(int row) {
    m_mediaList.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_mediaList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The pointer leads into the list's own storage, so it must not be used after an entry has been
// added to or removed from that list.
MediaEntry* CDlgPageEditMediaList::FindEntry(uint32_t mediaId) const {
    for (MediaEntry& e : App().Media().list)
        if (e.mediaId == mediaId)
            return &e;
    return nullptr;
}

// Sets the buttons by the first selected row only, which is also the one that rename and delete
// act on; Display works on the whole selection.
void CDlgPageEditMediaList::OnItemChangedMediaList() {
    const int first = m_mediaList.GetNextItem(-1, LVNI_SELECTED);
    HWND rename = ::GetDlgItem(m_hWnd, IDC_MEDIA_RENAME);
    HWND remove = ::GetDlgItem(m_hWnd, IDC_MEDIA_DELETE);
    if (first < 0) {
        // Nothing selected (an empty category among them): nothing to rename, delete or show.
        ::EnableWindow(rename, FALSE);
        ::EnableWindow(remove, FALSE);
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MEDIA_DISPLAY), FALSE);
    } else {
        ::EnableWindow(rename, TRUE);
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MEDIA_DISPLAY), TRUE);
        DWORD flags = 0;
        m_mediaList.GetItemFlags(first, flags);
        const MediaEntry* e = FindEntry(static_cast<uint32_t>(m_mediaList.GetItemData(first)));
        ::EnableWindow(remove, e && MayDeleteMedium(App().Media().list, *e, flags));
    }
    UpdateMoveButtons();
}

// Up needs a row above the first selected one, Down a row below it. With three rows, row 0 allows
// only Down, row 2 only Up, and no selection allows neither.
void CDlgPageEditMediaList::UpdateMoveButtons() {
    const int s = m_mediaList.GetNextItem(-1, LVNI_SELECTED);
    const int n = m_mediaList.GetItemCount();
    if (m_up.GetSafeHwnd())
        m_up.EnableWindow(n > 0 && s > 0);
    if (m_down.GetSafeHwnd())
        m_down.EnableWindow(n > 0 && s >= 0 && s < n - 1);
}

int CDlgPageEditMediaList::SelectedOrFocusedRow() const {
    const int selected = m_mediaList.GetNextItem(-1, LVNI_SELECTED);
    return selected >= 0 ? selected : m_mediaList.GetNextItem(-1, LVNI_FOCUSED);
}

void CDlgPageEditMediaList::Move(int delta) {
    const int s = SelectedOrFocusedRow();
    const int n = m_mediaList.GetItemCount();
    if (s < 0 || s + delta < 0 || s + delta > n - 1)
        return;
    // The target comes first, then the row to move. The row returned is the one followed from here
    // on for selection and focus.
    const int row = m_mediaList.MoveItem(s + delta, s);
    m_mediaList.EnsureVisible(row, FALSE);
    SelectOnly(row);
    HWND focus = delta < 0 ? m_up.m_hWnd : m_down.m_hWnd;
    // A button the move has just disabled cannot keep the focus: it goes to the other one,
    // or to Add when the list has one row only.
    if (row == 0)
        focus = ::GetDlgItem(m_hWnd, row == n - 1 ? IDC_MEDIA_ADD : IDC_MEDIA_DOWN);
    else if (row == n - 1)
        focus = ::GetDlgItem(m_hWnd, IDC_MEDIA_UP);
    ::SetFocus(focus);
    m_mediaList.Invalidate();
    UpdateMoveButtons();
}

void CDlgPageEditMediaList::OnBnClickedUp() {
    Move(-1);
}

void CDlgPageEditMediaList::OnBnClickedDown() {
    Move(1);
}

void CDlgPageEditMediaList::OnBnClickedAdd() {
    if (Frame())
        Frame()->GoToPage(IDD_PAGE_ADD_MEDIA);
}

void CDlgPageEditMediaList::ShowText(UINT id) {
    Seams().MessageBox(m_hWnd, LoadText(id), LoadText(IDS_CAPTION_WARNING), MB_OK | MB_ICONWARNING);
}

void CDlgPageEditMediaList::OnBnClickedRename() {
    const int row = m_mediaList.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return;
    // User media are refused by identifier before the dialog opens, so their names stay as they
    // are.
    if (App().GetFunction()->IsUserMediaId(static_cast<unsigned>(m_mediaList.GetItemData(row)))) {
        ShowText(IDS_RENAME_USER_MEDIUM);
        return;
    }
    const CString name = m_mediaList.GetItemText(row, 1);
    const CString panel = m_mediaList.GetItemText(row, 2);
    MediaList& list = App().Media().list;
    for (size_t i = 0; i < list.size(); ++i) {
        // The dialog takes a position in the list, which the row number does not give under a
        // filter, so the entry is found by both names as the row shows them. The first match is
        // used and ends the search.
        if (list[i].mediaName.str() != name.str() || list[i].panelName.str() != panel.str())
            continue;
        if (RunRenameDialog(list, static_cast<int>(i))) {
            m_mediaList.SetItemText(row, 1, list[i].mediaName);
            m_mediaList.SetItemText(row, 2, list[i].panelName);
            UpdateMoveButtons();
        }
        return;
    }
}

void CDlgPageEditMediaList::OnBnClickedDelete() {
    const int row = m_mediaList.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return;
    CVelloraApp& app = App();
    const uint32_t mediaId = static_cast<uint32_t>(m_mediaList.GetItemData(row));
    DWORD flags = 0;
    m_mediaList.GetItemFlags(row, flags);
    MediaEntry* e = FindEntry(mediaId);
    // Checked again here against the list as it stands, whatever state the button has. The entry
    // is also looked up afresh, and one that is no longer found gets the same message.
    if (!e || !MayDeleteMedium(app.Media().list, *e, flags)) {
        ShowErrorMessage(m_hWnd, kResultEntryNotDeletable, IDS_CAPTION_WARNING,
                         MB_OK | MB_ICONWARNING, app.m_uiLanguage);
        return;
    }
    if (app.GetFunction()->IsUserMediaId(mediaId)) {
        ShowErrorMessage(m_hWnd, kResultUserMediumOnListPage, IDS_CAPTION_WARNING,
                         MB_OK | MB_ICONWARNING, app.m_uiLanguage);
        return;
    }
    // Both identifiers must match for the medium to count as already recorded, which keeps a
    // second record of it out of the added list.
    const bool recorded =
        std::any_of(app.Media().added.begin(), app.Media().added.end(), [e](const MediaEntry& a) {
            return a.clipMediaId == e->clipMediaId && a.mediaId == e->mediaId;
        });
    // Only an unchanged entry leaves a deletion record; one with another edit state simply
    // disappears from the list. The copy is made before the erase, because e points into the list.
    if (e->editState == kEditUnchanged && !recorded) {
        MediaEntry deleted = *e;
        deleted.editState = kEditDeleted;
        app.Media().added.push_back(deleted);
    }
    // The pointer's distance from the start of the storage is the entry's position. After this
    // line e must not be used.
    app.Media().list.erase(app.Media().list.begin() + (e - app.Media().list.data()));
    // The moves of the list control keep index fields and positions in step; a gap left here
    // would let a later move and the sort store another order than the one shown.
    RenumberMediaList(app.Media().list);
    m_mediaList.DeleteItem(row);
    const int count = m_mediaList.GetItemCount();
    // The selection stays at the same row, where the next medium has moved up, or goes to the new
    // last row. Of four rows, deleting row 1 selects row 1, and deleting row 3 selects row 2.
    if (count > 0)
        SelectOnly(row < count ? row : count - 1);
    // The category's last medium gone leaves no selection, which no notification reports.
    OnItemChangedMediaList();
}

void CDlgPageEditMediaList::OnBnClickedDisplay() {
    struct Collected {
        int row;
        uint32_t mediaId;
    };
    // The first pass only collects, so a user medium anywhere in the selection stops the click
    // before any row or entry has changed.
    std::vector<Collected> rows;
    std::vector<DWORD> flags;
    for (int row = m_mediaList.GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = m_mediaList.GetNextItem(row, LVNI_SELECTED)) {
        const uint32_t mediaId = static_cast<uint32_t>(m_mediaList.GetItemData(row));
        if (App().GetFunction()->IsUserMediaId(mediaId)) {
            ShowText(IDS_DISPLAY_USER_MEDIUM);
            return;
        }
        DWORD f = 0;
        m_mediaList.GetItemFlags(row, f);
        // A medium without CLIP data counts as shown there once it is on the panel, so that
        // it goes back to hidden at the next click.
        if (m_mediaList.GetItemText(row, 1).str() == kNoClipMediaName && (f & kDisplayPanel))
            f |= kDisplayClip;
        rows.push_back({row, mediaId});
        flags.push_back(f);
    }
    if (rows.empty())
        return;
    const DWORD v = NextDisplayFlags(flags);
    for (const Collected& c : rows) {
        MediaEntry* e = FindEntry(c.mediaId);
        // A medium without a CLIP record never gets the CLIP bit: a common value of 3 becomes 1
        // for it, while 1 and 0 pass unchanged. Selected with a medium at 3, such a medium at 1 is
        // collected as 3 if it has the no-CLIP name, so both go to 0.
        const DWORD w = ((v & kDisplayClip) && e && e->noClipRecord) ? kDisplayPanel : v;
        m_mediaList.SetItemDataAndFlags(c.row, c.mediaId, w);
        if (e)
            e->flags = static_cast<int32_t>((static_cast<DWORD>(e->flags) & ~DWORD{3}) | w);
    }
    m_mediaList.Invalidate();
    UpdateMoveButtons();
}

void CDlgPageEditMediaList::OnSelectAll() {
    m_mediaList.SelectAllRows();
}

void CDlgPageEditMediaList::OnBnClickedNext() {
    CVelloraApp& app = App();
    CFunction* function = app.GetFunction();
    // Going on takes at least one medium that is not a user medium and is shown in the CLIP data;
    // being shown on the panel alone does not count.
    const bool anyShown = std::any_of(
        app.Media().list.begin(), app.Media().list.end(), [function](const MediaEntry& e) {
            return !function->IsUserMediaId(e.mediaId) && (e.flags & kDisplayClip);
        });
    if (!anyShown) {
        ShowText(IDS_NOTHING_SHOWN);
        return;
    }
    // Renumbering comes after the sort, so that the index fields match the final positions when
    // the confirmation page opens.
    SortMediaList(app.Media().list);
    RenumberMediaList(app.Media().list);
    if (Frame())
        Frame()->GoToPage(IDD_PAGE_UPDATE_CONFIRMATION);
}

void CDlgPageEditMediaList::OnCancel() {
    // The page is left only when the operation has really been left; with another answer the
    // operator stays here with the edits as they are.
    if (Application() && LeaveOperation(LeaveWay::kPage) == LeaveAnswer::kLeft && Frame())
        Frame()->GoBackPage(IDD_PAGE_TOP);
}

BOOL CDlgPageEditMediaList::PreTranslateMessage(MSG* msg) {
    // Ctrl+A selects every row, only while the list has the focus.
    if (m_accelerators && m_mediaList.GetSafeHwnd() && ::GetFocus() == m_mediaList.m_hWnd &&
        TranslateAcceleratorA(m_hWnd, m_accelerators, msg))
        return TRUE;
    return CWizardPage::PreTranslateMessage(msg);
}

BOOL CDlgPageEditMediaList::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (!Application())
        return CWizardPage::OnCommand(wParam, lParam);
    const int id = LOWORD(wParam);
    // Tested before the notification code, because a command from an accelerator carries 1 in the
    // high word, not BN_CLICKED, and would miss the switch below.
    if (id == ID_LIST_SELECT_ALL) {
        OnSelectAll();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (id) {
        case IDC_MEDIA_UP:
            OnBnClickedUp();
            return TRUE;
        case IDC_MEDIA_DOWN:
            OnBnClickedDown();
            return TRUE;
        case IDC_MEDIA_ADD:
            OnBnClickedAdd();
            return TRUE;
        case IDC_MEDIA_RENAME:
            OnBnClickedRename();
            return TRUE;
        case IDC_MEDIA_DELETE:
            OnBnClickedDelete();
            return TRUE;
        case IDC_MEDIA_DISPLAY:
            OnBnClickedDisplay();
            return TRUE;
        case IDC_MEDIA_LIST_NEXT:
            OnBnClickedNext();
            return TRUE;
        default:
            break;
        }
    }
    return CWizardPage::OnCommand(wParam, lParam);
}

BOOL CDlgPageEditMediaList::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // This notification also comes while the page itself fills or reselects rows, so the handlers
    // run in the middle of those steps and must cope with a list that is only partly filled.
    if (header->code == LVN_ITEMCHANGED && Application()) {
        if (header->idFrom == IDC_MEDIA_LIST) {
            OnItemChangedMediaList();
            *result = 0;
            return TRUE;
        }
        if (header->idFrom == IDC_MEDIA_CATEGORIES) {
            OnItemChangedCategory(*reinterpret_cast<const NMLISTVIEW*>(lParam));
            *result = 0;
            return TRUE;
        }
    }
    return CWizardPage::OnNotify(wParam, lParam, result);
}

bool CDlgPageEditMediaList::RunRenameDialog(MediaList& list, int position) {
    CDlgChangeMediaName dialog(this);
    dialog.SetTarget(&list, position);
    return dialog.DoModal() == IDOK;
}
