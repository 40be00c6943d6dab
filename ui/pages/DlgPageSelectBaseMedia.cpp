/*
 * Offers the media from which a user medium can be derived, by category, and stores the chosen one
 * in the CInfoUserMedia being edited. Selecting a category triggers the list notification, which
 * refills the base media list and m_baseMedia; the finder then searches m_baseMedia for the
 * nearest weight or thickness and selects its row. Category rows carry their code and media rows
 * their media id as item data, and later steps read these instead of the texts. Next commits the
 * selected medium and its names before it asks or informs the operator and moves to the name page.
 */
#include "ui/pages/DlgPageSelectBaseMedia.h"

#include "ui/dialogs/DlgInputMediaInfo.h"
#include "ui/operations/OperationSupport.h"
#include "ui/operations/WizardOperations.h"
#include "ui/WizardCaption.h"
#include "ui/WizardFrame.h"

#include "app/InfoUserMedia.h"
#include "app/MediaNames.h"
#include "app/ParamMap.h"
#include "app/VelloraApp.h"
#include "resources/ResourceIds.h"

#include <cstdlib>
#include <cstring>

// The categories appear in this order, as far as FillCategoryList offers them. The code becomes
// the row's item data and is compared with a medium's category.
const BaseMediaCategoryRow BaseMediaCategoryTable[11] = {
    {1, IDS_CATEGORY_11},       {2, IDS_CATEGORY_12},       {3, IDS_BASE_CATEGORY_117},
    {4, IDS_BASE_CATEGORY_260}, {5, IDS_BASE_CATEGORY_279}, {6, IDS_BASE_CATEGORY_269},
    {7, IDS_BASE_CATEGORY_266}, {8, IDS_BASE_CATEGORY_267}, {9, IDS_BASE_CATEGORY_116},
    {10, IDS_CATEGORY_270},     {100, IDS_CATEGORY_ALL},
};

// Further names under which a category lists a medium. They follow the media's own rows in table
// order, and a row whose medium is not in the current media list is passed over.
const BaseMediaAliasRow BaseMediaAliasTable[23] = {
    {1, 63, 68},   {2, 64, 342}, {2, 65, 343}, {3, 138, 339}, {3, 137, 340}, {4, 68, 349},
    {4, 69, 350},  {5, 70, 351}, {6, 71, 298}, {6, 72, 36},   {6, 73, 91},   {6, 74, 346},
    {6, 136, 345}, {6, 81, 344}, {8, 75, 202}, {8, 72, 72},   {8, 76, 341},  {7, 77, 35},
    {7, 78, 70},   {7, 78, 311}, {9, 83, 99},  {10, 82, 352}, {10, 84, 67},
};

// Columns in list order; the third is inserted only when the printer model offers calibration.
const BaseMediaColumn BaseMediaColumnTable[3] = {
    {IDS_BASE_COLUMN_NAME, 130},
    {IDS_BASE_COLUMN_INK, 70},
    {IDS_BASE_COLUMN_CALIBRATION, 200},
};

namespace {

// The categories of the finder: media sold by weight or thickness.
constexpr int kLastFinderCategory = 4;
// A category list column leaves this much of the list's width for the borders.
constexpr int kCategoryColumnMargin = 5;

// A category outside the known range counts as one of the others, so a medium with category 0 is
// found there and under all media, but under no named category.
bool InCategory(const MediaEntry& e, int code) {
    const int category = e.mitParams.category;
    return code == kBaseCategoryAll || category == code ||
           (code == kBaseCategoryOthers && (category < 1 || category > kBaseCategoryOthers));
}

// The result points into the list and is valid only while that list is unchanged; null when the id
// is not there.
const MediaEntry* FindMedium(const MediaList& list, uint32_t mediaId) {
    for (const MediaEntry& e : list)
        if (e.mediaId == mediaId)
            return &e;
    return nullptr;
}

} // namespace

// The step mode matters only with support 2: mode 2 with support 2 gives the two-step text, mode 1
// with support 2 the one-step text, and mode 2 with support 1 the text for none.
unsigned GetBaseCalibrationText(int calibStepMode, int calibSupport) {
    if (calibSupport == 2)
        return calibStepMode == 2 ? IDS_BASE_CALIBRATION_TWO_STEP : IDS_BASE_CALIBRATION_ONE_STEP;
    return IDS_BASE_CALIBRATION_NONE;
}

CDlgPageSelectBaseMedia::CDlgPageSelectBaseMedia(CWizardFrame* frame)
    : CUserMediaPage(IDD_PAGE_BASE_MEDIA, frame) {}

