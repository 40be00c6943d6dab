#include "mediadata/MediaNameDef.h"

#include "classlib/CFile.h"
#include "base/ByteReader.h"
#include "base/CodeTables.h"
#include "base/FileReplace.h"

#include <cstring>
#include <cwchar>
#include <memory>

namespace {

constexpr uint16_t kTab = 0x0009;
constexpr uint16_t kLineFeed = 0x000A;
constexpr uint16_t kBlank = 0x0020;

// A unit as it stands in a record (big-endian bytes) and back.
uint16_t ToStored(uint16_t unit) {
    uint16_t stored;
    uint8_t bytes[2];
    StoreU16BE(bytes, unit);
    std::memcpy(&stored, bytes, 2);
    return stored;
}
uint16_t FromStored(uint16_t stored) {
    uint8_t bytes[2];
    std::memcpy(bytes, &stored, 2);
    return LoadU16BE(bytes);
}

// Length of a stored text: up to its NUL, never beyond the text's room.
int StoredLength(const uint16_t* text) {
    int n = 0;
    while (n < kMediaNameTextMax && text[n])
        ++n;
    return n;
}

void AppendUnit(std::vector<uint8_t>& out, uint16_t unit) {
    out.push_back(static_cast<uint8_t>(unit >> 8));
    out.push_back(static_cast<uint8_t>(unit));
}

// Text 0 can be written as it stands only when it is the six units the reader takes as
// the identifier, with no TAB or LF that would shift the fields after it.
bool IsWritableIdentifier(const uint16_t* text) {
    if (StoredLength(text) != kMediaNameIdTextUnits)
        return false;
    for (int i = 0; i < kMediaNameIdTextUnits; ++i) {
        uint16_t unit = FromStored(text[i]);
        if (unit == kTab || unit == kLineFeed)
            return false;
    }
    return true;
}

bool ConvertToMultiByte(const CStringW& text, int codePage, CString& out) {
    int size = WideCharToMultiByte(static_cast<UINT>(codePage), 0, text.GetString(), -1, nullptr, 0,
                                   nullptr, nullptr);
    if (size <= 0)
        return false;
    CString converted;
    char* buffer = converted.GetBuffer(size);
    int written = WideCharToMultiByte(static_cast<UINT>(codePage), 0, text.GetString(), -1, buffer,
                                      size, nullptr, nullptr);
    if (written <= 0) {
        converted.ReleaseBuffer(0);
        return false;
    }
    converted.ReleaseBuffer(written - 1);
    out = converted;
    return true;
}

} // namespace

void ClearMediaNameRecord(MediaNameRecord& record) {
    std::memset(&record, 0, sizeof record);
}

void SetMediaNameText(MediaNameRecord& record, int index, const wchar_t* text) {
    if (index < 0 || index >= kMediaNameTextCount)
        return;
    uint16_t* target = record.texts[index];
    std::memset(target, 0, sizeof record.texts[index]);
    for (int i = 0; text && text[i] && i < kMediaNameTextMax; ++i)
        target[i] = ToStored(static_cast<uint16_t>(text[i]));
}

CStringW GetMediaNameText(const MediaNameRecord& record, int index) {
    if (index < 0 || index >= kMediaNameTextCount)
        return CStringW();
    const uint16_t* stored = record.texts[index];
    int length = StoredLength(stored);
    std::wstring text(static_cast<size_t>(length), L'\0');
    for (int i = 0; i < length; ++i)
        text[static_cast<size_t>(i)] = static_cast<wchar_t>(FromStored(stored[i]));
    return CStringW(text.c_str(), length);
}

void SetMediaNameIdentifier(MediaNameRecord& record, uint16_t mediaId) {
    wchar_t text[8];
    swprintf(text, 8, L"0x%04x", static_cast<unsigned>(mediaId));
    SetMediaNameText(record, 0, text);
}

uint16_t ParseMediaNameIdentifier(const MediaNameRecord& record) {
    CStringW text = GetMediaNameText(record, 0);
    return static_cast<uint16_t>(std::wcstoul(text.GetString(), nullptr, 16));
}

c_medianame_def::c_medianame_def() = default;

c_medianame_def::c_medianame_def(const char* path) : m_path(path ? path : "") {}

c_medianame_def::~c_medianame_def() = default;

