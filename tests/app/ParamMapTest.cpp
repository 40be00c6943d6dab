// The parameter map owns its values: every release, whichever call causes it, frees the value
// as the kind its key gives, and the structured entries live from construction to the end.
#include "app/ParamMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Records every release with the kind it was released as, then frees it for real.
class RecordingParamMap : public ParamMap {
public:
    // Once the base destructor runs, virtual calls no longer reach this class and releases would
    // go unrecorded. The two vectors are still alive in this body, since members are destroyed
    // after it.
    ~RecordingParamMap() override { FreeParams(); } // while the override is still in force

    std::vector<std::pair<std::string, ParamValueKind>> released;
    // Grows in step with the other vector, but the tests clear only that one between steps. After
    // a clear, the matching value is therefore the last one here and not the one at the same
    // index.
    std::vector<void*> releasedValues;

protected:
    void DestroyValue(const char* key, void* value) override {
        // Null values are not recorded, so the counts speak of real releases only; the base still
        // gets the call.
        if (value) {
            released.emplace_back(key, ParamKindOfKey(key));
            // The pointer dangles as soon as the base call below returns. Tests may compare it but
            // must not read through it.
            releasedValues.push_back(value);
        }
        ParamMap::DestroyValue(key, value);
    }
};

// The caller hands the block to the map through SetParam and must not free it afterwards. The
// extra byte holds the terminating zero.
void* RawText(const char* text) {
    void* block = std::malloc(std::strlen(text) + 1);
    std::strcpy(static_cast<char*>(block), text);
    return block;
}

} // namespace

// Four keys have a kind of their own and the others tried fall back to a raw block. The lower-case
// "selected_media" shows that the match is exact, and a null key is accepted.
TEST(ParamMap, KeysGiveTheirValueKind) {
    struct Case {
        const char* key;
        ParamValueKind kind;
    } cases[] = {
        {"DELETE_MINIMED", kParamStringList},
        {"IMPORT_FILE", kParamStringList},
        {"SELECTED_MEDIA", kParamMediaList},
        {"FILE_IN_ARCV", kParamArchiveItems},
        {"OPERATION_MODE", kParamRawBlock},
        {"ADD_PATH", kParamRawBlock},
        {"VENDOR_ID_LOWER1", kParamRawBlock},
        {"selected_media", kParamRawBlock},
        {nullptr, kParamRawBlock},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParamKindOfKey(c.key), c.kind) << (c.key ? c.key : "(null)");
}

TEST(ParamMap, StartsWithTheFourStructuredEntriesEmpty) {
    ParamMap map;
    EXPECT_EQ(map.GetCount(), 4);
    ASSERT_NE(map.GetStringList(kParamDeleteMiniMed), nullptr);
    ASSERT_NE(map.GetStringList(kParamImportFile), nullptr);
    ASSERT_NE(map.GetMediaList(kParamSelectedMedia), nullptr);
    ASSERT_NE(map.GetArchiveItems(kParamFileInArcv), nullptr);
    EXPECT_EQ(map.GetStringList(kParamImportFile)->GetSize(), 0);
    EXPECT_TRUE(map.GetMediaList(kParamSelectedMedia)->empty());
    // A typed read of the wrong kind gives nothing rather than a misread object.
    EXPECT_EQ(map.GetMediaList(kParamImportFile), nullptr);
    // Both keys hold a value here, so the null comes from the mismatch of kinds and not from an
    // absent entry.
    EXPECT_EQ(map.GetStringList(kParamSelectedMedia), nullptr);
}

TEST(ParamMap, ReplacingAValueFreesTheOldOneAsItsKind) {
    RecordingParamMap map;
    ASSERT_EQ(map.SetParamInt(kParamOperationMode, 1), 1);
    // Kept only to compare addresses; the next call frees the block.
    void* first = map.GetParam(kParamOperationMode);
    ASSERT_EQ(map.SetParamInt(kParamOperationMode, 4), 1);
    EXPECT_EQ(*static_cast<int*>(map.GetParam(kParamOperationMode)), 4);
    // One release for two calls: the first found no earlier value to free.
    ASSERT_EQ(map.releasedValues.size(), 1u);
    EXPECT_EQ(map.releasedValues[0], first);
    EXPECT_EQ(map.released[0].second, kParamRawBlock);

    // The same block again is kept, not freed.
    void* same = map.GetParam(kParamOperationMode);
    // Freeing first and storing afterwards would leave the map holding a dead pointer, so the map
    // has to notice that old and new are the same block.
    EXPECT_EQ(map.SetParam(kParamOperationMode, same), 1);
    EXPECT_EQ(map.releasedValues.size(), 1u);
    EXPECT_EQ(map.GetParam(kParamOperationMode), same);
}

