// Page 100, the start page. Four image buttons choose the operation (the printer's media
// list, user media) or open a web page (the product's, a printer model's); Version shows the
// version of a model's media data and Cancel ends the wizard. The page also takes three
// hidden key commands and, once per run, reminds the operator when no model's media have
// been written to a printer yet.
#pragma once

#include "ui/controls/MyBmpButton.h"
#include "ui/controls/MyStatic.h"
#include "ui/WebShowPage.h"
#include "ui/WizardPage.h"

#include "classlib/CString.h"
#include "classlib/Gdi.h"

#include <vector>

class c_printer_model;

// Posted to the page when the reminder is due.
constexpr UINT WM_SHOW_MODEL_NOTICE = 0x501;

// The modal dialogs the page opens: the model choice (template 426) and the version dialog
// (template 139).
class IStartPageDialogs {
public:
    // The operator picks one of the models; false when the choice was cancelled.
    virtual bool SelectModel(const std::vector<CString>& models, CString& chosen) = 0;
    virtual void ShowVersionInfo(c_printer_model& model) = 0;

protected:
    ~IStartPageDialogs() = default;
};

class CDlgPageTop : public CWizardPage {
public:
    explicit CDlgPageTop(CWizardFrame* frame);
    ~CDlgPageTop() override;

    // Without dialogs, a model that would have to be chosen counts as not chosen.
    void SetDialogs(IStartPageDialogs* dialogs) { m_dialogs = dialogs; }

    // The model the version and model web page buttons are for: the one installed model
    // without asking, else the operator's choice among the installed models (or all models
    // when none is installed); empty when none was chosen.
    CString ChooseModel();

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Ends the main window with Cancel.
    void OnCancel() override;

    void OnBnClickedEditMediaList();
    void OnBnClickedUserMedia();
    void OnBnClickedWebPage();
    void OnBnClickedModelWebPage();
    void OnBnClickedVersionInfo();
    // 1 when the reminder was shown, 0 when the program information file names no
    // "DialogGUID" to remember the operator's answer under.
    int OnShowModelNotice();

    // The button that has the keyboard focus: 1 edit media list, 2 user media, 3 web page,
    // 4 model web page, 5 version, 6 Cancel.
    int m_focusPosition = 1;
    int m_noticeShown = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Where the web page library is loaded from: the program folder.
    virtual CString WebLibraryPath() const;

private:
    void CreateImageButtons();
    void LoadWebLibrary();
    void SetBoldTexts();
    // True when some model's base media file carries the written-to-a-printer mark.
    bool AnyModelApplied() const;
    void ShowWebPage(const char* page, int kind);
    // Gives the default button style to the control of that id and the focus to it; the
    // version and Cancel buttons become plain push buttons.
    void MakeDefault(int id);
    void MoveFocus(int fromPosition, int toPosition);
    void ShowVendorMark();

    CMyStaticWizard m_title;
    CMyStaticBmp m_banner;
    CMyStatic m_vendorMark;
    CMyBmpButton m_buttons[4];
    CFont m_boldFont;
    HMODULE m_webLibrary = nullptr;
    WebShowPageFn m_webShowPage = nullptr;
    IStartPageDialogs* m_dialogs = nullptr;
};
