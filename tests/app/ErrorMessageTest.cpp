// Every result code reaches the operator as the right caption and text through the message
// seam; code 155 explains a missing language library from the program's own texts.
#include "app/ErrorMessage.h"

#include "tests/support/ProgramResources.h"
#include "tests/support/SeamRecorder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using testing_support::ProgramResources;
using testing_support::SeamRecorder;

namespace {

std::string Str(UINT id) {
    CString s;
    s.LoadString(id);
    return s.GetString();
}

// A string followed by the three hints of a failed connection.
std::string WithHints(UINT id) {
    return Str(id) + "\n" + Str(10003) + "\n" + Str(10004) + "\n" + Str(10005);
}

// The program's own table as a test gives it: English and French only.
class FakeProgramTable {
public:
    FakeProgramTable() {
        texts_[{10000, 1033}] = "Warning (own)";
        texts_[{10035, 1033}] = "Not installed (own)";
        texts_[{10000, 1036}] = "Avertissement";
        texts_[{10035, 1036}] = "Vellora n'est pas install\xE9 correctement.";
        SetProgramStringSource([this](UINT id, LANGID language, CString& text) {
            auto it = texts_.find({id, language});
            if (it == texts_.end())
                return false;
            text = it->second.c_str();
            return true;
        });
    }
    ~FakeProgramTable() { SetProgramStringSource(nullptr); }

private:
    std::map<std::pair<UINT, LANGID>, std::string> texts_;
};

struct MessageBoxCallResult {
    int result = 0;
    std::vector<testing_support::MessageBoxCall> boxes;
};

MessageBoxCallResult Show(int code, UINT caption = 10000, int language = 2) {
    SeamRecorder recorder;
    MessageBoxCallResult r;
    r.result = ShowErrorMessage(nullptr, code, caption, MB_OK | MB_ICONWARNING, language);
    r.boxes = recorder.MessageBoxes();
    return r;
}

} // namespace

TEST(ErrorMessage, EveryCodeShowsItsText) {
    ProgramResources resources;
    struct Case {
        int code;
        std::string text;
    } cases[] = {
        {121, Str(10001)},
        {122, Str(10002)},
        {123, Str(10003)},
        {124, Str(10004)},
        {125, Str(10005)},
        {129, Str(10009)},
        {130, Str(10010)},
        {131, Str(10011)},
        {132, Str(10012)},
        {133, Str(10013)},
        {134, Str(10014)},
        {135, Str(10015)},
        {136, Str(10016)},
        {137, Str(10017)},
        {138, Str(10018)},
        {139, Str(10019)},
        {141, Str(10021)},
        {145, Str(10025)},
        {146, Str(10026)},
        {147, Str(10027)},
        {148, Str(10028)},
        {149, Str(10029)},
        {150, Str(10030)},
        {151, Str(10031)},
        {152, Str(10031)},
        {154, Str(10034)},
        {156, Str(10035)},
        {157, Str(10001)},
        {158, WithHints(10002)},
        {159, WithHints(10038)},
        {160, Str(10029)},
        {161, "Error Read/Write MED File."},
        {162, "Error Read/Write MED File."},
        {163, "Error Read/Write MED File."},
        {164, "Error Read/Write MED File."},
        {165, Str(10036)},
        {166, Str(10037)},
        {167, Str(247)},
        {168, Str(248)},
        {169, Str(244)},
        {171, Str(301)},
        {177, Str(246)},
        {178, Str(120)},
        {180, Str(34)},
        {181, Str(104)},
        {182, Str(55)},
        {193, Str(240)},
        {195, Str(155)},
        {198, WithHints(52)},
        {202, Str(258)},
        {206, Str(10040)},
        // Everything else, the codes between the listed ones included, is the generic text.
        {-1, Str(182)},
        {126, Str(182)},
        {140, Str(182)},
        {153, Str(182)},
        {170, Str(182)},
        {183, Str(182)},
        {999, Str(182)},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.text.empty()) << "the library lacks the text of " << c.code;
        MessageBoxCallResult r = Show(c.code);
        ASSERT_EQ(r.boxes.size(), 1u) << c.code;
        EXPECT_EQ(r.boxes[0].text, c.text) << c.code;
        EXPECT_EQ(r.boxes[0].caption, "Warning") << c.code;
        EXPECT_EQ(r.boxes[0].style, static_cast<UINT>(MB_OK | MB_ICONWARNING)) << c.code;
        EXPECT_EQ(r.boxes[0].owner, GetDesktopWindow()) << c.code;
    }
}

