// Print-spooler control: what the registration of a media file with the printer driver
// needs around its registry write. It asks whether a local printer still has jobs queued,
// notes the services that depend on the spooler, stops and starts services through the
// service control manager and waits for their states, and waits until the spooler's program
// file is no longer in use. Every call reports by its result only and shows nothing; all of
// it goes through the seam table, so tests script the service manager and the clock.
#pragma once

#include "classlib/Collections.h"
#include "classlib/CString.h"

#include <windows.h>

// The service control manager's answer for a service that does not exist.
constexpr DWORD kServiceMissing = ERROR_SERVICE_DOES_NOT_EXIST;

// WaitServiceState modes.
enum : int {
    kWaitServiceStopped = 0,
    kWaitServiceRunning = 1,
};

// 1 when a local printer (no server name, a port not beginning with "\\") has jobs queued.
int AnyLocalPrinterHasJobs();
// Empties list and fills it with the spooler's dependent services that are starting, running
// or continuing, in the manager's order; 1 when the list was filled, else 0.
int GetRunningDependentServices(CStringArray& list);
// The service's current state (1 stopped ... 7 paused), kServiceMissing, or 0 unreadable.
DWORD QueryServiceState(const char* serviceName);
// 1 when the service reached the mode's state within 150 polls 100 ms apart; 0 when not or
// after ten answers that it does not exist. Any other mode: 1 at once. A stopped spooler
// is also waited for until its process has ended.
int WaitServiceState(const char* serviceName, int mode);
// Starts the service and waits until it runs; 1 when it runs afterwards.
int NetStartService(const char* serviceName);
// Stops the running services that depend on the service, then the service itself, and
// waits for it to stop; 1 when the stop could be asked for (also when the wait timed out),
// 0 otherwise.
int NetStopService(const char* serviceName);
// Starts every listed service, up to three tries each; 1 when every one started.
int RestartServices(const CStringArray& list);
// 0 when the spooler's program file is free, 1 when it stayed in use for 100 retries.
int WaitSpoolerFileFree();
// 1 when the file cannot be opened for exclusive use because another holds it.
int IsFileLocked(const char* path);
// The file-name part of the service's program; 1, or 0 when the configuration cannot be read.
int GetServiceBinaryName(const char* serviceName, CString& out);
// The full program path of the service, without quotes or arguments, environment variables
// expanded; 1, or 0 when the configuration cannot be read.
int GetServiceProgramPath(const char* serviceName, CString& out);
// 1 when a process whose program file is named so runs.
int IsProcessRunning(const char* moduleBaseName);
// Writes "spoolsv.exe"; 1, or 0 when it does not fit.
int GetSpoolerFileName(char* out, size_t size);
