// c_dlg_select_model (template 426): the operator picks one printer model of a list, for the
// version window of the start page.
#pragma once

#include "classlib/CDialog.h"
#include "classlib/Controls.h"
#include "classlib/CString.h"

#include <vector>

class c_dlg_select_model : public CDialog {
public:
    explicit c_dlg_select_model(const std::vector<CString>& modelNames, CWnd* parent = nullptr);

    // The model chosen with OK; empty before.
    CString GetSelectedModel() const { return m_selectedModel; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    CComboBox m_combo;
    std::vector<CString> m_modelNames;
    CString m_selectedModel;
};
