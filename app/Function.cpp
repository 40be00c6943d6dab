/*
 * Holds the identifier rules that media operations share and builds ".med" file names from a key
 * or an identifier. IsUserMediaId and MapVendorMediaId both ask the virtual IsVendorMediaId, which
 * walks the ranges in the parameter map; without a map, only the user range counts as custom and
 * no identifier is shifted.
 */
#include "app/Function.h"

#include "app/ParamMap.h"

#include <cstdlib>
#include <cstring>

namespace {

// A bound of a vendor range: its decimal text, 0 when the key is absent.
unsigned long ReadVendorBound(const ParamMap& params, const char* format, int n) {
    CString key;
    key.Format(format, n);
    const char* text = static_cast<const char*>(params.GetParam(key));
    // Text that does not begin with a number also reads as 0 and so ends the caller's walk like a
    // missing key.
    return text ? std::strtoul(text, nullptr, 10) : 0;
}

} // namespace

bool IsUserRangeMediaId(unsigned id) {
    return id >= kFirstCustomMediaId && id <= kLastCustomMediaId;
}

bool IsVendorMediaIdIn(const ParamMap* params, unsigned id) {
    if (!params)
        return false;
    for (int n = 1;; ++n) {
        unsigned long lower = ReadVendorBound(*params, kParamVendorIdLowerFormat, n);
        unsigned long upper = ReadVendorBound(*params, kParamVendorIdUpperFormat, n);
        if (lower == 0 || upper == 0)
            return false;
        if (lower <= id && id <= upper)
            return true;
    }
}

CString MakeKeyMedFileName(const MediaKey& key) {
    const uint8_t* b = key.bytes;
    uint32_t data1;
    uint16_t data2, data3;
    // Copied out because the key is a plain byte array without guaranteed alignment. On a
    // little-endian machine the bytes 01 02 03 04 become 0x04030201, so the name starts with
    // "04030201".
    std::memcpy(&data1, b, 4);
    std::memcpy(&data2, b + 4, 2);
    std::memcpy(&data3, b + 6, 2);
    CString name;
    name.Format("%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X.med", static_cast<unsigned>(data1),
                data2, data3, b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return name;
}

CString MakeMediaIdMedFileName(unsigned mediaId) {
    CString name;
    name.Format("%04X.med", mediaId);
    return name;
}

bool CFunction::IsUserMediaId(unsigned id) {
    return IsUserRangeMediaId(id) || IsVendorMediaId(id);
}

bool CFunction::IsVendorMediaId(unsigned id) {
    return IsVendorMediaIdIn(m_params, id);
}

uint16_t CFunction::MapVendorMediaId(unsigned id) {
    // If 0x4000 lies in a vendor range, the result is 0x4000 - 0x38C8 = 0x0738; outside the ranges
    // it stays 0x4000.
    return static_cast<uint16_t>(IsVendorMediaId(id) ? id - kVendorClipIdOffset : id);
}

bool CFunction::MakeIdKeyList(const MediaList& list, MediaIdKey* out) const {
    if (!out || list.empty())
        return false;
    for (size_t i = 0; i < list.size(); ++i) {
        out[i].mediaId = list[i].mediaId;
        out[i].mediaKey = list[i].mitParams.mediaKey;
    }
    return true;
}
