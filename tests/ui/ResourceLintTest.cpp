// Every resource the user interface loads is in the program's language library, and every
// string used as a format has the conversions of the arguments the code passes.
#include "tests/support/ProgramResources.h"
#include "ui/ResourceUse.h"

#include "classlib/CString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The conversions of a printf format, one letter each ("%d %s" gives "ds", a double "f");
// "%%" is text.
// A conversion we do not know gives "?".
std::string Conversions(const std::string& format) {
    std::string found;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        // The index now stands on the character after the percent sign. When the sign ends the
        // text it equals the size, which is why every read below tests the bound first.
        ++i;
        if (i < format.size() && format[i] == '%')
            continue;
        // Flags, width and precision are passed over, as they do not change which argument is
        // taken. A star is not among them, so "%*d" gives "?".
        while (i < format.size() &&
               std::string("-+ #0123456789.").find(format[i]) != std::string::npos)
            ++i;
        while (i < format.size() && std::string("hlI").find(format[i]) != std::string::npos)
            ++i;
        // The format ended inside a conversion: "trailing %" gets here straight after the sign and
        // gives "?".
        if (i >= format.size()) {
            found += '?';
            break;
        }
        char c = format[i];
        if (std::string("di").find(c) != std::string::npos)
            found += 'd';
        else if (std::string("uxXo").find(c) != std::string::npos)
            found += 'u';
        else if (c == 's')
            found += 's';
        else if (c == 'c')
            found += 'c';
        else if (std::string("feg").find(c) != std::string::npos)
            found += 'f';
        else
            found += '?';
    }
    return found;
}

TEST(ResourceLint, ConversionsOfFormats) {
    EXPECT_EQ(Conversions("plain text"), "");
    EXPECT_EQ(Conversions("100%% done"), "");
    EXPECT_EQ(Conversions("%s of %d"), "sd");
    // The "-8", "04" and "l" are skipped, leaving s, X and d. X counts as unsigned, hence "sud".
    EXPECT_EQ(Conversions("%-8s|%04X|%ld"), "sud");
    EXPECT_EQ(Conversions("%.1f of %d, %g"), "fdf");
    EXPECT_EQ(Conversions("%p"), "?");
    EXPECT_EQ(Conversions("trailing %"), "?");
}

TEST(ResourceLint, EveryResourceTheUserInterfaceLoadsIsInTheLibrary) {
    testing_support::ProgramResources resources;
    HMODULE library = resources.Module();
    ASSERT_NE(library, nullptr);
    std::vector<UiResourceUse> uses = UiResourceUses();
    // An empty table would let the loop below pass without having checked anything.
    ASSERT_FALSE(uses.empty());
    for (const UiResourceUse& use : uses) {
        SCOPED_TRACE(use.id);
        switch (use.kind) {
        case UiResourceUse::kTemplate:
            EXPECT_NE(FindResourceA(library, MAKEINTRESOURCEA(use.id), MAKEINTRESOURCEA(5)),
                      nullptr)
                << "template";
            break;
        case UiResourceUse::kBitmap:
            EXPECT_NE(FindResourceA(library, MAKEINTRESOURCEA(use.id), MAKEINTRESOURCEA(2)),
                      nullptr)
                << "bitmap";
            break;
        case UiResourceUse::kIcon:
            EXPECT_NE(FindResourceA(library, MAKEINTRESOURCEA(use.id), MAKEINTRESOURCEA(14)),
                      nullptr)
                << "icon";
            break;
        case UiResourceUse::kString: {
            CString text;
            // A missing string ends the whole test, since the checks after it need its text; a
            // missing template, bitmap or icon is reported and the loop goes on.
            ASSERT_TRUE(text.LoadString(static_cast<unsigned>(use.id))) << "string";
            EXPECT_FALSE(text.IsEmpty());
            // With arguments named, the letters must agree in number and order. Without them no
            // percent sign may occur, not even "%%", because text that is not formatted would show
            // both signs.
            if (use.formatArguments)
                EXPECT_EQ(Conversions(text.str()), use.formatArguments) << text.str();
            else
                EXPECT_EQ(text.Find('%'), -1) << "a text shown as it stands: " << text.str();
            break;
        }
        }
    }
}

} // namespace
