// What QRVAgen6.dll exports: makeQRVAData, the one export its caller uses, and three
// leftovers of the library's first form that take no part in a job.
#pragma once

#ifdef QRVAGEN_BUILDING_DLL
#define QRVAGEN_API __declspec(dllexport)
#else
#define QRVAGEN_API __declspec(dllimport)
#endif

extern "C" {
// Writes the job-data file the parameter file at `path` describes: 0, or 1 when a fault
// ended the job (then no job-data file is left).
QRVAGEN_API int makeQRVAData(const char* path);

QRVAGEN_API int fnqrvagen_lib(void); // 42
QRVAGEN_API extern int nqrvagen_lib; // 0
}

class QRVAGEN_API Cqrvagen_lib {
public:
    Cqrvagen_lib();
    Cqrvagen_lib& operator=(const Cqrvagen_lib& other);
};
