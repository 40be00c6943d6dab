// The device object: the one object through which the program talks to a printer. It binds
// the printer I/O-system library when it is constructed, connects to an installed printer
// by its queue name or to a printer found on a port, searches the ports, opens the admin
// session and reads and writes the printer's attributes. Results are the application's
// codes (0 success; 151 not found or a read failed; 152 a write or state query failed;
// 184 invalid argument; 190 no printer list), except where an operation names others.
//
// Without a bound library every operation fails with its own code and calls nothing.
#pragma once

#include "device/DeviceRecords.h"
#include "device/MediaJobs.h"
#include "device/OrvikNDXLib.h"
#include "mediadata/MediaEntry.h"

#include "classlib/Collections.h"
#include "classlib/CString.h"

#include <cstdint>

// The request code of a test-print kind (0 to 3); -1 for any other kind.
int32_t TestPrintKindCode(int kind);

class ICalibrationMedium;
class ICalibrationDumpPaths;
struct ProgressThreadContext;

class CCommunicatePrinter {
public:
    // Binds "ovwndx6.dll" and initialises it when the binding succeeded.
    CCommunicatePrinter();
    // Binds a table of entry points that lives in this process (tests' double of the
    // library) in place of the DLL.
    explicit CCommunicatePrinter(const NdxEntryPoints& table);
    virtual ~CCommunicatePrinter();
    CCommunicatePrinter(const CCommunicatePrinter&) = delete;
    CCommunicatePrinter& operator=(const CCommunicatePrinter&) = delete;

    // Connection (slots 1 to 3).
    // A printer found on a port: 0; 151 no listed printer has that name; 184 name null.
    virtual int ConnectBySearch(const char* modelName, int portKind, const uint8_t* address,
                                const char* printerName);
    // An installed printer: 0; 151 the library made no address; 184 queue name null.
    virtual int ConnectByAddress(const char* queueName);
    virtual void Disconnect();

    // Admin session (slots 4 and 5). OpenAdmin: 2 already open, 1 opened by this call (the
    // caller closes it), 0 failed. CloseAdmin: 1 no session open any more, 0 the close
    // failed and the session stays recorded.
    virtual int OpenAdmin();
    virtual int CloseAdmin();
    // A new admin session in place of the one held: a fault may have cost that one its
    // connection, and a request that puts the printer back must not fail for it. Whoever
    // owned the old session owns the new one. 1 opened; 0 failed (no session is held).
    int RenewAdmin();

    // Media information (slot 6): appends the printer's MIT media records, numbers in host
    // order; the number appended, or -1.
    virtual int GetMitMediaInfo(MitMediaRecordList& list);

    // Media-definition jobs (slots 7 and 8): one medium's 5,880-byte MIT entry, or the
    // whole MIT (64-byte head and the 752,640 bytes of its 128 entries), as a job. Both need
    // the admin session. mode: non-zero selects the mode word 2. 0; 152.
    virtual int SendMediaInfoJob(const uint8_t* entry, uint8_t mitLayoutId, int32_t mode);
    virtual int SendHeadInfoJob(const uint8_t* head, const uint8_t* entries);

    // The printer's 64-byte MIT head, in the printer's byte order (slot 9): 0; 184; 151.
    virtual int GetMediaEditorHeadInfo(uint8_t* head);
    // The full 5,880-byte MIT entry of the medium with this key (slot 10): the result of
    // AppointMediaType; 151 media list unreadable; 203 no medium with that key.
    virtual int AppointMediaByKey(const GUID& key, uint8_t* entry);
    // The full MIT entry of a medium, big-endian (slot 11): 0; 151; 184 null buffer.
    virtual int AppointMediaType(uint32_t mediaId, uint8_t* entry);
    virtual int FixCustomMedia(uint32_t mediaId); // 0; 152

    // Test-print controls and status (slots 13 to 17): 0; 151.
    virtual int StartTestPrint();
    virtual int StartTestPrintEx(int kind);
    virtual int CancelTestPrintEx(int kind);
    virtual int GetTestPrintExStatus(int32_t* status);
    virtual int GetTestPrintStatus(int32_t* status);

    // Loaded media (slots 18 and 19). GetLoadedMedia: the number of records, *records an
    // array the caller frees with delete[]; -1 with *records null. IsMediaLoaded (0 = any
    // tray, any medium): 0 loaded; 176 not loaded; 151.
    virtual int GetLoadedMedia(LoadedMediaRecord** records);
    virtual int IsMediaLoaded(uint16_t trayAlias, int32_t mediumCode);

