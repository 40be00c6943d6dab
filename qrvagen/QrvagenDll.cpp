// QRVAgen6.dll: its entry point and exports around the job pipeline.
#define QRVAGEN_BUILDING_DLL
#include "qrvagen/QrvagenExports.h"

#include "qrvagen/JobFilesWin32.h"

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

int makeQRVAData(const char* path) {
    // The caller is a C program: nothing may be thrown across this line. An image or a
    // table too large for the memory, or a thread or lock the system has no room for, ends
    // the job like any other fault.
    try {
        JobLog log;
        std::string full;
        if (!path || !QrvaGen_FullPath(path, &full)) {
            log.Err("ERROR!: Can't open file \"%s\"\n", path ? path : "");
            return 1;
        }
        Win32JobFiles files;
        return JobPipeline_MakeJob(full, log, files);
    } catch (...) {
        return JobPipeline_ReportThrown();
    }
}

int nqrvagen_lib = 0;

int fnqrvagen_lib(void) {
    return 42;
}

Cqrvagen_lib::Cqrvagen_lib() = default;

Cqrvagen_lib& Cqrvagen_lib::operator=(const Cqrvagen_lib&) {
    return *this;
}
