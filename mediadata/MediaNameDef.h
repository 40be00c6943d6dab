// "MediaName.def", the media-name table of a printer model: for every medium its media names
// (from its CLIP data) and panel names (from its MIT entry) in the nine UI languages.
// c_medianame_def reads, holds, merges, compares and writes the table; the file's format is
// MediaNameDefFormat.h.
#pragma once

#include "classlib/CString.h"
#include "mediadata/MediaNameDefFormat.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// Record texts in host order. Setting cuts a text at kMediaNameTextMax units.
void SetMediaNameText(MediaNameRecord& record, int index, const wchar_t* text);
CStringW GetMediaNameText(const MediaNameRecord& record, int index);

class c_medianame_def {
public:
    // Bound on a "MediaName.def" that the reader takes in: 128 media of full-length names
    // take under 3 MiB, so anything near this is not a media-name table.
    static constexpr uint64_t kMaxFileBytes = 64ull << 20;

    c_medianame_def();
    explicit c_medianame_def(const char* path);
    virtual ~c_medianame_def();

    c_medianame_def(const c_medianame_def&) = delete;
    c_medianame_def& operator=(const c_medianame_def&) = delete;

    void SetPath(const char* path) { m_path = path ? path : ""; }
    const CString& GetPath() const { return m_path; }

    // Replaces the table with the file's records (complete records only: a record cut off
    // by the end of the file is dropped). False, the table unchanged, when the path is
    // empty, the file cannot be opened or read, or it exceeds kMaxFileBytes.
    bool ReadMediaNameDef();
    // Replaces the file with the table through a temporary file; false (the old file
    // intact) when the path is empty or the file cannot be written or replaced.
    bool WriteMediaNameDef() const;

    // Takes the records out of "MediaName.def" bytes, replacing the table. Never reads
    // outside the span.
    void ParseMediaNameDef(const void* data, size_t size);
    // The file's bytes for the table, in ascending identifier order.
    // A TAB or LF inside a name would break the record apart, so it goes out as a blank;
    // a text holds at most kMediaNameTextMax units.
    std::vector<uint8_t> BuildMediaNameDef() const;

    // Names of the medium for UI language 1..9 (any other gives the English texts),
    // converted with the language's code pages. False, outputs untouched, when the
    // identifier has no record; an output changes only when its conversion succeeds.
    bool GetMediaNames(uint16_t mediaId, int language, CString& mediaName,
                       CString& panelName) const;

    // Stores a copy under the identifier its text 0 names, replacing an earlier record.
    void StoreMediaNameRecord(const MediaNameRecord& record);
    // Adds or replaces every record of the other table; records only here stay.
    void MergeMediaNameMap(const c_medianame_def& other);
    bool IsSameMediaNameMap(const c_medianame_def& other) const;
    bool IsDifferent(const c_medianame_def& other) const { return !IsSameMediaNameMap(other); }

    // Removes one medium's names; false when it had none.
    bool RemoveMediaName(uint16_t mediaId);
    void RemoveAll() { m_records.clear(); }

    size_t GetCount() const { return m_records.size(); }
    // The record of the identifier, or null.
    const MediaNameRecord* FindRecord(uint16_t mediaId) const;
    const MediaNameMap& GetRecords() const { return m_records; }

private:
    CString m_path;
    MediaNameMap m_records;
};
