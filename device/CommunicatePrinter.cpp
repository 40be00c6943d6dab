/*
 * Manages the connection to a printer and the search for printers through the library's table of
 * entry points. An address has to exist before an admin session can be opened, and both handles
 * belong to this object until Disconnect gives them up; each connect starts by doing so. The
 * searches build a key list, obtain a printer list from it, walk that list and dispose of both
 * before returning. The library's non-zero results are turned into the application's own codes
 * along the way.
 */
#include "device/CommunicatePrinter.h"

#include "classlib/Mbcs.h"
#include "base/ResultCodes.h"

#include <cstring>

namespace {

// The search-parameter record of a network port, in the layout the library takes.
uint32_t BuildSearchRecord(int portKind, const uint8_t* address, uint8_t* record) {
    // Two words in host byte order fill the first 8 bytes and the address follows at offset 8. For
    // IPv6 that makes 24 bytes written, so record must have room for them.
    const uint32_t words[2] = {kNdxSearchRecordWord0, kNdxSearchRecordWord1};
    std::memcpy(record, words, sizeof words);
    if (portKind == kPortKindIpv4) {
        std::memcpy(record + 8, address, 4);
        return kNdxSearchRecordIpv4Size;
    }
    // Our IPv6 groups are kept low byte first; the library wants them as written.
    for (int i = 0; i < 16; i += 2) {
        // Swaps the two bytes of each group: 0x2001, held as 01 20, goes out as 20 01.
        record[8 + i] = address[i + 1];
        record[8 + i + 1] = address[i];
    }
    return kNdxSearchRecordIpv6Size;
}

// The name the library wrote into a buffer of kNdxPrinterNameSize bytes, never read
// beyond it even when the library left no terminator.
CString ListedName(const char* buffer) {
    return CString(buffer, static_cast<int>(strnlen(buffer, kNdxPrinterNameSize)));
}

} // namespace

CCommunicatePrinter::CCommunicatePrinter()
    : m_address(nullptr), m_admin(nullptr), m_firmwareCheck(1) {
    // The result reaches no caller: without the library every operation fails on its own.
    if (m_library.LoadLibraryTable() == 0)
        Api().NDX_Initialize();
}

CCommunicatePrinter::CCommunicatePrinter(const NdxEntryPoints& table)
    : m_address(nullptr), m_admin(nullptr), m_firmwareCheck(1) {
    // The entry points may be called only after a binding that returned 0.
    if (m_library.BindEntryPoints(table) == 0)
        Api().NDX_Initialize();
}

CCommunicatePrinter::~CCommunicatePrinter() {
    // Handles first, then the library's termination, then the table: each step still needs what
    // the next one takes away. The qualified name shows that no override in a derived class is
    // reached from a destructor.
    CCommunicatePrinter::Disconnect();
    if (m_library.IsBound())
        Api().NDX_Terminate();
    m_library.ResetLibrary();
}

bool CCommunicatePrinter::Ready() const {
    return m_library.IsBound() && m_address && m_admin;
}

int CCommunicatePrinter::ConnectByAddress(const char* queueName) {
    if (!queueName)
        return kResultInvalidArgument;
    // Comes after the argument check, so a null name leaves the present connection as it was.
    Disconnect();
    m_printerName = queueName;
    if (!m_library.IsBound())
        return kResultPrinterRead;
    // The library gets a copy of its own: the stored name must not change under it.
    CString name(m_printerName);
    // Received in a local, so that m_address stays null when the library refuses.
    NdxAddress made = nullptr;
    if (Api().NDX_PrinterAddressCreate(0, name, 0, 0, &made) != 0)
        return kResultPrinterRead;
    m_address = made;
    return 0;
}

int CCommunicatePrinter::ConnectBySearch(const char* modelName, int portKind,
                                         const uint8_t* address, const char* printerName) {
    if (!printerName)
        return kResultInvalidArgument;
    Disconnect();
    // The address found belongs to this object from here on; Disconnect disposes of it. The name
    // is recorded only once there is an address.
    m_address = FindPrinterAddress(modelName, portKind, address, printerName);
    if (!m_address)
        return kResultPrinterRead;
    m_printerName = printerName;
    return 0;
}

