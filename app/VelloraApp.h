// CVelloraApp: the one application object of VLR.exe. It owns the program's
// shared state (parameter map, user medium under definition, media-operations
// object, device object, model map, media lists, program information file) for
// the whole run, carries out the start-up in InitInstance, runs the main window
// modally, reports a failure and cleans up.
//
// The main window belongs to the user interface, a layer above this one: the
// program's entry hands in a factory (SetMainWindowFactory) that makes it, and
// start-up only sets its start page and runs it.
#pragma once

#include "app/Function.h"
#include "app/InfoUserMedia.h"
#include "app/MediaLists.h"
#include "app/OperationRecord.h"
#include "app/ParamMap.h"
#include "app/ProgressWindows.h"
#include "app/RefusedFiles.h"
#include "device/CommunicatePrinter.h"
#include "device/DeviceRecords.h"
#include "device/PrinterModel.h"
#include "mediadata/archive/ArchiveItem.h"
#include "mediadata/InfoFile.h"
#include "mediadata/MediaEntry.h"
#include "mediadata/MediaNameDef.h"

#include "classlib/CWinApp.h"
// Its macros rename members such as GetPrinter: every user of this class sees them alike.
#include "classlib/Seams.h"
#include "classlib/Collections.h"

#include <functional>
#include <memory>
#include <vector>

// The main window as start-up sees it.
class CMainWindowHost {
public:
    virtual ~CMainWindowHost() = default;
    virtual void SetStartPage(int pageId) = 0;
    // The window object that becomes the application's main window.
    virtual CWnd* Window() = 0;
    virtual INT_PTR RunModal() = 0;
};

class CVelloraApp;
using MainWindowFactory = std::function<std::unique_ptr<CMainWindowHost>(CVelloraApp& app)>;

using PrinterModelMap = CMap<CString, const char*, c_printer_model, const c_printer_model&>;

class CVelloraApp : public CWinApp {
public:
    CVelloraApp();
    ~CVelloraApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    virtual ParamMap* GetParamMap() { return &m_params; }
    virtual CFunction* GetFunction() { return &m_function; }
    virtual CInfoUserMedia* GetUserMedia() { return m_userMedia; }
    virtual CCommunicatePrinter* GetPrinter() { return &m_device; }
    // What the running operation has done so far (empty between operations).
    OperationRecord& GetOperationRecord() { return m_operationRecord; }
    // The media the running operation works on.
    MediaLists& Media() { return m_media; }
    const MediaLists& Media() const { return m_media; }
    // A fresh user medium in place of the one held; 1, or 0 when it cannot be
    // made.
    virtual int CreateUserMedia();
    virtual void ReleaseUserMedia();

    void SetMainWindowFactory(MainWindowFactory factory) {
        m_mainWindowFactory = std::move(factory);
    }

    // The progress windows, made by the user interface; none: transfers run without one.
    void SetProgressWindows(CProgressWindowFactory* factory) { m_progressWindows = factory; }
    CProgressWindowFactory* GetProgressWindows() const { return m_progressWindows; }

    // Runs the MIT check (type 0) or synchronisation (1, 2 without waiting) for the model of
    // that name (the current printer's for null) on a worker behind the connection progress
    // window; the worker's result, -1 for another type, 194 when no worker can be started.
    // *outValue (when given) gets the check's answer: 1 when the printer's MIT differs.
    int RunPrinterTransfer(int type, HWND owner, int* outValue, const MediaList& media,
                           const char* modelName);
    // The installed printers of the models' drivers, by name; with a name, the one of that
    // name (any case) becomes the current printer. 0, or 121 when there is none or the name
    // is not among them (*printers then untouched).
    int FindInstalledPrinters(const char* printerName, PrinterEntryList* printers);

    // The model of that folder name, or of the current printer's model name for
    // null; null when the map has none.
    c_printer_model* FindPrinterModel(const char* modelName);
    std::vector<CString> GetModelNames() const;

    // False when another instance runs; otherwise both mutexes are made and held.
    bool CheckSingleInstance();
    int RegisterArchiveFileType();
    bool ParseCommandLineSwitches(const char* commandLine, CMapStringToString& switches);
    // "VendorID_ranges" of "vlr_info" into the parameter map as
    // "VENDOR_ID_LOWER<n>" and "VENDOR_ID_UPPER<n>"; 1 when the whole value was
    // taken.
    int LoadVendorIdRanges();
    int CopyAddedMediaFiles(const std::vector<CString>& paths);
    // "PRINTER_TYPE" from a type text ("Local", "IPv4", "IPv6", any case), with a zeroed
    // search address of that type only; 0, or -1 for any other text or no memory.
    int SetPrinterTypeParam(const char* typeText);
    // The model folders below the program folder whose "prn_info" loads.
    void BuildModelMap();
    // The byte limit of a panel name: "PrinterPanelMax" of "vlr_info" as a decimal number, 0
    // when it is missing or no number.
    int PanelNameLimit() const;

    // What full media lists could not take at start-up: the pending files to keep for a later
    // start and the names of the media that found no room, each once.
    struct UnplacedMedia {
        std::vector<CString> files;
        std::vector<CString> names;
        void Add(const char* file, const char* name);
        bool Holds(const char* file) const;
    };

