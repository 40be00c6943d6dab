// CMITEditor: reads and patches a ".mit" file (a whole MIT image on disk, often the MIT
// section of a ".med" extracted into a temporary file) in place. It remembers the media ids
// of the used slots as last loaded; every operation opens the file by path and closes it
// again before it returns. Failures are results (false or -1); nothing is thrown or shown.
#pragma once

#include "classlib/CString.h"
#include "mediadata/MitImage.h"

#include <cstdint>
#include <vector>

class CMITEditor {
public:
    CMITEditor() = default;
    explicit CMITEditor(const char* path) { SetPath(path); }
    CMITEditor(const CMITEditor&) = delete;
    CMITEditor& operator=(const CMITEditor&) = delete;
    virtual ~CMITEditor() = default;

    void SetPath(const char* path) { m_path = path ? path : ""; }
    const CString& GetPath() const { return m_path; }
    // The ids of the used slots, in slot order, host order.
    const std::vector<uint32_t>& GetMitIds() const { return m_ids; }

    // Reads the ids of the used slots; the number of them, or -1 (list empty) when the file
    // cannot be read or is not exactly one image long.
    virtual int LoadMitIds();
    // Recounts the used slots into the head and rewrites its checksum.
    virtual bool UpdateMitHeader();
    // The 64 head bytes as stored.
    virtual bool ReadMitHeader(MedHeadBlock* head);
    virtual bool WriteMitHeader(const MedHeadBlock* head);
    // The 1-based slot of the medium as last loaded, with its record as stored; -1 when the
    // medium is not listed or the read fails.
    virtual int ReadMitEntry(uint32_t mediaId, MedMediaRecord* record);
    // Writes a record into a 1-based slot: an existing one, or the one right after the list.
    // The head is left to UpdateMitHeader.
    virtual bool WriteMitEntry(int slot, const MedMediaRecord* record);

private:
    CString m_path;
    std::vector<uint32_t> m_ids;
};
