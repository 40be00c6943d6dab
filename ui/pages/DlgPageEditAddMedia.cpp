/*
 * Lets the operator pick media files from a folder and adds them to the application's media lists
 * in memory. A folder chosen, browsed for or dropped is scanned into m_foundFiles, and each list
 * row carries its index there. Add backs up the lists, takes the checked files in one by one as
 * packages or single ".med" files, then checks the whole list for duplicates. A failure anywhere
 * puts the lists back and deletes that Add's work folder. The backups and the chosen files outlive
 * a successful Add, so that it can still be undone and its files checked again.
 */
#include "ui/pages/DlgPageEditAddMedia.h"

#include "ui/pages/AddMediaFiles.h"
#include "ui/pages/FoundFilesList.h"
#include "ui/operations/OperationSupport.h"
#include "ui/WizardFrame.h"

#include "app/ErrorMessage.h"
#include "app/ParamMap.h"
#include "app/RefusedFiles.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "base/CodeTables.h"
#include "base/DialogUtil.h"
#include "base/FileUtil.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"
#include "base/ProgramFolders.h"
#include "base/ResourceText.h"
#include "mediadata/archive/MediaPackage.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "mediadata/MediaIndex.h"
#include "mediadata/MediaList.h"
#include "resources/ResourceIds.h"

#include "classlib/CWinApp.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

// A file whose media data the model's base ".med" cannot take: the page names it itself, so
// the code is none of the message table's.
constexpr int kAddOtherClipVersion = -2;
constexpr int kDropMessage = 0x0049; // the shell's copy of a dropped file list
constexpr DWORD kAllowMessage = 1;   // MSGFLT_ALLOW

// The map is built at its first use, so it exists before any page registers itself. It only points
// to the pages and does not own them.
std::map<const CWizardFrame*, CDlgPageEditAddMedia*>& PagesByFrame() {
    static std::map<const CWizardFrame*, CDlgPageEditAddMedia*> pages;
    return pages;
}

// An elevated program gets no drop from a program that is not, unless it lets the drop's
// messages through. Windows before 7 (and some Wine builds) lack the call.
void AllowDropsFromLowerPrograms(HWND window) {
    using FilterFunction = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    // A process with windows has user32.dll loaded already, so the handle needs no release.
    // Looking the call up at run time lets the program start on systems that lack it.
    HMODULE user = GetModuleHandleA("user32.dll");
    auto filter = user ? reinterpret_cast<FilterFunction>(reinterpret_cast<void*>(
                             GetProcAddress(user, "ChangeWindowMessageFilterEx")))
                       : nullptr;
    if (!filter)
        return;
    // WM_DROPFILES alone is not enough: the messages that carry the file list must get through as
    // well.
    for (UINT message : {static_cast<UINT>(WM_DROPFILES), static_cast<UINT>(WM_COPYDATA),
                         static_cast<UINT>(kDropMessage)})
        filter(window, message, kAllowMessage, nullptr);
}

// The package's media index: its first ".csv" of the application's region (for a package that
// replaces the base media, in the current model's folder); null when it has none.
const ArchiveItem* FindMediaIndex(const std::vector<ArchiveItem>& items, int regionCode,
                                  const char* modelFolder) {
    // The order of the items decides when several would fit. The result points into items, so it
    // holds only as long as that vector is left unchanged.
    for (const ArchiveItem& item : items) {
        if (item.kind != kItemCsv || item.regionId != regionCode)
            continue;
        if (modelFolder && item.folderInContainer.CompareNoCase(modelFolder) != 0)
            continue;
        return &item;
    }
    return nullptr;
}

} // namespace

CDlgPageEditAddMedia::CDlgPageEditAddMedia(CWizardFrame* frame)
    : CWizardPage(IDD_PAGE_ADD_MEDIA, frame) {
    // A later page of the same frame takes over the entry.
    PagesByFrame()[frame] = this;
}

CDlgPageEditAddMedia::~CDlgPageEditAddMedia() {
    // The entry goes only if it still names this page; one that a later page has taken over must
    // stay.
    auto found = PagesByFrame().find(Frame());
    if (found != PagesByFrame().end() && found->second == this)
        PagesByFrame().erase(found);
}

