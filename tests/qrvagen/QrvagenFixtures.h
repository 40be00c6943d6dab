// Parameter files and command-definition files for the generator's tests, written from
// their grammar, and a reader call that collects both output streams.
#pragma once

#include "qrvagen/CommandDef.h"
#include "qrvagen/JobLog.h"
#include "qrvagen/ParamFile.h"
#include "qrvagen/ParamRecord.h"

#include <memory>
#include <string>

namespace qrvagen_test {

// The sections of a small valid file, each editable before Text() joins them.
struct CfgBuilder {
    std::string global = "[Global]\n"
                         "OutFilePath=\"C:\\out\\job.prn\"\n";
    std::string qrva = "[QRVA]\n"
                       "JobName=\"Test\"\n";
    std::string raw;
    std::string vela = "[VELA]\n"
                       "PrinterResolutionH=600\n"
                       "PrinterResolutionV=600\n"
                       "PaperOrient=\"LONGEDGE\"\n"
                       "MarginTop=0\n"
                       "MarginBottom=0\n"
                       "MarginLeft=0\n"
                       "MarginRight=0\n";
    std::string image = "[Image]\n"
                        "ColorSpace=2\n"
                        "NumOfPlanes=3\n"
                        "CompressionMode=vela_id_val_compression_packbits_seedrow\n"
                        "PixelDepthR=8\n"
                        "PixelDepthG=8\n"
                        "PixelDepthB=8\n"
                        "GraphicResolutionH=300\n"
                        "GraphicResolutionV=300\n";
    std::string tail;

    std::string Text() const { return global + qrva + raw + vela + image + tail; }
};

struct ReadResult {
    int status = -1;
    std::string out, err;
    ParamRecord record;
};

constexpr const char* kCfgPath = "C:\\w\\cfg\\TestPrint.cfg";

// Reads `text` as the parameter file C:\w\cfg\TestPrint.cfg; every named file opens
// unless `missing` names it.
ReadResult ReadCfg(const std::string& text, std::unique_ptr<CommandDefSet> commands = nullptr,
                   const std::string& missing = "");

std::unique_ptr<CommandDefSet> LoadCommands(const std::string& text);

// The 20-byte head of a simple packet.
std::string SimpleHeader();

} // namespace qrvagen_test
