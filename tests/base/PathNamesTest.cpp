/*
 * Checks the text-only path helpers, which lower-case a name, compare an extension, split and join
 * a path, and filter a list of names. Nothing here touches the disk. The cases run through tables
 * whose trace names the failing row, and the outputs start with old text, so a call that forgets
 * to write one is noticed.
 */
#include "base/PathNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PathNames, ToLowerInPlace) {
    // An array and not a pointer to a literal, because the text is changed where it stands.
    char text[] = "PAPER.Med 1-A";
    EXPECT_TRUE(ToLowerInPlace(text));
    EXPECT_STREQ(text, "paper.med 1-a");
    EXPECT_FALSE(ToLowerInPlace(nullptr));
}

TEST(PathNames, HasExtension) {
    // The text from the last dot to the end is compared without regard to case. A backslash does
    // not stop the search for the dot, and an extension given without its dot never matches, as in
    // the "med" row.
    const struct {
        const char* name;
        const char* ext;
        bool has;
    } cases[] = {
        {"PAPER.MED", ".med", true},
        {"paper.med", ".MED", true},
        {"D:\\Media\\paper.med", ".med", true},
        {".med", ".med", true},
        {"paper.med.bak", ".med", false},
        {"Rolls.old\\Paper", ".med", false}, // compared text is ".old\Paper"
        {"Rolls.old\\Paper", ".old", false},
        {"Rolls.old\\Paper", ".old\\paper", true},
        {"Paper", ".med", false},
        {"paper.med", "med", false},
        {"paper.medx", ".med", false},
        {nullptr, ".med", false},
        {"paper.med", nullptr, false},
    };
    for (const auto& c : cases) {
        // Building a std::string from a null pointer is undefined, so null arguments are named in
        // words for the trace.
        SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " / " + (c.ext ? c.ext : "(null)"));
        EXPECT_EQ(HasExtension(c.name, c.ext), c.has);
    }
}

TEST(PathNames, SplitPath) {
    // The cut comes right after the last backslash, which stays with the folder, so folder and
    // name put together give the path back. Without a backslash everything is the name.
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"D:\\Media\\Paper.med", "D:\\Media\\", "Paper.med"},
        {"Paper.med", "", "Paper.med"},
        {"D:\\Media\\", "D:\\Media\\", ""},
        {"\\Paper.med", "\\", "Paper.med"},
        {"", "", ""},
        {nullptr, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        // Old text in both outputs proves that even a null path empties them.
        CString folder("old folder"), name("old name");
        SplitPath(c.path, folder, name);
        EXPECT_STREQ(folder, c.folder);
        EXPECT_STREQ(name, c.name);
    }
}

TEST(PathNames, JoinPath) {
    // One backslash is put between the parts only if the folder lacks it. When either part is
    // empty or null the result is empty, never the other part alone.
    const struct {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"D:\\Media", "Paper.med", "D:\\Media\\Paper.med"},
        {"D:\\Media\\", "Paper.med", "D:\\Media\\Paper.med"},
        {"", "Paper.med", ""},
        {"D:\\Media", "", ""},
        {nullptr, "Paper.med", ""},
        {"D:\\Media", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder ? c.folder : "(null)") + " + " +
                     (c.name ? c.name : "(null)"));
        EXPECT_STREQ(JoinPath(c.folder, c.name), c.joined);
    }
}

CStringArray Names(std::initializer_list<const char*> texts) {
    CStringArray list;
    for (const char* t : texts)
        list.Add(t);
    return list;
}

// Turns the list into a standard vector, so that one comparison covers the count, the order and
// the text of each entry.
std::vector<std::string> Texts(const CStringArray& list) {
    std::vector<std::string> texts;
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        texts.push_back(list[i].GetString());
    return texts;
}

TEST(PathNames, FilterByExtension) {
    const CStringArray names = Names({"a.med", "B.MED", "c.mit", "d.med.bak", "e.med"});
    // The old entry must vanish: the result is replaced, not added to. Matches keep their order
    // and their own casing.
    CStringArray result = Names({"stale"});
    EXPECT_TRUE(FilterByExtension(names, ".med", result));
    EXPECT_EQ(Texts(result), (std::vector<std::string>{"a.med", "B.MED", "e.med"}));

    // No match is still a success, with an empty result; an empty input list, by contrast, is
    // refused below.
    EXPECT_TRUE(FilterByExtension(names, ".icc", result));
    EXPECT_TRUE(result.IsEmpty());

    // Refusals leave the result as it was.
    result.Copy(Names({"kept"}));
    EXPECT_FALSE(FilterByExtension(CStringArray(), ".med", result));
    EXPECT_FALSE(FilterByExtension(names, nullptr, result));
    EXPECT_EQ(Texts(result), std::vector<std::string>{"kept"});

    CStringArray same;
    same.Copy(names);
    // Input and output are the same list here, so the function must not empty its result before it
    // has read the names.
    EXPECT_TRUE(FilterByExtension(same, ".mit", same));
    EXPECT_EQ(Texts(same), std::vector<std::string>{"c.mit"});
}

} // namespace