CDlgPageEditAddMedia* CDlgPageEditAddMedia::OfFrame(const CWizardFrame* frame) {
    auto found = PagesByFrame().find(frame);
    return found == PagesByFrame().end() ? nullptr : found->second;
}

void CDlgPageEditAddMedia::DoDataExchange(CDataExchange* dx) {
    CWizardPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_ADD_FOLDER, m_folders);
    DDX_Control(dx, IDC_ADD_FILES, m_fileList);
    DDX_Control(dx, IDC_ADD_TITLE, m_title);
    m_banner.m_bitmapId = IDB_BANNER;
    DDX_Control(dx, IDC_ADD_BANNER, m_banner);
}

// Sets the page up in a fixed order: the list's columns first, then the start folder with its
// scan, and last the checks left from an earlier Add.
BOOL CDlgPageEditAddMedia::OnInitDialog() {
    CWizardPage::OnInitDialog(); // caption 176 and the banner
    m_title.SetWindowText(LoadText(IDS_ADD_TITLE));
    AllowDropsFromLowerPrograms(m_hWnd);
    if (!Application())
        return TRUE;

    SetUpFoundFilesList(m_fileList, GetFont(), LoadText(IDS_ADD_COLUMN_KIND));
    m_foundFiles.clear();

    CString start;
    // Add stores this folder, and Back or Cancel removes it. So the page opens on the same folder
    // after the confirmation page, and otherwise on the desktop.
    const char* stored = static_cast<const char*>(App().GetParamMap()->GetParam(kParamAddPath));
    if (stored && *stored) {
        start = stored;
    } else {
        char desktop[MAX_PATH + 1] = {};
        if (GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY, desktop))
            start = WithTrailingBackslash(CString(desktop));
    }
    m_folders.ResetContent();
    // The folders' item data count up from 0, so -1 matches none of them.
    m_acceptedFolder = -1;
    ShowFolder(start);
    m_folders.SetFocus();
    for (int id : {IDC_ADD_UNUSED1, IDC_ADD_UNUSED2}) {
        ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
        ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
    }
    // Back from the confirmation page the files of that Add are checked, and only those.
    if (!m_chosenFiles.empty()) {
        // The scan has checked every row, so each one is set either way here. With three files
        // found and one of them chosen before, the other two lose their checks.
        for (int row = 0; row < m_fileList.GetItemCount(); ++row) {
            const ArchiveItem& file = m_foundFiles[m_fileList.GetItemData(row)];
            const bool chosen =
                std::any_of(m_chosenFiles.begin(), m_chosenFiles.end(),
                            [&file](const ArchiveItem& c) { return c.path == file.path; });
            m_fileList.SetCheck(row, chosen);
        }
        UpdateCheckedCount();
    }
    return FALSE; // the focus is set
}

// Replaces m_foundFiles and the list's rows with what the folder holds, every file checked. The
// number of checked files and the Add button are not brought up to date here: the callers do that
// with UpdateCheckedCount.
void CDlgPageEditAddMedia::ScanMediaFolder(const char* folder) {
    CWaitCursor wait;
    m_foundFiles.clear();
    m_fileList.DeleteAllItems();
    m_fileList.Invalidate();
    // The scan gets the ".med" headers of all known models besides the current model's own; a name
    // without a model is passed over.
    std::vector<CString> headerIds;
    for (const CString& name : App().GetModelNames())
        if (const c_printer_model* model = App().FindPrinterModel(name))
            headerIds.push_back(model->GetInfo().GetValue(kPrnMedHeader));
    const c_printer_model* current = App().FindPrinterModel(nullptr);
    const CString modelHeader = current ? current->GetInfo().GetValue(kPrnMedHeader) : CString();
    ScanLeftOut leftOut;
    // The leading :: is needed, since the method of the same name hides the free function that
    // does the scan.
    m_foundFiles = ::ScanMediaFolder(folder, headerIds, modelHeader, &leftOut);
    ::SetDlgItemTextA(m_hWnd, IDC_ADD_LEFT_OUT, LeftOutText(leftOut.files));

    for (size_t i = 0; i < m_foundFiles.size(); ++i) {
        const ArchiveItem& file = m_foundFiles[i];
        const int row = m_fileList.InsertItem(static_cast<int>(i), "");
        if (row < 0)
            continue;
        m_fileList.SetItemText(row, 1, GetFileNamePart(file.path));
        m_fileList.SetItemText(row, 2, file.dateText);
        m_fileList.SetItemText(row, 3, GetFileKindText(file.kind));
        // The row's way back to its file. If file 1 of 0 to 2 could not be inserted, file 2 lands
        // in row 1 but still carries 2, so code that reads a row must use this index and not the
        // row number.
        m_fileList.SetItemData(row, i);
        m_fileList.SetCheck(row, TRUE);
    }
    if (!m_foundFiles.empty())
        m_fileList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    CString count;
    count.Format(LoadText(IDS_ADD_FILE_COUNT), static_cast<int>(m_foundFiles.size()));
    ::SetDlgItemTextA(m_hWnd, IDC_ADD_FILE_COUNT, count);
}

