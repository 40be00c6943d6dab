/*
 * Turns one parameter file into one job-data file. JobPipeline_MakeJob reads the file into a
 * ParamRecord and hands it to JobPipeline_WriteJob, which opens a temporary file, sends the head,
 * blocks and end packets through the packet writer, and moves the result over the output. The
 * writer, header and raster modules keep library-wide state, so both entry points reset it before
 * anything else. Once the temporary file is open an OutputGuard watches over it: an early return
 * or an exception runs its destructor, which removes the files.
 */
#include "qrvagen/JobPipeline.h"

#include "qrvagen/CommandDef.h"
#include "qrvagen/ParamFile.h"
#include "qrvagen/QrvaWriter.h"
#include "qrvagen/VelaHeader.h"
#include "qrvagen/VelaRaster.h"
#include "qrvagen/VelaRowTransfer.h"
#include "qrvagen/WriterMessages.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <memory>
#include <new>
#include <system_error>

namespace {

// Gives the packet writer its own copy of the job settings, field by field, so a setting added to
// the record reaches the writer only once it is copied here too.
QrvaJobItems ItemsOf(const ParamRecord& r) {
    QrvaJobItems it;
    it.OutFilePath = r.OutFilePath;
    it.JobName = r.JobName;
    it.JobOwner = r.JobOwner;
    it.JobClientID = r.JobClientID;
    it.PanelMessage = r.PanelMessage;
    it.TrayUnitID = r.TrayUnitID;
    it.TrayAlias = r.TrayAlias;
    it.Medium = r.Medium;
    it.MediumTypeEx = r.MediumTypeEx;
    it.Quality = r.Quality;
    it.MediumCuttingType = r.MediumCuttingType;
    it.InkDryingType = r.InkDryingType;
    it.InkDryingTime = r.InkDryingTime;
    it.PageInkDryingTime = r.PageInkDryingTime;
    it.BandInkDryingTime = r.BandInkDryingTime;
    it.RollMediaTopBlank = r.RollMediaTopBlank;
    it.RollMediaBottomBlank = r.RollMediaBottomBlank;
    it.PaperThickness = r.PaperThickness;
    it.PrintingSuction = r.PrintingSuction;
    it.CuttingSpeed = r.CuttingSpeed;
    it.JobImpressions = r.JobImpressions;
    it.JobTimeMode = r.JobTimeMode;
    it.JobTimeDay = r.JobTimeDay;
    it.JobTimeMonth = r.JobTimeMonth;
    it.JobTimeYear = r.JobTimeYear;
    it.JobTimeHour = r.JobTimeHour;
    it.JobTimeMinute = r.JobTimeMinute;
    it.JobTimeSecond = r.JobTimeSecond;
    it.JobTimeIsGmt = r.JobTimeIsGmt;
    it.Version = r.Version;
    it.JobCreatorID = r.JobCreatorID;
    it.JobStartExecutionMode = r.JobStartExecutionMode;
    it.COLMode = r.COLMode;
    it.COLCount = r.COLCount;
    it.COLHandle = r.COLHandle;
    it.COLNumber = r.COLNumber;
    it.COLPassword = r.COLPassword;
    it.JobStartMode = r.JobStartMode;
    it.ClientJobIdGiven = r.ClientJobIdGiven;
    std::copy(std::begin(r.ClientJobID_UUID), std::end(r.ClientJobID_UUID), it.ClientJobID_UUID);
    it.ClientJobID_JobInfo = r.ClientJobID_JobInfo;
    it.JobCopies = r.JobCopies;
    it.QualityOptimizedLevel = r.QualityOptimizedLevel;
    it.HeadOneWayPrint = r.HeadOneWayPrint;
    it.HeadHeight = r.HeadHeight;
    it.Calibration = r.Calibration;
    it.SetPathMode = r.SetPathMode;
    it.JobImpressions2 = r.JobImpressions2;
    it.SetJobOctets = r.SetJobOctets;
    it.Plex = r.Plex;
    it.PlexImagePositionAdjustment = r.PlexImagePositionAdjustment;
    for (const RawPacket& p : r.RawPackets) {
        QrvaRawPacket q;
        q.bytes = p.bytes;
        q.type = p.type;
        q.line = p.line;
        it.RawPackets.push_back(std::move(q));
    }
    return it;
}

// The job-data file from its opening on: unless the job is committed, the file under way
// is closed and removed, and so is the older file of that name, which the job would have
// truncated.
class OutputGuard {
public:
    // Nothing is allocated on the way in: the file is open already and must never be left so.
    OutputGuard(JobFiles& files, std::string&& temp, const std::string& target) noexcept
        : m_files(files), m_temp(std::move(temp)), m_target(target) {}
    ~OutputGuard() {
        if (m_committed)
            return;
        // Closed as it stands, nothing more written: a close that wrote out the rest could fail
        // for want of memory, and a destructor must not throw.
        QRVA_ResetJobState();
        // The reset above has closed the stream, and it has to come first: Windows does not delete
        // a file that fopen still holds open.
        m_files.Remove(m_temp);
        m_files.Remove(m_target);
    }
    OutputGuard(const OutputGuard&) = delete;
    OutputGuard& operator=(const OutputGuard&) = delete;

