// The binding of the printer I/O-system library: COrvikNDXLib loads "ovwndx6.dll" from the
// program folder or the system folder, keeps its 39 entry points, and pushes blocks of job
// data through it (SendAll). The device object embeds exactly one and is its only user.
#pragma once

#include "device/NdxApi.h"

#include <windows.h>

#include <cstdint>

// SendAll's own failures, beside the library's non-zero results.
enum : int32_t {
    kSendAllNotBound = -1,     // no library, or nothing to send from
    kSendAllOverReported = -2, // the library claimed more bytes than were offered
    kSendAllStalled = -3,      // nothing was accepted for kSendAllStallLimitMs
};

// How long a run of sends that accept nothing is tried again before the job is given up.
constexpr DWORD kSendAllStallLimitMs = 30000;

// Fills api with the entry points of a loaded printer I/O library by their export names;
// a missing one is left null. False when any is missing.
bool ResolveNdxEntryPoints(HMODULE module, NdxEntryPoints& api);

class COrvikNDXLib {
public:
    COrvikNDXLib();
    virtual ~COrvikNDXLib();
    COrvikNDXLib(const COrvikNDXLib&) = delete;
    COrvikNDXLib& operator=(const COrvikNDXLib&) = delete;

    // Loads the library and resolves every entry point: 0; 155 library missing or older than
    // version 0x300; 157 an entry point missing. On failure nothing stays bound.
    int LoadLibraryTable();
    // Binds entry points that live in this process (a test double of the library), with the
    // same checks and results as LoadLibraryTable.
    int BindEntryPoints(const NdxEntryPoints& table);
    // Releases the library and clears every entry point; harmless when nothing is bound.
    void ResetLibrary();

    bool IsBound() const { return bound_; }
    // The entry points; all null unless IsBound().
    const NdxEntryPoints& Api() const { return api_; }

    // Sends the *size bytes at data as one block of the job, in as many calls of NDX_JobSend
    // as the library needs. *size becomes the number of bytes accepted. 0 when all were
    // accepted; else the library's first failure or one of the kSendAll codes.
    int32_t SendAll(NdxJob job, const void* data, uint32_t* size, uint8_t lastPiece, void* context);

private:
    int CheckBinding();

    HMODULE module_;
    NdxEntryPoints api_;
    bool bound_;
};
