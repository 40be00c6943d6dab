// CDlgConnectedSituation (template 242): how to search for printers, over the network at one
// address (CDlgIPAddressInput) or on the local ports. OK ends it once printers were found;
// the printer selection page then takes them over.
#pragma once

#include "app/PrinterSearch.h"

#include "classlib/CDialog.h"

class CDlgConnectedSituation : public CDialog {
public:
    explicit CDlgConnectedSituation(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnBnClickedOk();

    // The printers the last search of this dialog found.
    const PrinterEntryList& Found() const { return m_found; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The address dialog over this dialog's found list: its result.
    virtual INT_PTR RunAddressInput();

    PrinterEntryList m_found;
};
