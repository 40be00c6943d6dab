// Page 252, the names of the user medium being added or edited: its media name, its panel
// name and its ASCII panel name and, when a vendor adds a medium, the media id it takes from
// the vendor ranges. Next checks every name against the name rules and the names of all
// media of the model, stores them in the user medium and puts it on the printer.
#pragma once

#include "ui/controls/MyStatic.h"
#include "ui/pages/UserMediaPage.h"

#include "app/InfoUserMedia.h"
#include "mediadata/MediaEntry.h"

#include <imm.h>

class ParamMap;

// The focus on the edit with its text selected and in view, then a warning box with text
// (ShowEditWarningId: with the text of a string).
void ShowEditWarning(CWnd* edit, const CString& text);
void ShowEditWarningId(CWnd* edit, UINT textId);
// The edit's text against the rules of name kind kind and the names of the list's media;
// the first failure is shown over the edit. The text is never changed.
bool ValidateNameEdit(CWnd* edit, const MediaList& list, int kind);

// The decimal number the text begins with when it is a media id of a vendor range, else 0.
// The temporary id 0x9999 and numbers beyond 16 bits are never a vendor's.
unsigned VendorMediaIdOf(const char* text, const ParamMap& params);

class CDlgPageSetUserMediaName : public CUserMediaPage {
public:
    explicit CDlgPageSetUserMediaName(CWizardFrame* frame);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    virtual void UpdateNextButton();
    // The id typed in edit 1378 when it lies in a vendor range, else 0.
    virtual unsigned CheckVendorMediaId();

    void OnBnClickedNext();
    void OnEnChangeName();
    void OnEnChangePanelName();
    void OnSetFocusAsciiName();
    void OnKillFocusAsciiName();

    CMyStaticWizard m_title;
    CMyStaticBmp m_banner;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CString Text(int id) const;

    HIMC m_asciiContext = nullptr;
};