// Counts afresh from the rows instead of keeping a running number. It also enables Add, only with
// at least one file checked, so each change to the checks has to end with this call.
void CDlgPageEditAddMedia::UpdateCheckedCount() {
    int checked = 0;
    for (int row = 0; row < m_fileList.GetItemCount(); ++row)
        checked += m_fileList.GetCheck(row) ? 1 : 0;
    CString text;
    text.Format(LoadText(IDS_ADD_CHECKED_COUNT), checked);
    ::SetDlgItemTextA(m_hWnd, IDC_ADD_CHECKED_COUNT, text);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_ADD_ADD), checked != 0);
}

// Carries a check changed on a selected row over to the whole selection: with rows 1, 3 and 5
// selected, clearing 3 clears 1 and 5 too. A change on a row outside the selection, or a negative
// item, leaves the other rows alone and only brings the count up to date.
void CDlgPageEditAddMedia::OnCheckChanged(int item) {
    if (item < 0 || !(m_fileList.GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED)) {
        UpdateCheckedCount();
        return;
    }
    const BOOL checked = m_fileList.GetCheck(item);
    for (int row = m_fileList.GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = m_fileList.GetNextItem(row, LVNI_SELECTED))
        m_fileList.SetCheck(row, checked);
    m_fileList.Invalidate();
    UpdateCheckedCount();
}

// Makes a folder the current one, whether it comes from the start, the browse dialog or a drop. It
// joins the combo box if it is new there, and is scanned even if it was already shown.
void CDlgPageEditAddMedia::ShowFolder(const CString& folder) {
    // An empty item would be drawn as a separator: without a folder the list stays empty.
    if (folder.IsEmpty()) {
        ScanMediaFolder("");
        UpdateCheckedCount();
        return;
    }
    int index = -1;
    // Upper and lower case count as equal, so a folder reached under another spelling of its case
    // gets no second entry.
    for (int i = 0; i < m_folders.GetCount(); ++i) {
        CString text;
        m_folders.GetLBText(i, text);
        if (text.CompareNoCase(folder) == 0) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        index = m_folders.AddString(folder);
        // A serial number that stays with the folder wherever the combo box places it: the third
        // folder added gets 2. m_acceptedFolder is compared with this number and not with the
        // position.
        m_folders.SetItemData(index, static_cast<DWORD_PTR>(m_folders.GetCount() - 1));
        m_folders.AdjustDroppedWidth(FALSE, 0);
    }
    // Selecting from code sends no CBN_SELCHANGE, so OnFolderChange does not run and the scan has
    // to be started here.
    m_folders.SetCurSel(index);
    m_acceptedFolder = static_cast<int>(m_folders.GetItemData(index));
    ScanMediaFolder(folder);
    UpdateCheckedCount();
}

// Picking the folder already shown also sends the notification. It is ignored, because a new scan
// would check every file again and lose the operator's choice.
void CDlgPageEditAddMedia::OnFolderChange() {
    const int index = m_folders.GetCurSel();
    if (index < 0 || static_cast<int>(m_folders.GetItemData(index)) == m_acceptedFolder)
        return;
    m_acceptedFolder = static_cast<int>(m_folders.GetItemData(index));
    CString folder;
    m_folders.GetLBText(index, folder);
    ScanMediaFolder(folder);
    UpdateCheckedCount();
}

