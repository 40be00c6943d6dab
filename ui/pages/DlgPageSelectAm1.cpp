/*
 * Scans a folder for media archives, lets the operator tick the usable ones and passes their paths
 * to the import. m_foundArchives and the list are refilled together by ScanArchiveFolder, and a
 * row number serves as the index into the vector, so neither may be reordered or changed alone.
 * Changes of folder, checks and selection all end in UpdateCheckedCount, which also decides
 * whether Next is enabled. The param map carries the folder and the chosen paths from one visit to
 * the next: Next stores them, Cancel clears them.
 */
#include "ui/pages/DlgPageSelectAm1.h"

#include "ui/pages/FoundFilesList.h"

#include "ui/operations/OperationSupport.h"
#include "ui/operations/WizardOperations.h"
#include "ui/WizardFrame.h"

#include "app/ErrorMessage.h"
#include "app/ParamMap.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "base/DialogUtil.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"
#include "resources/ResourceIds.h"

#include "classlib/CWinApp.h"

#include <algorithm>

const CRuntimeClass CDlgPageSelectAm1::classCDlgPageSelectAm1 = {
    "CDlgPageSelectAm1", static_cast<int>(sizeof(CDlgPageSelectAm1)), DialogRuntimeClass()};

CDlgPageSelectAm1::CDlgPageSelectAm1(CWizardFrame* frame)
    : CWizardPage(IDD_PAGE_SELECT_AM1, frame) {}

void CDlgPageSelectAm1::DoDataExchange(CDataExchange* dx) {
    CWizardPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PAGE_TITLE, m_title);
    m_banner.m_bitmapId = IDB_BANNER;
    DDX_Control(dx, IDC_PAGE_BANNER, m_banner);
    DDX_Control(dx, IDC_ARCHIVE_FOLDERS, m_folders);
    DDX_Control(dx, IDC_ARCHIVE_LIST, m_archiveList);
}

// Fills the page from what the param map remembers. The scan must come before the checks are
// restored, because CheckRowsNamed works on the rows that the scan creates.
BOOL CDlgPageSelectAm1::OnInitDialog() {
    CWizardPage::OnInitDialog(); // caption 289 and the banner
    CVelloraApp* app = Application();
    if (!app)
        return TRUE;

    // The fourth column names the archive's medium by its panel name.
    SetUpFoundFilesList(m_archiveList, GetFont(), LoadText(IDS_IMPORT_COLUMN_PANEL));
    m_foundArchives.clear();

    ParamMap& params = *app->GetParamMap();
    CString folder = DesktopFolder();
    // A missing or empty remembered path leaves the desktop as the folder.
    if (const char* remembered = static_cast<const char*>(params.GetParam(kParamAddPath)))
        if (*remembered)
            folder = remembered;
    m_folders.ResetContent();
    m_folders.AddString(folder);
    m_folders.SetItemData(0, 0);
    m_folders.SetCurSel(0);
    ScanArchiveFolder(folder);

    // Coming back from the update confirmation, the archives chosen then are the choice again,
    // and only they.
    const ParamStringList* chosen = params.GetStringList(kParamImportFile);
    // The scan has checked each available row by default; an earlier choice replaces those checks.
    // With no earlier choice the defaults stand.
    if (chosen && chosen->GetSize() > 0) {
        std::vector<CString> paths;
        for (int i = 0; i < chosen->GetSize(); ++i)
            paths.push_back(chosen->GetAt(i));
        CheckRowsNamed(paths);
    }
    UpdateCheckedCount();
    m_folders.SetFocus();
    return FALSE; // the focus is set
}

// The mark is set once per scan as item data, so the test needs no look at the archive itself.
bool CDlgPageSelectAm1::IsAvailableRow(int row) const {
    return m_archiveList.GetItemData(row) != c_checklistctrl::kUnavailableRow;
}

