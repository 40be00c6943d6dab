/*
 * Sets up what a road in this process works on: an application object with the program's own
 * progress windows, a printer model with its folder on disk, and a spooler queue. RoadModel writes
 * the model's files first, loads them, enters the result in the application's model map and makes
 * it the current printer's model; its destructor takes the folder and the driver folder's copy
 * away again. It keeps a reference to the application, which Path uses later. The queue functions
 * change the machine's spooler and need neither class.
 */
#include "tests/support/RoadApp.h"

#include "base/FileUtil.h"
#include "ui/ProgramProgressWindows.h"

#include "device/SpoolerControl.h"
#include "tests/support/PrinterQueue.h"
#include "tests/support/SimHarness.h"

#include <winspool.h>

#include <cstring>

#include <gtest/gtest.h>

namespace testing_support {

const char kRoadDriver[] = "Orvik VJ-628";
const char kRoadModelName[] = "VJ-628";

RoadApp::RoadApp() : progressWindows_(new CProgramProgressWindows()) {
    SetProgressWindows(progressWindows_.get());
    m_uiLanguage = 2; // English, as the program's language library
}

RoadApp::~RoadApp() {
    // RoadWizard::Open points this at a frame that the wizard owns, so the base class is left no
    // window when its destructor runs.
    m_pMainWnd = nullptr;
}

RoadModel::RoadModel(CVelloraApp& app, const std::string& baseMed, const char* queueName,
                     const InfoPairs& extra, const std::string& folderName)
    : app_(app) {
    const std::string unique = ProgramFolderFiles::UniqueName("RoadModel");
    name_ = folderName.empty() ? unique : folderName;
    baseName_ = unique + ".med";
    // Wine reuses process ids: a former run's copy of the same name may still be there.
    DeleteFileA(DriverFolderCopy(baseName_).c_str());
    InfoPairs info = {{"DriverName", kRoadDriver},
                      {"MEDHeader", "QZW1HEAD"},
                      {"BaseMEDName", baseName_},
                      {"MediaArcVersion", "05"},
                      {"MITID", "10"}};
    info.insert(info.end(), extra.begin(), extra.end());
    files_.Write(name_ + "\\prn_info", InfoFileText(info));
    files_.Write(name_ + "\\" + baseName_, baseMed);
    // Written and deleted again, so that the model starts with an AddedminiMED folder that is
    // there but empty.
    files_.Write(name_ + "\\AddedminiMED\\keep.txt", "");
    DeleteFileA((ProgramFolderFiles::Folder() + name_ + "\\AddedminiMED\\keep.txt").c_str());
    folder_ = ProgramFolderFiles::Folder() + name_ + "\\";
    c_printer_model model;
    EXPECT_NE(model.LoadModelInfo(name_.c_str()), 0);
    // The folder's name is the map's key: Path finds the model by it, and the current printer's
    // modelName below repeats it.
    app_.m_modelMap.SetAt(name_.c_str(), model);
    app_.m_currentPrinter = PrinterEntry();
    app_.m_currentPrinter.name = queueName;
    app_.m_currentPrinter.driverName = kRoadDriver;
    app_.m_currentPrinter.portName = "ROAD:";
    app_.m_currentPrinter.modelName = name_.c_str();
}

RoadModel::~RoadModel() {
    // The program writes files of its own there (the name table, the deleted-identifier
    // list): the whole folder goes.
    DeleteFolderTree(folder_.c_str());
    DeleteFileA(DriverFolderCopy(baseName_).c_str());
}

std::string DriverFolderCopy(const std::string& name) {
    char folder[MAX_PATH] = {};
    DWORD needed = 0;
    GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder,
                               &needed);
    return std::string(folder) + "\\3\\" + name;
}

std::string RoadModel::Path(int kind) const {
    c_printer_model* model = app_.FindPrinterModel(name_.c_str());
    return model ? model->ModelDataPath(kind).str() : std::string();
}

} // namespace testing_support

namespace testing_support {

bool InstallSimQueue() {
    // The spooler runs on demand: another test may have stopped it.
    NetStartService("Spooler");
    return InstallPrinterQueue(kSimQueue, kRoadDriver);
}

void RemoveSimQueue() {
    RemovePrinterQueue(kSimQueue);
}

std::vector<std::string> RoadDriverDependentFiles() {
    const std::string key =
        std::string("SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\"
                    "Drivers\\Version-3\\") +
        kRoadDriver;
    char data[8192] = {};
    DWORD size = sizeof data;
    std::vector<std::string> names;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), "Dependent Files", RRF_RT_REG_MULTI_SZ,
                     nullptr, data, &size) != ERROR_SUCCESS)
        return names;
    // The names stand one after another, each with its own null, and an empty one ends the list:
    // "a.dll\0b.dll\0\0" gives two names. The size check ends the walk at the data's end as well.
    for (const char* name = data; name < data + size && *name; name += strlen(name) + 1)
        names.push_back(name);
    return names;
}

} // namespace testing_support
