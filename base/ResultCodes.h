// Result codes of the application's operations: 0 success, 174 cancelled by the operator (never
// shown), 207 the printer could not be put back (never shown either: the put-back told the
// operator what the printer holds), the failures from 121 on. ShowErrorMessage (ErrorMessage.h)
// owns the one table that turns a code into the text the operator sees; the names here are for
// the callers.
#pragma once

#include <cstdint>

constexpr int kResultOk = 0;
constexpr int kResultGeneric = -1; // shows the generic text

constexpr int kResultNoPrinter = 121;
constexpr int kResultEntryNotDeletable = 141;
constexpr int kResultOtherModel = 145;
constexpr int kResultOtherMitVersion = 146;
constexpr int kResultUpdateNotConfirmed = 147;
constexpr int kResultDriverCopyFailed = 148;
constexpr int kResultModelDataInvalid = 149;
constexpr int kResultDuplicateMedia = 150;
constexpr int kResultPrinterRead = 151;
constexpr int kResultPrinterWrite = 152;
constexpr int kResultAlreadyRunning = 154;
constexpr int kResultNoLanguageLibrary = 155;
constexpr int kResultNoProgramInfo = 156;
constexpr int kResultMissingEntryPoint = 157;
constexpr int kResultConnectFailed = 158;
constexpr int kResultUpdateCommunication = 159;
constexpr int kResultMediaFileInvalid = 160;
constexpr int kResultMedRead = 161;
constexpr int kResultMedWrite = 162; // also: a medium's CLIP data cannot be extracted
constexpr int kResultMedReadWrite3 = 163;
constexpr int kResultMitHeaderInvalid = 164; // the MIT head's sizes and counts do not agree
constexpr int kResultMediaListFull = 165;
constexpr int kResultMitFormatLevel = 166;
constexpr int kResultArchiveInvalid = 167;
// Two packages that each replace the model's base media cannot be added together.
constexpr int kResultTwoSetupPackages = 168;
constexpr int kResultArchiveWrite = 171;
constexpr int kResultImportListsMissing = 173;
constexpr int kResultCancelled = 174;
constexpr int kResultUserMediaNotDeleted = 175;
constexpr int kResultMediaNotLoaded = 176;
constexpr int kResultUserMediumOnListPage = 178;
// The two answers of a printer that is not ready: 181 for a state in which the printer shows a
// message of its own.
constexpr int kResultPrinterNotReady = 180;
constexpr int kResultPrinterNotReadyState8 = 181;
constexpr int kResultMediumNotFound = 182;
constexpr int kResultInvalidArgument = 184;
constexpr int kResultDeletedIdListNotOpened = 185; // the model's deleted-id file cannot be opened
// Also: a medium's mode names cannot be read, the deleted-id file cannot be read.
constexpr int kResultNoArchiveVersion = 186;
constexpr int kResultArcVersionNotWritten = 187;
constexpr int kResultNoDeletedIdList = 188;
constexpr int kResultParamMissing = 189;
constexpr int kResultPrinterListNotMade = 190; // the library cannot make the printer list
constexpr int kResultMiniMedNotDeleted = 191;
constexpr int kResultIccNotInstalled = 192; // also: a file of the rebuild cannot be copied
constexpr int kResultOldFirmware = 193;
constexpr int kResultOutOfMemory = 194; // also: a worker thread cannot be started
constexpr int kResultSpectrophotometerNotReady = 195;
constexpr int kResultCalibrationInvalid = 196;     // the measured chart fails its validation
constexpr int kResultCalibrationNotComputed = 197; // the calibration table cannot be computed
constexpr int kResultNothingFound = 198;
constexpr int kResultArchiveNotAdaptable = 199;
constexpr int kResultFolderNotCreated = 200; // a folder that is missing cannot be created
constexpr int kResultPrinterOperationFailed = 201;
constexpr int kResultUnfinishedUserMedium = 202;
constexpr int kResultKeyNotOnPrinter = 203;
constexpr int kResultContrastTooLow = 204;           // the measured chart's contrast is too low
constexpr int kResultCalibrationPrinterFailed = 205; // a printer step of the calibration failed
// The linearization needs target curves this build does not hold for the printer's channels
// and the medium's target set: refused before anything is printed.
constexpr int kResultNoTargetCurves = 206;
// The printer could not be put back as it was; the operator has been told what it holds, so
// the code itself is never shown. Not 174: the operator did not decline anything.
constexpr int kResultNotPutBack = 207;

// The media id under which the user medium being defined stands on the printer until it is
// committed or abandoned (its temporary definition).
constexpr uint16_t kTemporaryMediaId = 0x9999;