void CDlgPageSelectAm1::CheckRowsNamed(const std::vector<CString>& paths) {
    for (int row = 0; row < m_archiveList.GetItemCount(); ++row) {
        // Only the file name is compared, without regard to case: a path ending in A.DAT checks a
        // row for a.dat even if the folders differ.
        const CString name = GetFileNamePart(m_foundArchives[static_cast<size_t>(row)].item.path);
        const bool named = std::any_of(paths.begin(), paths.end(), [&name](const CString& path) {
            return GetFileNamePart(path).CompareNoCase(name) == 0;
        });
        // Writes every row, so checks left by the scan are removed where the name is not among the
        // paths.
        m_archiveList.SetCheck(row, named && IsAvailableRow(row));
    }
    m_archiveList.Invalidate();
}

// Replaces the list and m_foundArchives with the contents of the folder and rewrites the texts for
// listed and left-out files. It does not touch the checked count, so callers follow it with
// UpdateCheckedCount.
int CDlgPageSelectAm1::ScanArchiveFolder(const char* folder) {
    CWaitCursor wait;
    m_foundArchives.clear();
    m_archiveList.DeleteAllItems();
    m_archiveList.Invalidate();
    // Paints the emptied list at once; the search below runs on the UI thread and would otherwise
    // leave the old rows on screen until it ends.
    m_archiveList.UpdateWindow();
    CVelloraApp* app = Application();
    if (!app)
        return -1;
    const c_printer_model* model = app->FindPrinterModel(nullptr);
    std::vector<LeftOutFile> leftOut;
    const int count = FindMediaArchives(*app->GetFunction(), folder,
                                        model ? model->GetFolderName().GetString() : nullptr,
                                        app->m_uiLanguage, m_foundArchives, &leftOut);
    int greyed = 0;
    for (size_t i = 0; i < m_foundArchives.size(); ++i) {
        const FoundArchive& archive = m_foundArchives[i];
        // Inserted at the archive's own index, which keeps row and vector position equal. The
        // first column has no text, only the check box.
        const int row = m_archiveList.InsertItem(static_cast<int>(i), "");
        if (row < 0)
            continue;
        // An archive the model cannot use is still listed, but marked, counted as greyed and left
        // unchecked.
        m_archiveList.SetItemData(row, archive.available ? 0 : c_checklistctrl::kUnavailableRow);
        greyed += archive.available ? 0 : 1;
        m_archiveList.SetCheck(row, archive.available);
        m_archiveList.SetItemText(row, 1, GetFileNamePart(archive.item.path));
        m_archiveList.SetItemText(row, 2, archive.item.dateText);
        m_archiveList.SetItemText(row, 3, archive.item.displayName);
    }
    if (m_archiveList.GetItemCount() > 0)
        m_archiveList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    CString text;
    // A negative count from the search is shown as 0, while the caller still gets the negative
    // value.
    text.Format(LoadText(IDS_ADD_FILE_COUNT), count < 0 ? 0 : count);
    SetDlgItemText(IDC_ARCHIVE_LISTED_COUNT, text);
    text = LeftOutText(leftOut);
    if (greyed > 0) {
        CString line;
        line.Format(LoadText(IDS_IMPORT_GREYED), greyed);
        // The line break is added only when left-out files were already reported, so the text
        // never begins with an empty line.
        text += (text.IsEmpty() ? "" : "\r\n") + line;
    }
    SetDlgItemText(IDC_ARCHIVE_LEFT_OUT, text);
    return count;
}

void CDlgPageSelectAm1::UpdateCheckedCount() {
    int checked = 0;
    for (int row = 0; row < m_archiveList.GetItemCount(); ++row)
        checked += m_archiveList.GetCheck(row) ? 1 : 0;
    CString text;
    text.Format(LoadText(IDS_ADD_CHECKED_COUNT), checked);
    SetDlgItemText(IDC_ARCHIVE_CHECKED_COUNT, text);
    // Next needs at least one checked row, so an empty folder or one with greyed archives only
    // leaves it disabled.
    EnableDlgItem(this, IDC_ARCHIVE_NEXT, checked != 0);
}

