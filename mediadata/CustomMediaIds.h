// Custom media identifiers: a user medium is known by a 16-bit identifier from 0xFF00 to
// 0xFFFD and by its 16-byte key. When a model's user media meet a printer's, or a new user
// medium is added, the identifiers are settled here: the printer's identifier wins for every
// key the printer holds, other colliding media move to the lowest free custom identifier, and
// the requested medium gets the identifier that fits it.
#pragma once

#include "mediadata/MediaEntry.h"

#include <cstdint>
#include <map>
#include <vector>

#pragma pack(push, 1)
// The element of the lists exchanged with the allocator.
struct MediaIdKey {
    uint32_t mediaId;
    MediaKey mediaKey;
};
#pragma pack(pop)
static_assert(sizeof(MediaIdKey) == 20, "MediaIdKey is 20 bytes");

constexpr uint32_t kFirstCustomMediaId = 0xFF00;
constexpr uint32_t kLastCustomMediaId = 0xFFFD; // 0xFFFE and 0xFFFF are never handed out
constexpr int kCustomMediaIdCount = 254;

inline bool IsCustomMediaId(uint32_t id) {
    return id >= kFirstCustomMediaId && id <= kLastCustomMediaId;
}

struct CustomIdSlot {
    uint32_t id;  // kFirstCustomMediaId + slot number
    uint8_t used; // 1 when the identifier is taken
};

// False when two records at different positions share an identifier or a key.
bool CheckUniqueIdsAndKeys(const MediaIdKey* list, int count);

// The state of one reconciliation; construct one for each call.
class MediaIdAllocator {
public:
    MediaIdAllocator() = default;

    MediaIdAllocator(const MediaIdAllocator&) = delete;
    MediaIdAllocator& operator=(const MediaIdAllocator&) = delete;

    // Reconciles modelList (countA records, the model's user media) with printerList
    // (countB, the printer's) and numbers request. On success modelList is overwritten in
    // place with the same records in the same order, only identifiers changed, and the
    // result is the identifier chosen for request when its identifier is 0 or custom, else
    // request's identifier unchanged. 0 on failure, with modelList untouched: more than 254
    // records on a side, a repeated identifier or key on one side, a key the printer holds
    // under another identifier, no free custom identifier when one is needed, or no memory.
    uint32_t AssignCustomMediaIds(MediaIdKey* modelList, int countA, const MediaIdKey* printerList,
                                  int countB, const MediaIdKey& request);

private:
    bool Reconcile();
    bool NumberRequest(uint32_t& chosen);
    // Takes the lowest free slot; false when every identifier is taken.
    bool TakeLowestFree(uint32_t& id);
    const MediaKey* KeyOf(uint32_t id) const;
    const uint32_t* IdOf(const MediaKey& key) const;

    std::vector<MediaIdKey> m_modelList;
    std::vector<MediaIdKey> m_printerList;
    MediaIdKey m_request{};
    int32_t m_countA = 0;
    int32_t m_countB = 0;
    std::vector<CustomIdSlot> m_slots;
    // Every pairing of identifier and key known so far, by identifier ascending.
    std::map<uint32_t, MediaKey> m_idMap;
};
