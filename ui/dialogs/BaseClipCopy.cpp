/*
 * Extracts a section of the model's media file into a temporary file when constructed and deletes
 * that file when destroyed.
 */
#include "ui/dialogs/BaseClipCopy.h"

#include "base/ProgramFolders.h"
#include "mediadata/MedFile.h"

CBaseClipCopy::CBaseClipCopy(CVelloraApp& app) {
    const c_printer_model* model = app.FindPrinterModel(nullptr);
    if (!model)
        return;
    baseMedPath_ = model->ModelDataPath(kModelBaseMed);
    char folder[kPathBufferSize] = {};
    char path[MAX_PATH] = {};
    if (baseMedPath_.IsEmpty() || GetTempFolder(folder, sizeof folder) == 0 ||
        !GetTempFileNameA(folder, "~VL", 0, path))
        return;
    // GetTempFileNameA has already created the file, so the path is kept before extracting: the
    // destructor then removes it even when extraction fails.
    path_ = path;
    int noClip = 0;
    CMEDFile med(baseMedPath_);
    copied_ = med.ExtractClipSection(path_, &noClip) && !noClip;
}

CBaseClipCopy::~CBaseClipCopy() {
    if (!path_.IsEmpty())
        DeleteFileA(path_);
}
