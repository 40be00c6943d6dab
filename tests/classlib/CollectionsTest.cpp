/*
 * Checks the array and map templates and their string and pointer variants through their public
 * calls. Two helpers copy a container into a std::vector, so that a whole content, order included,
 * can be compared at once. The array tests cover growth, range errors and operations in which an
 * array is its own source. The map tests rely on a walk that follows insertion order, and they
 * cover removal during a walk, keys that differ only in case and the entries that operator[] adds.
 */
#include "classlib/Collections.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// Reads through GetSize and GetAt only, so a wrong size shows up as a wrong vector or as an
// exception from GetAt.
template <class T, class A> std::vector<T> Items(const CArray<T, A>& a) {
    std::vector<T> v;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        v.push_back(a.GetAt(i));
    return v;
}

// Every association of a map, in walk order.
template <class M, class K, class V> std::vector<std::pair<K, V>> Walk(const M& map) {
    std::vector<std::pair<K, V>> out;
    K key;
    V value;
    // GetNextAssoc fills key and value and moves pos on in the same call; pos becomes null after
    // the last association. An empty map starts with null, so the loop body doesn't run.
    for (POSITION pos = map.GetStartPosition(); pos;) {
        map.GetNextAssoc(pos, key, value);
        out.emplace_back(key, value);
    }
    return out;
}

// No enumerator has the value 0, so an element that was merely zeroed would not compare equal to
// any of them.
enum class Priority { fine = 1, normal, fast, draft };
using IntMap = CMap<int, int, int, int>;

} // namespace

TEST(CArray, AddInsertRemoveKeepOrder) {
    CArray<int, int> a;
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_EQ(a.Add(10), 0);
    EXPECT_EQ(a.Add(30), 1);
    a.InsertAt(1, 20);
    // The third argument is a repeat count: two fives go in front of 10, 20, 30.
    a.InsertAt(0, 5, 2);
    EXPECT_EQ(Items(a), (std::vector<int>{5, 5, 10, 20, 30}));
    a.RemoveAt(0, 2);
    EXPECT_EQ(Items(a), (std::vector<int>{10, 20, 30}));
    a.RemoveAt(2);
    EXPECT_EQ(Items(a), (std::vector<int>{10, 20}));
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a.GetUpperBound(), 1);

    // Inserting beyond the end grows the array with default elements.
    a.InsertAt(4, 50);
    EXPECT_EQ(Items(a), (std::vector<int>{10, 20, 0, 0, 50}));
    // The size was 5, so writing index 6 extends the array to 7 elements, with index 5 filled in
    // between.
    a.SetAtGrow(6, 70);
    EXPECT_EQ(a.GetSize(), 7);
    EXPECT_EQ(a[6], 70);
}

TEST(CArray, SetSizeElementAccessAndData) {
    CArray<int, int> a;
    a.SetSize(3);
    EXPECT_EQ(Items(a), (std::vector<int>{0, 0, 0}));
    a.ElementAt(1) = 7;
    a[2] = 9;
    a.SetAt(0, 4);
    int* data = a.GetData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0] + data[1] + data[2], 20);
    a.SetSize(1);
    EXPECT_EQ(Items(a), (std::vector<int>{4}));
    a.RemoveAll();
    EXPECT_EQ(a.GetSize(), 0);
}

// Each rejected call must leave the array as it was, which the final comparison with {1} proves.
// RemoveAt(0, 2) on a single element throws as well; the count is not cut down to what is there.
TEST(CArray, IndexesOutOfRangeThrowInsteadOfCorrupting) {
    CArray<int, int> a;
    a.Add(1);
    EXPECT_THROW(a.GetAt(1), std::out_of_range);
    EXPECT_THROW(a.GetAt(-1), std::out_of_range);
    EXPECT_THROW(a.SetAt(5, 0), std::out_of_range);
    EXPECT_THROW(a.ElementAt(-3), std::out_of_range);
    EXPECT_THROW(a.RemoveAt(0, 2), std::out_of_range);
    EXPECT_THROW(a.RemoveAt(-1), std::out_of_range);
    EXPECT_THROW(a.InsertAt(-1, 0), std::out_of_range);
    EXPECT_THROW(a.SetSize(-1), std::out_of_range);
    EXPECT_EQ(Items(a), (std::vector<int>{1}));
}