TEST(ParamMap, StructuredKeysAreReplacedAndRemovedWithTheirOwnDeleters) {
    RecordingParamMap map;
    // Gives two of the structured values some content, so their release also has elements to
    // destroy.
    map.GetStringList(kParamImportFile)->Add("C:\\a.am1");
    MediaEntry entry;
    entry.mediaName = "Glossy";
    map.GetMediaList(kParamSelectedMedia)->push_back(entry);

    // Each replacement comes from new and passes to the map with SetParam. The test deletes none
    // of them; RemoveParam in the same round does.
    struct Case {
        const char* key;
        void* replacement;
        ParamValueKind kind;
    } cases[] = {
        {kParamImportFile, new ParamStringList, kParamStringList},
        {kParamDeleteMiniMed, new ParamStringList, kParamStringList},
        {kParamSelectedMedia, new MediaList(3), kParamMediaList},
        {kParamFileInArcv, new ArchiveItemList(2), kParamArchiveItems},
    };
    for (const Case& c : cases) {
        // Emptied before each step so that a size of 1 means exactly one release by the call that
        // follows.
        map.released.clear();
        // Has to be fetched before the replacement, after which the map no longer gives out the
        // old address.
        void* old = map.GetParam(c.key);
        ASSERT_EQ(map.SetParam(c.key, c.replacement), 1) << c.key;
        ASSERT_EQ(map.released.size(), 1u) << c.key;
        EXPECT_EQ(map.releasedValues.back(), old) << c.key;
        EXPECT_EQ(map.released[0].second, c.kind) << c.key;
        EXPECT_EQ(map.GetParam(c.key), c.replacement) << c.key;

        map.released.clear();
        EXPECT_EQ(map.RemoveParam(c.key), 1) << c.key;
        ASSERT_EQ(map.released.size(), 1u) << c.key;
        EXPECT_EQ(map.released[0].second, c.kind) << c.key;
        EXPECT_EQ(map.releasedValues.back(), c.replacement) << c.key;
        // Starts as a non-null marker, so the null found after the failed lookup must have been
        // written by the call.
        void* value = reinterpret_cast<void*>(1);
        EXPECT_EQ(map.LookupParam(c.key, value), 0) << c.key;
        EXPECT_EQ(value, nullptr) << c.key;
    }
    // A raw block never lands under a structured key.
    EXPECT_EQ(map.SetParamString(kParamSelectedMedia, "text"), 0);
    // All four structured entries are gone by now, so the refusal depends on the kind of the key
    // and not on a value being in the way.
    EXPECT_EQ(map.SetParamInt(kParamImportFile, 3), 0);
    EXPECT_EQ(map.GetParam(kParamSelectedMedia), nullptr);

    // CreateStructuredParams brings them back.
    EXPECT_EQ(map.CreateStructuredParams(), 1);
    EXPECT_NE(map.GetMediaList(kParamSelectedMedia), nullptr);
    EXPECT_NE(map.GetArchiveItems(kParamFileInArcv), nullptr);
}