// May be called repeatedly, since each handle is cleared once given up. A handle is only ever
// obtained through a bound library, so Api() needs no check here. The session is dropped even if
// the library reports that closing it failed.
void CCommunicatePrinter::Disconnect() {
    if (m_address) {
        Api().NDX_PrinterAddressDispose(m_address);
        m_address = nullptr;
    }
    if (m_admin) {
        Api().NDX_AdminClose(m_admin);
        m_admin = nullptr;
    }
    m_printerName.Empty();
}

int CCommunicatePrinter::OpenAdmin() {
    if (m_admin)
        return 2;
    if (!m_library.IsBound() || !m_address)
        return 0;
    NdxAdmin session = nullptr;
    if (Api().NDX_AdminOpen(&session, m_address, 0) != 0)
        return 0;
    m_admin = session;
    return 1;
}

int CCommunicatePrinter::CloseAdmin() {
    if (m_admin) {
        if (Api().NDX_AdminClose(m_admin) != 0)
            return 0;
        m_admin = nullptr;
    }
    return 1;
}

int CCommunicatePrinter::RenewAdmin() {
    CloseAdmin();
    // A close the library refused leaves a session that can no longer be used: it is
    // dropped all the same.
    m_admin = nullptr;
    // With m_admin cleared, OpenAdmin cannot answer 2 for the old session, so non-zero means a new
    // one was opened.
    return OpenAdmin() != 0 ? 1 : 0;
}

bool CCommunicatePrinter::HasAddress() {
    return m_address != nullptr;
}

bool CCommunicatePrinter::IsAdminOpen() {
    return m_admin != nullptr;
}

// On success the caller owns *printers and must dispose of it; on failure *printers is not
// written. Wrong arguments are reported even when no library is bound.
int CCommunicatePrinter::CreatePrinterList(int portKind, const uint8_t* address, NdxKeyList keys,
                                           NdxPrinterList* printers) {
    if ((portKind == kPortKindIpv4 || portKind == kPortKindIpv6) && !address)
        return kResultInvalidArgument;
    if (!printers)
        return kResultInvalidArgument;
    if (!m_library.IsBound())
        return kResultPrinterListNotMade;
    const char* portName = "";
    // Sized for the larger record, so it serves both network kinds. It lives on the stack and is
    // valid only for the duration of this call.
    uint8_t record[kNdxSearchRecordIpv6Size];
    const void* searchRecord = nullptr;
    if (portKind == kPortKindLocal) {
        portName = "Local";
    } else if (portKind == kPortKindIpv4) {
        portName = "TCPIP";
        BuildSearchRecord(portKind, address, record);
        searchRecord = record;
    } else if (portKind == kPortKindIpv6) {
        portName = "TCPIP_V6";
        BuildSearchRecord(portKind, address, record);
        searchRecord = record;
    }
    NdxPrinterList made = nullptr;
    if (Api().NDX_PrinterListCreate(portName, searchRecord, keys, &made) != 0)
        return kResultPrinterListNotMade;
    *printers = made;
    return 0;
}

