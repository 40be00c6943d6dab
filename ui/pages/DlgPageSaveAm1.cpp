/*
 * Lists the chosen media with a proposed archive name each, turns the edited names into target
 * paths and has a worker thread write the archives. Rows and the shared MediaList from the param
 * map are tied together by the media id kept as item data. Saving runs in a fixed order: folder
 * check, name check, target paths stored in the shared list, question about existing files, then
 * RunExport, which hands that same list to the worker. Success returns to the user-media hub; a
 * failed or cancelled run leaves the page open with its rows.
 */
#include "ui/pages/DlgPageSaveAm1.h"

#include "ui/DlgProgEntryNowConnecting.h"
#include "ui/operations/OperationSupport.h"
#include "ui/pages/ArchivePageRules.h"
#include "ui/WizardFrame.h"

#include "app/ErrorMessage.h"
#include "app/Function.h"
#include "app/ParamMap.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "base/DialogUtil.h"
#include "base/FileUtil.h"
#include "base/PathNames.h"
#include "resources/ResourceIds.h"

#include "classlib/CWinApp.h"

#include <process.h>

#include <vector>

const CRuntimeClass CDlgPageSaveAm1::classCDlgPageSaveAm1 = {
    "CDlgPageSaveAm1", static_cast<int>(sizeof(CDlgPageSaveAm1)), DialogRuntimeClass()};

namespace {

// Gives the list held by the param map, not a copy, so a path written through it is seen by the
// export. Null without the application; callers also test for null before walking it.
MediaList* SelectedMedia(CVelloraApp* app) {
    return app ? app->GetParamMap()->GetMediaList(kParamSelectedMedia) : nullptr;
}

} // namespace

CDlgPageSaveAm1::CDlgPageSaveAm1(CWizardFrame* frame) : CWizardPage(IDD_PAGE_SAVE_AM1, frame) {}

void CDlgPageSaveAm1::DoDataExchange(CDataExchange* dx) {
    CWizardPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PAGE_TITLE, m_title);
    // Set before the control is attached, so that the banner already has its bitmap id at that
    // moment.
    m_banner.m_bitmapId = IDB_BANNER;
    DDX_Control(dx, IDC_PAGE_BANNER, m_banner);
    DDX_Control(dx, IDC_EXPORT_LIST, m_archiveList);
}

