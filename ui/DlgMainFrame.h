// CDlgMainFrame: the wizard's main window, a modal dialog that owns the 17 pages and shows
// one of them at a time as a child at the top-left corner of its client area. Pages move
// through the wizard with GoToPage (which remembers the page left) and GoBackPage.
#pragma once

#include "ui/pages/DlgAddMediaConfirmation.h"
#include "ui/pages/DlgPageCalibration.h"
#include "ui/pages/DlgPageConfirmEditMediaSetting.h"
#include "ui/pages/DlgPageConfirmUserMediaSetting.h"
#include "ui/pages/DlgPageEditAddMedia.h"
#include "ui/pages/DlgPageEditMediaList.h"
#include "ui/pages/DlgPageEditUserMedia.h"
#include "ui/pages/DlgPageEntryPrinterSelect.h"
#include "ui/pages/DlgPageEntryUpdateConfirmation.h"
#include "ui/pages/DlgPageSaveAm1.h"
#include "ui/pages/DlgPageSelectAm1.h"
#include "ui/pages/DlgPageSelectBaseMedia.h"
#include "ui/pages/DlgPageSetInkQuantity.h"
#include "ui/pages/DlgPageSetMITParameter.h"
#include "ui/pages/DlgPageSetRollPaper.h"
#include "ui/pages/DlgPageSetUserMediaName.h"
#include "ui/pages/DlgPageTop.h"
#include "ui/pages/PrinterSelectOperations.h"
#include "ui/pages/StartPageDialogs.h"
#include "ui/WizardFrame.h"

#include <vector>

class CDlgMainFrame : public CWizardFrame {
public:
    explicit CDlgMainFrame(CWnd* parent = nullptr);
    ~CDlgMainFrame() override;

    // The start page is 100 unless set.
    void SetStartPage(int id) override;
    int GoToPage(int id) override;
    int GoBackPage(int id) override;

    int ShowPage(int id);
    CWizardPage* GetPage(int id);

    int GetCurrentPageId() const { return m_currentPage; }
    int GetPreviousPageId() const override { return m_previousPage; }
    int GetStartPageId() const { return m_startPage; }
    const std::vector<int>& GetHistory() const { return m_history; }

    BOOL OnInitDialog() override;
    // Enter on the main window itself does nothing; Esc runs the close box's path.
    void OnOK() override {}
    void OnCancel() override { OnClose(); }

protected:
    // The close box, Alt+F4 and Esc on the main window itself: the running operation is
    // left as its pages' Cancel leaves it, and the wizard ends unless the operator declines.
    void OnClose() override;
    void OnPaint() override;
    HCURSOR OnQueryDragIcon() override;

private:
    HICON m_hIcon = nullptr;
    int m_currentPage = -1;
    int m_previousPage = -1;
    int m_startPage = 100;
    std::vector<int> m_history;

    CStartPageDialogs m_startPageDialogs;
    CPrinterSelectOperations m_printerSelectOperations;
    CDlgPageTop m_pageTop;
    CDlgPageEntryPrinterSelect m_pagePrinterSelect;
    CDlgPageEntryUpdateConfirmation m_pageUpdateConfirmation;
    CDlgPageEditAddMedia m_pageAddMedia;
    CDlgPageEditMediaList m_pageMediaList;
    CDlgAddMediaConfirmation m_pageAddMediaConfirmation;
    CDlgPageEditUserMedia m_pageUserMedia;
    CDlgPageSetUserMediaName m_pageUserMediaName;
    CDlgPageSelectBaseMedia m_pageBaseMedia;
    CDlgPageSetMITParameter m_pageMitParameter;
    CDlgPageSetInkQuantity m_pageInkQuantity;
    CDlgPageConfirmUserMediaSetting m_pageConfirmUserMedia;
    CDlgPageSetRollPaper m_pageRollPaper;
    CDlgPageConfirmEditMediaSetting m_pageConfirmEditMedia;
    CDlgPageCalibration m_pageCalibration;
    CDlgPageSelectAm1 m_pageSelectAm1;
    CDlgPageSaveAm1 m_pageSaveAm1;
};
