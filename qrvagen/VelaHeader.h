// The head of a job's VELA stream: the printer reset, the job's printer settings as PJL lines,
// the embedded image-processing table files and the entry into the raster language. The
// settings are library-wide, one job at a time, like the rest of the job state.
#pragma once

#include "qrvagen/ParamRecord.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int kTableFileSlots = 6;
constexpr uint8_t kVelaNotSet = 0xFF; // a one-byte setting that stays out of the header

struct VelaPrinterSettings {
    int32_t resolutionH = 0, resolutionV = 0;
    std::string paperName;
    int32_t paperWidth = 0, paperLength = 0;
    bool shortEdge = true;
    int16_t marginTop = 0, marginBottom = 0, marginLeft = 0, marginRight = 0;
    uint8_t banner = kVelaNotSet, savePaper = kVelaNotSet, dmask = kVelaNotSet;
    int32_t cutmediaCenter = -1, rollmediaCenter = -1;
    uint8_t inkType = kVelaNotSet, singleSsc = kVelaNotSet, printStopOff = kVelaNotSet;
    std::string machineId, rollWidth;
    std::vector<std::string> pjlLines;
    std::string tableFiles[kTableFileSlots]; // empty: no file in the slot
};

// The settings of a freshly loaded library.
void VELA_ResetHeaderState();
const VelaPrinterSettings& VELA_PrinterSettings();

// Takes the [VELA] items and the table files of the record, finds the printable width from
// the images when the record does not give it, and writes the job head. 0, or 1 when the
// head could not be finished (the reason is reported): the job is then abandoned.
int VELA_SetImageProcessingFile(const ParamRecord& record);

// The QRVA job packets and the VELA header; 0, or -1 when a table file failed.
int VELA_WriteJobHeader();

// "\033$b%dW" with the file's size and its bytes; an empty file sends nothing. 0, or -1 when
// the file cannot be opened or read whole (reported).
int VELA_SendTableFile(const std::string& name);
