/*
 * Ties media files to the printer driver through the registry, the spooler and the colour
 * directory, and finds the Windows printers that use the models' drivers. Registration goes from
 * printer name to driver key, reads the dependent-file list and writes it back with one name
 * added, stopping the spooler around the write when no local printer has jobs.
 * FindInstalledPrinters feeds the driver names of the model map to EnumModelPrinters and keeps a
 * match by name as the current printer. The profile installer and the region-file reader share no
 * state with these.
 */
#include "app/DriverRegistration.h"

#include "app/Function.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "base/CodeTables.h"
#include "base/FileReplace.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"
#include "base/ProgramFolders.h"
#include "device/SpoolerControl.h"

#include "classlib/CFile.h"
#include "classlib/Seams.h"

#include <icm.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kSpoolerService[] = "SPOOLER";
constexpr char kDependentFiles[] = "Dependent Files";
// Filled by DriverKeyOf: environment "Windows x64", version 3 and driver "X" end the path in
// "Environments\Windows x64\Drivers\Version-3\X".
constexpr char kDriverKeyFormat[] =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\%s\\Drivers\\Version-%d\\%s";

// The names of a REG_MULTI_SZ value; a last name without its terminator still counts. An
// empty string inside the list would end it for its readers, hiding the names behind it
// (and any name appended): they are all kept, the empty strings left out.
std::vector<std::string> SplitNames(const std::vector<char>& data) {
    std::vector<std::string> names;
    // For the six bytes "a\0\0b\0\0" the start moves 0, 2, 3, 5, 6: "a" and "b" are kept, and the
    // empty strings at 2 and 5 are skipped.
    for (size_t at = 0; at < data.size();) {
        const auto end = std::find(data.begin() + at, data.end(), '\0');
        if (end != data.begin() + at)
            names.emplace_back(data.begin() + at, end);
        // Without a last terminator, end is the end of the data and this steps one past the size,
        // which stops the loop.
        at = static_cast<size_t>(end - data.begin()) + 1;
    }
    return names;
}

// The driver's key of the printer: environment, version and driver name.
bool DriverKeyOf(const char* printerName, CString& key) {
    HANDLE printer = nullptr;
    if (!::OpenPrinterA(const_cast<char*>(printerName), &printer, nullptr))
        return false;
    // The first call has no buffer and is expected to fail; it is made for the size it leaves in
    // needed.
    DWORD needed = 0;
    ::GetPrinterDriverA(printer, nullptr, 2, nullptr, 0, &needed);
    bool ok = false;
    if (needed > 0) {
        // Whole records give the buffer the right alignment, and the extra one makes up for the
        // division: with 24-byte records, 500 bytes needed give 21 records, or 504 bytes. The
        // strings the record points to lie in this buffer too, so the key must be formatted before
        // it goes.
        std::vector<DRIVER_INFO_2A> info(needed / sizeof(DRIVER_INFO_2A) + 1);
        const DWORD bytes = static_cast<DWORD>(info.size() * sizeof(DRIVER_INFO_2A));
        if (::GetPrinterDriverA(printer, nullptr, 2, reinterpret_cast<BYTE*>(info.data()), bytes,
                                &needed)) {
            const DRIVER_INFO_2A& d = info[0];
            // An empty part would make the path name some other key than the driver's.
            if (d.pEnvironment && *d.pEnvironment && d.pName && *d.pName) {
                key.Format(kDriverKeyFormat, d.pEnvironment, static_cast<int>(d.cVersion), d.pName);
                ok = true;
            }
        }
    }
    ::ClosePrinter(printer);
    return ok;
}

} // namespace

