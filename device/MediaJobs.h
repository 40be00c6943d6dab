// The job operations of the device object beside its attribute requests: the records and
// limits of the wait for this computer's jobs, and the QRVA job header of the
// media-definition jobs. The operations themselves are members of CCommunicatePrinter.
#pragma once

#include "device/JobWrap.h"
#include "device/Progress.h"

#include <windows.h>

#include <cstdint>

// What the caller of WaitForJobs lets it move: the connection progress window, the number
// of this computer's jobs seen at the last poll (the caller starts it), and the percentage
// added whenever that number changes.
struct JobWaitProgress {
    IConnectionProgress* window;
    int32_t lastCount;
    int32_t step;
};

// How long the job wait may last and how the caller stops it. A test print of a large
// sheet takes minutes, never an hour: past the limit the printer is not going to report.
struct JobWaitControl {
    DWORD timeLimitMs;           // 0: kJobWaitDefaultLimitMs
    const volatile LONG* cancel; // non-zero asks the wait to end; may be null
};

constexpr DWORD kJobWaitPollIntervalMs = 3000;
constexpr DWORD kJobWaitDefaultLimitMs = 60u * 60u * 1000u;
// Polls in a row that cannot read the printer before the wait gives up on it.
constexpr int kJobWaitMaxFailedPolls = 10;

// User-interface languages as the application numbers them (1 Japanese ... 9 Russian).
enum : int {
    kUiLanguageJapanese = 1,
    kUiLanguageEnglish = 2,
    kUiLanguageChinese = 7,
    kUiLanguageKorean = 8,
    kUiLanguageRussian = 9,
};

// Fills the QRVA job header of a media-definition job: job name "CustomMedia::1" when
// slot7 is non-zero, else "MediaE"; texts and string-set codes by the user-interface
// language; the local time now. 1 when filled, 0 when JobWrapCreate refused the header.
int BuildJobHeader(JobWrapHeader* header, int slot7, int uiLanguage);
