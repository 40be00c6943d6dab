/*
 * Keeps a table of media-name records in memory and moves it to and from a file, wide text and
 * code-page strings. A read collects the whole file in a buffer before the parser replaces the
 * table, and a write builds the complete bytes before the old file is touched. The records hold
 * their texts in the file's byte order, so the two text helpers convert units on the way in and
 * out. Merging, comparing and look-up work on one map ordered by identifier, and comparing relies
 * on the unused tail of a text being zero.
 */
#include "mediadata/MediaNameDef.h"

#include "classlib/CFile.h"
#include "base/CodeTables.h"
#include "base/FileReplace.h"

#include <cstring>
#include <string>

namespace {

// Converts in two passes, one to learn the size and one to fill the buffer. The source length of
// -1 makes both counts include the closing NUL. The result goes to out only at the end, so a
// failure in either pass leaves the caller's string as it was.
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
    // The count includes the NUL, which must not become part of the string: "AB" gives 3 bytes
    // written and a length of 2.
    converted.ReleaseBuffer(written - 1);
    out = converted;
    return true;
}

} // namespace

void SetMediaNameText(MediaNameRecord& record, int index, const wchar_t* text) {
    if (index < 0 || index >= kMediaNameTextCount)
        return;
    uint16_t* target = record.texts[index];
    // The whole buffer is cleared, not just the first unit. Otherwise a short name set over a
    // longer one would leave old units behind its NUL, and IsSameMediaNameMap would see a
    // difference between equal texts.
    std::memset(target, 0, sizeof record.texts[index]);
    // A null text leaves the field empty. The loop stops after 519 units, so the last of the 520
    // stays zero as the terminator.
    for (int i = 0; text && text[i] && i < kMediaNameTextMax; ++i)
        target[i] = ToStoredMediaNameUnit(static_cast<uint16_t>(text[i]));
}

CStringW GetMediaNameText(const MediaNameRecord& record, int index) {
    if (index < 0 || index >= kMediaNameTextCount)
        return CStringW();
    const uint16_t* stored = record.texts[index];
    int length = StoredMediaNameLength(stored);
    std::wstring text(static_cast<size_t>(length), L'\0');
    for (int i = 0; i < length; ++i)
        text[static_cast<size_t>(i)] = static_cast<wchar_t>(FromStoredMediaNameUnit(stored[i]));
    return CStringW(text.c_str(), length);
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
        // The size is checked before the buffer is allocated, so an oversized file costs no
        // memory. A file of exactly kMaxFileBytes still passes.
        if (length > kMaxFileBytes)
            return false;
        bytes.resize(static_cast<size_t>(length));
        size_t got = 0;
        // One Read may deliver less than was asked for, so the loop goes on until the buffer is
        // full or a read gives 0 bytes.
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
    // Parsing clears the old records, so it comes after the last step that can fail.
    ParseMediaNameDef(bytes.data(), bytes.size());
    return true;
}

void c_medianame_def::ParseMediaNameDef(const void* data, size_t size) {
    ParseMediaNameDefRecords(data, size, m_records);
}

std::vector<uint8_t> c_medianame_def::BuildMediaNameDef() const {
    return BuildMediaNameDefRecords(m_records);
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
    // Language 3 uses texts 3 and 12; language 0 or 12 falls back to texts 2 and 11. The code-page
    // look-ups below still get the language as passed in.
    const bool known = language >= 1 && language <= 9;
    const int mediaIndex = MediaNameTextIndex(known ? language : 2);
    const int panelIndex = PanelNameTextIndex(known ? language : 2);
    // Outside 1..9 the code-page lookups give 0, the system's ANSI code page.
    ConvertToMultiByte(GetMediaNameText(*record, mediaIndex), GetLanguageCodePage(language),
                       mediaName);
    ConvertToMultiByte(GetMediaNameText(*record, panelIndex), GetLanguageCodePage2(language),
                       panelName);
    // True means that the record exists; the results of the two conversions are not part of it.
    return true;
}

void c_medianame_def::StoreMediaNameRecord(const MediaNameRecord& record) {
    // The key is taken from the record's own text 0. Records whose text 0 yields no number share
    // key 0, so the last one stored stays.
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
    // Both maps run in ascending key order and have the same size, so one step on each side pairs
    // the records and b cannot pass its end.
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
    // The pointer leads into the map. It survives the insertion of other records, but not the
    // removal of this one, RemoveAll or a new parse.
    return it == m_records.end() ? nullptr : &it->second;
}