    // Model set-up at start-up: the pending media package of kind '0', the model map, and
    // for every model its added mini ".med" files, the pending packages and archives merged
    // into its base ".med", "MediaName.def" and "MediaArcVersion"; processed files removed.
    // Pending files that can never be merged for what they hold are set aside into the
    // program folder's folder of refused files and told once; the start goes on without them.
    // 0 or the code that ends start-up, its cause recorded (ErrorMessage.h). *regionFlag: the
    // second line of "region.txt" was not "0" (true when no package was set up).
    int SetUpModels(bool* regionFlag);
    // The mini ".med" files of folder (a model's "AddedminiMED") into list: a medium already
    // there replaces it (its old state into added), a new one goes to the front part
    // (insertAtFront) or the end, while the list has room. Files older than baseDate that
    // replace a medium go to deleteList instead (when given); names into names (when given).
    // 0; 165 when a medium found no room (its file stays, its name into unplaced when given);
    // 184 no folder; 160 a file that holds other than one medium; the codes of the file checks
    // and reads. With refused given, a file that cannot be merged for what it holds (invalid,
    // of the other CLIP version than the base ".med", other than one medium) is refused there
    // and passed over instead.
    int MergeAddedMiniMeds(const char* folder, MediaList& list, MediaList& added,
                           const char* baseDate, std::vector<CString>* deleteList,
                           int insertAtFront, c_medianame_def* names,
                           UnplacedMedia* unplaced = nullptr, RefusedFiles* refused = nullptr);
    // The media of the pending packages of kind '1' or '2' for the model (strict: a package
    // of kind '0' among them is not passed over in silence) into list, their items into items;
    // version becomes the larger archive version. A full list still takes replacements and
    // the later packages: 165 at the end when a new medium found no room, its package and
    // name then in unplaced (when given). 0 or a code. With refused given, a package that
    // cannot be merged for what it holds is refused there, one the model does not take is
    // passed over there (and the rest taken), and the start is strict about full lists only.
    int ProcessPackageFilesAtStart(const std::vector<CString>& packages, MediaList& list,
                                   MediaList& copy, MediaList& added,
                                   std::vector<ArchiveItem>& items, c_printer_model& model,
                                   bool strict, CString& version, UnplacedMedia* unplaced = nullptr,
                                   RefusedFiles* refused = nullptr);
    // The media of the pending media archives that suit the model (converted for it in the
    // work folder when they must be), with identifiers agreed with the printer. As for the
    // packages, 165 at the end when a medium found no room, and refused as there. 0 or a code.
    int ProcessArchiveFilesAtStart(const std::vector<CString>& archives, MediaList& list,
                                   MediaList& copy, MediaList& added,
                                   std::vector<ArchiveItem>& items, c_printer_model& model,
                                   UnplacedMedia* unplaced = nullptr,
                                   RefusedFiles* refused = nullptr);
    // The mini ".med" files, ICC profiles and help pages of items into the model's folder,
    // the program's "icc" folder and the driver's support folders. 0; 184 no model; 149 a
    // model name that is no plain folder name while a help page is to go below it.
    int CopySupportFiles(const std::vector<ArchiveItem>& items, const c_printer_model* model,
                         c_medianame_def* names);
    // The model folders of an extracted package (only that of modelName when given) into the
    // program folder, its ICC profiles and help pages into place. 0 or 149.
    int UpdateDriverSupportFolders(const std::vector<ArchiveItem>& items, const char* modelName);
    // The printer-preset start: connect to the named printer, send the model's media, mark
    // the base ".med" and copy it into the driver folder. 0 or the code.
    int RunPresetMode(bool regionFlag);

    // Shared state, read and written directly by the pages and operations.
    PrinterEntry m_currentPrinter;
    PrinterModelMap m_modelMap{10};
    HANDLE m_globalMutex = nullptr;
    HANDLE m_localMutex = nullptr;
    int m_uiLanguage = 0;
    int m_regionCode = 0;
    CVLRInfoMgr m_infoFile;

    // What start-up found: printer-preset mode (the printer name and its search
    // key) and the result code it ended with.
    bool m_presetMode = false;
    CString m_presetPrinterName;
    CString m_presetSearchKey;
    // "VlrPrtType" as the installer left it, empty when none was given; it also makes the
    // model set-up strict about pending packages.
    CString m_presetPrinterType;
    int m_startUpCode = 0;

private:
    // Step 4: the language and its resource library; 0 or 155.
    int LoadLanguageLibrary();
    // Steps 7 to 9; 0 or the code that ends start-up. False in *goOn: end at
    // once.
    int TakeOneShotValues(bool& endSilently);
    int ApplyCommandLine(bool& importMode);
    // The archive named by "/path" checked against every model's "MEDHeader"; its code.
    int CheckImportFile();
    int RunMainWindow(int startPage);
    // One model of the set-up (its steps 6.1 to 6.9); 165 when its list could not take
    // every medium but everything else was done.
    int SetUpModel(c_printer_model& model, bool packageSetUp, const CString& packageVersion,
                   const std::vector<ArchiveItem>& packageItems,
                   const std::vector<CString>& packages, const std::vector<CString>& archives,
                   bool strict, HWND progressWindow, UnplacedMedia& unplaced,
                   RefusedFiles& refused);

    ParamMap m_params;
    CFunction m_function;
    CInfoUserMedia* m_userMedia = nullptr;
    CCommunicatePrinter m_device;
    OperationRecord m_operationRecord;
    MediaLists m_media;

    HMODULE m_resourceLibrary = nullptr;
    MainWindowFactory m_mainWindowFactory;
    CProgressWindowFactory* m_progressWindows = nullptr;
    std::unique_ptr<CMainWindowHost> m_mainWindow;
};

// The application object of the running program (a test's while it lives); null before one
// exists.
CVelloraApp* GetVelloraApp();