TEST(ParamMap, RemoveAndLookupEdgeCases) {
    RecordingParamMap map;
    // Removing an absent key counts as success; only a null key gives 0.
    EXPECT_EQ(map.RemoveParam("ADD_PATH"), 1); // absent: nothing to do
    EXPECT_EQ(map.RemoveParam(nullptr), 0);
    EXPECT_EQ(map.GetCount(), 4);
    EXPECT_TRUE(map.released.empty());

    // Tells two failures apart: a null key leaves the output as it was, while a key that is not in
    // the map sets it to null.
    void* untouched = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(map.LookupParam(nullptr, untouched), 0);
    EXPECT_EQ(untouched, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(map.LookupParam("ADD_PATH", untouched), 0);
    EXPECT_EQ(untouched, nullptr);
    EXPECT_EQ(map.GetParam(nullptr), nullptr);

    EXPECT_EQ(map.SetParam(nullptr, nullptr), 0);
    EXPECT_EQ(map.SetParamString("ADD_PATH", nullptr), 0);
    EXPECT_EQ(map.SetParamString(nullptr, "x"), 0);

    ASSERT_EQ(map.SetParamString(kParamAddPath, "C:\\media"), 1);
    void* value = nullptr;
    ASSERT_EQ(map.LookupParam(kParamAddPath, value), 1);
    EXPECT_STREQ(static_cast<const char*>(value), "C:\\media");
    EXPECT_EQ(map.RemoveParam(kParamAddPath), 1);
    ASSERT_EQ(map.released.size(), 1u);
    EXPECT_EQ(map.released[0].second, kParamRawBlock);
    EXPECT_EQ(map.GetParam(kParamAddPath), nullptr);
}

TEST(ParamMap, KeysAreCaseSensitive) {
    ParamMap map;
    // Stored under capitals, then asked for in small letters, which must miss although the value
    // is there.
    ASSERT_EQ(map.SetParamString("ADD_PATH", "upper"), 1);
    EXPECT_EQ(map.GetParam("add_path"), nullptr);
    EXPECT_STREQ(static_cast<const char*>(map.GetParam("ADD_PATH")), "upper");
}

TEST(ParamMap, AddressBlocksAreCopied) {
    ParamMap map;
    unsigned char v6[16];
    // Fills the block with 0xF0 to 0xFF, so each byte differs and the highest still fits.
    for (int i = 0; i < 16; ++i)
        v6[i] = static_cast<unsigned char>(0xF0 + i);
    ASSERT_EQ(map.SetParamBlock(kParamSearchAddressIpv6, v6, sizeof v6), 1);
    // Changes the source after the call. A map that kept the pointer would now show 0 as the first
    // byte.
    v6[0] = 0;
    EXPECT_EQ(std::memcmp(map.GetParam(kParamSearchAddressIpv6), "\xF0\xF1\xF2\xF3", 4), 0);
}

// The near misses cover the wrong case, a trailing blank and an empty text. Each case gets its own
// map, so no earlier text can decide the answer.
TEST(ParamMap, VendorModeNeedsTheExactWord) {
    struct Case {
        const char* text;
        bool vendor;
    } cases[] = {{"VENDOR", true}, {"vendor", false}, {"VENDOR ", false}, {"", false}};
    for (const Case& c : cases) {
        ParamMap map;
        ASSERT_EQ(map.SetParamString(kParamSpecialMode, c.text), 1);
        EXPECT_EQ(map.IsVendorMode(), c.vendor) << c.text;
    }
    // With no text set at all the answer must be false as well.
    ParamMap none;
    EXPECT_FALSE(none.IsVendorMode());
}

TEST(ParamMap, ClearingReleasesEveryValueAsItsKind) {
    // Lives outside the block because the map and its records are gone at the closing brace.
    std::vector<std::pair<std::string, ParamValueKind>> released;
    {
        RecordingParamMap map;
        map.SetParamInt(kParamOperationMode, 2);
        map.SetParamInt(kParamPrinterType, kSearchIpv4);
        unsigned char v4[4] = {192, 168, 0, 1};
        map.SetParamBlock(kParamSearchAddressIpv4, v4, 4);
        map.SetParam(kParamAddPath, RawText("C:\\x"));
        map.SetParamString("VENDOR_ID_LOWER1", "100");
        // Adds to the list that is already there, so the count of entries does not change.
        map.GetArchiveItems(kParamFileInArcv)->push_back(ArchiveItem{});
        // The four structured entries plus mode, printer type, address, path and vendor id make 9.
        ASSERT_EQ(map.GetCount(), 9);
        map.FreeParams();
        // Copied before the destructor calls FreeParams again, by then on an empty map.
        released = map.released;
        EXPECT_EQ(map.GetCount(), 0);
    }
    ASSERT_EQ(released.size(), 9u);
    int raw = 0, lists = 0, media = 0, items = 0;
    for (const auto& r : released) {
        // Each comparison adds 1 when it holds and 0 when not, so the four sums split the nine
        // releases by kind.
        raw += r.second == kParamRawBlock;
        lists += r.second == kParamStringList;
        media += r.second == kParamMediaList;
        items += r.second == kParamArchiveItems;
    }
    // The five values set above are raw blocks. The two string lists are those of IMPORT_FILE and
    // DELETE_MINIMED.
    EXPECT_EQ(raw, 5);
    EXPECT_EQ(lists, 2);
    EXPECT_EQ(media, 1);
    EXPECT_EQ(items, 1);
}
