#include "classlib/CWnd.h"

#include <memory>
#include <unordered_map>

namespace {

// Wrappers for handles that no object of ours stands for. Per thread, as windows belong
// to the thread that made them; the objects that own their windows will be looked up
// before this map once they register themselves.
using TempMap = std::unordered_map<HWND, std::unique_ptr<CWnd>>;

TempMap& TempObjects() {
    thread_local TempMap map;
    return map;
}

} // namespace

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    std::unique_ptr<CWnd>& slot = TempObjects()[hWnd];
    if (!slot)
        slot = std::make_unique<CWnd>(hWnd);
    return slot.get();
}

void CWnd::DeleteTempMap() {
    TempObjects().clear();
}
