// The class library's collections: CArray and CStringArray (growable arrays), CMap and its
// two string-keyed forms CMapStringToString and CMapStringToPtr (hash maps walked with a
// POSITION). Maps are walked in the order their keys were first added, so every walk of
// the same map gives the same order. An index out of range throws std::out_of_range
// instead of writing past the end.
#pragma once

#include "classlib/CString.h"

#include <cstddef>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

struct CPositionTag {};
using POSITION = CPositionTag*;

// Hash of a map key. CString keys hash their bytes exactly (keys are case-sensitive);
// integers and enumerations hash their value.
inline UINT HashKey(const CString& key) {
    // FNV-1a: cheap and spreads the short names used as keys well.
    UINT h = 2166136261u;
    for (const char* p = key.GetString(); *p; ++p)
        h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
    return h;
}
inline UINT HashKey(const char* key) {
    UINT h = 2166136261u;
    for (const char* p = key ? key : ""; *p; ++p)
        h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
    return h;
}
template <class KEY>
inline std::enable_if_t<std::is_integral_v<KEY> || std::is_enum_v<KEY>, UINT> HashKey(KEY key) {
    auto v = static_cast<unsigned long long>(key);
    return static_cast<UINT>(v ^ (v >> 32)) * 2654435761u;
}

// Equality of a stored key and a looked-up one.
template <class KEY, class ARG_KEY> inline bool CompareElements(const KEY& a, const ARG_KEY& b) {
    return a == b;
}
inline bool CompareElements(const CString& a, const char* b) {
    return a.Compare(b ? b : "") == 0;
}

template <class TYPE, class ARG_TYPE = const TYPE&> class CArray {
    static_assert(!std::is_same_v<TYPE, bool>, "hold BOOL: a vector of bool has no element "
                                               "references");

public:
    CArray() = default;
    virtual ~CArray() = default;
    CArray(const CArray&) = default;
    CArray& operator=(const CArray&) = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(data_.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return data_.empty(); }

    // growBy is accepted for the familiar signature; the vector chooses its own growth.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
        (void)growBy;
        if (newSize < 0)
            throw std::out_of_range("CArray::SetSize");
        data_.resize(static_cast<size_t>(newSize));
    }
    void FreeExtra() { data_.shrink_to_fit(); }
    void RemoveAll() { data_.clear(); }

    const TYPE& GetAt(INT_PTR index) const { return data_.at(Index(index)); }
    void SetAt(INT_PTR index, ARG_TYPE element) { data_.at(Index(index)) = element; }
    TYPE& ElementAt(INT_PTR index) { return data_.at(Index(index)); }
    const TYPE& ElementAt(INT_PTR index) const { return data_.at(Index(index)); }
    TYPE& operator[](INT_PTR index) { return ElementAt(index); }
    const TYPE& operator[](INT_PTR index) const { return GetAt(index); }
    TYPE* GetData() { return data_.empty() ? nullptr : data_.data(); }
    const TYPE* GetData() const { return data_.empty() ? nullptr : data_.data(); }

    // Grows the array when index lies beyond its end.
    void SetAtGrow(INT_PTR index, ARG_TYPE element) {
        if (index >= GetSize())
            SetSize(index + 1);
        SetAt(index, element);
    }
    INT_PTR Add(ARG_TYPE element) {
        data_.push_back(element);
        return GetSize() - 1;
    }
    INT_PTR Append(const CArray& other) {
        INT_PTR old = GetSize();
        if (&other == this) {
            std::vector<TYPE> copy(other.data_);
            data_.insert(data_.end(), copy.begin(), copy.end());
        } else {
            data_.insert(data_.end(), other.data_.begin(), other.data_.end());
        }
        return old;
    }
    void Copy(const CArray& other) {
        if (&other != this)
            data_ = other.data_;
    }
    // Inserting at or beyond the end grows the array, as SetAtGrow does.
    void InsertAt(INT_PTR index, ARG_TYPE element, INT_PTR count = 1) {
        if (index < 0 || count < 0)
            throw std::out_of_range("CArray::InsertAt");
        TYPE value(element); // element may refer into this array
        if (index > GetSize())
            SetSize(index);
        data_.insert(data_.begin() + index, static_cast<size_t>(count), value);
    }
    void InsertAt(INT_PTR startIndex, const CArray* other) {
        if (!other || startIndex < 0)
            throw std::out_of_range("CArray::InsertAt");
        std::vector<TYPE> copy(other->data_);
        if (startIndex > GetSize())
            SetSize(startIndex);
        data_.insert(data_.begin() + startIndex, copy.begin(), copy.end());
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1) {
        if (index < 0 || count < 0 || index + count > GetSize())
            throw std::out_of_range("CArray::RemoveAt");
        data_.erase(data_.begin() + index, data_.begin() + index + count);
    }