TEST(CArray, CopyAndAppendIncludingItself) {
    CArray<Priority, Priority> a, b;
    a.Add(Priority::fine);
    a.Add(Priority::draft);
    b.Add(Priority::normal);
    // Append returns the index of the first element added, which is the old size: 1 here, and 3
    // when b is appended to itself.
    EXPECT_EQ(b.Append(a), 1);
    EXPECT_EQ(Items(b), (std::vector<Priority>{Priority::normal, Priority::fine, Priority::draft}));
    // The source grows while it is being read, so the number of elements to copy must be fixed
    // beforehand: 3 + 3 = 6, with the last one again draft.
    EXPECT_EQ(b.Append(b), 3);
    EXPECT_EQ(b.GetSize(), 6);
    EXPECT_EQ(b[5], Priority::draft);
    b.Copy(a);
    EXPECT_EQ(Items(b), Items(a));
    b.Copy(b);
    EXPECT_EQ(Items(b), Items(a));
    // This overload takes a pointer to a whole array and puts its elements in at index 1: fine,
    // then fine and draft from a, then the old draft.
    b.InsertAt(1, &a);
    EXPECT_EQ(Items(b), (std::vector<Priority>{Priority::fine, Priority::fine, Priority::draft,
                                               Priority::draft}));
    // An element of the array itself may be inserted into it.
    b.InsertAt(0, b[3], 3);
    EXPECT_EQ(b.GetSize(), 7);
    EXPECT_EQ(b[0], Priority::draft);
    EXPECT_EQ(b[2], Priority::draft);
}

TEST(CStringArray, HoldsStrings) {
    CStringArray names;
    names.Add("Spooler");
    names.Add(CString("LanmanServer"));
    names.InsertAt(0, "Fax");
    ASSERT_EQ(names.GetSize(), 3);
    EXPECT_EQ(names[0], "Fax");
    EXPECT_EQ(names.GetAt(2), "LanmanServer");
    // ElementAt gives a reference to the stored string, so += changes the array itself.
    names.ElementAt(1) += "2";
    EXPECT_EQ(names[1], "Spooler2");
    CStringArray copy;
    copy.Copy(names);
    // Removing from the source after Copy shows that the copy has its own elements: it keeps 3
    // while the source moves down by one.
    names.RemoveAt(0);
    EXPECT_EQ(copy.GetSize(), 3);
    EXPECT_EQ(names[0], "Spooler2");
}

TEST(CMap, IntegerKeysLookupSetRemove) {
    CMap<DWORD, DWORD, int, int> m;
    int v = -1;
    EXPECT_FALSE(m.Lookup(0x1A2, v));
    // A failed Lookup leaves the output variable untouched, so callers can preset a default.
    EXPECT_EQ(v, -1);
    m.SetAt(0x1A2, 1);
    m.SetAt(0xFF00, 2);
    m[0] = 3;
    EXPECT_EQ(m.GetCount(), 3);
    EXPECT_TRUE(m.Lookup(0xFF00, v));
    EXPECT_EQ(v, 2);
    m.SetAt(0xFF00, 20); // replaces, does not add
    EXPECT_EQ(m.GetCount(), 3);
    EXPECT_EQ(m[0xFF00], 20);
    EXPECT_EQ(m[77], 0); // operator[] adds a default value
    EXPECT_EQ(m.GetSize(), 4);
    EXPECT_TRUE(m.RemoveKey(0x1A2));
    EXPECT_FALSE(m.RemoveKey(0x1A2));
    EXPECT_FALSE(m.Lookup(0x1A2, v));
    m.RemoveAll();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.GetStartPosition(), nullptr);
    m.SetAt(5, 5); // usable after RemoveAll
    EXPECT_TRUE(m.Lookup(5, v));
}

// 4001 is prime and does not divide 7919, so the 2000 values of i give 2000 different keys between
// -2000 and 2000, in scattered order; i = 0 gives -2000 and i = 1 gives 1918. A repeated key would
// replace a value and make the count fall short. Starting from a table size of 7 puts far more
// keys in the map than the size asked for.
TEST(CMap, WalkIsInInsertionOrderAndSurvivesGrowth) {
    CMap<int, int, int, int> m;
    m.InitHashTable(7);
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < 2000; ++i) {
        int key = (i * 7919) % 4001 - 2000; // negative keys too
        m.SetAt(key, i);
        expected.emplace_back(key, i);
    }
    EXPECT_EQ(m.GetCount(), 2000);
    auto walked = Walk<IntMap, int, int>(m);
    EXPECT_EQ(walked, expected);
    for (const auto& kv : expected) {
        int v = -1;
        ASSERT_TRUE(m.Lookup(kv.first, v)) << kv.first;
        EXPECT_EQ(v, kv.second);
    }
}

