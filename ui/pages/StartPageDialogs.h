// The start page's dialogs as the program shows them: the model choice and the version window,
// over the main window.
#pragma once

#include "ui/pages/DlgPageTop.h"

class CStartPageDialogs : public IStartPageDialogs {
public:
    explicit CStartPageDialogs(CWnd* parent) : m_parent(parent) {}

    bool SelectModel(const std::vector<CString>& models, CString& chosen) override;
    void ShowVersionInfo(c_printer_model& model) override;

private:
    CWnd* m_parent;
};