    // Closes the file and puts it in place; false when the file is not whole.
    bool Commit(JobLog& log) {
        // Closing comes first, because the last buffered bytes can still fail to be written and a
        // file is moved only once it is whole. On either failure m_committed stays false, so the
        // destructor removes both names.
        const bool whole = QRVA_CloseJob();
        if (!whole || !m_files.Replace(m_temp, m_target)) {
            log.Err("ERROR!: Can't write the file \"%s\".\n", m_target.c_str());
            return false;
        }
        m_committed = true;
        return true;
    }

private:
    JobFiles& m_files;
    std::string m_temp;
    // Refers to the path inside the record, so the record has to outlive the guard.
    const std::string& m_target;
    bool m_committed = false;
};

bool WriteFailed(const ParamRecord& record, JobLog& log) {
    if (!QRVA_WriteFailed())
        return false;
    log.Err("ERROR!: Can't write the file \"%s\".\n", record.OutFilePath.c_str());
    return true;
}

// The job head, the blocks once per impression and the end packets; false on a fault.
bool WriteJob(const ParamRecord& record, JobLog& log) {
    if (VELA_SetImageProcessingFile(record) != 0 || WriteFailed(record, log))
        return false;
    // With JobImpressions 3 and two blocks, six blocks go out and three end sequences, one after
    // each pair. A count of 0 or less sends no block at all.
    for (int32_t copy = 0; copy < record.JobImpressions; ++copy) {
        for (const ImageBlock& block : record.ImageBlocks) {
            VELA_TakeBlockSettings(block);
            if (VELA_SendImageBlock(block) != 0 || WriteFailed(record, log))
                return false;
        }
        QRVA_WriteData("\033$E", 3);
    }
    QRVA_FinishJob();
    return !WriteFailed(record, log);
}

} // namespace

void JobPipeline_ResetState() {
    QRVA_ResetJobState();
    VELA_ResetHeaderState();
    VELA_ResetRasterState();
    VELA_ResetRowTransfer();
}

int JobPipeline_MakeJob(const std::string& fullPath, JobLog& log, JobFiles& files) {
    JobPipeline_ResetState();
    auto record = std::make_unique<ParamRecord>();
    record->BaseDir = ParamFile_BaseDirOf(fullPath);
    // The definitions are loaded before the file is read, since each [QRVA] item is looked up in
    // them first.
    record->CommandDefs = CmdDef_LoadForJob(record->BaseDir, log);
    if (ParamFile_Read(fullPath, *record, log) != 0)
        return 1;
    return JobPipeline_WriteJob(*record, log, files);
}

int JobPipeline_WriteJob(const ParamRecord& record, JobLog& log, JobFiles& files) {
    JobPipeline_ResetState();
    // Built before the file is created, so running out of memory here leaves nothing on the disk
    // to clean up.
    const QrvaJobItems items = ItemsOf(record);
    std::string temp;
    std::FILE* file = files.CreateBeside(record.OutFilePath, &temp);
    if (!file) {
        log.Err("ERROR!: Can't open the file \"%s\".\n", record.OutFilePath.c_str());
        return 1;
    }
    OutputGuard output(files, std::move(temp), record.OutFilePath);
    // Each step runs only if the one before it succeeded, so Commit is not reached by a half-sent
    // job; returning 1 lets the guard remove the files.
    if (!QRVA_SetupJobAttributes(items, std::time(nullptr), file) || !WriteJob(record, log) ||
        !output.Commit(log))
        return 1;
    log.Out("done.\n");
    return 0;
}

int JobPipeline_ReportThrown() noexcept {
    const char* message = "ERROR!: The job was abandoned.\n";
    try {
        // Rethrows the exception being handled to sort it by type; called outside a handler, this
        // would end the process through std::terminate.
        throw;
    } catch (const std::bad_alloc&) {
        message = "Memory Full.\n";
    } catch (const std::system_error& e) {
        if (e.code() == std::errc::not_enough_memory ||
            e.code() == std::errc::resource_unavailable_try_again)
            message = "Memory Full.\n";
    } catch (...) {
    }
    // Written with fputs rather than through JobLog, whose formatting builds a string and could
    // throw again when memory is short.
    std::fputs(message, QG_Err());
    return 1;
}
