/*
 * Takes an IPv4 or IPv6 address, stores it in the parameter map and searches for printers there.
 * Opening the dialog fills the controls from the map, and each edit or switch of address family
 * runs UpdateSearchButton, which decides whether Search is enabled. Search writes the address and
 * the kind of search to the map first and then calls RunPrinterSearch, which fills the caller's
 * list. The list belongs to the caller and must outlive the dialog.
 */
#include "ui/dialogs/DlgIPAddressInput.h"

#include "ui/dialogs/BaseClipCopy.h"
#include "ui/dialogs/PrinterSearch.h"

#include "app/ErrorMessage.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "base/DialogUtil.h"
#include "resources/ResourceIds.h"

#include <commctrl.h>

#include <cstring>

namespace {

// Null while there is no application object; the callers then do nothing.
ParamMap* Params() {
    CVelloraApp* app = GetVelloraApp();
    return app ? app->GetParamMap() : nullptr;
}

// Windows before version 6 has no IPv6 printing to search.
bool SystemKnowsIpv6() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const BOOL known = ::GetVersionExA(&version);
#pragma GCC diagnostic pop
    // A failed version query counts as knowing IPv6, so the choice is disabled only on a definite
    // answer: 5.1 disables it, 6.1 does not.
    return !known || version.dwMajorVersion >= 6;
}

} // namespace

CDlgIPAddressInput::CDlgIPAddressInput(CWnd* parent, PrinterEntryList* found)
    : CDialog(IDD_IP_ADDRESS_INPUT, parent), m_found(found) {
    // The address control's window class.
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_INTERNET_CLASSES};
    ::InitCommonControlsEx(&classes);
}

// Binds the four control members to the template's controls; OnInitDialog uses them right after
// its base call.
void CDlgIPAddressInput::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ADDRESS_IPV4, m_ipv4);
    DDX_Control(dx, IDC_ADDRESS_IPV6, m_ipv6);
    DDX_Control(dx, IDC_ADDRESS_USE_IPV4, m_useIpv4);
    DDX_Control(dx, IDC_ADDRESS_USE_IPV6, m_useIpv6);
}

BOOL CDlgIPAddressInput::OnInitDialog() {
    CDialog::OnInitDialog();
    // Over the window it is modal to, not where the template or the screen puts it.
    CenterWindow();
    // Zero counts as four filled fields, yet UpdateSearchButton refuses it, so Search stays
    // disabled until an address is loaded or typed.
    m_ipv4.SetAddress(0);
    if (!SystemKnowsIpv6())
        m_useIpv6.EnableWindow(FALSE);
    m_ipv6.SetAddressGroups(0, 0, 0, 0, 0, 0, 0, 0);
    m_useIpv4.SetCheck(BST_CHECKED);
    m_useIpv6.SetCheck(BST_UNCHECKED);
    LoadSearchAddress();
    UpdateSearchButton();
    return TRUE;
}

void CDlgIPAddressInput::LoadSearchAddress() {
    ParamMap* params = Params();
    if (!params)
        return;
    // The block holds the four bytes in reading order: 192, 168, 0, 10 becomes 0xC0A8000A, first
    // byte highest. A null pointer keeps the zero address.
    if (const auto* v4 = static_cast<const uint8_t*>(params->GetParam(kParamSearchAddressIpv4)))
        m_ipv4.SetAddress(MAKEIPADDRESS(v4[0], v4[1], v4[2], v4[3]));
    if (const void* v6 = params->GetParam(kParamSearchAddressIpv6)) {
        unsigned short groups[CIPv6Edit::kGroupCount];
        // The map hands out an untyped block, so the groups are copied out; it must hold at least
        // sizeof groups bytes, as OnBnClickedSearch stores it.
        std::memcpy(groups, v6, sizeof groups);
        m_ipv6.SetAddress(groups);
    }
}

void CDlgIPAddressInput::UpdateSearchButton() {
    const bool ipv4 = m_useIpv4.GetCheck() == BST_CHECKED;
    const bool ipv6 = m_useIpv6.GetCheck() == BST_CHECKED;
    bool usable = false;
    EnableDlgControl(this, &m_ipv4, ipv4);
    if (ipv4) {
        DWORD address = 0;
        const int filled = m_ipv4.GetAddress(address);
        usable = filled == 4 && address != 0 && address != 0xFFFFFFFFu;
    }
    EnableDlgControl(this, &m_ipv6, ipv6);
    if (ipv6 && m_ipv6.IsValidAddress()) {
        unsigned short groups[CIPv6Edit::kGroupCount] = {};
        m_ipv6.ParseGroups(groups);
        // One group other than zero is enough: ::1 is usable, :: is not.
        for (unsigned short group : groups)
            usable = usable || group != 0;
    }
    EnableDlgItem(this, IDC_ADDRESS_SEARCH, usable);
}

void CDlgIPAddressInput::OnBnClickedSearch() {
    ParamMap* params = Params();
    if (!params)
        return;
    if (m_useIpv4.GetCheck() == BST_CHECKED) {
        DWORD address = 0;
        m_ipv4.GetAddress(address);
        const uint8_t bytes[4] = {static_cast<uint8_t>(FIRST_IPADDRESS(address)),
                                  static_cast<uint8_t>(SECOND_IPADDRESS(address)),
                                  static_cast<uint8_t>(THIRD_IPADDRESS(address)),
                                  static_cast<uint8_t>(FOURTH_IPADDRESS(address))};
        // The address is stored before the kind, so a refused store leaves the previous kind of
        // search in place and starts no search.
        if (!params->SetParamBlock(kParamSearchAddressIpv4, bytes, sizeof bytes))
            return;
        params->SetParamInt(kParamPrinterType, kSearchIpv4);
    } else {
        // Eight groups in host order, as the search and the printer records take them.
        unsigned short groups[CIPv6Edit::kGroupCount] = {};
        m_ipv6.GetAddress(groups);
        if (!params->SetParamBlock(kParamSearchAddressIpv6, groups, sizeof groups))
            return;
        params->SetParamInt(kParamPrinterType, kSearchIpv6);
    }
    RunPrinterSearch(m_found);
    if (m_found && m_found->GetSize() > 0) {
        EndDialog(IDOK);
        return;
    }
    ShowSearchFoundNothing(m_hWnd, IDS_SEARCH_NONE_AT_ADDRESS);
}

BOOL CDlgIPAddressInput::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if ((id == IDC_ADDRESS_IPV4 || id == IDC_ADDRESS_IPV6) && code == EN_CHANGE) {
        UpdateSearchButton();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_ADDRESS_USE_IPV4:
        case IDC_ADDRESS_USE_IPV6:
            UpdateSearchButton();
            return TRUE;
        case IDC_ADDRESS_SEARCH:
            OnBnClickedSearch();
            return TRUE;
        case IDC_ADDRESS_CANCEL:
            OnCancel();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}