TEST(ErrorMessage, SuccessAndCancelShowNothing) {
    ProgramResources resources;
    for (int code : {0, 174}) {
        for (UINT caption : {10000u, 288u}) {
            MessageBoxCallResult r = Show(code, caption);
            EXPECT_EQ(r.result, 1) << code;
            EXPECT_TRUE(r.boxes.empty()) << code;
        }
    }
}

TEST(ErrorMessage, CaptionOwnerAndAnswerAreTheCallers) {
    ProgramResources resources;
    SeamRecorder recorder;
    recorder.AnswerMessageBox(IDCANCEL);
    HWND owner =
        CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    int result = ShowErrorMessage(owner, 180, 288, MB_OKCANCEL | MB_ICONINFORMATION, 2);
    DestroyWindow(owner);
    EXPECT_EQ(result, IDCANCEL);
    auto boxes = recorder.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].caption, Str(288));
    EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION));

    // A caption the library lacks is empty; the box is still shown.
    MessageBoxCallResult r = Show(180, 9999);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].caption, "");
    EXPECT_EQ(r.boxes[0].text, Str(34));
}

// A cause recorded for a code follows that code's text once; one recorded for another code,
// or already shown, is never shown with a later message.
TEST(ErrorMessage, ARecordedCauseFollowsItsCodesTextOnce) {
    ProgramResources resources;
    SetFailureCause(171, "The profile \"A.icc\" is missing.");
    MessageBoxCallResult r = Show(171);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].text, Str(301) + "\n\nThe profile \"A.icc\" is missing.");
    r = Show(171);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].text, Str(301)) << "shown once";

    SetFailureCause(162, "cause of 162");
    r = Show(171);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].text, Str(301)) << "another code's cause";
    EXPECT_TRUE(TakeFailureCause(162).IsEmpty()) << "taken away by the message";

    // A cancelled operation shows nothing, and its cause does not wait for a later box.
    SetFailureCause(174, "never");
    EXPECT_TRUE(Show(174).boxes.empty());
    EXPECT_TRUE(TakeFailureCause(174).IsEmpty());
}

TEST(ErrorMessage, MissingLibraryIsExplainedFromTheProgramsOwnTable) {
    FakeProgramTable table; // no resource library: the handle is the program itself
    struct Case {
        int language;
        const char* caption;
        const char* text;
    } cases[] = {
        {0, "Warning (own)", "Not installed (own)"},                         // no language found
        {2, "Warning (own)", "Not installed (own)"},                         // English
        {3, "Avertissement", "Vellora n'est pas install\xE9 correctement."}, // French
        {5, "Warning (own)", "Not installed (own)"}, // German, not in this table: English
    };
    for (const Case& c : cases) {
        // The caller's caption is replaced by the program's own.
        MessageBoxCallResult r = Show(155, 288, c.language);
        ASSERT_EQ(r.boxes.size(), 1u) << c.language;
        EXPECT_EQ(r.boxes[0].caption, c.caption) << c.language;
        EXPECT_EQ(r.boxes[0].text, c.text) << c.language;
    }
}

TEST(ErrorMessage, MissingLibraryTextComesFromALoadedLibrary) {
    FakeProgramTable table;
    ProgramResources resources;
    MessageBoxCallResult r = Show(155, 288, 3);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].caption, Str(10000));
    EXPECT_EQ(r.boxes[0].text, Str(10035));
}

TEST(ErrorMessage, StringsAreFoundInExactlyTheirLanguage) {
    ProgramResources resources;
    CString text;
    ASSERT_TRUE(LoadStringForLanguage(resources.Module(), 10035, 1033, text));
    EXPECT_EQ(std::string(text.GetString()),
              "Vellora is either not installed correctly or not installed at all. Please install.");
    ASSERT_TRUE(LoadStringForLanguage(resources.Module(), 10000, 1033, text));
    EXPECT_EQ(std::string(text.GetString()), "Warning");
    // The library is English only, and holds no string 10039 (its block exists).
    EXPECT_FALSE(LoadStringForLanguage(resources.Module(), 10035, 1036, text));
    EXPECT_FALSE(LoadStringForLanguage(resources.Module(), 10039, 1033, text));
    EXPECT_FALSE(LoadStringForLanguage(resources.Module(), 60000, 1033, text));
    EXPECT_FALSE(LoadStringForLanguage(nullptr, 10035, 1033, text));
}