NdxAddress CCommunicatePrinter::FindPrinterAddress(const char* modelName, int portKind,
                                                   const uint8_t* address,
                                                   const char* printerName) {
    if (!modelName || !printerName || !m_library.IsBound())
        return nullptr;
    const NdxEntryPoints& api = Api();
    NdxKeyList keys = nullptr;
    if (api.NDX_SearchKeyListCreate(&keys) != 0)
        return nullptr;
    NdxAddress found = nullptr;
    NdxPrinterList printers = nullptr;
    // The list is requested only if the key was accepted; otherwise printers stays null and the
    // clean-up below skips it.
    if (api.NDX_SearchKeyListAppend(keys, modelName) == 0 &&
        CreatePrinterList(portKind, address, keys, &printers) == 0) {
        const uint32_t count = api.NDX_PrinterListGetCount(printers);
        const size_t wantedLength = std::strlen(printerName);
        // Stops at the first match, so of several printers with the same name the first one listed
        // is returned.
        for (uint32_t i = 0; i < count && !found; ++i) {
            char name[kNdxPrinterNameSize] = {};
            NdxAddress candidate = nullptr;
            // An entry the library cannot deliver is passed over and the search goes on.
            if (api.NDX_PrinterListGetAddress(printers, i, name, &candidate) != 0)
                continue;
            // Whole strings compared byte for byte cannot split a double-byte character.
            CString listed = ListedName(name);
            // Comparing the lengths first keeps memcmp inside both strings and stops a name from
            // matching a longer one that merely begins with it. Every candidate that does not
            // match is disposed of at once; the match is kept for the caller.
            if (static_cast<size_t>(listed.GetLength()) == wantedLength &&
                std::memcmp(static_cast<const char*>(listed), printerName, wantedLength) == 0)
                found = candidate;
            else
                api.NDX_PrinterAddressDispose(candidate);
        }
    }
    // Reached whether or not a printer was found. The address returned is kept after both lists
    // are gone.
    api.NDX_SearchKeyListDispose(keys);
    if (printers)
        api.NDX_PrinterListDispose(printers);
    return found;
}

int CCommunicatePrinter::SearchPrinters(CStringArray keys, int portKind, const uint8_t* address,
                                        PrinterEntryList* printers) {
    if (!printers || keys.IsEmpty())
        return kResultInvalidArgument;
    if (!m_library.IsBound())
        return kResultPrinterListNotMade;
    const NdxEntryPoints& api = Api();
    NdxKeyList keyList = nullptr;
    if (api.NDX_SearchKeyListCreate(&keyList) != 0)
        return kResultPrinterListNotMade;
    int result = 0;
    // The first key the library refuses ends the search with 190, before a printer list is
    // requested.
    for (INT_PTR k = 0; k < keys.GetSize() && result == 0; ++k) {
        if (api.NDX_SearchKeyListAppend(keyList, keys[k]) != 0)
            result = 190;
    }
    NdxPrinterList list = nullptr;
    if (result == 0)
        result = CreatePrinterList(portKind, address, keyList, &list);
    if (result == 0) {
        // The caller's list is emptied only once the library has delivered its own, so any earlier
        // failure leaves the old entries in place.
        printers->RemoveAll();
        const uint32_t count = api.NDX_PrinterListGetCount(list);
        bool lastFailed = false;
        for (uint32_t i = 0; i < count; ++i) {
            char name[kNdxPrinterNameSize] = {};
            NdxAddress candidate = nullptr;
            // Overwritten in each round, so only the last entry decides the result. With three
            // printers, a failure at index 1 followed by a success at index 2 gives 0 and two
            // entries.
            lastFailed = api.NDX_PrinterListGetAddress(list, i, name, &candidate) != 0;
            if (lastFailed)
                continue;
            PrinterEntry entry;
            entry.name = ListedName(name);
            const char* text = entry.name;
            const size_t length = static_cast<size_t>(entry.name.GetLength());
            // The first matching key in the caller's order wins, so a longer key must stand before
            // a shorter one that it begins with. Without a match, modelName keeps its initial
            // value.
            for (INT_PTR k = 0; k < keys.GetSize(); ++k) {
                const CString& key = keys[k];
                if (mbcs::MatchesAt(text, length, 0, key, static_cast<size_t>(key.GetLength()))) {
                    entry.modelName = key;
                    break;
                }
            }
            entry.portKind = portKind;
            // The address cannot be null for the two network kinds here, because CreatePrinterList
            // has already refused that.
            if (portKind == kPortKindIpv4)
                std::memcpy(entry.ipv4, address, sizeof entry.ipv4);
            else if (portKind == kPortKindIpv6)
                std::memcpy(entry.ipv6, address, sizeof entry.ipv6);
            printers->Add(entry);
            // The entry carries names and address bytes but no library handle, so the candidate
            // can be given back at once.
            api.NDX_PrinterAddressDispose(candidate);
        }
        if (lastFailed)
            result = 190;
    }
    api.NDX_SearchKeyListDispose(keyList);
    if (list)
        api.NDX_PrinterListDispose(list);
    return result;
}
