/*
 * Runs the printer search and the set-up of packaged models as thread bodies. The search turns
 * entries of a parameter map into one SearchPrinters call. The set-up is a chain of phases sharing
 * one result code: the package is taken apart, its model data loaded, each model's file derived,
 * then the driver folders refreshed. A non-zero result makes the later phases skip themselves,
 * while the progress reports between them go on.
 */
#include "device/SetupWorkers.h"

#include "device/PrinterModel.h"

#include "mediadata/MedFile.h"

#include "base/PathUtil.h"
#include "base/WorkerBody.h"
#include "base/ResultCodes.h"

#include <cstring>
#include <memory>

namespace {

constexpr unsigned kNoParameters = 1u << 30;

// The value stored under key, or null.
const void* MapBlock(const CMapStringToPtr& params, const char* key) {
    void* value = nullptr;
    return params.Lookup(key, value) ? value : nullptr;
}

// Reports the step's progress; false when the operator has asked to cancel.
bool ReportProgress(ProgressThreadContext* progress, int percent) {
    // Without a callback there is nobody to ask, so the work goes on as not cancelled.
    if (!progress || !progress->ProgressCallback)
        return true;
    return progress->ProgressCallback(percent, nullptr, progress->dialog) != 0;
}

} // namespace

unsigned __stdcall SearchPrintersThreadProc(void* context) {
    auto* search = static_cast<SearchPrintersContext*>(context);
    if (!search || !search->device || !search->params || !search->printers ||
        search->keys.GetSize() == 0)
        return kResultInvalidArgument;
    const auto* kind =
        static_cast<const int32_t*>(MapBlock(*search->params, kSearchKeyPrinterType));
    if (!kind)
        return kResultInvalidArgument;
    // Stays null for any other port kind, and also when the map lacks the address key; the search
    // is then called with the null address.
    const uint8_t* address = nullptr;
    if (*kind == kPortKindIpv4)
        address = static_cast<const uint8_t*>(MapBlock(*search->params, kSearchKeyAddressIpv4));
    else if (*kind == kPortKindIpv6)
        address = static_cast<const uint8_t*>(MapBlock(*search->params, kSearchKeyAddressIpv6));
    return static_cast<unsigned>(RunWorkerBody(kWorkerFault, [&] {
        return search->device->SearchPrinters(search->keys, *kind, address, search->printers);
    }));
}

int SetupModels(const char* packagePath, std::vector<ArchiveItem>* items, CString* version,
                CString* extractionFolder, int32_t* status, ProgressThreadContext* progress,
                const ModelSetupServices& services) {
    bool cancelled = false;
    int result = 0;
    // Every step runs only while nothing has failed; a cancel request is taken at the next
    // progress report, so the step under way finishes first.
    auto step = [&](int percent) {
        // An earlier failure keeps its code: if the import failed and the report at 10 is refused,
        // the result stays the import's code, yet SetupModels returns 1.
        if (!ReportProgress(progress, percent)) {
            cancelled = true;
            if (result == 0)
                result = kResultCancelled;
        }
    };

    step(0);
    std::vector<ArchiveItem> packageItems;
    CString packageVersion, folder;
    if (result == 0) {
        if (!services.extractor)
            result = kResultInvalidArgument;
        else
            result = ImportMediaPackage(packagePath, nullptr, &packageItems, &packageVersion,
                                        &folder, *services.extractor, services.uiLanguage);
    }
    std::vector<std::unique_ptr<c_printer_info>> models;
    if (result == 0) {
        for (const ArchiveItem& item : packageItems) {
            // Items of other kinds are not model data. A package with no matching item leaves the
            // list empty, and the derive phase then passes with result 0.
            if (item.kind != kItemNoExtension)
                continue;
            auto info = std::make_unique<c_printer_info>(item.path);
            if (!info->Load()) {
                result = kResultModelDataInvalid;
                break;
            }
            models.push_back(std::move(info));
        }
    }

    step(10);
    if (result == 0) {
        // The name checks stand first in the || chain, so a name that is not a plain file name
        // never reaches DeriveModelMed.
        for (const auto& info : models) {
            // Both names come from the package and name the file made below its folder.
            if (!IsPlainFileName(info->GetModelName()) ||
                !IsPlainFileName(info->GetValue(kPrnBaseMedName)) ||
                DeriveModelMed(folder, info->GetModelName(), info->GetValue(kPrnBaseMedName),
                               info->GetValue(kPrnMedHeader)) != 0) {
                result = kResultModelDataInvalid;
                break;
            }
        }
    }

    step(20);
    if (result == 0) {
        result = services.supportFolders
                     ? services.supportFolders->UpdateDriverSupportFolders(packageItems)
                     : kResultInvalidArgument;
        // The caller's places are filled only here, after the folders were refreshed, so a set-up
        // that failed earlier leaves them as they were.
        if (result == 0) {
            if (items)
                *items = packageItems;
            if (version)
                *version = packageVersion;
            if (extractionFolder)
                *extractionFolder = folder;
        }
    }

    step(30);
    // The code travels through status because the return value tells only whether a cancel was
    // seen: a failed import without a cancel still returns 0.
    if (status)
        *status = result;
    return cancelled ? 1 : 0;
}

unsigned __stdcall SetupModelsThreadProc(void* context) {
    auto* progress = static_cast<ProgressThreadContext*>(context);
    auto* params = progress ? static_cast<SetupModelsParams*>(progress->userData) : nullptr;
    if (!params) {
        if (progress && progress->DoneCallback)
            progress->DoneCallback(static_cast<int>(kNoParameters), progress->dialog);
        return kNoParameters;
    }
    const int result = RunWorkerBody(kWorkerFault, [params, progress] {
        return SetupModels(params->packagePath, &params->items, &params->version,
                           &params->extractionFolder, &params->status, progress, params->services);
    });
    // The rectangle is read before the dialog hears that the work has ended; after that call only
    // the local result is used.
    if (progress->dialog)
        ::GetWindowRect(progress->dialog, &params->windowRect);
    if (progress->DoneCallback)
        progress->DoneCallback(result, progress->dialog);
    return static_cast<unsigned>(result);
}
