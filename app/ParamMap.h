// ParamMap: the wizard's state between pages, wizard operations, media operations and device
// workers, as fixed text keys to heap values that the map owns. The kind of a value follows
// from its key: the four structured keys hold a list object made with new, every other key a
// raw block made with malloc (an int cell, an address block, a text). Whatever frees a value,
// replacing it, removing it or clearing the map, frees it as its own kind, so no call can
// hand a list to free() or a raw block to delete.
#pragma once

#include "classlib/Collections.h"
#include "classlib/CString.h"
#include "mediadata/archive/ArchiveItem.h"
#include "mediadata/MediaEntry.h"

#include <cstddef>
#include <vector>

// Keys.
constexpr char kParamOperationMode[] = "OPERATION_MODE";
constexpr char kParamPrinterType[] = "PRINTER_TYPE";
constexpr char kParamSearchAddressIpv4[] = "SEARCH_ADDRESS_IPV4";
constexpr char kParamSearchAddressIpv6[] = "SEARCH_ADDRESS_IPV6";
constexpr char kParamSelectedMedia[] = "SELECTED_MEDIA";
constexpr char kParamImportFile[] = "IMPORT_FILE";
constexpr char kParamFileInArcv[] = "FILE_IN_ARCV";
constexpr char kParamDeleteMiniMed[] = "DELETE_MINIMED";
constexpr char kParamAddPath[] = "ADD_PATH";
constexpr char kParamSpecialMode[] = "SPECIAL_MODE";
constexpr char kParamVendorIdLowerFormat[] = "VENDOR_ID_LOWER%d";
constexpr char kParamVendorIdUpperFormat[] = "VENDOR_ID_UPPER%d";
constexpr char kParamCalibSpOutPath[] = "CALIB_SP_OUT_PATH";
constexpr char kParamCalibMsOutPath[] = "CALIB_MS_OUT_PATH";

// The text of "SPECIAL_MODE" that switches vendor mode on (compared exactly).
constexpr char kVendorModeText[] = "VENDOR";

// Values of "OPERATION_MODE".
enum OperationMode : int {
    kModeUserMediaMenu = 0,
    kModeEditMediaList = 1,
    kModeImportArchive = 2,
    kModeExportArchive = 3,
    kModeAddUserMedia = 4,
    kModeDeleteUserMedia = 5,
    kModeImportCommandLine = 6,
    kModeEditUserMedia = 7,
    kModeCalibrateUserMedia = 8,
};

// Values of "PRINTER_TYPE": which ports the printer search looks at.
enum PrinterSearchType : int {
    kSearchLocalPorts = 1,
    kSearchIpv4 = 2,
    kSearchIpv6 = 3,
};

// The value types of the structured keys.
using ParamStringList = CStringArray;             // "IMPORT_FILE", "DELETE_MINIMED"
using ArchiveItemList = std::vector<ArchiveItem>; // "FILE_IN_ARCV"
// "SELECTED_MEDIA" holds a MediaList.

enum ParamValueKind {
    kParamRawBlock = 0, // malloc'd, freed with free()
    kParamStringList,   // new ParamStringList
    kParamMediaList,    // new MediaList
    kParamArchiveItems, // new ArchiveItemList
};

// The kind of the value a key holds.
ParamValueKind ParamKindOfKey(const char* key);

class ParamMap : public CMapStringToPtr {
public:
    // The empty map, then the four structured entries.
    ParamMap();
    ~ParamMap() override;

    // Frees everything, then creates empty "DELETE_MINIMED", "IMPORT_FILE",
    // "SELECTED_MEDIA" and "FILE_IN_ARCV" entries in that order; 0 at the first that cannot
    // be made, else 1.
    int CreateStructuredParams();
    // Frees every value as its kind and removes every key. Always 1.
    int FreeParams();

    // 1 and the value when the key is present; 0 and null when absent; 0 and value untouched
    // for a null key.
    int LookupParam(const char* key, void*& value) const;
    // The value, or null when the key is absent or null.
    void* GetParam(const char* key) const;

    // Hands value to the map: a raw key takes a malloc'd block, a structured key an object of
    // its type made with new. The old value, when it is another block, is freed as its kind.
    // 0 for a null key (the caller keeps value then), else 1.
    int SetParam(const char* key, void* value);
    // A new 4-byte cell holding number; 0 when it cannot be made (the old value stays).
    int SetParamInt(const char* key, int number);
    // A heap copy of text with its terminating zero; 0 for a null key or text, or no memory.
    int SetParamString(const char* key, const char* text);
    // A heap copy of size bytes (the search address blocks); 0 for a null key or data, or
    // no memory.
    int SetParamBlock(const char* key, const void* data, size_t size);
    // 0 for a null key; 1 when it is absent; else frees the value as its kind, removes the
    // key and returns 1.
    int RemoveParam(const char* key);

    // "SPECIAL_MODE" is present and reads exactly "VENDOR".
    bool IsVendorMode() const;

    // Typed reads of the structured entries; null when the entry is absent.
    ParamStringList* GetStringList(const char* key) const;
    MediaList* GetMediaList(const char* key) const;
    ArchiveItemList* GetArchiveItems(const char* key) const;

protected:
    // Frees one value as the kind its key gives. Every release goes through here.
    virtual void DestroyValue(const char* key, void* value);

private:
    // The inherited writers would store or drop a value without freeing it as its kind.
    using CMapStringToPtr::RemoveAll;
    using CMapStringToPtr::RemoveKey;
    using CMapStringToPtr::SetAt;
    using CMapStringToPtr::operator[];

    template <class T> T* GetTyped(const char* key, ParamValueKind kind) const;
};
