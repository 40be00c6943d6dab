// The application object of a road run in this process, and the printer model it works on.
// Its device object is the test's (bound to a simulator's library); the connection progress
// windows are the program's own, so the road shows them as the program does.
#pragma once

#include "app/VelloraApp.h"

#include "tests/support/InfoFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"

#include <memory>
#include <string>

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

// A printer model of this test process below the program folder: its "prn_info" (the
// fixture's header id and base name, "MediaArcVersion" and "MITID", with the pairs given)
// and its base ".med"; entered into the application's model map. The current printer
// becomes an installed printer of the model whose queue is queueName. Removed at the end.
class RoadModel {
public:
    RoadModel(CVelloraApp& app, const std::string& baseMed, const char* queueName,
              const InfoPairs& extra = {});
    ~RoadModel();

    const std::string& Name() const { return name_; }
    const std::string& Folder() const { return folder_; } // trailing backslash
    // Named after the model, so that the copies in the shared driver folder never meet.
    std::string BaseMedName() const { return name_ + ".med"; }
    std::string BaseMedPath() const { return folder_ + BaseMedName(); }
    std::string Path(int kind) const; // ModelDataPath of the model

private:
    CVelloraApp& app_;
    ProgramFolderFiles files_;
    std::string name_, folder_;
};

} // namespace testing_support