void CDlgPageSelectBaseMedia::DoDataExchange(CDataExchange* dx) {
    CUserMediaPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PAGE_TITLE, m_title);
    m_banner.m_bitmapId = IDB_BANNER;
    DDX_Control(dx, IDC_PAGE_BANNER, m_banner);
    DDX_Control(dx, IDC_BASE_MEDIA_LIST, m_baseMediaList);
    DDX_Control(dx, IDC_BASE_CATEGORIES, m_categoryList);
}

// False without a printer model. The column, its cells and the question on Next all depend on this
// one answer and have to agree.
bool CDlgPageSelectBaseMedia::CalibrationOffered() const {
    const c_printer_model* model = App().FindPrinterModel(nullptr);
    return model && model->GetInfo().GetValue(kPrnCalibTargetButton) == "1";
}

int CDlgPageSelectBaseMedia::SelectedRow(const CListCtrl& list) const {
    return list.GetNextItem(-1, LVNI_SELECTED);
}

// The order matters: columns first, then the categories, then the category selection that fills
// the media list, and only then the search for the current base medium in it.
BOOL CDlgPageSelectBaseMedia::OnInitDialog() {
    CUserMediaPage::OnInitDialog(); // caption 257 and the banner
    CInfoUserMedia* medium = UserMedium();
    // Without the application's state (the window alone) the page stays as its template
    // made it.
    if (!medium)
        return TRUE;
    const bool calibration = CalibrationOffered();
    if (calibration)
        m_title.SetWindowText(LoadText(IDS_BASE_TITLE_CALIBRATION));

    m_baseMediaList.SetExtendedStyle(m_baseMediaList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_baseMediaList.SetFont(GetFont());
    m_categoryList.SetExtendedStyle(m_categoryList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_categoryList.SetFont(GetFont());
    for (int column = 0; column < (calibration ? 3 : 2); ++column)
        m_baseMediaList.InsertColumn(column, LoadText(BaseMediaColumnTable[column].headingId),
                                     LVCFMT_LEFT, BaseMediaColumnTable[column].width);
    CRect categories;
    m_categoryList.GetWindowRect(&categories);
    m_categoryList.InsertColumn(0, LoadText(IDS_MEDIA_COLUMN_CATEGORY), LVCFMT_LEFT,
                                categories.Width() - kCategoryColumnMargin);

    FillCategoryList();
    // An id of 0 means that no base medium has been chosen yet; the first category is then
    // selected and no medium.
    const uint32_t baseId = medium->baseMedia.mediaId;
    // The first row that lists the base medium: a medium of no category of its own is
    // listed under the others or, without them, under all media.
    int categoryRow = 0;
    if (baseId != 0)
        for (int row = 0; row < m_categoryList.GetItemCount(); ++row)
            if (InCategory(medium->baseMedia, static_cast<int>(m_categoryList.GetItemData(row)))) {
                categoryRow = row;
                break;
            }
    // The selection fills the base media list through the change notification.
    m_categoryList.SetItemState(categoryRow, LVIS_SELECTED | LVIS_FOCUSED,
                                LVIS_SELECTED | LVIS_FOCUSED);
    m_categoryList.EnsureVisible(categoryRow, FALSE);
    // The list control sends its notification during SetItemState, so the rows of the category are
    // already there to be searched.
    if (baseId != 0)
        for (int row = 0; row < m_baseMediaList.GetItemCount(); ++row)
            if (m_baseMediaList.GetItemData(row) == baseId) {
                m_baseMediaList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED,
                                             LVIS_SELECTED | LVIS_FOCUSED);
                m_baseMediaList.EnsureVisible(row, FALSE);
                break;
            }
    UpdateButtons();
    m_categoryList.SetFocus();
    return FALSE; // the focus is set
}

// Offers a category only if some medium falls into it; the row for all media is always there.
void CDlgPageSelectBaseMedia::FillCategoryList() {
    m_categoryList.DeleteAllItems();
    const MediaList& list = App().Media().list;
    for (const BaseMediaCategoryRow& row : BaseMediaCategoryTable) {
        bool offered = row.code == kBaseCategoryAll;
        for (const MediaEntry& e : list) {
            const int category = e.mitParams.category;
            // The row for the others needs a category at or above its own code. A medium below 1
            // does not bring it up, though InCategory counts such a medium there when the row is
            // shown.
            if (row.code == kBaseCategoryOthers ? category >= kBaseCategoryOthers
                                                : category == row.code)
                offered = true;
        }
        if (!offered)
            continue;
        const int at =
            m_categoryList.InsertItem(m_categoryList.GetItemCount(), LoadText(row.stringId));
        m_categoryList.SetItemData(at, static_cast<DWORD_PTR>(row.code));
    }
}

// Adds one row for a medium, under its own panel name or an alias. Both kinds carry the same media
// id, so choosing either leads to the same base medium.
void CDlgPageSelectBaseMedia::AppendRow(const char* name, const MediaEntry& e) {
    const int at = m_baseMediaList.InsertItem(m_baseMediaList.GetItemCount(), name);
    if (at < 0)
        return;
    m_baseMediaList.SetItemData(at, e.mediaId);
    m_baseMediaList.SetItemText(
        at, 1, LoadText(e.mitParams.setting407 == 1 ? IDS_BASE_INK_MATTE : IDS_BASE_INK_PHOTO));
    // The third column exists under this same condition.
    if (CalibrationOffered())
        m_baseMediaList.SetItemText(
            at, 2,
            LoadText(GetBaseCalibrationText(e.mitParams.calibrationMode,
                                            e.mitParams.calibrationSupport)));
}

// Lists the media's own names first and the aliases after them, an order that searches by id rely
// on to reach the own name first. Code 0 stands for no category and leaves everything empty.
void CDlgPageSelectBaseMedia::FillBaseMediaList(int categoryCode) {
    m_baseMediaList.DeleteAllItems();
    m_baseMedia.clear();
    if (categoryCode == 0)
        return;
    const MediaList& list = App().Media().list;
    // User media are left out, so they are not offered here as a base. m_baseMedia keeps the media
    // without aliases for the finder.
    for (const MediaEntry& e : list)
        if (e.mediaKind != kUserMediaKind && InCategory(e, categoryCode))
            m_baseMedia.push_back(e);
    for (const MediaEntry& e : m_baseMedia)
        AppendRow(e.panelName, e);
    for (const BaseMediaAliasRow& alias : BaseMediaAliasTable) {
        if (alias.category != categoryCode)
            continue;
        // Looked up in the whole media list, not in the category, so an alias can show a medium
        // whose own category is another one.
        const MediaEntry* e = FindMedium(list, alias.mediaId);
        if (!e)
            continue;
        CString name;
        name.Format(LoadText(IDS_BASE_ALIAS_ROW), LoadText(alias.stringId).GetString(),
                    LoadText(IDS_BASE_ALIAS_MARK).GetString());
        AppendRow(name, *e);
    }
}

// Without a selected category the media list is emptied, which also drops the choice of a base
// medium.
void CDlgPageSelectBaseMedia::OnItemChangedCategory() {
    const int row = SelectedRow(m_categoryList);
    FillBaseMediaList(row >= 0 ? static_cast<int>(m_categoryList.GetItemData(row)) : 0);
    UpdateButtons();
}

void CDlgPageSelectBaseMedia::UpdateButtons() {
    const int row = SelectedRow(m_categoryList);
    // The finder is offered up to code 4: category 4 enables it, 5 and the row for all media, 100,
    // disable it. With no category selected it stays enabled but has an empty m_baseMedia to
    // search.
    const bool finder =
        row < 0 || static_cast<int>(m_categoryList.GetItemData(row)) <= kLastFinderCategory;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_BASE_FIND), finder);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_BASE_FIND_LABEL), finder);
}

