#include "device/AdminSession.h"

AdminSession::AdminSession(CCommunicatePrinter& device) : m_device(device) {
    const int opened = device.OpenAdmin();
    m_callers = opened == 2;
    m_open = opened != 0;
    m_owned = opened == 1;
}

bool AdminSession::Renew() {
    m_open = m_device.RenewAdmin() != 0;
    // A session renewed in place of the caller's is the caller's to close.
    m_owned = m_open && !m_callers;
    return m_open;
}

void AdminSession::Close() {
    if (m_owned)
        m_device.CloseAdmin();
    m_owned = false;
    m_open = m_callers && m_open;
}
