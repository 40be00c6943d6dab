/*
 * Patches a MIT image file in place, either its head or one record at a time. LoadMitIds comes
 * first, because ReadMitEntry and WriteMitEntry find their slots through the id list it fills;
 * SetPath does not refresh that list. WriteMitEntry keeps the list in step with the file but
 * leaves the head's counts and checksum alone, so a series of writes ends with UpdateMitHeader.
 * File exceptions are caught here and become false or -1.
 */
#include "mediadata/MitEditor.h"

#include "classlib/CFile.h"
#include "base/ByteReader.h"

namespace {

// Reads exactly count bytes at offset; false on a short read. Throws what CFile throws.
bool ReadExactly(CFile& file, ULONGLONG offset, void* buffer, UINT count) {
    file.Seek(static_cast<LONGLONG>(offset), CFile::begin);
    return file.Read(buffer, count) == count;
}

// Writes count bytes at offset into the existing file, opened alone and neither created nor
// truncated, so a missing file stays missing and the rest of the image stays as it is.
bool WriteInPlace(const char* path, ULONGLONG offset, const void* data, UINT count) {
    CFile file;
    try {
        if (!file.Open(path, CFile::modeWrite | CFile::shareExclusive))
            return false;
        file.Seek(static_cast<LONGLONG>(offset), CFile::begin);
        file.Write(data, count);
        file.Close();
        return true;
    } catch (const CFileException&) {
        file.Abort();
        return false;
    }
}

} // namespace

int CMITEditor::LoadMitIds() {
    // Cleared before the file is opened, so the early returns below also leave an empty list
    // rather than the ids of an earlier load.
    m_ids.clear();
    CFile file;
    try {
        if (!file.Open(m_path, CFile::modeRead | CFile::shareDenyWrite))
            return -1;
        // A longer file is refused as well as a shorter one.
        if (file.GetLength() != MitImage::kSize) {
            file.Close();
            return -1;
        }
        std::vector<uint8_t> image(MitImage::kSize);
        bool whole = ReadExactly(file, 0, image.data(), static_cast<UINT>(image.size()));
        file.Close();
        if (!whole || !ListMitIds(image.data(), image.size(), m_ids)) {
            m_ids.clear();
            return -1;
        }
        // An image without used slots gives 0, which differs from the -1 of a failure.
        return static_cast<int>(m_ids.size());
    } catch (const CFileException&) {
        file.Abort();
        m_ids.clear();
        return -1;
    }
}

// Reads the whole image, since the counts and checksum depend on all slots, but writes back only
// the head. The file is closed after reading because WriteInPlace opens it again for exclusive
// use.
bool CMITEditor::UpdateMitHeader() {
    std::vector<uint8_t> image(MitImage::kSize);
    CFile file;
    try {
        if (!file.Open(m_path, CFile::modeRead | CFile::shareDenyWrite))
            return false;
        bool whole = ReadExactly(file, 0, image.data(), static_cast<UINT>(image.size()));
        file.Close();
        if (!whole)
            return false;
    } catch (const CFileException&) {
        file.Abort();
        return false;
    }
    MedHeadBlock head;
    if (!RecountMitHead(image.data(), image.size(), head))
        return false;
    return WriteInPlace(m_path, 0, head.bytes, sizeof head.bytes);
}

bool CMITEditor::ReadMitHeader(MedHeadBlock* head) {
    if (!head)
        return false;
    CFile file;
    try {
        if (!file.Open(m_path, CFile::modeRead | CFile::shareDenyWrite))
            return false;
        // Read into a local block first, so the caller's head changes only when all its bytes have
        // arrived.
        MedHeadBlock read;
        bool whole = ReadExactly(file, 0, read.bytes, sizeof read.bytes);
        file.Close();
        if (whole)
            *head = read;
        return whole;
    } catch (const CFileException&) {
        file.Abort();
        return false;
    }
}

// Stores the bytes as given: neither the counts nor the checksum are worked out here.
bool CMITEditor::WriteMitHeader(const MedHeadBlock* head) {
    if (!head)
        return false;
    return WriteInPlace(m_path, 0, head->bytes, sizeof head->bytes);
}

int CMITEditor::ReadMitEntry(uint32_t mediaId, MedMediaRecord* record) {
    if (!record)
        return -1;
    // The position in the list is also the slot index, because ListMitIds takes the slots from the
    // front without gaps. The third id lies at index 2 and is returned as slot 3. If an id occurs
    // twice, the first one is found.
    size_t index = 0;
    while (index < m_ids.size() && m_ids[index] != mediaId)
        ++index;
    if (index == m_ids.size() || index >= MitImage::kSlotCount)
        return -1;
    CFile file;
    try {
        if (!file.Open(m_path, CFile::modeRead | CFile::shareDenyWrite))
            return -1;
        MedMediaRecord read;
        bool whole = ReadExactly(file, MitImage::SlotOffset(index), read.bytes, sizeof read.bytes);
        file.Close();
        if (!whole)
            return -1;
        *record = read;
        return static_cast<int>(index) + 1;
    } catch (const CFileException&) {
        file.Abort();
        return -1;
    }
}

// With 5 ids loaded, slots 1 to 6 are accepted. Slot 7 is refused, as it would leave an empty slot
// before it, where ListMitIds stops, and the new record would not be listed.
bool CMITEditor::WriteMitEntry(int slot, const MedMediaRecord* record) {
    if (!record || slot < 1)
        return false;
    // A head may count at most 127 used slots: a record in slot 128 would make an image that
    // the head check refuses, so the last slot stays free.
    if (static_cast<size_t>(slot) > m_ids.size() + 1 ||
        static_cast<unsigned>(slot) > MitImage::kMaxMediaCount)
        return false;
    size_t index = static_cast<size_t>(slot) - 1;
    // The file is written before the list changes, so a failed write leaves the remembered ids as
    // they were.
    if (!WriteInPlace(m_path, MitImage::SlotOffset(index), record->bytes, sizeof record->bytes))
        return false;
    // The record is in stored form, so its id is read as big-endian to match the host-order ids in
    // the list.
    uint32_t id = LoadU32BE(record->bytes + MedMediaRecord::kMediaId);
    // A slot just past the list makes it grow by one; any other accepted slot replaces the id at
    // its place.
    if (index == m_ids.size())
        m_ids.push_back(id);
    else
        m_ids[index] = id;
    return true;
}
