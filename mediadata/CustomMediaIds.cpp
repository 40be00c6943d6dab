/*
 * Gives custom identifiers to a model's user media and to one requested medium so that they agree
 * with a printer's list. AssignCustomMediaIds checks and copies both lists, marks the identifiers
 * in use in m_slots and seeds m_idMap with the printer's pairings. Reconcile then adds the model's
 * pairings to that map, and NumberRequest, which must run after it, reads the finished map. The
 * caller's list is written only at the very end.
 */
#include "mediadata/CustomMediaIds.h"

#include <algorithm>
#include <new>

bool CheckUniqueIdsAndKeys(const MediaIdKey* list, int count) {
    if (count <= 0)
        return true;
    if (!list)
        return false;
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (list[i].mediaId == list[j].mediaId || list[i].mediaKey == list[j].mediaKey)
                return false;
        }
    }
    return true;
}

const MediaKey* MediaIdAllocator::KeyOf(uint32_t id) const {
    auto it = m_idMap.find(id);
    return it == m_idMap.end() ? nullptr : &it->second;
}

const uint32_t* MediaIdAllocator::IdOf(const MediaKey& key) const {
    // In ascending identifier order: the lowest identifier holding the key wins.
    for (const auto& pairing : m_idMap) {
        if (pairing.second == key)
            return &pairing.first;
    }
    return nullptr;
}

bool MediaIdAllocator::TakeLowestFree(uint32_t& id) {
    // Slots stand in ascending identifier order, so the first unused one is the lowest.
    for (CustomIdSlot& slot : m_slots) {
        if (!slot.used) {
            slot.used = 1;
            id = slot.id;
            return true;
        }
    }
    return false;
}

bool MediaIdAllocator::Reconcile() {
    auto printerHas = [this](uint32_t id) {
        return std::any_of(m_printerList.begin(), m_printerList.end(),
                           [id](const MediaIdKey& b) { return b.mediaId == id; });
    };
    // The printer's identifier wins for every key it holds. The identifier given up is free
    // again unless the printer uses it itself.
    for (MediaIdKey& a : m_modelList) {
        // The map holds only the printer's pairings during this pass, so a hit is the printer's
        // identifier. Example: key K is 0xFF03 in the model and 0xFF01 at the printer; the record
        // becomes 0xFF01, and slot 3 is freed if the printer does not use 0xFF03.
        const uint32_t* printerId = IdOf(a.mediaKey);
        if (!printerId)
            continue;
        if (IsCustomMediaId(a.mediaId) && !printerHas(a.mediaId))
            m_slots[a.mediaId - kFirstCustomMediaId].used = 0;
        a.mediaId = *printerId;
    }
    // An identifier that names another medium moves to the lowest free one.
    for (MediaIdKey& a : m_modelList) {
        const MediaKey* known = KeyOf(a.mediaId);
        if (!known || *known == a.mediaKey)
            continue;
        uint32_t id;
        if (!TakeLowestFree(id))
            return false;
        a.mediaId = id;
        // Recorded at once, so the next pass finds this record as known.
        m_idMap[id] = a.mediaKey;
    }
    // The rest keep their identifiers, unless their key is known under another one.
    for (const MediaIdKey& a : m_modelList) {
        if (KeyOf(a.mediaId))
            continue;
        if (IdOf(a.mediaKey))
            return false;
        m_idMap[a.mediaId] = a.mediaKey;
    }
    for (const MediaIdKey& a : m_modelList) {
        const MediaKey* known = KeyOf(a.mediaId);
        if (known && *known != a.mediaKey)
            return false;
    }
    return CheckUniqueIdsAndKeys(m_modelList.data(), m_countA);
}

// Tries in order: the pairing already known, the key under another identifier, the request's own
// identifier if unclaimed, the lowest free one. A request for 0xFF05 with an unknown key keeps
// 0xFF05 unless another medium holds it.
bool MediaIdAllocator::NumberRequest(uint32_t& chosen) {
    const MediaKey* known = KeyOf(m_request.mediaId);
    if (known && *known == m_request.mediaKey) {
        chosen = m_request.mediaId;
        return true;
    }
    if (const uint32_t* id = IdOf(m_request.mediaKey)) {
        chosen = *id;
        return true;
    }
    if (!known && IsCustomMediaId(m_request.mediaId)) {
        chosen = m_request.mediaId;
        return true;
    }
    // Taken by another medium, 0 (not yet numbered) or outside the custom range.
    return TakeLowestFree(chosen);
}

uint32_t MediaIdAllocator::AssignCustomMediaIds(MediaIdKey* modelList, int countA,
                                                const MediaIdKey* printerList, int countB,
                                                const MediaIdKey& request) {
    const bool requestIsCustom = request.mediaId == 0 || IsCustomMediaId(request.mediaId);
    if (countA < 0 || countB < 0 || countA > kCustomMediaIdCount || countB > kCustomMediaIdCount ||
        (countA > 0 && !modelList) || (countB > 0 && !printerList))
        return 0;
    if (!CheckUniqueIdsAndKeys(modelList, countA) || !CheckUniqueIdsAndKeys(printerList, countB))
        return 0;
    uint32_t chosen = 0;
    try {
        m_modelList.assign(modelList, modelList + countA);
        m_printerList.assign(printerList, printerList + countB);
        m_request = request;
        m_countA = countA;
        m_countB = countB;
        m_slots.resize(kCustomMediaIdCount);
        for (int i = 0; i < kCustomMediaIdCount; ++i)
            m_slots[i] = CustomIdSlot{kFirstCustomMediaId + static_cast<uint32_t>(i), 0};
        m_idMap.clear();
        for (const MediaIdKey& b : m_printerList)
            m_idMap[b.mediaId] = b.mediaKey;
        // Both sides are marked before anything moves, so TakeLowestFree cannot hand out an
        // identifier that a record still to be processed holds. The slot index is the identifier
        // minus 0xFF00: 0xFF10 is slot 16.
        for (const std::vector<MediaIdKey>* side : {&m_modelList, &m_printerList}) {
            for (const MediaIdKey& r : *side) {
                if (IsCustomMediaId(r.mediaId))
                    m_slots[r.mediaId - kFirstCustomMediaId].used = 1;
            }
        }
        if (!Reconcile() || !NumberRequest(chosen))
            return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Only identifiers changed and the order was kept, so records go back position by position;
    // every failure has returned before this point.
    std::copy(m_modelList.begin(), m_modelList.end(), modelList);
    return requestIsCustom ? chosen : request.mediaId;
}