void CDlgPageSelectAm1::OnCheckChanged(int row) {
    if (row < 0 || row >= m_archiveList.GetItemCount())
        return;
    // The toggled row's new state is copied to the selection. With rows 2, 3 and 5 selected and 3
    // unavailable, ticking 2 checks 2 and 5 and leaves 3 unchecked. A toggled row outside the
    // selection changes alone.
    if (m_archiveList.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) {
        const BOOL state = m_archiveList.GetCheck(row);
        for (int r = m_archiveList.GetNextItem(-1, LVNI_SELECTED); r >= 0;
             r = m_archiveList.GetNextItem(r, LVNI_SELECTED))
            m_archiveList.SetCheck(r, state && IsAvailableRow(r));
    } else if (!IsAvailableRow(row)) {
        // Space acts on the focused row, which need not be selected.
        m_archiveList.SetCheck(row, FALSE);
    }
    m_archiveList.Invalidate();
    UpdateCheckedCount();
}

void CDlgPageSelectAm1::OnFolderChange() {
    const int selection = m_folders.GetCurSel();
    if (selection < 0)
        return;
    CString folder;
    m_folders.GetLBText(selection, folder);
    ScanArchiveFolder(folder);
    UpdateCheckedCount();
}

// Makes the folder the current entry, reusing one that differs only in case so that repeated
// browsing adds no duplicates. SetCurSel sends no CBN_SELCHANGE, so the caller has to start the
// scan itself.
void CDlgPageSelectAm1::SelectFolder(const CString& folder) {
    int index = -1;
    for (int i = 0; i < m_folders.GetCount() && index < 0; ++i) {
        CString text;
        m_folders.GetLBText(i, text);
        if (text.CompareNoCase(folder) == 0)
            index = i;
    }
    if (index < 0) {
        index = m_folders.AddString(folder);
        // The data is the entry's number in order of adding: the folder from OnInitDialog has 0,
        // the next one gets 1.
        m_folders.SetItemData(index, static_cast<DWORD_PTR>(m_folders.GetCount() - 1));
        m_folders.AdjustDroppedWidth(TRUE, 0);
    }
    m_folders.SetCurSel(index);
}

void CDlgPageSelectAm1::OnBnClickedBrowse() {
    CString start;
    m_folders.GetWindowText(start);
    if (start.IsEmpty())
        start = DesktopFolder();
    char folder[MAX_PATH] = {};
    // Copies at most MAX_PATH - 1 characters and always ends the string; the buffer then serves as
    // both the starting folder and the answer.
    lstrcpynA(folder, start, sizeof folder);
    // Any result but 0 keeps the current folder, its rows and their checks.
    if (BrowseForFolder(m_hWnd, folder, sizeof folder, "") != 0)
        return;
    SelectFolder(folder);
    ScanArchiveFolder(folder);
    UpdateCheckedCount();
}

void CDlgPageSelectAm1::OnBnClickedNext() {
    CWaitCursor wait;
    CVelloraApp* app = Application();
    ParamMap* params = app ? app->GetParamMap() : nullptr;
    ParamStringList* files = params ? params->GetStringList(kParamImportFile) : nullptr;
    const int language = UiLanguage();
    // Without the list there is nowhere to put the choice; the code tells a missing parameter from
    // a missing param map.
    if (!files) {
        ShowErrorMessage(MainWindow(), params ? kResultParamMissing : kResultOutOfMemory,
                         IDS_CAPTION_WARNING, MB_OK | MB_ICONWARNING, language);
        return;
    }
    CString folder;
    m_folders.GetWindowText(folder);
    // Remembered so that coming back to this page scans the same folder again.
    params->SetParamString(kParamAddPath, folder);
    // Emptied first, so that the list holds this choice only. Its order is what the indexes in
    // failed refer to.
    files->RemoveAll();
    for (int row = 0; row < m_archiveList.GetItemCount(); ++row)
        if (m_archiveList.GetCheck(row) && IsAvailableRow(row))
            files->Add(m_foundArchives[static_cast<size_t>(row)].item.path);

    int next = 0;
    std::vector<int> failed;
    const int result = ImportMediaFromArchives(&next, failed, false);
    // Failed archives are looked at before the result, since their message can name the files. The
    // page then stays open with the checks unchanged.
    if (!failed.empty()) {
        ShowFailedArchives(result, failed);
        return;
    }
    if (result == 0) {
        // The import chooses the page that follows. A cancelled import falls through both branches
        // and stays here without a message.
        if (Frame())
            Frame()->GoToPage(next);
    } else if (result != kResultCancelled) {
        ShowErrorMessage(MainWindow(), result, IDS_CAPTION_WARNING, MB_OK | MB_ICONWARNING,
                         language);
    }
}

