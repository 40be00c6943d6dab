// Page 304, the archive import page: the media archives of a folder that pass the archive
// check and unpack, those the current model cannot use greyed and never checked; Next hands
// the checked ones to the archive import, which leads to the update confirmation page.
// Cancel goes back to the user-media hub.
#pragma once

#include "ui/controls/CheckListCtrl.h"
#include "ui/controls/MyComboBox.h"
#include "ui/controls/MyStatic.h"
#include "ui/pages/ArchivePageRules.h"
#include "ui/pages/PageRuntimeClass.h"
#include "ui/WizardPage.h"

#include "classlib/Gdi.h"

#include <vector>

class CDlgPageSelectAm1 : public CWizardPage {
public:
    explicit CDlgPageSelectAm1(CWizardFrame* frame);

    static const CRuntimeClass classCDlgPageSelectAm1;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCDlgPageSelectAm1; }

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;

    // Lists the archives of the folder; their number, -1 without a folder.
    int ScanArchiveFolder(const char* folder);
    void UpdateCheckedCount();
    void OnBnClickedBrowse();
    void OnBnClickedNext();
    void OnFolderChange();
    // A check box the operator toggled on row: a selected row spreads its state over the
    // selection; a row the model cannot use is unchecked whatever the way it was ticked.
    void OnCheckChanged(int row);

    const std::vector<FoundArchive>& FoundArchives() const { return m_foundArchives; }

    CMyStaticWizard m_title;
    CMyStaticBmp m_banner;
    CMyComboBox m_folders;
    c_checklistctrl m_archiveList;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    bool IsAvailableRow(int row) const;
    // Checks exactly the available rows whose file names are those of the paths.
    void CheckRowsNamed(const std::vector<CString>& paths);
    void SelectFolder(const CString& folder);
    void ShowFailedArchives(int result, const std::vector<int>& failed);

    std::vector<FoundArchive> m_foundArchives;
};