void CDlgPageEditAddMedia::OnBnClickedBrowse() {
    // The buffer serves three times: for the desktop's path, as the dialog's start folder and for
    // the folder picked.
    char folder[MAX_PATH + 1] = {};
    CString start;
    const int index = m_folders.GetCurSel();
    if (index >= 0)
        m_folders.GetLBText(index, start);
    if (start.IsEmpty() && GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY, folder))
        start = folder;
    lstrcpynA(folder, start, sizeof folder);
    // Only 0 means that a folder was picked; with any other result the page stays as it is.
    if (BrowseForFolder(m_hWnd, folder, sizeof folder, "") == 0)
        ShowFolder(folder);
}

// Takes the folder from the first usable item of the drop, the item itself or the folder around
// it, and ignores the rest. The dropped file is not singled out: the whole folder is shown with
// every file checked.
void CDlgPageEditAddMedia::OnDropFiles(HDROP drop) {
    // The index 0xFFFFFFFF asks for the number of items instead of a name.
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    CString folder;
    for (UINT i = 0; i < count && folder.IsEmpty(); ++i) {
        char path[MAX_PATH + 1] = {};
        if (!DragQueryFileA(drop, i, path, sizeof path))
            continue;
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileA(path, &data);
        if (search == INVALID_HANDLE_VALUE)
            continue;
        FindClose(search);
        // Items whose names begin with a dot are passed over.
        if (data.cFileName[0] == '.')
            continue;
        folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? CString(path)
                                                                    : GetFolderPart(path);
    }
    // Frees the shell's list, whether or not a folder was found. The path has been copied by now.
    DragFinish(drop);
    if (folder.IsEmpty())
        return;
    // The combo box compares whole texts, so the folder gets its trailing backslash before it is
    // looked up, like the desktop folder at the start.
    ShowFolder(WithTrailingBackslash(folder));
    if (m_fileList.GetItemCount() > 0)
        m_fileList.SetFocus();
}

// Forgets the page's own state only. The media lists are not touched, so an Add kept earlier on
// the confirmation page stays in force.
void CDlgPageEditAddMedia::OnBackOrCancel() {
    m_foundFiles.clear();
    m_addedMedia.clear();
    m_chosenFiles.clear();
    if (Application())
        App().GetParamMap()->RemoveParam(kParamAddPath);
    if (Frame())
        Frame()->GoBackPage(0);
}

void CDlgPageEditAddMedia::OnCancel() {
    OnBackOrCancel();
}

// Collects the checked files through the rows' indexes and goes on to the confirmation page only
// if all of them were added. After a failure the page stays with its checks as they are, so the
// operator can uncheck the file named and try again.
void CDlgPageEditAddMedia::OnBnClickedAdd() {
    std::vector<ArchiveItem> checked;
    for (int row = 0; row < m_fileList.GetItemCount(); ++row)
        if (m_fileList.GetCheck(row))
            checked.push_back(m_foundFiles[m_fileList.GetItemData(row)]);
    const int index = m_folders.GetCurSel();
    CString folder;
    if (index >= 0)
        m_folders.GetLBText(index, folder);
    // Stored before the files are added, so the folder is remembered even if the Add fails.
    App().GetParamMap()->SetParamString(kParamAddPath, folder);

    const int result = AddFiles(checked);
    if (result == kAddOtherClipVersion) {
        // The reason the start gives for the same file, and what the operator can do.
        CString text;
        text.Format(LoadText(IDS_CAUSE_FILE_REFUSED), m_otherVersionFile.GetString(),
                    RefusalText(kRefusedClipVersion).GetString());
        Warning(text);
        return;
    }
    if (result != 0) {
        ShowErrorMessage(m_hWnd, result, IDS_CAPTION_WARNING, MB_OK | MB_ICONWARNING, UiLanguage());
        return;
    }
    if (Frame())
        Frame()->GoToPage(IDD_PAGE_ADD_MEDIA_CONFIRMATION);
}

// Keeps what an Add can change outside the page: the media lists, the list of files to delete and
// the model's archive version. Each Add overwrites the copy of the one before, so an undo goes
// back one Add and leaves earlier ones standing.
void CDlgPageEditAddMedia::TakeBackups() {
    CVelloraApp& app = App();
    app.Media().KeepCopy(m_backups.media);
    const ParamStringList* doomed = app.GetParamMap()->GetStringList(kParamDeleteMiniMed);
    m_backups.hadDeleteList = doomed != nullptr;
    m_backups.deleteList.RemoveAll();
    if (doomed)
        m_backups.deleteList = *doomed;
    const c_printer_model* model = app.FindPrinterModel(nullptr);
    m_backups.arcVersion = model ? model->GetInfo().GetValue(kPrnMediaArcVersion) : CString();
    m_hasBackups = true;
}

