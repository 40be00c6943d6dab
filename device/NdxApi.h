// The contract with the printer I/O-system library "ovwndx6.dll": its 39 NDX_* entry points
// with their signatures, the handle types, the attribute type codes and the sizes both
// sides rely on. Shared by the device layer (the caller) and by anything that implements
// the library; it depends on nothing but the C++ standard headers.
//
// Every entry point returns a 32-bit result, 0 for success, unless its comment names
// another result. Out parameters are written only on success, except the size of
// NDX_TicketGetData and NDX_ArrayGetData, which a call that fails for want of room sets to
// the size needed.
#pragma once

#include <cstdint>

// Opaque handles handed out and taken back by the library; the caller never looks inside.
typedef struct NdxAddressObject* NdxAddress;         // a printer
typedef struct NdxAdminObject* NdxAdmin;             // an admin session with a printer
typedef struct NdxTicketObject* NdxTicket;           // a request or response ticket
typedef struct NdxArrayObject* NdxArray;             // an attribute's array of values
typedef struct NdxKeyListObject* NdxKeyList;         // search keys (printer model names)
typedef struct NdxPrinterListObject* NdxPrinterList; // printers found by a search
typedef struct NdxJobObject* NdxJob;                 // an open print job

// Type codes of an attribute asked for on a request ticket.
enum : int32_t {
    kNdxTypeSInt32 = 2,
    kNdxTypeData = 8,
    kNdxTypeSInt32Array = 258,
    kNdxTypeDataArray = 264,
};

// The lowest library version the program works with.
constexpr uint32_t kNdxMinimumVersion = 0x300;

// NDX_PrinterListGetAddress writes the printer's name, NUL-terminated, into a caller's
// buffer of exactly this many bytes; no size is passed, so no implementation may write more
// and no caller may pass less. A name that fills the buffer has no terminator inside it.
constexpr uint32_t kNdxPrinterNameSize = 1040;

// The search-parameter record that NDX_PrinterListCreate takes for the network ports
// ("TCPIP": 12 bytes, "TCPIP_V6": 24 bytes; 32-bit values in host order): the words 3000
// and 1, then the address bytes (IPv6: every 16-bit group high byte first).
constexpr uint32_t kNdxSearchRecordWord0 = 3000;
constexpr uint32_t kNdxSearchRecordWord1 = 1;
constexpr uint32_t kNdxSearchRecordIpv4Size = 12;
constexpr uint32_t kNdxSearchRecordIpv6Size = 24;

// The library file, looked for in the program folder and the system folder only.
#define NDX_LIBRARY_FILE_NAME "ovwndx6.dll"

extern "C" {
typedef int32_t (*NdxInitializeFn)();
typedef int32_t (*NdxTerminateFn)();
// session out, printer, 0
typedef int32_t (*NdxAdminOpenFn)(NdxAdmin* session, NdxAddress printer, int32_t reserved);
typedef int32_t (*NdxAdminCloseFn)(NdxAdmin session);
// The response ticket receives the values of the attributes asked for in the request.
typedef int32_t (*NdxAdminGetInfoFn)(NdxAdmin session, NdxTicket request, NdxTicket response);
// The printer takes the values set in the request.
typedef int32_t (*NdxAdminSetInfoFn)(NdxAdmin session, NdxTicket request, NdxTicket response);
// The printer starts the control named in the request.
typedef int32_t (*NdxAdminControlInfoFn)(NdxAdmin session, NdxTicket request, NdxTicket response);
// 0, an installed printer's queue name, 0, 0, address out
typedef int32_t (*NdxPrinterAddressCreateFn)(int32_t reserved1, const char* printerName,
                                             int32_t reserved2, int32_t reserved3,
                                             NdxAddress* address);
typedef int32_t (*NdxPrinterAddressDisposeFn)(NdxAddress address);
typedef int32_t (*NdxTicketCreateFn)(NdxTicket* ticket);
typedef int32_t (*NdxTicketDisposeFn)(NdxTicket ticket);
// With a null buffer: *size receives the block's size. With a buffer of *size bytes: the
// block is copied in and *size set to its length.
typedef int32_t (*NdxTicketGetDataFn)(NdxTicket ticket, const char* name, void* buffer,
                                      uint32_t* size);
typedef int32_t (*NdxTicketSetAttributeFn)(NdxTicket ticket, const char* name, int32_t type);
typedef int32_t (*NdxTicketSetSInt32Fn)(NdxTicket ticket, const char* name, int32_t value);
// job out, printer, 0, 0
typedef int32_t (*NdxJobOpenFn)(NdxJob* job, NdxAddress printer, int32_t reserved1,
                                int32_t reserved2);
// *count: bytes offered on entry, bytes accepted (at most those offered) on return.
typedef int32_t (*NdxJobSendFn)(NdxJob job, const void* data, uint32_t* count, uint8_t lastPiece,
                                void* context);
typedef int32_t (*NdxJobCloseFn)(NdxJob job, int32_t reserved1, int32_t reserved2);
typedef int32_t (*NdxSearchKeyListCreateFn)(NdxKeyList* keys);
typedef int32_t (*NdxSearchKeyListAppendFn)(NdxKeyList keys, const char* key);
// port name ("Local", "TCPIP", "TCPIP_V6"), search-parameter record or null, keys, list out
typedef int32_t (*NdxPrinterListCreateFn)(const char* portName, const void* searchRecord,
                                          NdxKeyList keys, NdxPrinterList* printers);
typedef int32_t (*NdxSearchKeyListDisposeFn)(NdxKeyList keys);
// Result: the number of printers in the list.
typedef uint32_t (*NdxPrinterListGetCountFn)(NdxPrinterList printers);
// name: a buffer of kNdxPrinterNameSize bytes; address out: a new address the caller releases.
typedef int32_t (*NdxPrinterListGetAddressFn)(NdxPrinterList printers, uint32_t index, char* name,
                                              NdxAddress* address);
typedef int32_t (*NdxPrinterListDisposeFn)(NdxPrinterList printers);
// Result: the library's version.
typedef uint32_t (*NdxGetVersionFn)();
typedef int32_t (*NdxTicketGetBooleanFn)(NdxTicket ticket, const char* name, int32_t* value);
typedef int32_t (*NdxTicketGetArrayFn)(NdxTicket ticket, const char* name, NdxArray* array);
typedef int32_t (*NdxTicketGetSInt32Fn)(NdxTicket ticket, const char* name, int32_t* value);
typedef int32_t (*NdxArrayGetSInt32Fn)(NdxArray array, int32_t index, int32_t* value);
// As NdxTicketGetDataFn, for one element.
typedef int32_t (*NdxArrayGetDataFn)(NdxArray array, int32_t index, void* buffer, uint32_t* size);
typedef int32_t (*NdxArrayGetCStringFn)(NdxArray array, int32_t index, char* buffer,
                                        uint32_t* size);
typedef int32_t (*NdxArrayDisposeFn)(NdxArray array);
// Result: the number of elements.
typedef int32_t (*NdxArrayGetCountFn)(NdxArray array);
typedef int32_t (*NdxTicketSet2ClassAttributeFn)(NdxTicket ticket, const char* className,
                                                 const char* memberName, int32_t type);
typedef int32_t (*NdxTicketGet2ClassBooleanFn)(NdxTicket ticket, const char* className,
                                               const char* memberName, int32_t* value);
typedef int32_t (*NdxTicketGet2ClassCStringFn)(NdxTicket ticket, const char* className,
                                               const char* memberName, char* buffer,
                                               uint32_t* size);
typedef int32_t (*NdxTicketGet2ClassDataFn)(NdxTicket ticket, const char* className,
                                            const char* memberName, void* buffer, uint32_t* size);
typedef int32_t (*NdxTicketGet2ClassSInt32Fn)(NdxTicket ticket, const char* className,
                                              const char* memberName, int32_t* value);
// One element per instance of the class.
typedef int32_t (*NdxTicketGet2ClassArrayFn)(NdxTicket ticket, const char* className,
                                             const char* memberName, NdxArray* array);
}

