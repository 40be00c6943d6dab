// Fixtures of the media-operation tests: a printer model of the test's own below the program
// folder, made the application's current model; an application object whose device object
// the test chooses; and fixture media written from the formats (MIT records, CLIP records,
// ".med" files holding both).
#pragma once

#include "app/InfoUserMedia.h"
#include "app/VelloraApp.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

constexpr char kFixtureHeaderId[] = "QZW1HEAD";

// The application object of a test: its device object is the test's when one is set.
class MediaOpsApp : public CVelloraApp {
public:
    CCommunicatePrinter* GetPrinter() override {
        return device ? device : CVelloraApp::GetPrinter();
    }
    CCommunicatePrinter* device = nullptr;
};

// A device object that answers from the test: the admin session, the printer's media
// records, the definition of a medium by key, the trays; the media-definition jobs it is sent
// are recorded.
class StubPrinter : public CCommunicatePrinter {
public:
    int OpenAdmin() override;
    int CloseAdmin() override;
    int GetMitMediaInfo(MitMediaRecordList& list) override;
    int GetMediaEditorHeadInfo(uint8_t* head) override; // an all-zero head
    int AppointMediaByKey(const GUID& key, uint8_t* entry) override;
    int SendMediaInfoJob(const uint8_t* entry, uint8_t mitLayoutId, int32_t mode) override;
    int GetLoadedMedia(LoadedMediaRecord** records) override;

    // A media record of the printer.
    void Add(uint32_t id, uint16_t kind, const MediaKey& key);

    int openResult = 1;
    bool failRead = false;
    int appointResult = 203; // 0: the entry below
    std::string appointedEntry = std::string(5880, '\0');
    int opened = 0, closed = 0;
    std::vector<MitMediaRecord> records;
    struct Job {
        std::string entry;
        uint8_t mitId;
        int32_t mode;
    };
    std::vector<Job> jobs;
};

// One medium of a fixture file.
struct FixtureMedium {
    uint32_t mediaId = 0;
    uint16_t kind = 0;
    uint16_t clipId = 0;                // 0: no CLIP record
    uint8_t keySeed = 0;                // the stored key is seed, seed + 1, ... seed + 15
    std::string panelName;              // every ANSI name field
    std::string clipName;               // CLIP name slots 0 and 1
    uint32_t clipFlags = 0;             // 0x10: hidden
    std::vector<std::string> modeNames; // print-mode names of the CLIP record (at most 2)
};

// A medium named after its identifier ("Panel <id>" in every ANSI field, "Medium <id>" in
// CLIP name slots 0 and 1), with the key of seed (the identifier's low byte when seed < 0).
FixtureMedium MakeMedium(uint32_t id, uint16_t kind, uint16_t clipId, int seed = -1);
// A medium of its own CLIP id shown as name: that panel name, the CLIP name "<name> paper" and
// one print mode "<name> mode".
FixtureMedium NamedMedium(uint32_t id, uint16_t kind, const char* name);

std::string StoredKey(uint8_t seed);
std::string MitRecordOf(const FixtureMedium& medium);
std::string ClipRecordOf(const FixtureMedium& medium);
// CLIP data of the version ("3.0" or "3.1") holding the records of the media that have one,
// with the print-mode names they use in its name block.
std::string ClipDataOfMedia(const std::vector<FixtureMedium>& media,
                            const std::string& version = "3.1");
// The MIT image of the media, in order.
std::string MitOf(const std::vector<FixtureMedium>& media);
// A ".med" of the kind ('0' base, '1' mini) with the fixture header id, the media in MIT
// order and, when any has one, their CLIP records in CLIP data of that version.
std::string MedOf(const std::vector<FixtureMedium>& media, char kind = '0',
                  const std::string& clipVersion = "3.1");
// A base ".med" whose MIT lists no medium, as a model's is once every medium has been deleted:
// its CLIP data keeps the model's own medium, which it cannot drop.
std::string EmptyBaseMed();

// A model folder of this test process below the program folder ("prn_info" with the fixture
// header id, "AddedminiMED"), entered into the application's model map and made the current
// printer's model. Removed with everything in it at the end.
class ModelFixture {
public:
    ModelFixture(CVelloraApp& app, const char* hint, const std::string& mitId = "10");
    ~ModelFixture();
    ModelFixture(const ModelFixture&) = delete;
    ModelFixture& operator=(const ModelFixture&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Folder() const { return folder_; } // trailing backslash
    std::string BaseMedPath() const { return folder_ + "QZW1BASE.med"; }
    std::string MiniFolder() const { return folder_ + "AddedminiMED\\"; }
    c_printer_model* Model() { return app_.FindPrinterModel(name_.c_str()); }

private:
    CVelloraApp& app_;
    std::string name_, folder_;
};

// The printer driver's support folder of a model name below the 32-bit Program Files folder
// (trailing backslash), made as the driver's installation makes it.
std::string DriverSupportFolder(const std::string& modelName);
// The same folder emptied first: Wine reuses process ids, so a former run's folder of the same
// name may still hold its pages.
std::string FreshDriverSupportFolder(const std::string& modelName);

// The bytes of a file, or empty when it cannot be read.
std::string FileBytes(const std::string& path);
// Names of the files and folders directly in a folder (given with its trailing backslash) that
// match the pattern.
std::vector<std::string> FolderEntries(const std::string& folder, const char* pattern = "*");

// A user medium's calibration with both steps done: each of its tables filled with a byte of
// its own (0xC1 the calibration table, 0xC2 the measurement, 0xC3 the curve, 0xC4 the
// linearization), so that a table stored in another's place shows.
void FillCalibrationTables(CInfoUserMedia& user);

} // namespace testing_support
