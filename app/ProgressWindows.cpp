/*
 * Shows and closes a step's window while tolerating its absence: m_host may be null or hold no
 * window, and m_owner alone decides whether an owner is disabled and enabled again.
 */
#include "app/ProgressWindows.h"

#include "resources/ResourceIds.h"

StepProgressWindow::StepProgressWindow(CProgressWindowFactory* factory, CWnd* owner)
    : m_owner(owner ? owner->GetSafeHwnd() : nullptr) {
    if (factory)
        m_host = factory->MakeConnectionProgress();
    if (m_host && m_host->Create(owner)) {
        // The step has no steps to count: only its caption and text are to be seen.
        if (HWND bar = ::GetDlgItem(m_host->Window(), IDC_PROGRESS_BAR))
            ::DestroyWindow(bar);
        ::ShowWindow(m_host->Window(), SW_SHOW);
        ::UpdateWindow(m_host->Window());
    }
    if (m_owner)
        ::EnableWindow(m_owner, FALSE);
}

void StepProgressWindow::SetTexts(UINT captionId, UINT textId) {
    HWND window = Window();
    if (!window)
        return;
    CString caption, text;
    caption.LoadString(captionId);
    text.LoadString(textId);
    ::SetWindowTextA(window, caption);
    m_host->Progress()->SetProgressText(text);
    ::UpdateWindow(window);
}

void StepProgressWindow::Close() {
    // The owner is enabled before the window goes, so that Windows can activate it rather than
    // another program's window. Clearing m_owner lets the destructor repeat the call without
    // effect.
    if (m_owner) {
        ::EnableWindow(m_owner, TRUE);
        m_owner = nullptr;
    }
    m_host.reset();
}
