/*
 * Holds the code table lookups against literal rows, including ids outside the tables, unknown
 * codes and null. The plain tests need no setup. Tests that compare texts use a fixture that makes
 * the English library the current resource handle and reads the expected strings straight from it,
 * so lookup and expectation share one source but not one code path. The last test points the
 * handle at the test program itself to see what the lookups give when no string can be loaded.
 */
#include "base/CodeTables.h"

#include "classlib/ResourceHandle.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// One id with the answer expected from each of seven lookups. help belongs to
// GetEffectiveLanguageId, which falls back to 2 for ids 0, 10 and -1. cp1 and cp2 belong to
// GetLanguageCodePage and GetLanguageCodePage2; they differ in row 9 alone, 28591 against 1251.
struct LanguageCase {
    int id;
    int langId;
    const char* library;
    const char* code;
    const char* country;
    int help;
    int cp1;
    int cp2;
};

// Row 0 answers like any other row; 10 and -1 are outside the table.
const LanguageCase kLanguages[] = {
    {0, 0, "", "", "", 2, 0, 0},
    {1, 1041, "VLRRESJP.DLL", "JA", "JP", 1, 932, 932},
    {2, 1033, "VLRRESEN.DLL", "EN", "US", 2, 28591, 28591},
    {3, 1036, "VLRRESFR.DLL", "FR", "FR", 3, 28591, 28591},
    {4, 1040, "VLRRESIT.DLL", "IT", "IT", 4, 28591, 28591},
    {5, 1031, "VLRRESDE.DLL", "DE", "GE", 5, 28591, 28591},
    {6, 1034, "VLRRESES.DLL", "ES", "ES", 6, 28591, 28591},
    {7, 2052, "VLRRESSC.DLL", "SC", "CN", 7, 936, 936},
    {8, 1042, "VLRRESKO.DLL", "KO", "KR", 8, 949, 949},
    {9, 1049, "VLRRESRU.DLL", "RU", "RU", 9, 28591, 1251},
    {10, 0, "", "", "", 2, 0, 0},
    {-1, 0, "", "", "", 2, 0, 0},
};

TEST(CodeTables, LanguageLookupsByLanguageId) {
    for (const LanguageCase& c : kLanguages) {
        // Adds the id to a failure message, since all rows fail on the same source lines.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(GetLanguageLangId(c.id), c.langId);
        EXPECT_STREQ(GetResourceLibraryName(c.id), c.library);
        EXPECT_STREQ(GetLanguageCode(c.id), c.code);
        EXPECT_STREQ(GetLanguageCountryCode(c.id), c.country);
        EXPECT_EQ(GetEffectiveLanguageId(c.id), c.help);
        EXPECT_EQ(GetLanguageCodePage(c.id), c.cp1);
        EXPECT_EQ(GetLanguageCodePage2(c.id), c.cp2);
    }
}

TEST(CodeTables, LanguageIdByLangId) {
    // Rows 0 to 9 stand at the index equal to their id, so a row inserted among them breaks this
    // loop. The two rows after them repeat langId 0 and could not lead back to their own ids.
    for (int id = 0; id <= 9; ++id)
        EXPECT_EQ(GetLanguageIdByLangId(kLanguages[id].langId), id);
    // Spanish with modern sort and neutral English are not in the table.
    EXPECT_EQ(GetLanguageIdByLangId(3082), 0);
    EXPECT_EQ(GetLanguageIdByLangId(9), 0);
}

TEST(CodeTables, ExtensionIds) {
    // Case is ignored, but the dot and the whole extension must match: ".me" and ".medx" both give
    // 0. An empty extension has an id of its own, 8, while null gives 0 like an unknown one.
    const struct {
        const char* ext;
        int id;
    } cases[] = {
        {".MED", 3},  {".med", 3}, {".Am1", 2}, {".amf", 1},  {".ICC", 4},
        {".html", 5}, {".CSV", 6}, {".mit", 7}, {"", 8},      {".*", 0},
        {".xyz", 0},  {".me", 0},  {"med", 0},  {".medx", 0}, {nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext ? c.ext : "(null)");
        EXPECT_EQ(GetExtensionId(c.ext), c.id);
    }
}

TEST(CodeTables, Regions) {
    // Codes match in either case and only as a whole, so "J" does not find "JP". Empty, null and
    // unknown codes share id 0.
    const struct {
        const char* code;
        int id;
    } ids[] = {{"", 0},   {"JP", 1}, {"us", 2}, {"Eu", 3}, {"AS", 4},
               {"oc", 5}, {"AL", 6}, {"XX", 0}, {"J", 0},  {nullptr, 0}};
    for (const auto& c : ids) {
        SCOPED_TRACE(c.code ? c.code : "(null)");
        EXPECT_EQ(GetRegionId(c.code), c.id);
    }
    // The index is the region id, so the order of this list matters.
    const char* codes[] = {"", "JP", "US", "EU", "AS", "OC", "AL"};
    for (int id = 0; id < 7; ++id)
        EXPECT_STREQ(GetRegionCode(id), codes[id]);
    EXPECT_STREQ(GetRegionCode(7), "");
    EXPECT_STREQ(GetRegionCode(-1), "");
}

TEST(CodeTables, PriorityBits) {
    // Priorities 2 and 4 share bit 2, so a bit does not lead back to a single priority. The values
    // -1 and 5 check that both ends outside the table give 0.
    const struct {
        int priority;
        int bit;
    } cases[] = {{-1, 0}, {0, 0}, {1, 4}, {2, 2}, {3, 1}, {4, 2}, {5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.priority);
        EXPECT_EQ(GetPriorityBit(static_cast<EPrintPriority>(c.priority)), c.bit);
    }
}