int RegisterDriverDependentFile(const char* printerName, const char* fileName) {
    CString keyPath;
    if (!printerName || !DriverKeyOf(printerName, keyPath))
        return kResultPrinterWrite;
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0,
                        KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return kResultGeneric;
    int result = kResultOk;
    DWORD type = 0, size = 0;
    std::vector<char> data;
    // Asks for type and size only; a driver without the value is a failure, and the value is not
    // created.
    if (::RegQueryValueExA(key, kDependentFiles, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
        result = kResultGeneric;
    } else {
        data.resize(size);
        if (size > 0 &&
            ::RegQueryValueExA(key, kDependentFiles, nullptr, &type,
                               reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
            result = kResultGeneric;
        // The second query sets size to what it really delivered, so leftover bytes of the buffer
        // are not parsed as names.
        data.resize(std::min<size_t>(size, data.size()));
        // Anything but a list of names is not ours to rewrite.
        if (type != REG_MULTI_SZ)
            result = kResultGeneric;
    }
    std::vector<std::string> names;
    if (result == kResultOk)
        names = SplitNames(data);
    // A name already listed returns here with success, before the spooler is touched. The
    // comparison is case-sensitive, so another spelling counts as a new name.
    if (result != kResultOk ||
        std::find(names.begin(), names.end(), std::string(fileName)) != names.end()) {
        ::RegCloseKey(key);
        return result;
    }

    // The list as it was, then the new name, every name terminated, and the final zero.
    names.emplace_back(fileName);
    // The names "a.dll" and "b.med" become "a.dll\0b.med\0\0", 13 bytes, all of which are written.
    std::string list;
    for (const std::string& name : names)
        list.append(name).push_back('\0');
    list.push_back('\0');

    CStringArray stoppedServices;
    bool spoolerStopped = false;
    // With jobs waiting, the spooler keeps running and the value is written all the same.
    // Otherwise the dependent services are noted before the stop, since afterwards they would no
    // longer be found running.
    if (!AnyLocalPrinterHasJobs()) {
        GetRunningDependentServices(stoppedServices);
        NetStopService(kSpoolerService);
        spoolerStopped = true;
        // A failed wait only prevents the write; control still reaches the restart below.
        if (WaitSpoolerFileFree() != 0)
            result = kResultGeneric;
    }
    if (result == kResultOk && ::RegSetValueExA(key, kDependentFiles, 0, REG_MULTI_SZ,
                                                reinterpret_cast<const BYTE*>(list.data()),
                                                static_cast<DWORD>(list.size())) != ERROR_SUCCESS)
        result = kResultGeneric;
    // Runs after a failed write as well, or printing would stay stopped. The spooler starts first
    // because the other services depend on it.
    if (spoolerStopped) {
        NetStartService(kSpoolerService);
        RestartServices(stoppedServices);
    }
    ::RegCloseKey(key);
    return result;
}

int CFunction::AddDriverDependentFile(const PrinterEntry& printer, const c_printer_model& model) {
    const CString name = model.GetInfo().GetValue(kPrnBaseMedName);
    // Checked before the printer is opened, so a bad name in the model data never reaches the
    // registry or stops the spooler.
    if (!IsPlainFileName(name))
        return kResultModelDataInvalid;
    return RegisterDriverDependentFile(printer.name, name);
}

bool InstallIccProfiles(const CStringArray& names, CString* failed) {
    char colour[520] = {};
    DWORD size = sizeof colour;
    // Returns without touching *failed; InstallMediaProfiles takes the empty string as the sign
    // that no single profile is to blame.
    if (!::GetColorDirectoryA(nullptr, colour, &size))
        return false;
    CString iccFolder = GetProgramPath(kPathIccFolder);
    bool installed = true;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        // The names come from media data: only a bare file name stays in the two folders.
        if (!IsPlainFileName(names[i]))
            continue;
        const CString source = JoinPath(iccFolder, names[i]);
        const CString target = JoinPath(colour, names[i]);
        // Not a failure: an installed profile's source is deleted below, so a later apply, or the
        // same name again in this list, finds nothing left to do.
        if (::GetFileAttributesA(source) == INVALID_FILE_ATTRIBUTES)
            continue;
        // A profile in use, or one that cannot be read, leaves the installed one in place
        // rather than none; the new one stays for the next apply.
        if (CopyOverFile(source, target)) {
            ::DeleteFileA(source);
            continue;
        }
        // installed is still true only at the first failure, so later ones do not overwrite the
        // reported name.
        if (installed && failed)
            *failed = target;
        installed = false;
    }
    return installed;
}

int ComparePrinterByName(const PRINTER_INFO_2A& a, const PRINTER_INFO_2A& b) {
    // A null name compares as an empty string and so sorts before all others.
    return std::strcmp(a.pPrinterName ? a.pPrinterName : "", b.pPrinterName ? b.pPrinterName : "");
}

int EnumModelPrinters(const CStringArray& driverNames, PrinterEntryList& printers) {
    // Default, local and network printers on every NT version: a version test would list
    // nothing on versions it does not know.
    const DWORD flags = PRINTER_ENUM_DEFAULT | PRINTER_ENUM_LOCAL | PRINTER_ENUM_NETWORK;
    DWORD needed = 0, count = 0;
    Seams().EnumPrinters(flags, nullptr, 2, nullptr, 0, &needed, &count);
    // Sized in whole records as in DriverKeyOf, with at least one record even when needed is 0.
    // The records' strings lie in the same buffer; sorting moves only the records, so their
    // pointers stay good.
    std::vector<PRINTER_INFO_2A> buffer(needed / sizeof(PRINTER_INFO_2A) + 1);
    const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(PRINTER_INFO_2A));
    const BOOL listed = needed > 0 && Seams().EnumPrinters(flags, nullptr, 2,
                                                           reinterpret_cast<BYTE*>(buffer.data()),
                                                           bytes, &needed, &count);
    if (!listed) {
        printers.RemoveAll();
        return 0;
    }
    // Drops the space behind the listed records, which held strings or nothing and must not be
    // sorted or read as printers.
    buffer.resize(std::min<size_t>(count, buffer.size()));
    std::sort(buffer.begin(), buffer.end(), [](const PRINTER_INFO_2A& a, const PRINTER_INFO_2A& b) {
        return ComparePrinterByName(a, b) < 0;
    });
    const int prefix = static_cast<int>(sizeof kDriverNamePrefix - 1);
    for (const PRINTER_INFO_2A& p : buffer) {
        if (!p.pDriverName || !p.pPrinterName ||
            std::strcmp(p.pPrinterName, kPlugInPrinterName) == 0)
            continue;
        // Stops at the first matching driver name, so a printer is added once even when several
        // models share a driver.
        for (INT_PTR i = 0; i < driverNames.GetSize(); ++i) {
            if (driverNames[i].CompareNoCase(p.pDriverName) != 0)
                continue;
            PrinterEntry entry;
            entry.name = p.pPrinterName;
            entry.driverName = p.pDriverName;
            entry.portName = p.pPortName ? p.pPortName : "";
            // Taken from the model's spelling of the driver name, not the printer's, so the
            // case-sensitive prefix test does not depend on how Windows reports it.
            entry.modelName = driverNames[i];
            if (entry.modelName.Left(prefix) == kDriverNamePrefix)
                entry.modelName = entry.modelName.Mid(prefix);
            entry.portKind = 0;
            printers.Add(entry);
            break;
        }
    }
    // Non-zero even when no printer matched, which is why FindInstalledPrinters looks at the
    // list's size too.
    return listed;
}

int ReadRegionFile(const char* path, int* flag, InfoFileErrorDetails* error) {
    CString lines[2];
    int read = 0;
    CStdioFile file;
    CFileException failure;
    if (!file.Open(path, CFile::modeRead | CFile::shareExclusive | CFile::typeText, &failure)) {
        if (error) {
            error->cause = failure.m_cause;
            error->osError = failure.m_lOsError;
            error->fileName = path ? path : "";
        }
    } else {
        try {
            // The count is tested first, so no third line is read into the two-element array. A
            // blank line counts as read.
            while (read < 2 && file.ReadString(lines[read])) {
                lines[read].TrimRight();
                lines[read].TrimLeft();
                ++read;
            }
            file.Close();
        } catch (const CFileException& e) {
            if (error) {
                error->cause = e.m_cause;
                error->osError = e.m_lOsError;
                error->fileName = path ? path : "";
            }
            // Abort closes the file without throwing, unlike Close, so the lines read before the
            // failure can still be evaluated.
            file.Abort();
        }
    }
    // A second line " 0 " is trimmed and gives 0; "00", another text or a missing second line
    // gives 1.
    if (flag)
        *flag = read >= 2 && lines[1] == "0" ? 0 : 1;
    return read >= 1 ? GetRegionId(lines[0]) : 0;
}

int CVelloraApp::FindInstalledPrinters(const char* printerName, PrinterEntryList* printers) {
    CStringArray drivers;
    for (POSITION at = m_modelMap.GetStartPosition(); at;) {
        CString name;
        c_printer_model model;
        m_modelMap.GetNextAssoc(at, name, model);
        drivers.Add(model.GetInfo().GetValue(kPrnDriverName));
    }
    PrinterEntryList found;
    if (EnumModelPrinters(drivers, found) <= 0 || found.GetSize() == 0)
        return kResultNoPrinter;
    // Without a name the current printer stays as it is. With one that is not found, the return
    // below comes before either the current printer or *printers is changed.
    if (printerName && *printerName) {
        INT_PTR match = -1;
        for (INT_PTR i = 0; i < found.GetSize() && match < 0; ++i) {
            // Ignores case by the user's locale; the lengths of -1 mean that both strings end at
            // their terminators.
            if (::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, found[i].name, -1,
                                 printerName, -1) == CSTR_EQUAL)
                match = i;
        }
        if (match < 0)
            return kResultNoPrinter;
        m_currentPrinter = found[match];
    }
    if (printers)
        printers->Copy(found);
    return kResultOk;
}