// Puts back what TakeBackups kept, and does nothing before the first Add. The backup is not used
// up, so calling this twice gives the same state.
void CDlgPageEditAddMedia::RestoreMediaLists() {
    if (!m_hasBackups || !Application())
        return;
    CVelloraApp& app = App();
    app.Media().BackToCopy(m_backups.media);
    // An undone Add of a package that replaces the base media must not leave the apply step
    // its list of mini ".med" files to delete, nor the package's archive version.
    if (ParamStringList* doomed = app.GetParamMap()->GetStringList(kParamDeleteMiniMed))
        *doomed = m_backups.deleteList;
    if (c_printer_model* model = app.FindPrinterModel(nullptr))
        if (model->GetInfo().GetValue(kPrnMediaArcVersion) != m_backups.arcVersion)
            model->GetInfo().SetValue(kPrnMediaArcVersion, m_backups.arcVersion);
}

namespace {

// What the message of a failed Add says about the file that stopped it.
CString FileFailureCause(int result, const char* path) {
    // The general wording covers every result but the two singled out below.
    UINT id = IDS_CAUSE_FILE;
    if (result == kResultArchiveInvalid)
        id = IDS_CAUSE_FILE_DAMAGED;
    else if (result == kResultModelDataInvalid)
        id = IDS_CAUSE_FILE_NO_MODEL_DATA;
    CString cause;
    cause.Format(LoadText(id), GetFileNamePart(path).GetString());
    return cause;
}

} // namespace

// Adds the checked files as one unit. The files change the application's live lists as they go, so
// the backup has to come before the first of them, and any later failure goes through the common
// undo at the end.
int CDlgPageEditAddMedia::AddFiles(const std::vector<ArchiveItem>& checked) {
    CWaitCursor wait;
    m_addedMedia.clear();
    m_chosenFiles.clear();
    TakeBackups();
    CVelloraApp& app = App();
    const bool atFront = std::atoi(app.m_infoFile.GetValue("miniMEDPosition")) != 0;

    int result = 0;
    int setUpPackages = 0;
    for (const ArchiveItem& file : checked) {
        // A setup package replaces the base list, so one Add takes at most one. The count is
        // checked before any file is handled.
        if (file.kind == kItemSetupPackage && ++setUpPackages > 1) {
            result = kResultTwoSetupPackages;
            break;
        }
        // Each file goes in at the top here, so the order is turned round first: A, B and C are
        // handled as C, B, A and stand in the list as A, B, C.
        if (atFront)
            m_chosenFiles.insert(m_chosenFiles.begin(), file);
        else
            m_chosenFiles.push_back(file);
    }
    // Emptied before anything can fail, as the cleanup deletes the folder named here. Left from an
    // earlier Add, the name would cost that Add its files.
    m_addFolder.Empty();
    if (result == 0)
        result = MakeAddWorkFolder(m_addFolder);
    for (size_t i = 0; result == 0 && i < m_chosenFiles.size(); ++i) {
        const ArchiveItem& file = m_chosenFiles[i];
        const bool package = file.kind == kItemSetupPackage || file.kind == kItemAddPackage ||
                             file.kind == kItemMediaArchive;
        // Cleared for each file. RefuseFile fills it with the exact reason; if it is still empty
        // after a failure, FileFailureCause words the reason from the result code.
        m_fileCause.Empty();
        result = package ? AddMedMediaFile(file) : AddOtherMediaFile(file);
        if (result != 0)
            SetFailureCause(result, m_fileCause.IsEmpty() ? FileFailureCause(result, file.path)
                                                          : m_fileCause);
    }
    if (result == 0) {
        // Checked once, after the last file, so that media of two files in the same Add are
        // compared as well. The list is renumbered only when it has passed.
        MediaClash clash;
        result = CheckListDuplicates(&app.Media().list, &m_addedMedia, &clash);
        if (result == 0)
            RenumberMediaList(app.Media().list);
        else if (clash.medium)
            SetFailureCause(result, ClashCause(clash));
    }
    if (result != 0) {
        // Only this Add's files go: an earlier Add kept on the confirmation page still needs
        // its own for the apply step.
        if (!m_addFolder.IsEmpty())
            RemoveFolderTree(m_addFolder.Left(m_addFolder.GetLength() - 1));
        // The clash points into m_addedMedia and the list, so its message had to be made before
        // both are changed here.
        m_addedMedia.clear();
        RestoreMediaLists();
    }
    return result;
}

