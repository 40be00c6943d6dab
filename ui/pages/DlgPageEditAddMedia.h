// Page 146, the add-media page: the media packages (".amf") and mini media files (".med") of a
// folder that fit the installed models, checked; Add merges the checked files into the
// application's current media list and goes on to the confirmation page. Before merging the
// page backs up everything the merge changes, so that a failed Add, or Cancel on the
// confirmation page, puts the application's state back as it was. Only the lists in memory
// change here and the packages are unpacked into a work folder; the model's files are written
// by the media-list apply step.
#pragma once

#include "ui/controls/MyComboBox.h"
#include "ui/controls/MyListEditCtrl.h"
#include "ui/controls/MyStatic.h"
#include "ui/WizardPage.h"

#include "app/MediaLists.h"

#include "mediadata/archive/ArchiveItem.h"
#include "mediadata/archive/MediaPackage.h"
#include "mediadata/MediaEntry.h"
#include "mediadata/MediaList.h"
#include "mediadata/MediaNameDef.h"

#include "classlib/Collections.h"
#include "classlib/Gdi.h"

#include <vector>

class CVelloraApp;

class CDlgPageEditAddMedia : public CWizardPage {
public:
    explicit CDlgPageEditAddMedia(CWizardFrame* frame);
    ~CDlgPageEditAddMedia() override;

    // The add-media page of the frame's wizard, for the page that follows it; null when none.
    static CDlgPageEditAddMedia* OfFrame(const CWizardFrame* frame);

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The found files of the folder, listed and all checked.
    void ScanMediaFolder(const char* folder);
    void UpdateCheckedCount();
    void OnFolderChange();
    void OnBnClickedBrowse();
    void OnBnClickedAdd();
    // A check toggled on the row: the other selected rows follow a selected one.
    void OnCheckChanged(int item);

    // The Add of these files, in list order, without windows: 0 with the addition in the
    // application's state, or the code with that state as it was before.
    int AddFiles(const std::vector<ArchiveItem>& checked);
    int AddMedMediaFile(const ArchiveItem& file);
    int AddOtherMediaFile(const ArchiveItem& file);
    // Everything the last Add changed back to what the backups hold.
    void RestoreMediaLists();

    std::vector<ArchiveItem> m_foundFiles;
    std::vector<ArchiveItem> m_chosenFiles;
    MediaList m_addedMedia;

    CMyComboBox m_folders;
    CMyListEditCtrl m_fileList;
    CMyStaticWizard m_title;
    CMyStaticBmp m_banner;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnDropFiles(HDROP drop) override;

private:
    void TakeBackups();
    // The folder selected in the history (added to it when missing), scanned and counted.
    void ShowFolder(const CString& folder);
    void OnBackOrCancel();

    // What an Add changes, as it was before the Add.
    struct Backups {
        MediaLists::Kept media;
        bool hadDeleteList = false;
        CStringArray deleteList;
        CString arcVersion;
    } m_backups;
    bool m_hasBackups = false;
    // The folder this Add unpacks into; removed when the Add fails.
    CString m_addFolder;
    // The file the last Add refused for the version of its media data.
    CString m_otherVersionFile;
    // Why the file that stopped the last Add was refused, as its message's cause; empty when
    // its code says enough.
    CString m_fileCause;
    // Refuses the file for its fault, as the start and the import page would: the code, with
    // the cause naming the file and the reason.
    int RefuseFile(const ArchiveItem& file, PackageFault fault, DWORD readError);
    // The file the operator chose that brought the medium, by name.
    CString OfferedFileOf(const MediaEntry& medium) const;
    // The cause of a medium that clashes with another: the medium and the files, by name.
    CString ClashCause(const MediaClash& clash) const;
    int m_acceptedFolder = -1;
};
