// CDlgSelectMediaType (template 295): the paper source (the printer's tray alias) that holds a
// new user medium, among those the caller offers. Codes without a name of their own are not
// offered. It opens on the preset code when that is offered, else on the only paper source
// offered, else on none.
#pragma once

#include "classlib/CDialog.h"
#include "classlib/Controls.h"

#include <cstdint>
#include <map>
#include <vector>

// A paper source and the string that names it.
struct PaperSourceText {
    uint16_t code;
    UINT textId;
};
// Ends with a row of code 0.
extern const PaperSourceText PaperSourceTextTable[];

class CDlgSelectMediaType : public CDialog {
public:
    explicit CDlgSelectMediaType(CWnd* parent = nullptr);

    // The codes offered, in the order offered.
    virtual void SetCodeList(const std::vector<uint16_t>& codes);
    // The code selected when the dialog opens (when it is offered), and kept on Cancel.
    virtual void SetCode(uint16_t code);
    virtual uint16_t GetCode() const;
    virtual void UpdateOkButton();
    virtual void FillCombo();
    virtual void StoreChoice();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    virtual void OnSelChange();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CButton m_okButton;
    CComboBox m_combo;
    std::vector<uint16_t> m_codes;
    uint16_t m_code = 0;
    std::map<uint16_t, UINT> m_texts;
};
