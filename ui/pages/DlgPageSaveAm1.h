// Page 305, the archive export page: the media chosen on the user-media hub, each with the
// name of the archive it is to be written to; the operator edits the names and picks the
// folder, Save checks the names, asks before replacing files and writes the archives on a
// worker thread behind the connection progress window, then goes back to the hub.
#pragma once

#include "ui/controls/ListSubEdit.h"
#include "ui/controls/MyStatic.h"
#include "ui/pages/PageRuntimeClass.h"
#include "ui/WizardPage.h"

#include "classlib/Gdi.h"

class CDlgPageSaveAm1 : public CWizardPage {
public:
    explicit CDlgPageSaveAm1(CWizardFrame* frame);

    static const CRuntimeClass classCDlgPageSaveAm1;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCDlgPageSaveAm1; }

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;

    void OnBnClickedBrowse();
    void OnBnClickedSave();

    CMyStaticWizard m_title;
    CMyStaticBmp m_banner;
    CListSubEdit m_archiveList;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The archives of the chosen media written at their source paths; the worker's result,
    // -1 when it could not be started.
    int RunExport();
    void FailOnRow(int row, const CString& text);
};
