// CFunction: the application's media-operations object, the one facade for everything that
// changes media outside the user interface. This file holds the object and the rules every
// media operation shares: which identifiers are custom ones (the user range and the vendor
// ranges of the parameter map), how a vendor identifier maps to its CLIP record, the
// identifier-and-key list handed to the identifier allocator, and the names of media files
// made after a medium's key or identifier.
#pragma once

#include "classlib/CString.h"
#include "mediadata/CustomMediaIds.h"
#include "mediadata/MediaEntry.h"

#include <cstdint>

class ParamMap;
struct PrinterEntry;
class c_printer_model;

// The user identifiers 0xFF00 to 0xFFFD, bounds included.
bool IsUserRangeMediaId(unsigned id);
// Whether id lies inside one of the vendor ranges of params ("VENDOR_ID_LOWER%d" to
// "VENDOR_ID_UPPER%d", decimal texts, n from 1, bounds included). The walk stops at the first
// n with a bound that is missing or reads as 0; a range whose bounds are the wrong way round
// matches nothing but does not end the walk. False without a map.
bool IsVendorMediaIdIn(const ParamMap* params, unsigned id);

// The CLIP identifier of a vendor medium lies this far below its media identifier.
constexpr unsigned kVendorClipIdOffset = 0x38C8;

// "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X.med": the file name of a user medium's own
// mini ".med", its key read as a GUID in host order.
CString MakeKeyMedFileName(const MediaKey& key);
// "%04X.med": the file name of a medium exported after its identifier.
CString MakeMediaIdMedFileName(unsigned mediaId);

class CFunction {
public:
    virtual ~CFunction() = default;

    // The application's parameter map, where the vendor ranges are kept; none until the
    // application hands it over (no identifier is a vendor one then).
    void SetParamMap(ParamMap* params) { m_params = params; }
    ParamMap* GetParamMap() const { return m_params; }

    // A custom identifier: in the user range, or else a vendor one (asked through the table,
    // so a derived class that changes IsVendorMediaId changes this too).
    virtual bool IsUserMediaId(unsigned id);
    virtual bool IsVendorMediaId(unsigned id);
    // The CLIP identifier of a medium: a vendor identifier less 0x38C8, any other unchanged,
    // cut to 16 bits.
    virtual uint16_t MapVendorMediaId(unsigned id);

    // One MediaIdKey per entry of list, in list order, into out (sized by the caller for
    // list.size() records). False, writing nothing, for a null out or an empty list.
    bool MakeIdKeyList(const MediaList& list, MediaIdKey* out) const;

    // Records the model's "BaseMEDName" in the "Dependent Files" list of the printer's driver
    // (RegisterDriverDependentFile): 0; 152; -1; 149 when the name is not one plain file name.
    virtual int AddDriverDependentFile(const PrinterEntry& printer, const c_printer_model& model);

private:
    ParamMap* m_params = nullptr;
};
