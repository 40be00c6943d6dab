// CDlgChangeMediaName (template 241): renames one entry of a media list. The operator edits
// the media name (not for an entry without CLIP record) and the panel name, or takes back the
// default names of the model's media-name table with Reset. OK checks both names against the
// name rules and stores them in the entry; Cancel leaves the list as it was.
#pragma once

#include "mediadata/MediaEntry.h"

#include "classlib/CDialog.h"
#include "classlib/Controls.h"
#include "classlib/CString.h"

// The message of a name longer than its kind's byte limit (MediaNames.h): it names the field,
// the limit and the part beyond it.
CString NameTooLongText(int kind, const CString& rest);

class CDlgChangeMediaName : public CDialog {
public:
    explicit CDlgChangeMediaName(CWnd* parent = nullptr);

    // The list and the position of the entry to rename; called before DoModal.
    virtual void SetTarget(MediaList* list, int position);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Enter: what OK does, and nothing while OK is disabled.
    void OnOK() override;

    virtual void OnEnChangeName();
    virtual void OnBnClickedReset();
    virtual void OnBnClickedOk();
    // OK is enabled while both names hold more than blanks.
    virtual void UpdateOkButton();

    const CString& GetDefaultName() const { return m_defaultName; }
    const CString& GetDefaultPanelName() const { return m_defaultPanelName; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    MediaEntry* Target();
    // Shows the check's message over the failing edit and selects its text.
    void RefuseName(CEdit& edit, int code, int kind, const CString& offending);
    // 0, or the code of the first rule the name breaks (offending: what to show with it).
    int CheckName(const CString& text, int field, int kind, CString& offending) const;

    CEdit m_editName;
    CEdit m_editPanelName;
    MediaList* m_list = nullptr;
    int m_position = -1;
    CString m_defaultName;
    CString m_defaultPanelName;
};
