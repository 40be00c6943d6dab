/*
 * Swaps the wizard's pages inside one modal window and keeps the way back. Pages are known by id:
 * GetPage finds the object, and ShowPage creates its window and destroys that of the page left,
 * while the page objects live as long as the frame. GoToPage and GoBackPage both go through
 * ShowPage and differ in what they do to m_history. An id of -1 stands for no page. OnInitDialog
 * shows the first page, and closing the window first asks the running operation to leave.
 */
#include "ui/DlgMainFrame.h"

#include "classlib/Gdi.h"
#include "classlib/ResourceHandle.h"
#include "app/ErrorMessage.h"
#include "app/ParamMap.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "resources/ResourceIds.h"
#include "ui/operations/WizardOperations.h"
#include "ui/WizardCaption.h"

// The pages receive this frame as parent while it has no window yet, so their constructors may
// only store it; their windows come later, in ShowPage.
CDlgMainFrame::CDlgMainFrame(CWnd* parent)
    : CWizardFrame(IDD_MAIN_FRAME, parent), m_startPageDialogs(this), m_pageTop(this),
      m_pagePrinterSelect(this), m_pageUpdateConfirmation(this), m_pageAddMedia(this),
      m_pageMediaList(this), m_pageAddMediaConfirmation(this), m_pageUserMedia(this),
      m_pageUserMediaName(this), m_pageBaseMedia(this), m_pageMitParameter(this),
      m_pageInkQuantity(this), m_pageConfirmUserMedia(this), m_pageRollPaper(this),
      m_pageConfirmEditMedia(this), m_pageCalibration(this), m_pageSelectAm1(this),
      m_pageSaveAm1(this) {
    m_hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_MAIN));
    m_pageTop.SetDialogs(&m_startPageDialogs);
    m_pagePrinterSelect.SetOperations(&m_printerSelectOperations);
}

CDlgMainFrame::~CDlgMainFrame() {
    // The pages' windows go before the main window's.
    if (CWizardPage* page = GetPage(m_currentPage))
        page->DestroyWindow();
}

// Read in OnInitDialog, so a call after the window has opened changes nothing on screen.
void CDlgMainFrame::SetStartPage(int id) {
    m_startPage = id;
}

// Returns null for an id that no page has, which callers use for -1 as well.
CWizardPage* CDlgMainFrame::GetPage(int id) {
    CWizardPage* pages[] = {
        &m_pageTop,          &m_pagePrinterSelect,    &m_pageUpdateConfirmation,
        &m_pageAddMedia,     &m_pageMediaList,        &m_pageAddMediaConfirmation,
        &m_pageUserMedia,    &m_pageUserMediaName,    &m_pageBaseMedia,
        &m_pageMitParameter, &m_pageInkQuantity,      &m_pageConfirmUserMedia,
        &m_pageRollPaper,    &m_pageConfirmEditMedia, &m_pageCalibration,
        &m_pageSelectAm1,    &m_pageSaveAm1};
    for (CWizardPage* page : pages)
        if (page->PageId() == id)
            return page;
    return nullptr;
}

int CDlgMainFrame::ShowPage(int id) {
    if (id == m_currentPage)
        return 0;
    // Drawing stays off during the swap, so that the half-changed window is not seen. Each path
    // from here must reach SetRedraw(TRUE).
    SetRedraw(FALSE);
    CWizardPage* left = nullptr;
    // Cleared before the new page is looked up, so an unknown id leaves the frame with no current
    // page.
    if (m_currentPage != -1) {
        left = GetPage(m_currentPage);
        m_previousPage = m_currentPage;
        m_currentPage = -1;
    }
    CWizardPage* page = id != -1 ? GetPage(id) : nullptr;
    if (page) {
        // Set before Create, so that code of the page that runs while its window is made already
        // finds it current.
        m_currentPage = id;
        if (page->Create(static_cast<UINT>(id), this)) {
            // Without SWP_NOZORDER the null handle also puts the page on top, above the one that
            // is still there.
            page->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
            // The new page takes the keyboard, so that its keys reach it first.
            if (!::IsChild(page->m_hWnd, ::GetFocus())) {
                HWND first = ::GetNextDlgTabItem(page->m_hWnd, nullptr, FALSE);
                ::SetFocus(first ? first : page->m_hWnd);
            }
        }
    }
    // The page left goes only now, so that the main window never lacks a child.
    if (left)
        left->DestroyWindow();
    // Nothing was drawn while redraw was off, so the frame and all its children are repainted at
    // once.
    SetRedraw(TRUE);
    RedrawWindow(nullptr, nullptr,
                 RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return 0;
}

int CDlgMainFrame::GoToPage(int id) {
    ShowPage(id);
    // ShowPage has just put the page left into m_previousPage, so this must come after it. Leaving
    // page 100 adds 100 to the history.
    m_history.push_back(m_previousPage);
    return 0;
}

// Id 0 goes back one step; another id unwinds to that page. With history 100, 110, 120, going back
// to 110 removes 120 and 110, shows 110 and leaves 100. An id not in the history empties it and
// shows the oldest entry.
int CDlgMainFrame::GoBackPage(int id) {
    if (m_history.empty())
        return -1;
    int last = -1;
    if (id == 0) {
        last = m_history.back();
        m_history.pop_back();
    } else {
        while (!m_history.empty()) {
            last = m_history.back();
            m_history.pop_back();
            if (last == id)
                break;
        }
    }
    if (last == -1)
        return -1;
    ShowPage(last);
    return 0;
}

BOOL CDlgMainFrame::OnInitDialog() {
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    SetWizardCaption(this, 8, -1);
    // ShowPage returns early for the current page, so the start page needs this reset to be
    // created.
    m_currentPage = -1;
    m_previousPage = -1;
    ShowPage(m_startPage);
    // The start page has the focus already; the dialog manager is not to move it.
    return FALSE;
}

void CDlgMainFrame::OnClose() {
    // What the operation left on the printer is put back before the program goes; a printer
    // that cannot be is said, and the operator may go all the same.
    if (LeaveOperation(LeaveWay::kCloseBox) == LeaveAnswer::kLeft)
        EndDialog(IDCANCEL);
}

void CDlgMainFrame::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()));
    int iconWidth = ::GetSystemMetrics(SM_CXICON);
    int iconHeight = ::GetSystemMetrics(SM_CYICON);
    CRect client;
    GetClientRect(&client);
    // Centres the icon, rounding half pixels up.
    dc.DrawIcon((client.Width() - iconWidth + 1) / 2, (client.Height() - iconHeight + 1) / 2,
                m_hIcon);
}

HCURSOR CDlgMainFrame::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(m_hIcon);
}