TEST(CMap, RemovingTheKeyJustWalkedIsSafe) {
    CMap<int, int, int, int> m;
    for (int i = 0; i < 100; ++i)
        m.SetAt(i, i * i);
    int key, value;
    std::set<int> seen;
    for (POSITION pos = m.GetStartPosition(); pos;) {
        // pos already refers to the next association when this returns, which is why the key just
        // read can be removed without breaking the walk. Removing the one pos refers to is a
        // different case and is not covered here.
        m.GetNextAssoc(pos, key, value);
        seen.insert(key);
        if (key % 2) {
            EXPECT_TRUE(m.RemoveKey(key));
        }
    }
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_EQ(m.GetCount(), 50);
    auto rest = Walk<IntMap, int, int>(m);
    ASSERT_EQ(rest.size(), 50u);
    for (size_t i = 0; i < rest.size(); ++i)
        EXPECT_EQ(rest[i].first, static_cast<int>(2 * i));
    // A key added again after its removal goes to the end of the walk.
    m.SetAt(1, -1);
    EXPECT_EQ((Walk<IntMap, int, int>(m).back()), std::make_pair(1, -1));
}

TEST(CMap, StringKeysWithStructuredValues) {
    struct Model {
        CString folder;
        int kind = 0;
    };
    CMap<CString, const CString&, Model, const Model&> models;
    models.SetAt("TQ-64", Model{"TQ-64", 1});
    // operator[] first adds a Model with default members, then kind is set on the stored value
    // through the returned reference.
    models[CString("TQ-44")].kind = 2;
    Model found;
    ASSERT_TRUE(models.Lookup("TQ-64", found));
    EXPECT_EQ(found.folder, "TQ-64");
    EXPECT_EQ(found.kind, 1);
    ASSERT_TRUE(models.Lookup("TQ-44", found));
    EXPECT_EQ(found.kind, 2);
    EXPECT_FALSE(models.Lookup("tq-64", found));
}

TEST(CMapStringToString, KeysAreCaseSensitiveAndExact) {
    CMapStringToString values;
    values.SetAt("PrinterModel", "F");
    values.SetAt("printermodel", "other");
    values["UpdateTime"] = "5,10,30,2,1";
    EXPECT_EQ(values.GetCount(), 3);
    CString v;
    EXPECT_TRUE(values.Lookup("PrinterModel", v));
    EXPECT_EQ(v, "F");
    EXPECT_TRUE(values.Lookup(CString("printermodel"), v));
    EXPECT_EQ(v, "other");
    EXPECT_FALSE(values.Lookup("PrinterModel ", v));
    EXPECT_FALSE(values.Lookup("", v));
    values.SetAt("", "empty key");
    EXPECT_TRUE(values.Lookup("", v));
    EXPECT_EQ(v, "empty key");
    // Setting an existing key replaces the value but keeps its place, so the walk below still
    // begins with "PrinterModel".
    values.SetAt("PrinterModel", "G");
    EXPECT_EQ(values["PrinterModel"], "G");
    EXPECT_TRUE(values.RemoveKey("printermodel"));
    auto walked = Walk<CMapStringToString, CString, CString>(values);
    // Four keys were added, counting the empty one, and one was removed.
    ASSERT_EQ(walked.size(), 3u);
    EXPECT_EQ(walked[0].first, "PrinterModel");
    EXPECT_EQ(walked[1].first, "UpdateTime");
    EXPECT_EQ(walked[2].first, "");
}

// The map holds bare addresses, so the variables must outlive their use through it, and the caller
// has to know the type behind each name.
TEST(CMapStringToPtr, StoresPointers) {
    int cell = 42;
    double other = 1.5;
    CMapStringToPtr params;
    params.SetAt("OPERATION_MODE", &cell);
    params["SELECTED_MEDIA"] = &other;
    void* p = nullptr;
    ASSERT_TRUE(params.Lookup("OPERATION_MODE", p));
    EXPECT_EQ(*static_cast<int*>(p), 42);
    int* typed = nullptr;
    ASSERT_TRUE(params.Lookup("SELECTED_MEDIA", reinterpret_cast<void*&>(typed)));
    // The cell is really a double, so typed is compared as an address and not read through.
    EXPECT_EQ(static_cast<void*>(typed), &other);
    EXPECT_FALSE(params.Lookup("operation_mode", p));
    // Reading a missing name with operator[] adds it with a null pointer, which raises the count
    // from 2 to 3.
    EXPECT_EQ(params["MISSING"], nullptr);
    EXPECT_EQ(params.GetCount(), 3);
}
