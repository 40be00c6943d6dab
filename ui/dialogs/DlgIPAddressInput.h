// CDlgIPAddressInput (template 243): the IPv4 or IPv6 address to search for a printer. Search
// stays disabled until the address is usable; a search that finds printers ends the dialog
// with OK, one that finds none says so and lets the operator change the address.
#pragma once

#include "ui/controls/IPv6Edit.h"

#include "app/PrinterSearch.h"

#include "classlib/CDialog.h"
#include "classlib/Controls.h"

class CDlgIPAddressInput : public CDialog {
public:
    // found: where the search writes the printers it finds.
    CDlgIPAddressInput(CWnd* parent, PrinterEntryList* found);

    BOOL OnInitDialog() override;
    // The addresses of the last search (parameter map) into the controls.
    virtual void LoadSearchAddress();
    virtual void UpdateSearchButton();
    void OnBnClickedSearch();

    CIPAddressCtrl m_ipv4;
    CIPv6Edit m_ipv6;
    CButton m_useIpv4;
    CButton m_useIpv6;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    PrinterEntryList* m_found;
};
