/*
 * Keeps text keys mapped to untyped heap pointers and lets the key alone decide how a value is
 * made, read and freed. One table pairs the structured keys with their kinds, and a key outside it
 * counts as a raw block. Setters for numbers, texts and blocks all end in SetParam, which stores
 * the pointer and then releases the one it displaced. A pointer obtained from a getter stays the
 * map's and dies when its key is replaced, removed or cleared.
 */
#include "app/ParamMap.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A new structured kind needs a row in the table below and its own case in both NewStructuredValue
// and DestroyValue.
struct StructuredKey {
    const char* key;
    ParamValueKind kind;
};

// In the order CreateStructuredParams makes them.
const StructuredKey kStructuredKeys[] = {
    {kParamDeleteMiniMed, kParamStringList},
    {kParamImportFile, kParamStringList},
    {kParamSelectedMedia, kParamMediaList},
    {kParamFileInArcv, kParamArchiveItems},
};

void* NewStructuredValue(ParamValueKind kind) {
    switch (kind) {
    case kParamStringList:
        return new (std::nothrow) ParamStringList;
    case kParamMediaList:
        return new (std::nothrow) MediaList;
    case kParamArchiveItems:
        return new (std::nothrow) ArchiveItemList;
    case kParamRawBlock:
        break;
    }
    return nullptr;
}

} // namespace

ParamValueKind ParamKindOfKey(const char* key) {
    if (key) {
        for (const StructuredKey& s : kStructuredKeys) {
            if (std::strcmp(s.key, key) == 0)
                return s.kind;
        }
    }
    return kParamRawBlock;
}

ParamMap::ParamMap() : CMapStringToPtr(10) {
    CreateStructuredParams();
}

ParamMap::~ParamMap() {
    // Virtual dispatch ends at this class here, so a derived map with its own DestroyValue must
    // call FreeParams in its own destructor.
    FreeParams();
}

int ParamMap::CreateStructuredParams() {
    FreeParams();
    for (const StructuredKey& s : kStructuredKeys) {
        void* value = NewStructuredValue(s.kind);
        if (!value)
            return 0;
        if (!SetParam(s.key, value)) {
            // SetParam did not take the value, so it is still ours to free; entries made earlier
            // in the loop stay in the map.
            DestroyValue(s.key, value);
            return 0;
        }
    }
    return 1;
}

int ParamMap::FreeParams() {
    // Take the pairs out first: DestroyValue of a derived map may look at the map.
    std::vector<std::pair<CString, void*>> values;
    for (POSITION pos = GetStartPosition(); pos;) {
        CString key;
        void* value = nullptr;
        GetNextAssoc(pos, key, value);
        values.emplace_back(key, value);
    }
    CMapStringToPtr::RemoveAll();
    for (auto& kv : values)
        DestroyValue(kv.first, kv.second);
    return 1;
}

int ParamMap::LookupParam(const char* key, void*& value) const {
    if (!key)
        return 0;
    if (!Lookup(key, value)) {
        value = nullptr;
        return 0;
    }
    return 1;
}

void* ParamMap::GetParam(const char* key) const {
    void* value = nullptr;
    LookupParam(key, value);
    return value;
}

int ParamMap::SetParam(const char* key, void* value) {
    if (!key)
        return 0;
    void* old = nullptr;
    bool had = Lookup(key, old) != FALSE;
    CMapStringToPtr::SetAt(key, value);
    // Storing the same pointer again must not free it, or the key would hold a dead block.
    if (had && old && old != value)
        DestroyValue(key, old);
    return 1;
}

int ParamMap::SetParamInt(const char* key, int number) {
    return SetParamBlock(key, &number, sizeof number);
}

int ParamMap::SetParamString(const char* key, const char* text) {
    if (!text)
        return 0;
    // The terminating zero is copied too: "VENDOR" takes 7 bytes.
    return SetParamBlock(key, text, std::strlen(text) + 1);
}

int ParamMap::SetParamBlock(const char* key, const void* data, size_t size) {
    if (!key || !data)
        return 0;
    // A structured key never takes a raw block: it would later be destroyed as a list.
    if (ParamKindOfKey(key) != kParamRawBlock)
        return 0;
    // malloc(0) may return null, which would pass for lack of memory.
    void* block = std::malloc(size ? size : 1);
    if (!block)
        return 0;
    // The copy is made before SetParam frees the old value, so data may point into the key's
    // current block.
    std::memcpy(block, data, size);
    if (!SetParam(key, block)) {
        std::free(block);
        return 0;
    }
    return 1;
}

int ParamMap::RemoveParam(const char* key) {
    if (!key)
        return 0;
    void* value = nullptr;
    if (!Lookup(key, value))
        return 1;
    // The pointer was fetched above because removing the key drops it without freeing.
    BOOL removed = CMapStringToPtr::RemoveKey(key);
    DestroyValue(key, value);
    return removed ? 1 : 0;
}

bool ParamMap::IsVendorMode() const {
    const char* text = static_cast<const char*>(GetParam(kParamSpecialMode));
    return text && std::strcmp(text, kVendorModeText) == 0;
}

template <class T> T* ParamMap::GetTyped(const char* key, ParamValueKind kind) const {
    // Checking the kind first keeps the cast valid: GetMediaList("IMPORT_FILE") gives null, since
    // that key holds a string list.
    if (ParamKindOfKey(key) != kind)
        return nullptr;
    return static_cast<T*>(GetParam(key));
}

ParamStringList* ParamMap::GetStringList(const char* key) const {
    return GetTyped<ParamStringList>(key, kParamStringList);
}

MediaList* ParamMap::GetMediaList(const char* key) const {
    return GetTyped<MediaList>(key, kParamMediaList);
}

ArchiveItemList* ParamMap::GetArchiveItems(const char* key) const {
    return GetTyped<ArchiveItemList>(key, kParamArchiveItems);
}

void ParamMap::DestroyValue(const char* key, void* value) {
    if (!value)
        return;
    switch (ParamKindOfKey(key)) {
    case kParamStringList:
        delete static_cast<ParamStringList*>(value);
        break;
    case kParamMediaList:
        delete static_cast<MediaList*>(value);
        break;
    case kParamArchiveItems:
        delete static_cast<ArchiveItemList*>(value);
        break;
    case kParamRawBlock:
        std::free(value);
        break;
    }
}
