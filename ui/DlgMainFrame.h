// CDlgMainFrame: the wizard's main window, a modal dialog that owns the 17 pages and shows
// one of them at a time as a child at the top-left corner of its client area. Pages move
// through the wizard with GoToPage (which remembers the page left) and GoBackPage.
#pragma once

#include "classlib/CDialog.h"
#include "ui/DlgAddMediaConfirmation.h"
#include "ui/DlgPageCalibration.h"
#include "ui/DlgPageConfirmEditMediaSetting.h"
#include "ui/DlgPageConfirmUserMediaSetting.h"
#include "ui/DlgPageEditAddMedia.h"
#include "ui/DlgPageEditMediaList.h"
#include "ui/DlgPageEditUserMedia.h"
#include "ui/DlgPageEntryPrinterSelect.h"
#include "ui/DlgPageEntryUpdateConfirmation.h"
#include "ui/DlgPageSaveAm1.h"
#include "ui/DlgPageSelectAm1.h"
#include "ui/DlgPageSelectBaseMedia.h"
#include "ui/DlgPageSetInkQuantity.h"
#include "ui/DlgPageSetMITParameter.h"
#include "ui/DlgPageSetRollPaper.h"
#include "ui/DlgPageSetUserMediaName.h"
#include "ui/DlgPageTop.h"

#include <functional>
#include <vector>

class CDlgMainFrame : public CDialog {
public:
    explicit CDlgMainFrame(CWnd* parent = nullptr);
    ~CDlgMainFrame() override;

    // The page OnInitDialog shows first (100 unless set).
    virtual void SetStartPage(int id);
    // Shows page id and remembers the page left; 0.
    virtual int GoToPage(int id);
    // 0: back one page; any other id: back until that page (or the first page left). -1 with
    // an empty history, and nothing changes.
    virtual int GoBackPage(int id);

    int ShowPage(int id);
    CWizardPage* GetPage(int id);

    int GetCurrentPageId() const { return m_currentPage; }
    int GetPreviousPageId() const { return m_previousPage; }
    int GetStartPageId() const { return m_startPage; }
    const std::vector<int>& GetHistory() const { return m_history; }

    // Asked before the close box (and Esc on the main window itself) ends the wizard: false
    // keeps it open. The application hands in the confirmations of the running operation.
    void SetCloseQuery(std::function<bool()> query) { m_closeQuery = std::move(query); }

    BOOL OnInitDialog() override;
    // Enter on the main window itself does nothing; Esc runs the close box's path.
    void OnOK() override {}
    void OnCancel() override { OnClose(); }

protected:
    void OnClose() override;
    void OnPaint() override;
    HCURSOR OnQueryDragIcon() override;

private:
    HICON m_hIcon = nullptr;
    int m_currentPage = -1;
    int m_previousPage = -1;
    int m_startPage = 100;
    std::vector<int> m_history;
    std::function<bool()> m_closeQuery;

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