// Unpacks a package into the Add's work folder and takes its media in. A setup package replaces
// the whole list with its own base; the other kinds add their media to the list there is. An error
// may leave the lists half changed, which AddFiles puts right.
int CDlgPageEditAddMedia::AddMedMediaFile(const ArchiveItem& file) {
    CVelloraApp& app = App();
    c_printer_model* model = app.FindPrinterModel(nullptr);
    if (file.path.IsEmpty() || !model)
        return kResultInvalidArgument;
    // The one judgement of a container, before anything is unpacked.
    DWORD readError = 0;
    PackageFault fault = DiagnoseContainer(file.path, &readError);
    if (fault != kPackageFaultNone)
        return RefuseFile(file, fault, readError);
    MediaList media;
    std::vector<ArchiveItem> items;
    CString version, folder;
    FolderArchiveExtractor extractor(m_addFolder);
    int result = ImportMediaPackage(file.path, &media, &items, &version, &folder, extractor,
                                    app.m_uiLanguage, &fault);
    // A fault found while unpacking is told in the same way as one found beforehand. The system's
    // error is read at once, before another call can change it.
    if (result == kResultArchiveInvalid && fault != kPackageFaultNone)
        return RefuseFile(file, fault, ::GetLastError());
    if (result != 0)
        return result;
    const c_printer_info& info = model->GetInfo();
    const CString modelFolder = model->GetFolderName();
    // A setup package's index must lie in the current model's folder; for the other kinds the
    // region alone decides.
    const ArchiveItem* indexItem =
        FindMediaIndex(items, app.m_regionCode,
                       file.kind == kItemSetupPackage ? modelFolder.GetString() : nullptr);
    const int panelLimit = app.PanelNameLimit();

    if (file.kind == kItemSetupPackage) {
        const CString baseName = info.GetValue(kPrnBaseMedName);
        if (DeriveModelMed(folder, modelFolder, baseName, info.GetValue(kPrnMedHeader)) != 0)
            return kResultModelDataInvalid;
        const CString newBase = JoinPath(JoinPath(folder, modelFolder), baseName);
        // The list is about to be read anew from the package's base, so the added media and names
        // of the old one go first.
        app.Media().added.clear();
        app.Media().names.RemoveAll();
        result = ReadMediaListFromMed(newBase, app.Media().list, &app.Media().names,
                                      model->ModelDataPath(kModelBaseMed), app.m_uiLanguage);
        if (result != 0)
            return result;
        // The files recorded by earlier Adds belonged to the list just replaced.
        app.Media().archiveItems[kItemsSupportFiles].clear();
        app.Media().archiveItems[kItemsAddedMiniMeds].clear();
        if (indexItem) {
            c_media_index index;
            if (index.ReadMediaIndex(indexItem->path) != kMediaIndexOk)
                return kResultModelDataInvalid;
            ApplyMediaIndexState(app.Media().list, &index);
        }
        CString date;
        ReadMedHeaderFields(newBase, nullptr, nullptr, &date, nullptr);
        // The delete list must already exist, as it is not created here. The live list has been
        // replaced by this point, and AddFiles undoes that when the error comes back.
        ParamStringList* doomed = app.GetParamMap()->GetStringList(kParamDeleteMiniMed);
        if (!doomed)
            return kResultParamMissing;
        doomed->RemoveAll();
        std::vector<CString> older;
        // Takes the model's own added mini ".med" files into the new list, judged against the new
        // base's date. The paths handed back in older go on the delete list.
        result =
            app.MergeAddedMiniMeds(model->ModelDataPath(kModelAddedMiniMedFolder), app.Media().list,
                                   app.Media().added, date, &older, 0, nullptr);
        for (const CString& path : older)
            doomed->Add(path);
        if (result != 0)
            return result;
        // Assigned, not appended: the new base makes the files of an earlier setup package
        // obsolete.
        app.Media().archiveItems[kItemsAddedPackages] = items;
    } else {
        if (indexItem) {
            c_media_index index;
            if (index.ReadMediaIndex(indexItem->path) != kMediaIndexOk)
                return kResultModelDataInvalid;
            // The index is applied to the package's media before they join the list, so entries
            // already there keep their state.
            ApplyMediaIndexState(media, &index);
        }
        // The base ".med" could not take them in at Execute.
        for (const MediaEntry& medium : media) {
            // All media are checked before the first one goes in, and one that does not agree
            // stops the whole package. The message names the package, as the operator never chose
            // the unpacked file.
            if (!ClipVersionsAgree(medium.sourcePath, model->ModelDataPath(kModelBaseMed))) {
                m_otherVersionFile = GetFileNamePart(file.path);
                return kAddOtherClipVersion;
            }
        }
        const bool atFront = std::atoi(app.m_infoFile.GetValue("miniMEDPosition")) != 0;
        // Each inserted at the top, the media taken from the last stand in their own order.
        if (atFront)
            std::reverse(media.begin(), media.end());
        // Taken by reference, because TakeUniqueNames may rename the medium, and both the list and
        // m_addedMedia must get the final names.
        for (MediaEntry& medium : media) {
            TakeUniqueNames(app.Media().list, medium, panelLimit);
            result = AddOrReplaceEntry(app.Media().list, medium, app.Media().added,
                                       InsertPosition(app.Media().list, atFront ? 0 : -1));
            if (result != 0)
                return result;
            m_addedMedia.push_back(medium);
        }
        // Appended, so that the files of packages added earlier stay recorded.
        std::vector<ArchiveItem>& support = app.Media().archiveItems[kItemsSupportFiles];
        support.insert(support.end(), items.begin(), items.end());
    }
    // The archive version only goes up. The texts are compared as numbers: "12" replaces "9",
    // though as text it would sort before it.
    if (std::atoi(version) > std::atoi(info.GetValue(kPrnMediaArcVersion)))
        model->GetInfo().SetValue(kPrnMediaArcVersion, version);
    return 0;
}

