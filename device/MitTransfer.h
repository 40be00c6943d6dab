// The two workers that keep the printer's MIT in step with the model's base ".med":
// CheckMitThreadProc tells whether the printer's MIT version differs from the base file's
// checksum; SyncMitThreadProc sends the base MIT with the printer's own unknown media merged
// in, then waits until the printer reports the new version. Each runs on a thread of its own
// with one context record that its starter fills and owns; the result is the thread's exit
// code and the context's result field.
#pragma once

#include "device/CommunicatePrinter.h"
#include "device/Progress.h"

#include "mediadata/InfoFile.h"
#include "mediadata/MediaEntry.h"

#include "classlib/Collections.h"
#include "classlib/CString.h"

#include <windows.h>

#include <cstdint>

// What the workers need of the chosen printer model; the application hands in its model
// record behind this.
class IMitTransferModel {
public:
    // The model's base ".med" file.
    virtual CString BaseMedPath() = 0;
    // The model's "MITID" value (hexadecimal text).
    virtual CString MitIdText() = 0;
    // The identifiers of the media deleted from the model, as ReadDeletedIdList gives them:
    // 0; 188 no list; or another failure code.
    virtual int ReadDeletedIds(CArray<uint32_t, uint32_t>& ids) = 0;

protected:
    ~IMitTransferModel() = default;
};

struct PrinterTransferTarget {
    CCommunicatePrinter* device;
    IMitTransferModel* model;
    CVLRInfoMgr* info;          // the five "UpdateTime" waits
    const MediaList* mediaList; // the media the computer already has
    uint8_t skipWait;           // 1: do not wait for the printer's new version
};

struct PrinterTransferContext {
    HWND caller;                   // not used by the workers
    IConnectionProgress* progress; // may be null
    void* reserved;
    PrinterTransferTarget* target;
    int32_t result;
    int32_t versionDiffers; // CheckMitThreadProc: 1 when the printer's MIT differs
};

// The slots a synchronised MIT may fill: 0 to 126.
constexpr uint32_t kMitMergeSlotLimit = 127;

// Thread procedures (the C run-time's thread start); the parameter is a
// PrinterTransferContext. CheckMitThreadProc: 0; 184; 160 base ".med" unreadable; 158 the
// printer's head unreadable; 145 MIT layout mismatch. SyncMitThreadProc: 0; 184; 160; 159 the
// printer cannot be read or written; 193 firmware too old; 166 base MIT revision older than
// the printer's; 145; 147 the printer did not report the new version; 146 it reports another;
// 165 the printer holds more unknown media than the MIT has room for (nothing is sent); or
// the failure code of the deleted-id list or of a medium's definition.
unsigned __stdcall CheckMitThreadProc(void* context);
unsigned __stdcall SyncMitThreadProc(void* context);
