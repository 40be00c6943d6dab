/*
 * Turns a parameter record into the opening bytes of a VELA job. VELA_SetImageProcessingFile
 * copies the record into g_settings, settles the printable width and has VELA_WriteJobHeader write
 * the PJL lines and table files from that state, so the settings must be in place first. They stay
 * for the next record unless VELA_ResetHeaderState runs; only the extra PJL lines are used up by
 * one header.
 */
#include "qrvagen/VelaHeader.h"

#include "qrvagen/BoundedReader.h"
#include "qrvagen/QrvaWriter.h"
#include "qrvagen/VelaRaster.h"
#include "qrvagen/WriterMessages.h"

#include <cerrno>
#include <cstdio>

namespace {

VelaPrinterSettings g_settings;

const char* const kVelaLib = "..\\qrvagen\\VELALib";

// 1 on, 0 off; any other value leaves the switch as it is.
void TakeSwitch(uint8_t& setting, int32_t value) {
    if (value == 1 || value == 0)
        setting = static_cast<uint8_t>(value);
}

// -1 keeps the earlier value. Otherwise the low byte is stored: -2 becomes 0xFE, which the int8_t
// cast in the header prints as -2 again, while 255 equals kVelaNotSet and so leaves the line out.
void TakeByte(uint8_t& setting, int32_t value) {
    if (value != -1)
        setting = static_cast<uint8_t>(value & 0xFF);
}

void TakeSettings(const ParamRecord& r) {
    VelaPrinterSettings& s = g_settings;
    s.resolutionH = r.PrinterResolutionH;
    s.resolutionV = r.PrinterResolutionV;
    s.paperName = r.PaperName.substr(0, 32);
    // A custom paper takes its size and leaves shortEdge untouched; for other papers an
    // orientation besides 0 or 1 keeps the earlier choice.
    if (s.paperName == "CUSTOM") {
        s.paperWidth = r.PaperSizeInDeciMilliMeterH;
        s.paperLength = r.PaperSizeInDeciMilliMeterV;
    } else if (r.PaperOrient == 0 || r.PaperOrient == 1) {
        s.shortEdge = r.PaperOrient == 0;
    }
    s.marginTop = static_cast<int16_t>(r.MarginTop);
    s.marginBottom = static_cast<int16_t>(r.MarginBottom);
    s.marginLeft = static_cast<int16_t>(r.MarginLeft);
    s.marginRight = static_cast<int16_t>(r.MarginRight);
    TakeSwitch(s.banner, r.Banner);
    TakeSwitch(s.savePaper, r.SavePaper);
    TakeSwitch(s.dmask, r.DMask);
    s.cutmediaCenter = r.CutmediaCenter;
    s.rollmediaCenter = r.RollmediaCenter;
    TakeByte(s.inkType, r.InkType);
    TakeByte(s.singleSsc, r.SingleSSC);
    TakeByte(s.printStopOff, r.PrintStopOff);
    s.machineId = r.MachineID.substr(0, 32);
    s.rollWidth = r.RollWidth.substr(0, 32);
    s.pjlLines = r.PjlLines;
}

void TakeTableFiles(const std::vector<std::string>& files) {
    for (size_t i = 0; i < files.size(); ++i) {
        // An empty name leaves its slot as it was and later names do not move up: "a", "", "c" go
        // to slots 0 and 2. A name past the last slot is reported and dropped, and the job goes
        // on.
        if (files[i].empty())
            continue;
        if (i < kTableFileSlots)
            g_settings.tableFiles[i] = files[i];
        else
            QG_ReportError("VELA_SetImageProcessingFile: too many files", static_cast<int>(i),
                           kVelaLib, 395);
    }
}

const char* OnOff(uint8_t v) {
    return v ? "ON" : "OFF";
}

void WriteText(const std::string& text) {
    QRVA_WriteData(text);
}

} // namespace

void VELA_ResetHeaderState() {
    g_settings = VelaPrinterSettings();
}

const VelaPrinterSettings& VELA_PrinterSettings() {
    return g_settings;
}

int VELA_SetImageProcessingFile(const ParamRecord& record) {
    TakeSettings(record);
    int32_t width = record.PrintableWidthInPixel;
    // The prescan comes before the header is written, so a job whose images give no width ends
    // here with no header sent.
    if (width == -1) {
        width = VELA_PrescanPrintableWidth(record);
        if (width < 0)
            return 1;
    }
    VELA_SetPrintableWidth(width);
    TakeTableFiles(record.ImageProcessingFiles);
    return VELA_WriteJobHeader() == 0 ? 0 : 1;
}