// The 39 entry points in the order the binding keeps them.
struct NdxEntryPoints {
    NdxInitializeFn NDX_Initialize;
    NdxTerminateFn NDX_Terminate;
    NdxAdminOpenFn NDX_AdminOpen;
    NdxAdminCloseFn NDX_AdminClose;
    NdxAdminGetInfoFn NDX_AdminGetInfo;
    NdxAdminSetInfoFn NDX_AdminSetInfo;
    NdxAdminControlInfoFn NDX_AdminControlInfo;
    NdxPrinterAddressCreateFn NDX_PrinterAddressCreate;
    NdxPrinterAddressDisposeFn NDX_PrinterAddressDispose;
    NdxTicketCreateFn NDX_TicketCreate;
    NdxTicketDisposeFn NDX_TicketDispose;
    NdxTicketGetDataFn NDX_TicketGetData;
    NdxTicketSetAttributeFn NDX_TicketSetAttribute;
    NdxTicketSetSInt32Fn NDX_TicketSetSInt32;
    NdxJobOpenFn NDX_JobOpen;
    NdxJobSendFn NDX_JobSend;
    NdxJobCloseFn NDX_JobClose;
    NdxSearchKeyListCreateFn NDX_SearchKeyListCreate;
    NdxSearchKeyListAppendFn NDX_SearchKeyListAppend;
    NdxPrinterListCreateFn NDX_PrinterListCreate;
    NdxSearchKeyListDisposeFn NDX_SearchKeyListDispose;
    NdxPrinterListGetCountFn NDX_PrinterListGetCount;
    NdxPrinterListGetAddressFn NDX_PrinterListGetAddress;
    NdxPrinterListDisposeFn NDX_PrinterListDispose;
    NdxGetVersionFn NDX_GetVersion;
    NdxTicketGetBooleanFn NDX_TicketGetBoolean;
    NdxTicketGetArrayFn NDX_TicketGetArray;
    NdxTicketGetSInt32Fn NDX_TicketGetSInt32;
    NdxArrayGetSInt32Fn NDX_ArrayGetSInt32;
    NdxArrayGetDataFn NDX_ArrayGetData;
    NdxArrayGetCStringFn NDX_ArrayGetCString;
    NdxArrayDisposeFn NDX_ArrayDispose;
    NdxArrayGetCountFn NDX_ArrayGetCount;
    NdxTicketSet2ClassAttributeFn NDX_TicketSet2ClassAttribute;
    NdxTicketGet2ClassBooleanFn NDX_TicketGet2ClassBoolean;
    NdxTicketGet2ClassCStringFn NDX_TicketGet2ClassCString;
    NdxTicketGet2ClassDataFn NDX_TicketGet2ClassData;
    NdxTicketGet2ClassSInt32Fn NDX_TicketGet2ClassSInt32;
    NdxTicketGet2ClassArrayFn NDX_TicketGet2ClassArray;
};

constexpr int kNdxEntryPointCount = 39;
static_assert(sizeof(NdxEntryPoints) == kNdxEntryPointCount * sizeof(void*),
              "one pointer per entry point");
