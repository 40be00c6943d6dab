// The printer-preset start: an installer names a printer it has just set up, and the program,
// without its wizard, connects to it, sends it the model's media, marks the model's base
// ".med" for automatic loading and places it in the printer driver's folder.
#include "app/VelloraApp.h"

#include "app/ApplyFiles.h"
#include "app/PrinterTransfer.h"
#include "base/ResultCodes.h"
#include "app/StartUp.h"
#include "base/RegistryUtil.h"
#include "mediadata/MedMediaList.h"

int CVelloraApp::RunPresetMode(bool regionFlag) {
    CCommunicatePrinter& device = *GetPrinter();
    int code = FindInstalledPrinters(m_presetPrinterName, nullptr);
    const bool byName = code == kResultOk;
    if (byName) {
        code = device.ConnectByAddress(m_presetPrinterName);
    } else if (code == kResultNoPrinter && !m_presetPrinterType.IsEmpty()) {
        const int* type = static_cast<const int*>(m_params.GetParam(kParamPrinterType));
        if (!m_presetSearchKey.IsEmpty() && type) {
            const uint8_t* address = nullptr;
            if (*type == kSearchIpv4)
                address = static_cast<const uint8_t*>(m_params.GetParam(kParamSearchAddressIpv4));
            else if (*type == kSearchIpv6)
                address = static_cast<const uint8_t*>(m_params.GetParam(kParamSearchAddressIpv6));
            code = device.ConnectBySearch(m_presetSearchKey, *type, address, m_presetPrinterName);
            if (code == kResultOk) {
                m_currentPrinter = PrinterEntry();
                m_currentPrinter.name = m_presetPrinterName;
                m_currentPrinter.modelName = m_presetSearchKey;
            }
        }
    }
    if (code != kResultOk)
        return code;

    c_printer_model* model = FindPrinterModel(nullptr);
    const CString baseMed = model ? model->ModelDataPath(kModelBaseMed) : CString();
    if (baseMed.IsEmpty())
        return kResultModelDataInvalid;

    // Without a new region set-up only added media are news for the printer.
    if (regionFlag || model->HasAddedMiniMed()) {
        MediaList media;
        code = ReadMediaListFromMed(baseMed, media, nullptr, nullptr, m_uiLanguage);
        if (code == kResultOk)
            code = RunPrinterTransfer(kTransferSyncNoWait, nullptr, nullptr, media, nullptr);
        if (code != kResultOk)
            return code;
    }

    // "VlrAutoLoad" must not promise a file that does not carry the mark.
    code = MarkBaseMedApplied(baseMed);
    if (code != kResultOk)
        return code;
    WriteRegistryString(HKEY_LOCAL_MACHINE, kOneShotKey, "VlrAutoLoad", "1");
    code = CopyBaseMedToDriverFolder(baseMed, *model);
    if (code != kResultOk)
        return code;
    // The driver that does not list the file would not ship it with the printer's files.
    if (byName)
        code = GetFunction()->AddDriverDependentFile(m_currentPrinter, *model);
    return code;
}