private:
    static size_t Index(INT_PTR index) {
        // A negative index becomes huge and so fails the vector's own range check.
        return static_cast<size_t>(index);
    }

    std::vector<TYPE> data_;
};

class CStringArray : public CArray<CString, const CString&> {};

// A hash map from KEY to VALUE. Lookups take ARG_KEY, so a string-keyed map can be asked
// with a plain char pointer.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE> class CMap {
protected:
    struct CAssoc {
        CAssoc* nextInBucket;
        CAssoc* prev; // order of insertion, for walks
        CAssoc* next;
        UINT hash;
        KEY key;
        VALUE value;
    };

public:
    // blockSize is accepted for the familiar signature; nodes are allocated one by one.
    explicit CMap(INT_PTR blockSize = 10) { (void)blockSize; }
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;
    virtual ~CMap() { RemoveAll(); }

    INT_PTR GetCount() const { return count_; }
    INT_PTR GetSize() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }

    // Sizes the table before a known number of keys is added; the map also grows by itself.
    void InitHashTable(UINT size, bool allocNow = true) {
        (void)allocNow;
        if (size > buckets_.size())
            Rehash(size);
    }

    BOOL Lookup(ARG_KEY key, VALUE& value) const {
        const CAssoc* a = Find(key, HashKey(key));
        if (!a)
            return FALSE;
        value = a->value;
        return TRUE;
    }
    // Adds the key with a default value when it is absent.
    VALUE& operator[](ARG_KEY key) {
        UINT hash = HashKey(key);
        if (CAssoc* a = Find(key, hash))
            return a->value;
        return Insert(key, hash)->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }

    BOOL RemoveKey(ARG_KEY key) {
        if (buckets_.empty())
            return FALSE;
        UINT hash = HashKey(key);
        for (CAssoc** link = &buckets_[hash % buckets_.size()]; *link;
             link = &(*link)->nextInBucket) {
            CAssoc* a = *link;
            if (a->hash == hash && CompareElements(a->key, key)) {
                *link = a->nextInBucket;
                (a->prev ? a->prev->next : first_) = a->next;
                (a->next ? a->next->prev : last_) = a->prev;
                delete a;
                --count_;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll() {
        for (CAssoc* a = first_; a;) {
            CAssoc* next = a->next;
            delete a;
            a = next;
        }
        first_ = last_ = nullptr;
        count_ = 0;
        buckets_.clear();
    }

    // Walk: pos = GetStartPosition(); while (pos) GetNextAssoc(pos, key, value);
    // The key just returned may be removed during the walk.
    POSITION GetStartPosition() const { return ToPosition(first_); }
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
        const CAssoc* a = reinterpret_cast<const CAssoc*>(pos);
        if (!a)
            throw std::out_of_range("CMap::GetNextAssoc");
        key = a->key;
        value = a->value;
        pos = ToPosition(a->next);
    }

protected:
    static POSITION ToPosition(const CAssoc* a) {
        return reinterpret_cast<POSITION>(const_cast<CAssoc*>(a));
    }

    CAssoc* Find(ARG_KEY key, UINT hash) const {
        if (buckets_.empty())
            return nullptr;
        for (CAssoc* a = buckets_[hash % buckets_.size()]; a; a = a->nextInBucket) {
            if (a->hash == hash && CompareElements(a->key, key))
                return a;
        }
        return nullptr;
    }

    CAssoc* Insert(ARG_KEY key, UINT hash) {
        if (static_cast<size_t>(count_) >= buckets_.size())
            Rehash(buckets_.empty() ? 17 : buckets_.size() * 2 + 1);
        CAssoc* a = new CAssoc{nullptr, last_, nullptr, hash, KEY(key), VALUE()};
        (last_ ? last_->next : first_) = a;
        last_ = a;
        CAssoc*& head = buckets_[hash % buckets_.size()];
        a->nextInBucket = head;
        head = a;
        ++count_;
        return a;
    }

    void Rehash(size_t size) {
        buckets_.assign(size, nullptr);
        for (CAssoc* a = first_; a; a = a->next) {
            CAssoc*& head = buckets_[a->hash % size];
            a->nextInBucket = head;
            head = a;
        }
    }

private:
    std::vector<CAssoc*> buckets_;
    CAssoc* first_ = nullptr;
    CAssoc* last_ = nullptr;
    INT_PTR count_ = 0;
};

class CMapStringToString : public CMap<CString, const char*, CString, const char*> {
public:
    explicit CMapStringToString(INT_PTR blockSize = 10) : CMap(blockSize) {}
};

class CMapStringToPtr : public CMap<CString, const char*, void*, void*> {
public:
    explicit CMapStringToPtr(INT_PTR blockSize = 10) : CMap(blockSize) {}
};