BOOL CDlgPageSaveAm1::OnInitDialog() {
    CWizardPage::OnInitDialog(); // caption 293 and the banner
    if (!Application())
        return TRUE;
    SetDlgItemText(IDC_PAGE_TITLE, LoadText(IDS_EXPORT_TITLE));

    m_archiveList.SetExtendedStyle(m_archiveList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_archiveList.SetFont(GetFont());
    // Only the archive name is edited in place; column 0 is also the only text that Save reads
    // back.
    m_archiveList.m_editColumn = 0;
    CRect outer;
    m_archiveList.GetWindowRect(&outer);
    // Leaves room for the scroll bar and borders so that the columns fit without scrolling
    // sideways. With a width of 400 and a scroll bar of 17, w is 377, the name gets 125 + 20 = 145
    // and each other column (377 - 145) / 2 = 116.
    const int w = outer.Width() - GetSystemMetrics(SM_CXVSCROLL) - 6;
    const int nameWidth = w / 3 + 20;
    const int mediaWidth = (w - nameWidth) / 2;
    m_archiveList.InsertColumn(0, LoadText(IDS_EXPORT_COLUMN_ARCHIVE), LVCFMT_LEFT, nameWidth);
    m_archiveList.InsertColumn(1, LoadText(IDS_MEDIA_COLUMN_NAME), LVCFMT_LEFT, mediaWidth);
    m_archiveList.InsertColumn(2, LoadText(IDS_MEDIA_COLUMN_PANEL), LVCFMT_LEFT, mediaWidth);

    SetDlgItemText(IDC_EXPORT_FOLDER, DesktopFolder());
    if (const MediaList* media = SelectedMedia(Application())) {
        for (const MediaEntry& medium : *media) {
            const int row =
                m_archiveList.InsertItem(m_archiveList.GetItemCount(), ProposedArchiveName(medium));
            if (row < 0)
                continue;
            // The id finds the medium again on Save, whatever the operator has made of the name.
            m_archiveList.SetItemData(row, medium.mediaId);
            m_archiveList.SetItemText(row, 1, medium.mediaName);
            m_archiveList.SetItemText(row, 2, medium.panelName);
        }
    }
    FocusDlgItem(this, IDC_EXPORT_FOLDER);
    return FALSE; // the focus is set
}

void CDlgPageSaveAm1::OnBnClickedBrowse() {
    CString start;
    GetDlgItemText(IDC_EXPORT_FOLDER, start);
    // A typed folder that does not exist is no use as a starting point, so browsing then begins at
    // the desktop.
    if (!FolderExists(start))
        start = DesktopFolder();
    char folder[MAX_PATH] = {};
    lstrcpynA(folder, start, sizeof folder);
    if (BrowseForFolder(m_hWnd, folder, sizeof folder, "") == 0)
        SetDlgItemText(IDC_EXPORT_FOLDER, folder);
}

void CDlgPageSaveAm1::FailOnRow(int row, const CString& text) {
    Warning(text);
    m_archiveList.SetFocus();
    // Index -1 addresses all rows: the old selection is cleared first, so only the failing row
    // ends up marked.
    m_archiveList.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_archiveList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_archiveList.EnsureVisible(row, FALSE);
}

// Each failed check warns, puts the focus where the correction is needed and returns before
// anything is written.
void CDlgPageSaveAm1::OnBnClickedSave() {
    CWaitCursor wait;
    CString folder;
    GetDlgItemText(IDC_EXPORT_FOLDER, folder);
    if (folder.IsEmpty() || !FolderExists(folder)) {
        Warning(LoadText(IDS_EXPORT_FOLDER_MISSING));
        FocusDlgItem(this, IDC_EXPORT_FOLDER);
        return;
    }
    // The names are appended directly to the folder below, so the separator has to be there.
    folder = WithTrailingBackslash(folder);

    std::vector<CString> names;
    for (int row = 0; row < m_archiveList.GetItemCount(); ++row)
        names.push_back(m_archiveList.GetItemText(row, 0));
    // The names are checked as a whole and in row order, so problem.row indexes both the vector
    // and the list; a negative row means that no problem was found.
    const ArchiveNameProblem problem = CheckArchiveNames(names);
    if (problem.row >= 0) {
        CString text = LoadText(problem.messageId);
        if (problem.formatted)
            text.Format(LoadText(problem.messageId),
                        names[static_cast<size_t>(problem.row)].GetString());
        FailOnRow(problem.row, text);
        return;
    }

    MediaList* media = SelectedMedia(Application());
    CString existing;
    for (int row = 0; media && row < m_archiveList.GetItemCount(); ++row) {
        const DWORD_PTR mediaId = m_archiveList.GetItemData(row);
        const CString target = folder + names[static_cast<size_t>(row)];
        for (MediaEntry& medium : *media)
            if (medium.mediaId == mediaId) {
                // The target travels to the worker in the medium's sourcePath; RunExport passes no
                // separate list of paths.
                medium.sourcePath = target;
                break;
            }
        if (FileExists(target)) {
            if (!existing.IsEmpty())
                existing += ", ";
            existing += names[static_cast<size_t>(row)];
        }
    }
    // One question covers all the files that exist, their names joined by commas; any answer but
    // OK returns before the worker starts.
    if (!existing.IsEmpty()) {
        CString text;
        text.Format(LoadText(IDS_EXPORT_OVERWRITE), existing.GetString());
        if (Ask(text, IDS_CAPTION_WARNING, MB_ICONWARNING) != IDOK)
            return;
    }

    const int result = RunExport();
    if (result == 0) {
        Notice(LoadText(IDS_EXPORT_DONE));
        if (Frame())
            Frame()->GoBackPage(IDD_PAGE_USER_MEDIA);
    } else if (result != kResultCancelled) {
        ShowErrorMessage(MainWindow(), result, IDS_CAPTION_WARNING, MB_OK | MB_ICONWARNING,
                         UiLanguage());
    }
}

// Runs the worker to its end before returning. The target, the context and the progress window
// live on this stack frame and the thread works through pointers to them, so the wait must not be
// cut short.
int CDlgPageSaveAm1::RunExport() {
    CVelloraApp& app = App();
    const c_printer_model* model = app.FindPrinterModel(nullptr);
    ExportArchivesTarget target = {SelectedMedia(Application()),
                                   model ? model->ModelDataPath(kModelBaseMed) : CString(),
                                   app.GetFunction()};
    CWnd* main = AfxGetMainWnd();
    CDlgProgEntryNowConnecting progress(main);
    progress.SetInitialCaption(LoadText(IDS_EXPORT_PROGRESS_CAPTION));
    ExportArchivesContext context = {MainWindow(), nullptr, 0, &target, 0};
    // The window is optional for the worker: if it cannot be created, context.progress stays null
    // and the export still runs.
    if (progress.Create(main)) {
        progress.ShowWindow(SW_SHOW);
        progress.Invalidate();
        progress.UpdateWindow();
        context.progress = &progress;
    }
    // The main window is disabled so that the operator cannot press Save again or leave the page
    // while messages are still handled during the wait.
    HWND disabled = MainWindow();
    if (disabled)
        ::EnableWindow(disabled, FALSE);
    // Stays -1 when the thread does not start, which the caller reports like any other error code.
    int result = -1;
    HANDLE thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, &ExportArchivesThreadProc, &context, 0, nullptr));
    if (thread) {
        // The UI thread sleeps in the wait between its messages while the worker writes.
        result = static_cast<int>(progress.WaitForWorker(thread));
        ::CloseHandle(thread);
    }
    // Enabled before the progress window is destroyed; with its owner still disabled, Windows
    // could pass the activation to another program.
    if (disabled)
        ::EnableWindow(disabled, TRUE);
    if (progress.m_hWnd)
        progress.DestroyWindow();
    return result;
}

void CDlgPageSaveAm1::OnCancel() {
    if (Frame())
        Frame()->GoBackPage(IDD_PAGE_USER_MEDIA);
}

// Handles the two buttons only while the application exists; other commands go to the base page.
BOOL CDlgPageSaveAm1::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (Application() && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDC_ARCHIVE_BROWSE) {
            OnBnClickedBrowse();
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_EXPORT_SAVE) {
            OnBnClickedSave();
            return TRUE;
        }
    }
    return CWizardPage::OnCommand(wParam, lParam);
}
