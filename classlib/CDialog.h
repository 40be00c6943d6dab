// CDialog: a dialog from a template of the current resource handle, either modeless
// (Create) or modal (DoModal). The modal loop is our own: every message is first offered to
// PreTranslateMessage of the window it is for and then of each parent up to the modal
// window, and each dialog on that way lets IsDialogMessage handle its keys. So a child
// dialog (a wizard page) gets Tab, Enter and Esc before the dialog around it.
#pragma once

#include "classlib/CWnd.h"

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr)
        : m_nIDHelp(templateId), m_pParentWnd(parent) {}
    // The object owns the window it made: it goes with the object.
    ~CDialog() override;

    // Modeless: the window from template id (or the one given at construction) as a child or
    // popup of parent. FALSE when the template is missing or the window cannot be made.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL Create() { return Create(m_nIDHelp, m_pParentWnd); }
    // Modal: the window's result (EndDialog), -1 when the window cannot be made.
    virtual INT_PTR DoModal();
    // Ends the modal loop with this result; a modeless dialog is hidden.
    void EndDialog(int result);
    BOOL IsModal() const { return m_bModal; }
    INT_PTR GetModalResult() const { return m_nModalResult; }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, FALSE); }
    void GotoDlgCtrl(CWnd* control) {
        if (control)
            ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
    }
    void SetDefID(UINT id) { ::SendMessageA(m_hWnd, DM_SETDEFID, id, 0); }
    DWORD GetDefID() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }
    void MapDialogRect(RECT* rect) const { ::MapDialogRect(m_hWnd, rect); }

    // Keys go through IsDialogMessage of this dialog.
    BOOL PreTranslateMessage(MSG* msg) override;

    UINT m_nIDHelp = 0; // the template id
    CWnd* m_pParentWnd = nullptr;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // While the modal loop runs it also waits for this handle (null: none) and calls
    // OnModalWaitSignalled when it is signalled, so that a dialog can watch a thread.
    virtual HANDLE ModalWaitHandle() { return nullptr; }
    virtual void OnModalWaitSignalled() {}

private:
    static INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND CreateFromTemplate(UINT templateId, HWND parent);
    void RunModalLoop();
    void DispatchModalMessage(MSG& msg);
    BOOL PreTranslateChain(MSG* msg);

    BOOL m_bModal = FALSE;
    BOOL m_bContinueModal = FALSE;
    INT_PTR m_nModalResult = -1;
};
