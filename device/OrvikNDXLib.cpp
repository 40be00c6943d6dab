#include "device/OrvikNDXLib.h"

#include "classlib/Seams.h"
#include "base/ResultCodes.h"

#include <cstddef>
#include <cstring>

namespace {

struct EntryName {
    const char* name;
    size_t offset;
};

#define NDX_ENTRY(n)                                                                               \
    { #n, offsetof(NdxEntryPoints, n) }

// The lookup order: the member order, but the class-data getter is looked up before the
// class boolean and string getters, as the library's own headers list them.
const EntryName kEntryNames[kNdxEntryPointCount] = {
    NDX_ENTRY(NDX_Initialize),
    NDX_ENTRY(NDX_Terminate),
    NDX_ENTRY(NDX_AdminOpen),
    NDX_ENTRY(NDX_AdminClose),
    NDX_ENTRY(NDX_AdminGetInfo),
    NDX_ENTRY(NDX_AdminSetInfo),
    NDX_ENTRY(NDX_AdminControlInfo),
    NDX_ENTRY(NDX_PrinterAddressCreate),
    NDX_ENTRY(NDX_PrinterAddressDispose),
    NDX_ENTRY(NDX_TicketCreate),
    NDX_ENTRY(NDX_TicketDispose),
    NDX_ENTRY(NDX_TicketGetData),
    NDX_ENTRY(NDX_TicketSetAttribute),
    NDX_ENTRY(NDX_TicketSetSInt32),
    NDX_ENTRY(NDX_JobOpen),
    NDX_ENTRY(NDX_JobSend),
    NDX_ENTRY(NDX_JobClose),
    NDX_ENTRY(NDX_SearchKeyListCreate),
    NDX_ENTRY(NDX_SearchKeyListAppend),
    NDX_ENTRY(NDX_PrinterListCreate),
    NDX_ENTRY(NDX_SearchKeyListDispose),
    NDX_ENTRY(NDX_PrinterListGetCount),
    NDX_ENTRY(NDX_PrinterListGetAddress),
    NDX_ENTRY(NDX_PrinterListDispose),
    NDX_ENTRY(NDX_GetVersion),
    NDX_ENTRY(NDX_TicketGetBoolean),
    NDX_ENTRY(NDX_TicketGetArray),
    NDX_ENTRY(NDX_TicketGetSInt32),
    NDX_ENTRY(NDX_ArrayGetSInt32),
    NDX_ENTRY(NDX_ArrayGetData),
    NDX_ENTRY(NDX_ArrayGetCString),
    NDX_ENTRY(NDX_ArrayDispose),
    NDX_ENTRY(NDX_ArrayGetCount),
    NDX_ENTRY(NDX_TicketSet2ClassAttribute),
    NDX_ENTRY(NDX_TicketGet2ClassData),
    NDX_ENTRY(NDX_TicketGet2ClassBoolean),
    NDX_ENTRY(NDX_TicketGet2ClassCString),
    NDX_ENTRY(NDX_TicketGet2ClassSInt32),
    NDX_ENTRY(NDX_TicketGet2ClassArray),
};

#undef NDX_ENTRY

void* Slot(const NdxEntryPoints& api, size_t offset) {
    void* p;
    std::memcpy(&p, reinterpret_cast<const char*>(&api) + offset, sizeof p);
    return p;
}

} // namespace

bool ResolveNdxEntryPoints(HMODULE module, NdxEntryPoints& api) {
    bool all = true;
    for (const EntryName& entry : kEntryNames) {
        FARPROC proc = GetProcAddress(module, entry.name);
        std::memcpy(reinterpret_cast<char*>(&api) + entry.offset, &proc, sizeof proc);
        all = all && proc != nullptr;
    }
    return all;
}

COrvikNDXLib::COrvikNDXLib() : module_(nullptr), api_(), bound_(false) {}

COrvikNDXLib::~COrvikNDXLib() {
    ResetLibrary();
}

int COrvikNDXLib::LoadLibraryTable() {
    ResetLibrary();
    // The binding is made while global objects are constructed, before any start-up code
    // could narrow the process's DLL search: name the folders at the load itself, so that
    // a library planted in the current folder or along PATH is never taken.
    module_ = LoadLibraryExA(NDX_LIBRARY_FILE_NAME, nullptr,
                             LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module_) {
        ResetLibrary();
        return kResultNoLanguageLibrary;
    }
    ResolveNdxEntryPoints(module_, api_);
    return CheckBinding();
}

int COrvikNDXLib::BindEntryPoints(const NdxEntryPoints& table) {
    ResetLibrary();
    api_ = table;
    return CheckBinding();
}

int COrvikNDXLib::CheckBinding() {
    for (const EntryName& entry : kEntryNames) {
        if (!Slot(api_, entry.offset)) {
            ResetLibrary();
            return kResultMissingEntryPoint;
        }
    }
    if (api_.NDX_GetVersion() < kNdxMinimumVersion) {
        ResetLibrary();
        return kResultNoLanguageLibrary;
    }
    bound_ = true;
    return 0;
}

void COrvikNDXLib::ResetLibrary() {
    if (module_) {
        FreeLibrary(module_);
        module_ = nullptr;
    }
    api_ = NdxEntryPoints();
    bound_ = false;
}

int32_t COrvikNDXLib::SendAll(NdxJob job, const void* data, uint32_t* size, uint8_t lastPiece,
                              void* context) {
    if (!bound_ || !size || (!data && *size))
        return kSendAllNotBound;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const uint32_t total = *size;
    uint32_t sent = 0;
    int32_t result = 0;
    DWORD lastProgress = Seams().GetTickCount();
    while (sent < total) {
        const uint32_t offered = total - sent;
        uint32_t count = offered;
        result = api_.NDX_JobSend(job, bytes + sent, &count, lastPiece, context);
        if (result != 0)
            break;
        // A library that claims more than it was offered has lost track of the job; going on
        // would skip bytes the printer never saw.
        if (count > offered) {
            result = kSendAllOverReported;
            break;
        }
        sent += count;
        if (count > 0) {
            lastProgress = Seams().GetTickCount();
        } else if (Seams().GetTickCount() - lastProgress >= kSendAllStallLimitMs) {
            // A printer that takes nothing for this long is not coming back for this job.
            result = kSendAllStalled;
            break;
        }
        if (sent < total)
            Seams().Sleep(1);
    }
    *size = sent;
    return result;
}
