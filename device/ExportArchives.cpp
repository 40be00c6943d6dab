/*
 * Runs on a worker thread and exports a list of media to archives one after another, stopping at
 * the first failure. The target in the context supplies the media, the exporter and the base path;
 * progress is optional. The first nonzero result becomes the thread's exit code.
 */
#include "device/ExportArchives.h"

#include "resources/ResourceIds.h"

#include "base/WorkerBody.h"
#include "base/ResultCodes.h"

namespace {} // namespace

unsigned __stdcall ExportArchivesThreadProc(void* argument) {
    auto* context = static_cast<ExportArchivesContext*>(argument);
    ExportArchivesTarget* target = context ? context->target : nullptr;
    IConnectionProgress* progress = context ? context->progress : nullptr;
    int result = -1; // nothing to export from: the page reports it like a thread not started
    if (target && target->media && target->exporter) {
        result = 0;
        const int count = static_cast<int>(target->media->size());
        // Three media give steps of 33; above 100 media the step is held at 1 instead of falling
        // to 0.
        const int step = count > 0 && 100 / count > 0 ? 100 / count : 1;
        CString format;
        format.LoadString(IDS_EXPORT_ARCHIVE_PROGRESS);
        int position = 0;
        for (int n = 1; n <= count && result == 0; ++n) {
            const MediaEntry& media = (*target->media)[static_cast<size_t>(n - 1)];
            if (progress) {
                CString text;
                text.Format(format, n, count);
                progress->SetProgressText(text);
            }
            result = RunWorkerBody(kResultArchiveWrite, [&] {
                return target->exporter->ExportMediaToArchive(media, media.sourcePath,
                                                              target->baseMedPath);
            });
            if (result != 0)
                break;
            position += step;
            // 100 is kept for the end, which is reached after a failure too.
            if (progress && position < 100)
                progress->SetProgressPos(position);
        }
    }
    if (progress)
        progress->SetProgressPos(100);
    return static_cast<unsigned>(result);
}