// Adds the one medium of a single ".med" file. It follows the steps of a package without the
// unpacking: judge, compare clip versions, make the names unique, insert.
int CDlgPageEditAddMedia::AddOtherMediaFile(const ArchiveItem& file) {
    CVelloraApp& app = App();
    const c_printer_model* model = app.FindPrinterModel(nullptr);
    if (file.path.IsEmpty() || !model)
        return kResultInvalidArgument;
    // The one judgement of a mini ".med", which the start gives it too.
    MediaList read;
    DWORD readError = 0;
    const PackageFault fault = JudgeMiniMed(file.path, model->GetInfo().GetValue(kPrnMedHeader),
                                            app.m_uiLanguage, &read, nullptr, nullptr, &readError);
    if (fault != kPackageFaultNone)
        return RefuseFile(file, fault, readError);
    // The base ".med" could not take it in at Execute.
    if (!ClipVersionsAgree(file.path, model->ModelDataPath(kModelBaseMed))) {
        m_otherVersionFile = GetFileNamePart(file.path);
        return kAddOtherClipVersion;
    }
    // Relies on JudgeMiniMed leaving at least one entry in read whenever it reports no fault.
    MediaEntry medium = read.front();
    int result = 0;
    TakeUniqueNames(app.Media().list, medium, app.PanelNameLimit());
    const bool atFront = std::atoi(app.m_infoFile.GetValue("miniMEDPosition")) != 0;
    result = AddOrReplaceEntry(app.Media().list, medium, app.Media().added,
                               InsertPosition(app.Media().list, atFront ? 0 : -1));
    if (result != 0)
        return result;
    m_addedMedia.push_back(medium);
    // Recorded only once the list has taken the medium, under the file's own path, since nothing
    // was copied to the work folder.
    app.Media().archiveItems[kItemsAddedMiniMeds].push_back(file);
    return 0;
}