// Selects and returns the row of the closest medium in the current category, by weight in mode 1
// and by thickness in mode 2. Another mode or an empty category gives -1 and leaves the selection
// alone.
int CDlgPageSelectBaseMedia::FindNearestBaseMedia(const MediaInfoQuery& query) {
    if ((query.mode != 1 && query.mode != 2) || m_baseMedia.empty())
        return -1;
    const MediaEntry* nearest = nullptr;
    long best = 0;
    for (const MediaEntry& e : m_baseMedia) {
        const long value =
            query.mode == 1 ? e.mitParams.settingWord426 : e.mitParams.settingWord424;
        const long difference =
            std::labs(value - (query.mode == 1 ? query.weight : query.thickness));
        // The comparison is strict, so the earlier medium wins a tie: for a wanted 200, values of
        // 180 and 220 both differ by 20 and the 180 listed first is kept.
        if (!nearest || difference < best) {
            nearest = &e;
            best = difference;
        }
    }
    for (int row = 0; row < m_baseMediaList.GetItemCount(); ++row)
        if (m_baseMediaList.GetItemData(row) == nearest->mediaId) {
            m_baseMediaList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED,
                                         LVIS_SELECTED | LVIS_FOCUSED);
            m_baseMediaList.EnsureVisible(row, FALSE);
            return row;
        }
    return -1;
}

// The dialog object outlives its window, so the query can still be read after DoModal. If no row
// is found, the page stays as it was without a message.
void CDlgPageSelectBaseMedia::OnBnClickedFindByMediaInfo() {
    CDlgInputMediaInfo dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    const int row = FindNearestBaseMedia(*dialog.GetMediaInfo());
    if (row < 0)
        return;
    CString text;
    text.Format(LoadText(IDS_BASE_MEDIUM_CHOSEN), m_baseMediaList.GetItemText(row, 0).GetString());
    Notice(text);
}

