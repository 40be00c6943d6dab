// The worker of the media-archive export: each chosen medium of the model's base ".med" is
// written into its own archive, with the progress window's text and bar following. The
// media operations reach it through a small interface the application implements.
#pragma once

#include "device/Progress.h"

#include "classlib/CString.h"
#include "mediadata/MediaEntry.h"

#include <cstdint>

class IMediaArchiveExporter {
public:
    // Writes the medium of the base ".med" into a media archive at archivePath; 0 or the
    // export's failure code.
    virtual int ExportMediaToArchive(const MediaEntry& media, const char* archivePath,
                                     const char* baseMedPath) = 0;

protected:
    ~IMediaArchiveExporter() = default;
};

// What to export: the chosen media (each to its own source path) of the base ".med".
struct ExportArchivesTarget {
    const MediaList* media;
    CString baseMedPath;
    IMediaArchiveExporter* exporter;
};

struct ExportArchivesContext {
    HWND mainWindow;
    IConnectionProgress* progress;
    int32_t reserved1; // 0
    ExportArchivesTarget* target;
    int32_t reserved2; // 0
};

// Thread procedure (the run-time library's thread start); 0 or the first failure of the
// export. The bar ends at 100 in every case.
unsigned __stdcall ExportArchivesThreadProc(void* context);
