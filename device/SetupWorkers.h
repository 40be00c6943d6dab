// Two worker procedures of the device layer: the printer search of the search dialogs, and
// the set-up of the printer models that a media package waiting in the program folder
// brings at start-up (take the package apart, load each model's "prn_info", make each
// model's base ".med", refresh the driver's support folders). What they need of the
// application above (its parameter map, its package extraction, the driver's support
// folders) is handed in through the records below.
#pragma once

#include "device/CommunicatePrinter.h"
#include "device/DeviceRecords.h"
#include "device/Progress.h"

#include "mediadata/archive/ArchiveItem.h"
#include "mediadata/archive/MediaPackage.h"

#include "classlib/Collections.h"
#include "classlib/CString.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// The keys of the application's parameter map that the search reads: the port kind (a
// 32-bit number) and the addresses (4 bytes, and 16 bytes in PrinterEntry form).
constexpr char kSearchKeyPrinterType[] = "PRINTER_TYPE";
constexpr char kSearchKeyAddressIpv4[] = "SEARCH_ADDRESS_IPV4";
constexpr char kSearchKeyAddressIpv6[] = "SEARCH_ADDRESS_IPV6";

struct SearchPrintersContext {
    CCommunicatePrinter* device;
    const CMapStringToPtr* params; // the application's parameter map
    CStringArray keys;             // the model names of this system
    PrinterEntryList* printers;    // receives the printers found
};

// Thread procedure (the C run-time's thread start) over a SearchPrintersContext: 184 for a
// context without device, map, output list, "PRINTER_TYPE" or keys; else SearchPrinters'
// result.
unsigned __stdcall SearchPrintersThreadProc(void* context);

// The driver's support folders, refreshed from a set-up package's items by the application.
class IDriverSupportFolders {
public:
    // 0, or the failure code that ends the set-up.
    virtual int UpdateDriverSupportFolders(const std::vector<ArchiveItem>& items) = 0;

protected:
    ~IDriverSupportFolders() = default;
};

// What the set-up uses of the application: its package extraction, the driver's support
// folders and the language that picks the media names.
struct ModelSetupServices {
    IMediaArchiveExtractor* extractor;
    IDriverSupportFolders* supportFolders;
    int uiLanguage;
};

// The parameters of SetupModelsThreadProc, the pending package's job.
struct SetupModelsParams {
    CString packagePath;
    std::vector<ArchiveItem> items; // receives the package's items
    CString version;                // receives the package's 4-character version
    CString extractionFolder;       // receives the folder the package was taken apart into
    int32_t status = 0;             // receives the result code
    RECT windowRect{};              // receives the progress dialog's rectangle at the end
    ModelSetupServices services{};
};
using PendingPackageJob = SetupModelsParams;

// Takes the package apart and sets up every model it carries, reporting progress 0, 10, 20
// and 30 through progress. *status gets 0; 174 cancelled; 149 a "prn_info" that does not
// load or a base ".med" that cannot be made; the package import's code; or the support
// folders' code. The places that are given get the items, version and folder on success.
// 1 when the operator cancelled, else 0.
int SetupModels(const char* packagePath, std::vector<ArchiveItem>* items, CString* version,
                CString* extractionFolder, int32_t* status, ProgressThreadContext* progress,
                const ModelSetupServices& services);

// The modal progress dialog's worker over a ProgressThreadContext whose user data is a
// SetupModelsParams; without one, 0x40000000.
unsigned __stdcall SetupModelsThreadProc(void* context);
