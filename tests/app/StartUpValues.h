// The registry values a start of VLR.exe reads, as an installation leaves them before the
// installer's one-shot values: none of those an earlier start or test may have left, and the
// English locale.
#pragma once

#include "app/StartUp.h"
#include "tests/support/ProgramRun.h"

namespace testing_support {

inline void ClearOneShotValues() {
    for (const char* name : {"VlrprtName", "VlrPrtType", "VlrAddMedPath", "VlrAutoLoad"})
        DeleteValue(kOneShotKey, name);
}

inline void SetUpStartUpValues() {
    ClearOneShotValues();
    SetHklmString(kLocaleKey, "LocaleInfo", "409");
}

} // namespace testing_support
