// The record of one job of the job-data generator, filled by the parameter-file reader and
// read by the pipeline and the writers. Numbers hold -1 (margins 0x80000000) and texts are
// empty while the file has not set them.
#pragma once

#include "qrvagen/CommandDef.h"
#include "qrvagen/ImageBlock.h"
#include "qrvagen/RawPacket.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int32_t kMarginUnset = INT32_MIN;

struct ParamRecord {
    std::string BaseDir; // set by the pipeline before reading
    std::vector<ImageBlock> ImageBlocks;
    std::string OutFilePath;
    std::vector<std::string> ImageProcessingFiles;
    std::string JobName, JobOwner;
    std::string JobClientID, PanelMessage;
    int32_t TrayUnitID = -1, TrayAlias = -1, Medium = -1, MediumTypeEx = -1, Quality = -1,
            MediumCuttingType = -1, InkDryingType = -1, InkDryingTime = -1, PageInkDryingTime = -1,
            BandInkDryingTime = -1, RollMediaTopBlank = -1, RollMediaBottomBlank = -1,
            PaperThickness = -1, PrintingSuction = -1, CuttingSpeed = -1, JobImpressions = -1;
    int32_t JobTimeMode = -1; // 0 none, 1 current time, 2 the date below, or as given
    uint16_t JobTimeDay = 0, JobTimeMonth = 0, JobTimeYear = 0;
    uint8_t JobTimeHour = 0, JobTimeMinute = 0, JobTimeSecond = 0;
    int32_t JobTimeIsGmt = -1;
    int32_t Version = -1;
    int32_t JobCreatorID = -1, JobStartExecutionMode = -1, COLMode = -1, COLCount = -1,
            COLHandle = -1, COLNumber = -1, COLPassword = -1, JobStartMode = -1;
    int16_t ClientJobIdGiven = -1;
    uint8_t ClientJobID_UUID[16] = {};
    std::string ClientJobID_JobInfo;
    int32_t JobCopies = -1, QualityOptimizedLevel = -1, HeadOneWayPrint = -1, HeadHeight = -1,
            Calibration = -1, SetPathMode = -1, JobImpressions2 = -1, SetJobOctets = -1, Plex = -1,
            PlexImagePositionAdjustment = -1;
    int32_t PrinterResolutionH = -1, PrinterResolutionV = -1, PaperSizeInDeciMilliMeterH = -1,
            PaperSizeInDeciMilliMeterV = -1, PrintableWidthInPixel = -1;
    std::string PaperName;
    int32_t PaperOrient = -1;
    int32_t MarginTop = kMarginUnset, MarginBottom = kMarginUnset, MarginLeft = kMarginUnset,
            MarginRight = kMarginUnset;
    int32_t Banner = -1, SavePaper = -1, CutmediaCenter = -1, RollmediaCenter = -1, DMask = -1,
            InkType = -1;
    std::string MachineID, RollWidth;
    int32_t SingleSSC = -1, PrintStopOff = -1;
    std::vector<std::string> PjlLines; // each NewPJL, in file order
    std::vector<RawPacket> RawPackets;
    std::unique_ptr<CommandDefSet> CommandDefs; // set by the pipeline before reading
};

// Every field back to its unset value but BaseDir and CommandDefs, which the pipeline sets
// before the read.
void ParamRecord_Init(ParamRecord& record);
