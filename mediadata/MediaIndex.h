// The media index of a media package: a comma-separated text file, one line per medium
// ("name,identifier in hex,value"). c_media_index reads it; ApplyMediaIndexState marks the
// entries of a media list by whether the index lists them and with which value.
#pragma once

#include "classlib/CFile.h"
#include "classlib/CString.h"
#include "classlib/Collections.h"
#include "mediadata/MediaEntry.h"
#include "mediadata/MediaIndexLine.h"

#include <cstdint>

class c_media_index {
public:
    c_media_index();
    virtual ~c_media_index();

    c_media_index(const c_media_index&) = delete;
    c_media_index& operator=(const c_media_index&) = delete;

    // Reads the index file into this object, one MediaIndexResult. On a file error the
    // cause, system error and file name go into *error when given. Reading stops at the
    // first bad line; the lines before it stay stored.
    int ReadMediaIndex(const char* path, CFileException* error = nullptr);

    // Ordinal (1 for the first line) and value of a listed identifier; -1 when unlisted.
    int GetMediaOrdinal(uint32_t mediaId) const;
    int GetMediaValue(uint32_t mediaId) const;

    INT_PTR GetCount() const { return m_ordinals.GetCount(); }

    // The result of one line (kMediaIndexOk when it is well formed) with its identifier
    // and value.
    static int ParseMediaIndexLine(CString line, uint32_t& mediaId, int& value);

private:
    CMap<uint32_t, uint32_t, int, int> m_ordinals{10};
    CMap<uint32_t, uint32_t, int, int> m_values{10};
};

// Sets each entry's flags from the index: 0 unlisted, 1 listed with value 1, 3 listed with
// another value. Without an index nothing changes and the result is 0; else 1.
int ApplyMediaIndexState(MediaList& list, const c_media_index* index);