// Relies on the file list that OnBnClickedNext has just filled and found to exist. The names
// appear only for a duplicate medium or an archive that cannot be adapted; other results get their
// general message.
void CDlgPageSelectAm1::ShowFailedArchives(int result, const std::vector<int>& failed) {
    const ParamStringList* files = App().GetParamMap()->GetStringList(kParamImportFile);
    CString names;
    std::vector<int> named;
    for (int i : failed) {
        // Skips indexes outside the list and repeats: failed holding 2, 0, 2 gives the names of
        // files 2 and 0, once each.
        if (i < 0 || i >= files->GetSize() ||
            std::find(named.begin(), named.end(), i) != named.end())
            continue;
        named.push_back(i);
        if (!names.IsEmpty())
            names += ", ";
        names += GetFileNamePart(files->GetAt(i));
    }
    if (result != kResultDuplicateMedia && result != kResultArchiveNotAdaptable) {
        ShowErrorMessage(MainWindow(), result, IDS_CAPTION_WARNING, MB_OK | MB_ICONWARNING,
                         UiLanguage());
        return;
    }
    CString text;
    text.Format(LoadText(result == kResultDuplicateMedia ? IDS_IMPORT_SHARED_KEY
                                                         : IDS_IMPORT_NOT_ADAPTABLE),
                names.GetString());
    Warning(text);
}

void CDlgPageSelectAm1::OnCancel() {
    m_foundArchives.clear();
    if (CVelloraApp* app = Application()) {
        // With the path gone, the next visit starts at the desktop again.
        app->GetParamMap()->RemoveParam(kParamAddPath);
        // An abandoned choice is not brought back by the next visit.
        if (ParamStringList* files = app->GetParamMap()->GetStringList(kParamImportFile))
            files->RemoveAll();
    }
    GoBackOnePage();
}

// The combo box reports a new selection and the buttons a click through the same message, so the
// notification code is tested together with the id.
BOOL CDlgPageSelectAm1::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (!Application())
        return CWizardPage::OnCommand(wParam, lParam);
    const int id = LOWORD(wParam);
    if (id == IDC_ARCHIVE_FOLDERS && HIWORD(wParam) == CBN_SELCHANGE) {
        OnFolderChange();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED) {
        if (id == IDC_ARCHIVE_BROWSE) {
            OnBnClickedBrowse();
            return TRUE;
        }
        if (id == IDC_ARCHIVE_NEXT) {
            OnBnClickedNext();
            return TRUE;
        }
    }
    return CWizardPage::OnCommand(wParam, lParam);
}

BOOL CDlgPageSelectAm1::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code == LVN_ITEMCHANGED && header->idFrom == IDC_ARCHIVE_LIST && Application()) {
        // The notification covers selection and focus changes as well; recounting from the rows
        // gives the right number whichever it was.
        UpdateCheckedCount();
        *result = 0;
        return TRUE;
    }
    return CWizardPage::OnNotify(wParam, lParam, result);
}

// The check list reports a toggled box with its control id in wParam and the row in lParam;
// OnCheckChanged tests the row's range before using it.
BOOL CDlgPageSelectAm1::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_LIST_CHECKCHANGED && LOWORD(wParam) == IDC_ARCHIVE_LIST) {
        OnCheckChanged(static_cast<int>(lParam));
        *result = 0;
        return TRUE;
    }
    return CWizardPage::OnWndMsg(message, wParam, lParam, result);
}