    // Media type and custom settings (slots 20 to 22).
    virtual int SetMediaTypeAndTray(int32_t mediaType, int32_t trayAlias);   // 0; 152
    virtual int GetCustomMediaSettings(CustomMediaSettings* settings);       // 0; 151
    virtual int SetCustomMediaSettings(const CustomMediaSettings* settings); // 0; 152

    // Printer state, high 16 bits the state, low 16 the reason (slot 23): 0; 152.
    virtual int GetPrinterState(int32_t* stateAndReason);
    // Measurement blocks (slots 24 and 25), read in two calls: a null buffer gives the size
    // in *size, then a buffer of *size bytes takes the block. 0; 151.
    virtual int GetMultiSensorInfo(void* buffer, uint32_t* size);
    virtual int AcquireResource(void* buffer, uint32_t* size);

    // Printer search (slot 26): the printers on a port whose names match the keys, with
    // the key each name begins with. 0; 184 no output list, no keys, or a network port
    // without an address (the list is then unchanged); 190.
    virtual int SearchPrinters(CStringArray keys, int portKind, const uint8_t* address,
                               PrinterEntryList* printers);

    // Waits until this computer's jobs have left the printer's job list (slot 27): 0 done
    // (or, for tray alias 201, a job ended with reason 35); 9 a job reached status 10 or
    // 11; 10 a job ended with another reason; 11 the printer's state became 10; 152 the
    // wait could not be set up, the printer could not be read for kJobWaitMaxFailedPolls
    // polls in a row, or the time limit passed; 174 cancelled. The first two arguments are
    // left untouched; progress and control may be null.
    virtual int WaitForJobs(int32_t* unused1, int32_t* unused2, uint16_t trayAlias,
                            JobWaitProgress* progress, const JobWaitControl* control = nullptr);
    // A finished job file as one job, in pieces of at most 0xFFFF bytes (slot 28). Needs
    // only the printer address. 0; -1.
    virtual int SendRawJob(uint32_t size, const uint8_t* bytes);

    virtual int GetFirmVersion();            // slot 29; -1 when it cannot be read
    virtual int GetSpectrophotometerState(); // slot 30; 1 when it cannot be read
    virtual bool HasAddress();               // slot 31
    virtual bool IsAdminOpen();              // slot 32

    // One printer list of a port kind (slot 33): 0; 184 a network port without address
    // bytes or no place for the list; 190.
    virtual int CreatePrinterList(int portKind, const uint8_t* address, NdxKeyList keys,
                                  NdxPrinterList* printers);
    // The address of the listed printer of that name, or null (slot 34). The caller owns it.
    virtual NdxAddress FindPrinterAddress(const char* modelName, int portKind,
                                          const uint8_t* address, const char* printerName);

    // Printer operations (device/PrinterOperation.cpp, device/CalibrationRun.cpp).
    // Waits, with warning boxes over parent, until the printer is ready: 0; 151 its state
    // cannot be read; 174 the operator cancelled.
    int WaitPrinterReady(HWND parent, int confirmationStringId);
    // The colour calibration of a user medium; see device/CalibrationRun.h.
    int RunCalibration(ICalibrationMedium* medium, const ICalibrationDumpPaths* dumpPaths,
                       const uint8_t* userRecord, const uint8_t* referenceRecord, int32_t modelFlag,
                       HWND parent, int32_t* status, const ProgressThreadContext* context);

    bool IsLibraryBound() const { return m_library.IsBound(); }
    const CString& GetPrinterName() const { return m_printerName; }
    // Only the MIT synchronisation reads the switch; a key combination on the start page
    // clears it for the rest of the run.
    int GetFirmwareCheck() const { return m_firmwareCheck; }
    void SetFirmwareCheck(int value) { m_firmwareCheck = value; }
    // The user-interface language (1 to 9) the application fixed at start-up; the
    // media-definition jobs name themselves in it.
    int GetUiLanguage() const { return m_uiLanguage; }
    void SetUiLanguage(int language) { m_uiLanguage = language; }

protected:
    COrvikNDXLib m_library;
    NdxAddress m_address;
    CString m_printerName;
    NdxAdmin m_admin;
    int m_firmwareCheck;
    int m_uiLanguage = kUiLanguageEnglish;

private:
    bool Ready() const;
    const NdxEntryPoints& Api() const { return m_library.Api(); }
    int SendMediaDefinition(const uint8_t* stream, uint32_t length, int slot7);
};

// AppointMediaByKey for a medium's key as the media files and lists hold it.
int AppointMediaByKey(CCommunicatePrinter& device, const MediaKey& key, uint8_t* entry);