TEST(CodeTables, FillPrintPrioritiesAppendsInTableOrder) {
    CArray<EPrintPriority, EPrintPriority> list;
    // An entry already in the list shows that the call appends and does not clear first.
    list.Add(ePriorityNone);
    FillPrintPriorities(list);
    std::vector<EPrintPriority> got(list.GetData(), list.GetData() + list.GetSize());
    EXPECT_EQ(got, (std::vector<EPrintPriority>{ePriorityNone, ePriorityQuality, ePrioritySpeed,
                                                ePriorityNormal, ePrioritySpeedPlus}));
}

// Makes the English resource library the current resource handle for one test.
class CodeTablesWithResources : public testing::Test {
protected:
    void SetUp() override {
        // Saved before the load can fail: TearDown runs even after a fatal failure in SetUp and
        // would otherwise put back a null handle.
        previous_ = AfxGetResourceHandle();
        library_ = LoadLibraryExA(VLR_TEST_BIN_DIR "VLRRESEN.DLL", nullptr, 0);
        ASSERT_NE(library_, nullptr) << "VLRRESEN.DLL, error " << GetLastError();
        AfxSetResourceHandle(library_);
    }
    void TearDown() override {
        // The old handle goes back before the library is freed, so the current resource handle
        // does not name an unloaded module.
        AfxSetResourceHandle(previous_);
        if (library_)
            FreeLibrary(library_);
    }

    // The library's own text, read without the code under test.
    std::string Text(unsigned id) const {
        char buf[256] = {};
        // LoadStringA returns the number of characters copied, 0 for a missing string. The result
        // is clamped below so that a failed load yields an empty text and the test goes on.
        int n = LoadStringA(library_, id, buf, sizeof buf);
        EXPECT_GT(n, 0) << "string " << id << " missing from the library";
        return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
    }

    // Changes only a to z and leaves other bytes alone; it serves to show that priority texts are
    // matched without regard to case.
    static std::string Upper(std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return s;
    }

    HINSTANCE previous_ = nullptr;
    HMODULE library_ = nullptr;
};

TEST_F(CodeTablesWithResources, FileKindTexts) {
    EXPECT_EQ(std::string(GetFileKindText(1)), Text(IDS_FILEKIND_SETUP_PACKAGE));
    EXPECT_EQ(std::string(GetFileKindText(2)), Text(IDS_FILEKIND_PACKAGE));
    EXPECT_EQ(std::string(GetFileKindText(3)), Text(IDS_FILEKIND_ARCHIVE));
    EXPECT_EQ(std::string(GetFileKindText(5)), Text(IDS_FILEKIND_MEDIAFILE));
    // What each kind is, as the English library words it: a mini ".med" is no profile.
    EXPECT_NE(std::string(GetFileKindText(1)).find("package"), std::string::npos);
    EXPECT_NE(std::string(GetFileKindText(2)).find("package"), std::string::npos);
    EXPECT_NE(std::string(GetFileKindText(1)), std::string(GetFileKindText(2)));
    EXPECT_EQ(std::string(GetFileKindText(3)), "Media archive");
    EXPECT_EQ(std::string(GetFileKindText(5)), "Media file");
    // These kinds have no text even though the library is loaded, so the empty result comes from
    // the kind and not from a missing module.
    for (int kind : {0, 4, 6, 9, 10, 11, -1}) {
        SCOPED_TRACE(kind);
        EXPECT_STREQ(GetFileKindText(kind), "");
    }
}

TEST_F(CodeTablesWithResources, PriorityIdByText) {
    // "Speed" must not be taken for the text that begins with it, nor the other way round.
    EXPECT_EQ(GetPriorityIdByText(Text(IDS_PRIORITY_QUALITY).c_str()), ePriorityQuality);
    EXPECT_EQ(GetPriorityIdByText(Upper(Text(IDS_PRIORITY_SPEED)).c_str()), ePrioritySpeed);
    EXPECT_EQ(GetPriorityIdByText(Text(IDS_PRIORITY_NORMAL).c_str()), ePriorityNormal);
    EXPECT_EQ(GetPriorityIdByText(Upper(Text(IDS_PRIORITY_SPEED_PLUS)).c_str()),
              ePrioritySpeedPlus);
    // Empty text means no priority, whereas null and unmatched text mean not found. The trailing
    // space in the next check shows that the text is not trimmed before comparing.
    EXPECT_EQ(GetPriorityIdByText(""), ePriorityNone);
    EXPECT_EQ(GetPriorityIdByText((Text(IDS_PRIORITY_NORMAL) + " ").c_str()), ePriorityNotFound);
    EXPECT_EQ(GetPriorityIdByText("no such priority"), ePriorityNotFound);
    EXPECT_EQ(GetPriorityIdByText(nullptr), ePriorityNotFound);
}

TEST(CodeTables, TextsMissingFromTheResourceModuleAreEmpty) {
    // The test program itself carries no string table.
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(GetModuleHandleA(nullptr));
    EXPECT_STREQ(GetFileKindText(1), "");
    // With no strings to load, a real priority name finds nothing, yet empty text still gives
    // ePriorityNone, so that answer does not depend on the resources.
    EXPECT_EQ(GetPriorityIdByText("Quality"), ePriorityNotFound);
    EXPECT_EQ(GetPriorityIdByText(""), ePriorityNone);
    AfxSetResourceHandle(previous);
}

} // namespace
