#include "base/DialogUtil.h"

#include "classlib/Mbcs.h"
#include "classlib/Seams.h"
#include "base/PathNames.h"
#include "base/ResultCodes.h"

#include <shlobj.h>

#include <cstring>

namespace {

constexpr int kBrowsePathSize = 520;

bool HasWindow(const CWnd* wnd) {
    return wnd && wnd->GetSafeHwnd() && ::IsWindow(wnd->GetSafeHwnd());
}

} // namespace

void PostNextDlgCtl(CWnd* dialog, CWnd* control) {
    if (!HasWindow(dialog) || !HasWindow(control))
        return;
    dialog->PostMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->GetSafeHwnd()), TRUE);
}

void FocusDlgItem(CWnd* dialog, int controlId) {
    if (!dialog)
        return;
    PostNextDlgCtl(dialog, dialog->GetDlgItem(controlId));
}

void EnableDlgControl(CWnd* dialog, CWnd* control, bool enable) {
    if (!HasWindow(dialog) || !HasWindow(control))
        return;
    if ((control->IsWindowEnabled() != FALSE) == enable)
        return;
    if (!enable) {
        // A disabled window cannot keep the focus, and the dialog would not notice it lost
        // it: the keyboard would go dead. The focus may also sit in a child of the control
        // (the edit field of a combo box).
        HWND focus = ::GetFocus();
        HWND hwnd = control->GetSafeHwnd();
        if (focus && (focus == hwnd || ::IsChild(hwnd, focus)))
            dialog->SendMessage(WM_NEXTDLGCTL, 0, FALSE);
    }
    control->EnableWindow(enable ? TRUE : FALSE);
    control->Invalidate(TRUE);
}

void EnableDlgItem(CWnd* dialog, int controlId, bool enable) {
    if (!dialog)
        return;
    EnableDlgControl(dialog, dialog->GetDlgItem(controlId), enable);
}

int BrowseForFolder(HWND owner, char* folder, int size, const char* title) {
    if (!folder || size <= 0)
        return kResultInvalidArgument;

    char start[kBrowsePathSize] = {};
    size_t startLength = strnlen(folder, static_cast<size_t>(size));
    if (startLength > kBrowsePathSize - 1)
        startLength = kBrowsePathSize - 1;
    std::memcpy(start, folder, startLength);
    // "C:\" must keep its backslash to stay a drive root; any longer folder opens without.
    // The last byte is a backslash of its own only when no lead byte comes before it.
    if (startLength > 3 && start[startLength - 1] == '\\' &&
        mbcs::CharStart(start, startLength, startLength - 1) == startLength - 1)
        start[startLength - 1] = '\0';

    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = BrowseForFolderCallback;
    info.lParam = reinterpret_cast<LPARAM>(start);
    PIDLIST_ABSOLUTE chosen = Seams().BrowseForFolder(&info);
    if (!chosen)
        return kResultCancelled;

    char path[kBrowsePathSize] = {};
    BOOL isFolder = SHGetPathFromIDListA(chosen, path);
    CoTaskMemFree(chosen);
    if (!isFolder || path[0] == '\0')
        return kResultInvalidArgument;
    AppendBackslash(path, sizeof path);

    // A path cut at the end of the buffer would name another folder: refuse instead.
    size_t length = std::strlen(path);
    if (length + 1 > static_cast<size_t>(size))
        return kResultInvalidArgument;
    std::memcpy(folder, path, length + 1);
    return 0;
}

int CALLBACK BrowseForFolderCallback(HWND picker, UINT message, LPARAM lParam, LPARAM data) {
    switch (message) {
    case BFFM_INITIALIZED:
        ::SendMessageA(picker, BFFM_SETSELECTIONA, TRUE, data);
        break;
    case BFFM_SELCHANGED: {
        char path[MAX_PATH] = {};
        auto item = reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam);
        BOOL ok = item && SHGetPathFromIDListA(item, path) && path[0] != '\0';
        ::SendMessageA(picker, BFFM_ENABLEOK, 0, ok);
        ::SetFocus(picker);
        break;
    }
    }
    return 0;
}
