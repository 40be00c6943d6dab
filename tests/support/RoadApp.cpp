#include "tests/support/RoadApp.h"

#include "base/FileUtil.h"
#include "ui/ProgramProgressWindows.h"

#include <gtest/gtest.h>

namespace testing_support {

RoadApp::RoadApp() : progressWindows_(new CProgramProgressWindows()) {
    SetProgressWindows(progressWindows_.get());
    m_uiLanguage = 2; // English, as the program's language library
}

RoadApp::~RoadApp() {
    m_pMainWnd = nullptr;
}

RoadModel::RoadModel(CVelloraApp& app, const std::string& baseMed, const char* queueName,
                     const InfoPairs& extra)
    : app_(app) {
    name_ = ProgramFolderFiles::UniqueName("RoadModel");
    InfoPairs info = {{"DriverName", "Orvik VJ-628"},
                      {"MEDHeader", "QZW1HEAD"},
                      {"BaseMEDName", name_ + ".med"},
                      {"MediaArcVersion", "05"},
                      {"MITID", "10"}};
    info.insert(info.end(), extra.begin(), extra.end());
    files_.Write(name_ + "\\prn_info", InfoFileText(info));
    files_.Write(name_ + "\\" + name_ + ".med", baseMed);
    files_.Write(name_ + "\\AddedminiMED\\keep.txt", "");
    DeleteFileA((ProgramFolderFiles::Folder() + name_ + "\\AddedminiMED\\keep.txt").c_str());
    folder_ = ProgramFolderFiles::Folder() + name_ + "\\";
    c_printer_model model;
    EXPECT_NE(model.LoadModelInfo(name_.c_str()), 0);
    app_.m_modelMap.SetAt(name_.c_str(), model);
    app_.m_currentPrinter = PrinterEntry();
    app_.m_currentPrinter.name = queueName;
    app_.m_currentPrinter.driverName = "Orvik VJ-628";
    app_.m_currentPrinter.portName = "ROAD:";
    app_.m_currentPrinter.modelName = name_.c_str();
}

RoadModel::~RoadModel() {
    // The program writes files of its own there (the name table, the deleted-identifier
    // list): the whole folder goes.
    DeleteFolderTree(folder_.c_str());
}

std::string RoadModel::Path(int kind) const {
    c_printer_model* model = app_.FindPrinterModel(name_.c_str());
    return model ? model->ModelDataPath(kind).str() : std::string();
}

} // namespace testing_support
