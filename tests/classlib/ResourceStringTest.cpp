// Strings come from whatever library is the current resource handle.
#include "classlib/CString.h"
#include "tests/support/TestResources.h"
#include "tests/support/resources/TestResourceIds.h"

#include <gtest/gtest.h>

#include <string>

TEST(ResourceString, LoadsFromTheCurrentResourceHandle) {
    testing_support::TestResources resources;
    CString s;
    EXPECT_TRUE(s.LoadString(IDS_TEST_SHORT));
    EXPECT_EQ(s, "Text from the test library");

    CString fromId(MAKEINTRESOURCEA(IDS_TEST_SHORT));
    EXPECT_EQ(fromId, "Text from the test library");
}

TEST(ResourceString, LongTextIsLoadedWhole) {
    testing_support::TestResources resources;
    std::string sentence = "This text is longer than the first buffer a string load tries, ";
    std::string expected;
    for (int i = 0; i < 5; ++i)
        expected += sentence;
    expected.pop_back(); // the library holds it without the final space
    CString s;
    ASSERT_TRUE(s.LoadString(IDS_TEST_LONG));
    EXPECT_EQ(s.GetLength(), static_cast<int>(expected.size()));
    EXPECT_EQ(s, expected.c_str());
}

TEST(ResourceString, AbsentIdGivesEmptyText) {
    testing_support::TestResources resources;
    CString s("previous");
    EXPECT_FALSE(s.LoadString(IDS_TEST_ABSENT));
    EXPECT_TRUE(s.IsEmpty());
    CString fromId(MAKEINTRESOURCEA(IDS_TEST_ABSENT));
    EXPECT_TRUE(fromId.IsEmpty());
}

TEST(ResourceString, OtherLibraryDoesNotAnswer) {
    // Without the test library as resource handle its texts are not found: the look-up
    // really goes through the handle, not through every loaded module.
    HMODULE library = LoadLibraryExA((std::string(VLR_TEST_RES_DIR) + "VLRTESTRES.DLL").c_str(),
                                     nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(library, nullptr);
    CString s;
    EXPECT_FALSE(s.LoadString(IDS_TEST_SHORT));
    FreeLibrary(library);
}
