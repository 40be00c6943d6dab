/*
 * Adds and deletes printer queues through the spooler's ANSI functions. Installing registers the
 * driver first, since the queue names it, and then judges success solely by whether the queue
 * opens.
 */
#include "tests/support/PrinterQueue.h"

#include <windows.h>
#include <winspool.h>

namespace testing_support {

bool InstallPrinterQueue(const char* queueName, const char* driverName) {
    DRIVER_INFO_3A driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<char*>(driverName);
    driver.pEnvironment = const_cast<char*>("Windows x64");
    driver.pDriverPath = const_cast<char*>("vlrtestdrv.dll");
    driver.pDataFile = const_cast<char*>("vlrtest.ppd");
    driver.pConfigFile = const_cast<char*>("vlrtestui.dll");
    // The result is ignored: if the driver is there already, the queue can still be made.
    AddPrinterDriverExA(nullptr, 3, reinterpret_cast<BYTE*>(&driver), APD_COPY_NEW_FILES);
    PRINTER_INFO_2A printer{};
    printer.pPrinterName = const_cast<char*>(queueName);
    printer.pPortName = const_cast<char*>("FILE:");
    printer.pDriverName = const_cast<char*>(driverName);
    printer.pPrintProcessor = const_cast<char*>("WinPrint");
    printer.pDatatype = const_cast<char*>("RAW");
    // A null handle may just mean that the queue exists, so the open below decides.
    if (HANDLE made = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&printer)))
        ClosePrinter(made);
    HANDLE opened = nullptr;
    if (!OpenPrinterA(const_cast<char*>(queueName), &opened, nullptr))
        return false;
    ClosePrinter(opened);
    return true;
}

void RemovePrinterQueue(const char* queueName) {
    PRINTER_DEFAULTSA access{};
    // Deleting needs this access; opening with default rights would not grant it.
    access.DesiredAccess = PRINTER_ALL_ACCESS;
    HANDLE queue = nullptr;
    if (!OpenPrinterA(const_cast<char*>(queueName), &queue, &access))
        return;
    DeletePrinter(queue);
    ClosePrinter(queue);
}

} // namespace testing_support
