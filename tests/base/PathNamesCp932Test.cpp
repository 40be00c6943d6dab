#include "base/PathNames.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

// 0x95 0x5C is one character whose trail byte is the backslash; 0x83 0x41 and 0x83 0x61 are
// two different characters whose trail bytes are 'A' and 'a'.
class PathNamesCp932 : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GetACP(), 932u) << "the test must run in code page 932"; }
};

TEST_F(PathNamesCp932, SplitPathSkipsTrailBackslashes) {
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"D:\\Media\\\x95\x5C.med", "D:\\Media\\", "\x95\x5C.med"},
        {"D:\\\x95\x5C", "D:\\", "\x95\x5C"},
        {"\x95\x5C.med", "", "\x95\x5C.med"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CString folder, name;
        SplitPath(c.path, folder, name);
        EXPECT_STREQ(folder, c.folder);
        EXPECT_STREQ(name, c.name);
    }
}

TEST_F(PathNamesCp932, JoinPathAddsABackslashAfterATrailByte) {
    EXPECT_STREQ(JoinPath("D:\\\x95\x5C", "a.med"), "D:\\\x95\x5C\\a.med");
    EXPECT_STREQ(JoinPath("D:\\\x95\x5C\\", "a.med"), "D:\\\x95\x5C\\a.med");
}

TEST_F(PathNamesCp932, LowerCasingLeavesDoubleByteCharactersWhole) {
    char text[] = "\x83\x41"
                  "A.MED";
    EXPECT_TRUE(ToLowerInPlace(text));
    EXPECT_STREQ(text, "\x83\x41"
                       "a.med");

    EXPECT_TRUE(HasExtension("\x83\x41.MED", ".med"));
    EXPECT_FALSE(HasExtension("name.\x83\x41", ".\x83\x61"));
}

} // namespace