// Copies the selected medium and the names derived from it into the user medium. Without a
// selection, or with an id no longer in the media list, the earlier base and names stay and only
// adjustmentDone is reset.
void CDlgPageSelectBaseMedia::CommitBaseMedia() {
    CVelloraApp& app = App();
    CInfoUserMedia& medium = *app.GetUserMedia();
    const int row = SelectedRow(m_baseMediaList);
    const MediaEntry* base =
        row >= 0
            ? FindMedium(app.Media().list, static_cast<uint32_t>(m_baseMediaList.GetItemData(row)))
            : nullptr;
    if (!base) {
        medium.adjustmentDone = 0;
        return;
    }
    CString mediaName = base->mediaName;
    CString panelName = base->panelName;
    CString asciiPanelName = base->panelNameEn;
    // Only adding a medium builds new names, made unique among the media on the printer; in other
    // modes the base medium's names are taken over as they are.
    if (CurrentOperationMode() == kModeAddUserMedia) {
        const MediaList names = app.Media().OnPrinter();
        // With noClipRecord set, the media name stays that of the base medium; the two panel names
        // are still made unique.
        if (base->noClipRecord == 0) {
            const char* stem = base->mediaName;
            // The maker's name in front of a media name says nothing on this printer.
            if (std::strncmp(stem, kDriverNamePrefix, std::strlen(kDriverNamePrefix)) == 0)
                stem += std::strlen(kDriverNamePrefix);
            mediaName =
                MakeUniqueMediaName(names, LoadText(IDS_PREFIX_MEDIA_NAME), stem, kNameKindMedia);
        }
        panelName = MakeUniqueMediaName(names, LoadText(IDS_PREFIX_PANEL_NAME), base->panelName,
                                        kNameKindPanel);
        asciiPanelName = MakeUniqueMediaName(names, LoadText(IDS_PREFIX_ASCII_PANEL_NAME),
                                             base->panelNameEn, kNameKindAsciiPanel);
    }
    medium.mediaName = mediaName;
    medium.panelName = panelName;
    medium.asciiPanelName = asciiPanelName;
    medium.baseMedia = *base;
    // A change of base also resets the adjustment, since the flag was set for the medium chosen
    // before.
    medium.adjustmentDone = 0;
}

void CDlgPageSelectBaseMedia::OnBnClickedNext() {
    if (SelectedRow(m_baseMediaList) < 0) {
        Warning(LoadText(IDS_BASE_NONE_SELECTED));
        return;
    }
    // Committed first because the texts below read the base medium from the user medium. After
    // Cancel the operator stays here, and the next press commits the selection of that moment.
    CommitBaseMedia();
    const MediaEntry& base = UserMedium()->baseMedia;
    CString text;
    // A base that cannot be calibrated matters only on a model that offers calibration; there the
    // operator may turn back, elsewhere a plain notice names the chosen medium.
    if (base.mitParams.calibrationSupport != 2 && CalibrationOffered()) {
        text.Format(LoadText(IDS_BASE_NOT_CALIBRATABLE), base.panelName.GetString());
        if (Ask(text, IDS_CAPTION_NOTICE, MB_ICONINFORMATION) == IDCANCEL)
            return;
    } else {
        text.Format(LoadText(IDS_BASE_MEDIUM_CHOSEN), base.panelName.GetString());
        Notice(text);
    }
    if (Frame())
        Frame()->GoToPage(IDD_PAGE_USER_MEDIA_NAME);
}

BOOL CDlgPageSelectBaseMedia::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Without a user medium OnInitDialog has set up nothing, so the buttons are left to the base
    // page.
    if (UserMedium() && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_USER_MEDIA_NEXT:
            OnBnClickedNext();
            return TRUE;
        case IDC_BASE_FIND:
            OnBnClickedFindByMediaInfo();
            return TRUE;
        case IDC_USER_MEDIA_HELP:
            OpenHelpPage(this, 0);
            return TRUE;
        default:
            break;
        }
    }
    return CUserMediaPage::OnCommand(wParam, lParam);
}

BOOL CDlgPageSelectBaseMedia::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code == LVN_ITEMCHANGED && header->idFrom == IDC_BASE_CATEGORIES && UserMedium()) {
        // Only a change of the selection changes the category: a focus change alone would
        // throw away the base medium the operator selected.
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // The exclusive or keeps the state bits that changed. With focused as 1 and selected as 2,
        // going from 0 to 3 changes the selection and refills the list; going from 3 to 2 loses
        // only the focus and does nothing.
        if ((change->uChanged & LVIF_STATE) &&
            ((change->uOldState ^ change->uNewState) & LVIS_SELECTED))
            OnItemChangedCategory();
        *result = 0;
        return TRUE;
    }
    return CUserMediaPage::OnNotify(wParam, lParam, result);
}