CString CDlgPageEditAddMedia::OfferedFileOf(const MediaEntry& medium) const {
    // A package's medium comes from a file it unpacked: the package is what the list shows.
    const CVelloraApp& app = App();
    // An item without a container was not unpacked from anything; its medium falls through to the
    // name of its own file.
    for (const std::vector<ArchiveItem>* items : {&app.Media().archiveItems[kItemsSupportFiles],
                                                  &app.Media().archiveItems[kItemsAddedPackages]})
        for (const ArchiveItem& item : *items)
            if (item.path == medium.sourcePath && !item.containerPath.IsEmpty())
                return GetFileNamePart(item.containerPath);
    return GetFileNamePart(medium.sourcePath);
}

// Words a clash by where the other medium comes from. That is told by its address: if it lies
// inside m_addedMedia it is of this Add, otherwise it was listed before. The vector must therefore
// not change between the duplicate check and this call.
CString CDlgPageEditAddMedia::ClashCause(const MediaClash& clash) const {
    CString cause;
    const CString file = OfferedFileOf(*clash.medium);
    if (!clash.other) {
        cause.Format(LoadText(IDS_CAUSE_FILE), file.GetString());
        return cause;
    }
    // Another medium of this Add, or one the list holds already.
    const bool added = clash.other >= m_addedMedia.data() &&
                       clash.other < m_addedMedia.data() + m_addedMedia.size();
    // The medium added first kept its name; the one after it may have been given another.
    if (added)
        cause.Format(LoadText(IDS_CAUSE_SAME_MEDIUM_TWICE), clash.other->panelName.GetString(),
                     OfferedFileOf(*clash.other).GetString(), file.GetString());
    else
        cause.Format(LoadText(IDS_CAUSE_SAME_MEDIUM_LISTED), clash.medium->panelName.GetString(),
                     file.GetString(), clash.other->panelName.GetString());
    return cause;
}

// Writes the reason into m_fileCause for AddFiles to show and returns the matching result code, so
// callers can return its value directly.
int CDlgPageEditAddMedia::RefuseFile(const ArchiveItem& file, PackageFault fault, DWORD readError) {
    const CString name = GetFileNamePart(file.path);
    // Neither is the file's fault: it is told with the system's cause, never as damaged.
    if (fault == kPackageFaultNotRead || fault == kPackageFaultNotUnpacked) {
        m_fileCause.Format(LoadText(IDS_CAUSE_FILE_NOT_READ), name.GetString(),
                           NotReadText(readError).GetString());
        return kResultMedRead;
    }
    m_fileCause.Format(LoadText(IDS_CAUSE_FILE_REFUSED), name.GetString(),
                       RefusalText(RefusalOf(fault)).GetString());
    // Only a single ".med" file counts as an invalid media file; the other kinds count as invalid
    // archives.
    return file.kind == kItemMed ? kResultMediaFileInvalid : kResultArchiveInvalid;
}

BOOL CDlgPageEditAddMedia::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The handlers use the application without asking again, so without one the base page gets the
    // command.
    if (!Application())
        return CWizardPage::OnCommand(wParam, lParam);
    const int id = LOWORD(wParam);
    if (id == IDC_ADD_FOLDER && HIWORD(wParam) == CBN_SELCHANGE) {
        OnFolderChange();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (id) {
        case IDC_ADD_BROWSE:
            OnBnClickedBrowse();
            return TRUE;
        case IDC_ADD_ADD:
            OnBnClickedAdd();
            return TRUE;
        case IDC_ADD_BACK:
        // The Esc key arrives as IDCANCEL too and leaves the page just as Back does.
        case IDCANCEL:
            OnBackOrCancel();
            return TRUE;
        default:
            break;
        }
    }
    return CWizardPage::OnCommand(wParam, lParam);
}

BOOL CDlgPageEditAddMedia::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Also comes for mere selection changes and for checks set from code, so it only counts again
    // and spreads nothing.
    if (header->code == LVN_ITEMCHANGED && header->idFrom == IDC_ADD_FILES && Application()) {
        UpdateCheckedCount();
        *result = 0;
        return TRUE;
    }
    return CWizardPage::OnNotify(wParam, lParam, result);
}

BOOL CDlgPageEditAddMedia::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The list's own message for a changed check, with the row in lParam. This is the one that
    // carries the check over to the selection.
    if (message == WM_LIST_CHECKCHANGED && LOWORD(wParam) == IDC_ADD_FILES && Application()) {
        OnCheckChanged(static_cast<int>(lParam));
        *result = 0;
        return TRUE;
    }
    return CWizardPage::OnWndMsg(message, wParam, lParam, result);
}