bool c_medianame_def::ReadMediaNameDef() {
    if (m_path.IsEmpty())
        return false;
    CFile file;
    if (!file.Open(m_path, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    std::vector<uint8_t> bytes;
    try {
        ULONGLONG length = file.GetLength();
        if (length > kMaxFileBytes)
            return false;
        bytes.resize(static_cast<size_t>(length));
        size_t got = 0;
        while (got < bytes.size()) {
            UINT n = file.Read(bytes.data() + got, static_cast<UINT>(bytes.size() - got));
            if (n == 0)
                break;
            got += n;
        }
        // A file that shrank while it was read is taken as far as it went.
        bytes.resize(got);
        file.Close();
    } catch (const CFileException&) {
        file.Abort();
        return false;
    }
    ParseMediaNameDef(bytes.data(), bytes.size());
    return true;
}

void c_medianame_def::ParseMediaNameDef(const void* data, size_t size) {
    m_records.clear();
    ByteReader reader(data, size);
    auto record = std::make_unique<MediaNameRecord>();
    for (;;) {
        ClearMediaNameRecord(*record);
        if (!reader.Holds(reader.Position(), 2 * kMediaNameIdTextUnits))
            break;
        reader.ReadBytes(record->texts[0], 2 * kMediaNameIdTextUnits);

        // Field 0 is the rest of the identifier's field (ignored), 1..18 the names, 19
        // whatever follows an 19th TAB (ignored).
        int field = 0;
        int length[kMediaNameTextCount] = {};
        bool ended[kMediaNameTextCount] = {};
        bool complete = false;
        uint16_t unit;
        while (reader.ReadU16BE(unit)) {
            if (unit == kLineFeed) {
                complete = true;
                break;
            }
            if (unit == kTab) {
                if (field < kMediaNameTextCount)
                    ++field;
                continue;
            }
            if (field < 1 || field >= kMediaNameTextCount || ended[field])
                continue;
            if (unit == 0) {
                // The text ends at a NUL, as everything that reads it sees it.
                ended[field] = true;
            } else if (length[field] < kMediaNameTextMax) {
                // Longer texts are cut to the room of the field.
                record->texts[field][length[field]++] = ToStored(unit);
            }
        }
        if (!complete)
            break; // a record cut off by the end of the data is dropped
        StoreMediaNameRecord(*record);
    }
}

std::vector<uint8_t> c_medianame_def::BuildMediaNameDef() const {
    std::vector<uint8_t> out;
    for (const auto& [mediaId, record] : m_records) {
        if (IsWritableIdentifier(record.texts[0])) {
            for (int i = 0; i < kMediaNameIdTextUnits; ++i)
                AppendUnit(out, FromStored(record.texts[0][i]));
        } else {
            auto fresh = std::make_unique<MediaNameRecord>();
            ClearMediaNameRecord(*fresh);
            SetMediaNameIdentifier(*fresh, mediaId);
            for (int i = 0; i < kMediaNameIdTextUnits; ++i)
                AppendUnit(out, FromStored(fresh->texts[0][i]));
        }
        AppendUnit(out, kTab);
        for (int t = 1; t < kMediaNameTextCount; ++t) {
            const uint16_t* text = record.texts[t];
            int length = StoredLength(text);
            for (int i = 0; i < length; ++i) {
                uint16_t unit = FromStored(text[i]);
                AppendUnit(out, unit == kTab || unit == kLineFeed ? kBlank : unit);
            }
            AppendUnit(out, kTab);
        }
        AppendUnit(out, kLineFeed);
    }
    return out;
}

bool c_medianame_def::WriteMediaNameDef() const {
    if (m_path.IsEmpty())
        return false;
    std::vector<uint8_t> bytes = BuildMediaNameDef();
    return ReplaceFileContent(m_path, bytes.data(), bytes.size());
}

bool c_medianame_def::GetMediaNames(uint16_t mediaId, int language, CString& mediaName,
                                    CString& panelName) const {
    const MediaNameRecord* record = FindRecord(mediaId);
    if (!record)
        return false;
    const bool known = language >= 1 && language <= 9;
    const int mediaIndex = MediaNameTextIndex(known ? language : 2);
    const int panelIndex = PanelNameTextIndex(known ? language : 2);
    // Outside 1..9 the code-page lookups give 0, the system's ANSI code page.
    ConvertToMultiByte(GetMediaNameText(*record, mediaIndex), GetLanguageCodePage(language),
                       mediaName);
    ConvertToMultiByte(GetMediaNameText(*record, panelIndex), GetLanguageCodePage2(language),
                       panelName);
    return true;
}

void c_medianame_def::StoreMediaNameRecord(const MediaNameRecord& record) {
    m_records[ParseMediaNameIdentifier(record)] = record;
}

void c_medianame_def::MergeMediaNameMap(const c_medianame_def& other) {
    if (&other == this)
        return;
    for (const auto& [mediaId, record] : other.m_records)
        m_records[mediaId] = record;
}

bool c_medianame_def::IsSameMediaNameMap(const c_medianame_def& other) const {
    if (m_records.size() != other.m_records.size())
        return false;
    for (auto a = m_records.begin(), b = other.m_records.begin(); a != m_records.end(); ++a, ++b) {
        if (a->first != b->first ||
            std::memcmp(&a->second, &b->second, sizeof(MediaNameRecord)) != 0)
            return false;
    }
    return true;
}

bool c_medianame_def::RemoveMediaName(uint16_t mediaId) {
    return m_records.erase(mediaId) != 0;
}

const MediaNameRecord* c_medianame_def::FindRecord(uint16_t mediaId) const {
    auto it = m_records.find(mediaId);
    return it == m_records.end() ? nullptr : &it->second;
}