int VELA_WriteJobHeader() {
    const VelaPrinterSettings& s = g_settings;
    QRVA_WriteJobPackets();
    // Sequences with a % go through WriteText, because a printf-style format would take the % as
    // the start of a conversion.
    WriteText("\033%-12345X");
    WriteText("@PJL\n@PJL RESET\n");
    QRVA_WriteDataF("@PJL SET HRESOLUTION=%d\n@PJL SET VRESOLUTION=%d\n", s.resolutionH,
                    s.resolutionV);
    WriteText("@PJL SET PAPER=" + s.paperName + "\n");
    if (s.paperName == "CUSTOM")
        QRVA_WriteDataF("@PJL SET PAPERLENGTH=%d\n@PJL SET PAPERWIDTH=%d\n", s.paperLength,
                        s.paperWidth);
    else
        QRVA_WriteDataF("@PJL SET PAPERORIENT=%s\n", s.shortEdge ? "SHORTEDGE" : "LONGEDGE");
    QRVA_WriteDataF("@PJL SET TOPMARGIN=%d\n@PJL SET BOTTOMMARGIN=%d\n@PJL SET LEFTMARGIN=%d\n"
                    "@PJL SET RIGHTMARGIN=%d\n",
                    s.marginTop, s.marginBottom, s.marginLeft, s.marginRight);
    if (s.banner != kVelaNotSet)
        QRVA_WriteDataF("@PJL SET BANNER=%s\n", OnOff(s.banner));
    if (s.savePaper != kVelaNotSet)
        QRVA_WriteDataF("@PJL SET SAVE_PAPER=%s\n", OnOff(s.savePaper));
    if (s.cutmediaCenter != -1)
        QRVA_WriteDataF("@PJL SET CUTMEDIA_CENTER=%d\n", s.cutmediaCenter);
    if (s.rollmediaCenter != -1)
        QRVA_WriteDataF("@PJL SET ROLLMEDIA_CENTER=%d\n", s.rollmediaCenter);
    if (s.dmask != kVelaNotSet)
        QRVA_WriteDataF("@PJL SET DMASK=%s\n", OnOff(s.dmask));
    if (s.inkType != kVelaNotSet)
        QRVA_WriteDataF("@PJL SET INKTYPE=%d\n", static_cast<int8_t>(s.inkType));
    if (!s.machineId.empty())
        WriteText("@PJL SET MACHINEID=" + s.machineId + "\n");
    if (!s.rollWidth.empty())
        WriteText("@PJL SET ROLLWIDTH=" + s.rollWidth + "\n");
    if (s.singleSsc != kVelaNotSet)
        QRVA_WriteDataF("@PJL SET SINGLE_SSC=%d\n", static_cast<int8_t>(s.singleSsc));
    if (s.printStopOff != kVelaNotSet)
        QRVA_WriteDataF("@PJL SET PRINTSTOPOFF=%d\n", static_cast<int8_t>(s.printStopOff));
    // Each line is built from its parts, so a text of any length the reader took goes out
    // whole.
    for (const std::string& text : s.pjlLines)
        WriteText("@PJL SET " + text + "\n");
    // The loop above reads this same vector through s, so it is emptied after the loop; a second
    // header then does not repeat the lines.
    g_settings.pjlLines.clear();
    WriteText("\033%0A");
    WriteText("\033E");
    for (const std::string& name : s.tableFiles)
        if (!name.empty() && VELA_SendTableFile(name) != 0)
            return -1;
    WriteText("\033&a1N");
    return 0;
}

int VELA_SendTableFile(const std::string& name) {
    BoundedReader file;
    if (!file.Open(name)) {
        // errno is saved first, since snprintf may change it before the report uses it.
        const int err = errno;
        char text[600];
        std::snprintf(text, sizeof text, "QZBMP_New can't open '%s'. (errno=%d)\n", name.c_str(),
                      err);
        QG_ReportError(text, err, kVelaLib, 921);
        return -1;
    }
    const uint64_t size = file.Size();
    if (size == 0)
        return 0; // nothing to read, nothing sent
    // The count goes out ahead of the bytes, so the loop must deliver exactly that many. A failed
    // read leaves the stream short of it, which is why the job cannot go on.
    QRVA_WriteDataF("\033$b%lluW", static_cast<unsigned long long>(size));
    // The table goes out through one small buffer: its size is not bounded by the memory.
    uint8_t chunk[65536];
    for (uint64_t at = 0; at < size;) {
        // The minimum is taken in 64 bits and is at most 65536, so the cast loses nothing. A file
        // of 150000 bytes goes out as 65536, 65536 and 18928.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof chunk, size - at));
        if (!file.ReadAt(at, chunk, n)) {
            std::fprintf(QG_Err(), "ERROR!: Can't read the file \"%s\" whole.\n", name.c_str());
            return -1;
        }
        QRVA_WriteData(chunk, n);
        at += n;
    }
    return 0;
}
