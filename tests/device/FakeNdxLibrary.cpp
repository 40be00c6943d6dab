// A tiny library under the real file name "ovwndx6.dll", built in variants that the binding
// must refuse or accept: NDX_FAKE_VERSION sets the version it reports, NDX_FAKE_OMIT_ONE
// leaves out one export the program never calls.
#include "device/NdxApi.h"

#define EXPORT extern "C" __declspec(dllexport)

#ifndef NDX_FAKE_VERSION
#define NDX_FAKE_VERSION 0x300
#endif

EXPORT uint32_t NDX_GetVersion() {
    return NDX_FAKE_VERSION;
}

// Every other entry point only has to exist; the probe calls none of them.
#define FAKE_ENTRY(name)                                                                           \
    EXPORT int32_t name() {                                                                        \
        return 1;                                                                                  \
    }

FAKE_ENTRY(NDX_Initialize)
FAKE_ENTRY(NDX_Terminate)
FAKE_ENTRY(NDX_AdminOpen)
FAKE_ENTRY(NDX_AdminClose)
FAKE_ENTRY(NDX_AdminGetInfo)
FAKE_ENTRY(NDX_AdminSetInfo)
FAKE_ENTRY(NDX_AdminControlInfo)
FAKE_ENTRY(NDX_PrinterAddressCreate)
FAKE_ENTRY(NDX_PrinterAddressDispose)
FAKE_ENTRY(NDX_TicketCreate)
FAKE_ENTRY(NDX_TicketDispose)
FAKE_ENTRY(NDX_TicketGetData)
FAKE_ENTRY(NDX_TicketSetAttribute)
FAKE_ENTRY(NDX_TicketSetSInt32)
FAKE_ENTRY(NDX_JobOpen)
FAKE_ENTRY(NDX_JobSend)
FAKE_ENTRY(NDX_JobClose)
FAKE_ENTRY(NDX_SearchKeyListCreate)
FAKE_ENTRY(NDX_SearchKeyListAppend)
FAKE_ENTRY(NDX_PrinterListCreate)
FAKE_ENTRY(NDX_SearchKeyListDispose)
FAKE_ENTRY(NDX_PrinterListGetCount)
FAKE_ENTRY(NDX_PrinterListGetAddress)
FAKE_ENTRY(NDX_PrinterListDispose)
FAKE_ENTRY(NDX_TicketGetBoolean)
FAKE_ENTRY(NDX_TicketGetArray)
FAKE_ENTRY(NDX_TicketGetSInt32)
FAKE_ENTRY(NDX_ArrayGetSInt32)
FAKE_ENTRY(NDX_ArrayGetData)
FAKE_ENTRY(NDX_ArrayGetCString)
FAKE_ENTRY(NDX_ArrayDispose)
FAKE_ENTRY(NDX_ArrayGetCount)
FAKE_ENTRY(NDX_TicketSet2ClassAttribute)
FAKE_ENTRY(NDX_TicketGet2ClassBoolean)
#ifndef NDX_FAKE_OMIT_ONE
FAKE_ENTRY(NDX_TicketGet2ClassCString)
#endif
FAKE_ENTRY(NDX_TicketGet2ClassData)
FAKE_ENTRY(NDX_TicketGet2ClassSInt32)
FAKE_ENTRY(NDX_TicketGet2ClassArray)
