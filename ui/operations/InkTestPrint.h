// RunInkTestPrint: the ink-quantity page's print. It puts the user medium's settings on the
// printer, lets the operator prepare the test print, runs it on the test-print worker behind
// the connection progress window and, when it succeeded, asks which printed pattern is best.
// Every failure but a cancel (174) and a silent -1 is reported here; the page shows nothing.
#pragma once

#include "app/VelloraApp.h"
#include "device/TestPrint.h"

#include "classlib/CString.h"
#include "base/ResultCodes.h"

#include <cstdint>

// What the operator chose in the preparation dialog.
struct PrintPrepareChoices {
    int imageChoice = 0; // 1 the standard image, 2 an image of the operator's own
    CString imagePath;
    uint8_t patternFlags = 0;
    int printMode = 0;
    uint16_t quality = 0;
    int resolution = 0;
};

// The operation's two dialogs. The program shows them modally; a test answers in their place.
class IInkTestPrintDialogs {
public:
    // The preparation dialog for a medium of that level code and name: IDOK with the
    // choices, or IDCANCEL.
    virtual INT_PTR Prepare(uint8_t levelCode, const char* mediaName,
                            PrintPrepareChoices& choices) = 0;
    // The choice of the best pattern: IDOK with its level (0 to 5, or -1).
    virtual INT_PTR SelectLevel(int& level) = 0;

protected:
    ~IInkTestPrintDialogs() = default;
};

// The dialogs as the program shows them: modal, owned by the main window.
class CModalTestPrintDialogs : public IInkTestPrintDialogs {
public:
    INT_PTR Prepare(uint8_t levelCode, const char* mediaName,
                    PrintPrepareChoices& choices) override;
    INT_PTR SelectLevel(int& level) override;
};

// How often a read-back of the custom settings that first differed is tried again, 500 ms
// apart, before the printer counts as not answering (result 151).
constexpr int kSettingsReadBackRetries = 20;
// The message of a failed set: "The test print failed." and the cause the worker recorded
// (the generator missing or its result, the printer refusing the job, ...).
CString TestPrintFailureText(int result, const TestPrintFailure& failure);

// With the program's application object and dialogs (the second form with those given). 0, or a
// result code; the chosen level (0..5) is written only after a successful print whose choice the
// operator confirmed.
int RunInkTestPrint(int* level);
int RunInkTestPrint(int* level, CVelloraApp& app, IInkTestPrintDialogs& dialogs);
