// CVelloraApp::RunPrinterTransfer: the MIT check and the MIT synchronisation, each on a
// worker thread behind the connection progress window while this thread handles messages.
#include "app/PrinterTransfer.h"

#include "app/MessagePump.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "device/MitTransfer.h"
#include "resources/ResourceIds.h"

#include "classlib/Seams.h"

#include <process.h>

#include <memory>

int CVelloraApp::RunPrinterTransfer(int type, HWND owner, int* outValue, const MediaList& media,
                                    const char* modelName) {
    CWaitCursor wait;
    std::unique_ptr<CConnectionProgressHost> window =
        m_progressWindows ? m_progressWindows->MakeConnectionProgress() : nullptr;

    c_printer_model* model = FindPrinterModel(modelName);
    std::unique_ptr<PrinterModelTransfer> modelView;
    if (model)
        modelView = std::make_unique<PrinterModelTransfer>(*model);
    PrinterTransferTarget job = {GetPrinter(), modelView.get(), &m_infoFile, &media,
                                 static_cast<uint8_t>(type == kTransferSyncNoWait ? 1 : 0)};
    PrinterTransferContext context = {
        owner, window ? window->Progress() : nullptr, nullptr, &job, 0, 0};

    if (window && window->Create(m_pMainWnd)) {
        HWND shown = window->Window();
        // A send says what it does, its bar starting empty: the window's own text is the
        // connection's.
        if (type != kTransferCheck && context.progress) {
            CString text;
            text.LoadString(IDS_MIT_SEND_TEXT);
            context.progress->SetProgressText(text);
            context.progress->SetProgressPos(0);
        }
        ::ShowWindow(shown, SW_SHOW);
        ::InvalidateRect(shown, nullptr, TRUE);
        ::UpdateWindow(shown);
    }
    HWND mainWindow = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    if (mainWindow)
        ::EnableWindow(mainWindow, FALSE);

    unsigned(__stdcall * worker)(void*) = nullptr;
    if (type == kTransferCheck)
        worker = CheckMitThreadProc;
    else if (type == kTransferSync || type == kTransferSyncNoWait)
        worker = SyncMitThreadProc;

    int result = kResultGeneric;
    if (worker) {
        HANDLE thread =
            reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, worker, &context, 0, nullptr));
        if (!thread) {
            // Nothing runs to wait for; a thread that cannot be had is a want of resources.
            result = kResultOutOfMemory;
        } else {
            PumpMessagesUntilEnded(thread, window ? window->Window() : nullptr);
            DWORD code = 0;
            result = ::GetExitCodeThread(thread, &code) ? static_cast<int>(code) : kResultGeneric;
            ::CloseHandle(thread);
            if (result == kResultOk && context.progress) {
                context.progress->SetProgressPos(100);
                Seams().Sleep(100);
            }
        }
    }

    if (mainWindow)
        ::EnableWindow(mainWindow, TRUE);
    window.reset();
    if (outValue)
        *outValue = context.versionDiffers;
    return result;
}
