// The one way an operation holds the printer's admin session: opened for the operation (or
// the one already open used), renewed once when the first try fails, since the fault that
// ended a step may have cost the session its connection, and closed at the end only when this
// guard opened it.
#pragma once

#include "device/CommunicatePrinter.h"

class AdminSession {
public:
    explicit AdminSession(CCommunicatePrinter& device);
    ~AdminSession() { Close(); }
    AdminSession(const AdminSession&) = delete;
    AdminSession& operator=(const AdminSession&) = delete;

    bool IsOpen() const { return m_open; }
    // A new session in place of the one held; false when none could be opened.
    bool Renew();
    // Closes the session when this guard opened it; the caller's own stays open.
    void Close();

    // Runs work (returning 0 or a failure) over the session: a session that could not be
    // opened is renewed first, and a failed run goes once more over a new session. The run's
    // result, or noSession when no session could be had.
    template <class Work> int Run(Work work, int noSession) {
        if (!IsOpen() && !Renew())
            return noSession;
        int result = work();
        if (result != 0 && Renew())
            result = work();
        return result;
    }

private:
    CCommunicatePrinter& m_device;
    bool m_callers; // the session was open before this guard
    bool m_open;
    bool m_owned;
};
