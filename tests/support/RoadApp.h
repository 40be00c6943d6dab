// The application object of a road run in this process, and the printer model it works on.
// Its device object is the test's (bound to a simulator's library); the connection progress
// windows are the program's own, so the road shows them as the program does.
#pragma once

#include "app/VelloraApp.h"

#include "tests/support/InfoFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class RoadApp : public CVelloraApp {
public:
    RoadApp();
    ~RoadApp() override;
    CCommunicatePrinter* GetPrinter() override {
        return device ? device : CVelloraApp::GetPrinter();
    }
    CCommunicatePrinter* device = nullptr;

private:
    std::unique_ptr<CProgressWindowFactory> progressWindows_;
};

// The driver of the simulated printer's model, and its model name as the program derives
// it from the driver's name.
extern const char kRoadDriver[];
extern const char kRoadModelName[];

// A printer model of this test process below the program folder: its "prn_info" (driver
// kRoadDriver, the fixture's header id and base name, "MediaArcVersion" and "MITID", with
// the pairs given) and its base ".med"; entered into the application's model map. The
// current printer becomes an installed printer of the model whose queue is queueName.
// Removed at the end. The model's folder has a name of this process's own unless one is
// given: kRoadModelName makes it the model of kRoadDriver's installed printers.
class RoadModel {
public:
    RoadModel(CVelloraApp& app, const std::string& baseMed, const char* queueName,
              const InfoPairs& extra = {}, const std::string& folderName = "");
    ~RoadModel();

    const std::string& Name() const { return name_; }
    const std::string& Folder() const { return folder_; } // trailing backslash
    // A name of this process's own, so that the copies in the shared driver folder never meet.
    const std::string& BaseMedName() const { return baseName_; }
    std::string BaseMedPath() const { return folder_ + BaseMedName(); }
    std::string Path(int kind) const; // ModelDataPath of the model

private:
    CVelloraApp& app_;
    ProgramFolderFiles files_;
    std::string name_, baseName_, folder_;
};

// The file's copy in the platform's shared printer-driver folder.
std::string DriverFolderCopy(const std::string& name);

// The simulator's queue (kSimQueue) installed in the platform's spooler as a printer of
// kRoadDriver on "FILE:", with the driver; nothing when they are there already. The
// callers hold the spooler's CTest lock. False when the queue cannot be opened afterwards.
bool InstallSimQueue();
// Takes it away again: tests without the spooler's lock rely on its absence.
void RemoveSimQueue();
// The names the installed driver kRoadDriver lists as its dependent files.
std::vector<std::string> RoadDriverDependentFiles();

} // namespace testing_support
