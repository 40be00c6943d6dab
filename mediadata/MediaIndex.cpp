/*
 * Reads a media index line by line into two maps with the same identifiers as keys, one for the
 * line's ordinal and one for its value, and turns them into entry flags. ReadMediaIndex has to run
 * first: on an object that has read nothing, lookups give -1 and ApplyMediaIndexState sets all
 * flags to 0.
 */
#include "mediadata/MediaIndex.h"

c_media_index::c_media_index() = default;

c_media_index::~c_media_index() = default;

int c_media_index::ParseMediaIndexLine(CString line, uint32_t& mediaId, int& value) {
    return ParseMediaIndexFields(line.GetString(), static_cast<size_t>(line.GetLength()), mediaId,
                                 value);
}

int c_media_index::ReadMediaIndex(const char* path, CFileException* error) {
    // Both maps start empty, so a second file read into the same object is not taken for
    // a list of duplicates.
    m_ordinals.RemoveAll();
    m_values.RemoveAll();
    CStdioFile file;
    CFileException openError;
    if (!path || !*path ||
        !file.Open(path, CFile::modeRead | CFile::shareExclusive | CFile::typeText, &openError)) {
        if (error) {
            // With a null or empty path Open is not called and the cause stays none, so badPath is
            // reported instead.
            error->m_cause = openError.m_cause != CFileException::none ? openError.m_cause
                                                                       : CFileException::badPath;
            error->m_lOsError = openError.m_lOsError;
            error->m_strFileName = path ? path : "";
        }
        return kMediaIndexCannotRead;
    }
    try {
        CString line;
        int ordinal = 1;
        while (file.ReadString(line)) {
            uint32_t mediaId = 0;
            int value = 0;
            int result = ParseMediaIndexLine(line, mediaId, value);
            if (result != kMediaIndexOk)
                return result;
            // Tested before storing, so the first line keeps its ordinal and value. Identifiers
            // compare as numbers: "0x0A" and "a" are both 10, and the second gives
            // kMediaIndexDuplicateId.
            int known;
            if (m_ordinals.Lookup(mediaId, known) || m_values.Lookup(mediaId, known))
                return kMediaIndexDuplicateId;
            m_ordinals.SetAt(mediaId, ordinal++);
            m_values.SetAt(mediaId, value);
        }
        file.Close();
    } catch (const CFileException& e) {
        file.Abort();
        if (error) {
            error->m_cause = e.m_cause;
            error->m_lOsError = e.m_lOsError;
            error->m_strFileName = e.m_strFileName.IsEmpty() ? CString(path) : e.m_strFileName;
        }
        return kMediaIndexCannotRead;
    }
    return kMediaIndexOk;
}

int c_media_index::GetMediaOrdinal(uint32_t mediaId) const {
    int ordinal;
    return m_ordinals.Lookup(mediaId, ordinal) ? ordinal : -1;
}

int c_media_index::GetMediaValue(uint32_t mediaId) const {
    int value;
    return m_values.Lookup(mediaId, value) ? value : -1;
}

int ApplyMediaIndexState(MediaList& list, const c_media_index* index) {
    if (!index)
        return 0;
    for (MediaEntry& entry : list) {
        // Listing is tested by ordinal, which starts at 1, because a listed value may itself be
        // -1. The flags are replaced, not combined with earlier bits.
        if (index->GetMediaOrdinal(entry.mediaId) < 0)
            entry.flags = 0;
        else
            entry.flags = index->GetMediaValue(entry.mediaId) == 1 ? 1 : 3;
    }
    return 1;
}
