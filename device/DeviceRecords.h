// The records the device object exchanges with its callers: a selectable printer, one
// medium of the printer's MIT as its media-information attribute delivers it, one tray's
// loaded medium, and the settings block of the custom medium in use.
#pragma once

#include "classlib/Collections.h"
#include "classlib/CString.h"

#include <cstdint>

// Port kinds of a printer.
enum : int32_t {
    kPortKindLocal = 1,
    kPortKindIpv4 = 2,
    kPortKindIpv6 = 3,
};

// One selectable printer. An installed printer has a driver name and is connected by its
// queue name; a found one has none and is connected through a search.
struct PrinterEntry {
    CString name;       // queue name, or the name the printer reported
    CString driverName; // installed printers only
    CString portName;
    CString modelName; // the search key the name begins with
    int32_t portKind = 0;
    uint8_t ipv4[4] = {};  // in the order handed to the library
    uint8_t ipv6[16] = {}; // eight 16-bit groups, each low byte first
};
typedef CArray<PrinterEntry, const PrinterEntry&> PrinterEntryList;

// Sizes of the printer's blocks (MIT head and one MIT entry, as the MIT image holds them).
constexpr uint32_t kMitHeadSize = 64;
constexpr uint32_t kMitEntrySize = 5880;
constexpr uint32_t kMitMediaRecordSize = 327;

#pragma pack(push, 1)
// One medium of "qelvo.MitMediaInfo", numbers in host order once the device object has
// handed it on.
struct MitMediaRecord {
    uint32_t mediaId;
    uint32_t value4;
    uint32_t value8;
    uint16_t mediaKind; // 50: a user medium
    uint16_t value14;
    GUID key;
    uint8_t bytes32[123];
    uint16_t names[4][20]; // UTF-16 code units
    uint16_t values315[6];
};
#pragma pack(pop)
static_assert(sizeof(MitMediaRecord) == kMitMediaRecordSize, "wire size");
typedef CArray<MitMediaRecord, const MitMediaRecord&> MitMediaRecordList;

// Tray aliases of the paper sources.
constexpr int32_t kTrayCutSheet1 = 18;
constexpr int32_t kTrayCutSheet2 = 19;
constexpr int32_t kTrayRoll = 201;

// One tray's loaded medium. GetLoadedMedia allocates an array with new[]; the caller frees
// it with delete[].
struct LoadedMediaRecord {
    uint16_t trayAlias;
    uint8_t loadStatus; // 1: loaded
    uint8_t unused;
    uint16_t mediumCode;
};
static_assert(sizeof(LoadedMediaRecord) == 6, "record size");

// The settings of the custom medium in use, one byte each.
struct CustomMediaSettings {
    uint8_t headHeight;
    uint8_t headHeightAuto;
    uint8_t adsorptionPower;
    uint8_t adsorptionPowerAuto;
    uint8_t rollPaperCut;
    uint8_t rollPaperCutAuto;
    uint8_t borderlessPrint;
    uint8_t inkDryingTime;
};
static_assert(sizeof(CustomMediaSettings) == 8, "block size");
