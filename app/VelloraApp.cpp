/*
 * Runs the program from start to end inside InitInstance: language library, single-instance check,
 * program information, one-shot values, file type, command line and models, then preset mode,
 * import or the plain main window. Each step returns a code, and the first one that is not
 * kResultOk skips the steps after it and leads to the message at the end. The steps share the
 * parameters, the info file and the model map of the application object. Several methods only add
 * the object's state to a free function of the same name.
 */
#include "app/VelloraApp.h"

#include "app/ErrorMessage.h"
#include "app/MediaNames.h"
#include "base/ResultCodes.h"
#include "app/StartUp.h"
#include "base/CodeTables.h"
#include "base/FileUtil.h"
#include "base/PathNames.h"
#include "base/ProgramFolders.h"
#include "base/RegistryUtil.h"

#include "resources/ResourceIds.h"

#include "classlib/ResourceHandle.h"
#include "classlib/RuntimeLocale.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr UINT kCaptionWarning = 10000;

} // namespace

CVelloraApp* GetVelloraApp() {
    // The program has one application object, and it is a CVelloraApp.
    return static_cast<CVelloraApp*>(AfxGetApp());
}

CVelloraApp::CVelloraApp() : CWinApp("VLR") {
    m_function.SetParamMap(&m_params);
    m_function.SetApp(this);
}

CVelloraApp::~CVelloraApp() {
    ReleaseUserMedia();
}

int CVelloraApp::CreateUserMedia() {
    // A user medium is made as its operation begins: the operation's record starts empty.
    ReleaseUserMedia();
    m_operationRecord.Clear();
    m_userMedia = new (std::nothrow) CInfoUserMedia();
    // A failed allocation gives null and the result 0; the previous medium is already gone by
    // then.
    return m_userMedia ? 1 : 0;
}

void CVelloraApp::ReleaseUserMedia() {
    delete m_userMedia;
    // Clearing the pointer makes the call repeatable: ExitInstance and the destructor both
    // release, and the second finds nothing to delete.
    m_userMedia = nullptr;
}

c_printer_model* CVelloraApp::FindPrinterModel(const char* modelName) {
    const CString name = modelName ? CString(modelName) : CString(m_currentPrinter.modelName);
    c_printer_model found;
    // The lookup comes first because the subscript operator would insert an empty model under an
    // unknown name. The copy it fills is not used; the returned pointer refers to the entry in the
    // map, which keeps ownership.
    if (!m_modelMap.Lookup(name, found))
        return nullptr;
    return &m_modelMap[name];
}

std::vector<CString> CVelloraApp::GetModelNames() const {
    std::vector<CString> names;
    for (POSITION at = m_modelMap.GetStartPosition(); at;) {
        CString name;
        c_printer_model model;
        m_modelMap.GetNextAssoc(at, name, model);
        names.push_back(name);
    }
    return names;
}

bool CVelloraApp::CheckSingleInstance() {
    // Either mutex is enough to count as a running instance. Both handles are then null, so
    // ExitInstance has nothing to close.
    if (InstanceMutexExists(kGlobalInstanceMutex) || InstanceMutexExists(kLocalInstanceMutex)) {
        m_globalMutex = nullptr;
        m_localMutex = nullptr;
        return false;
    }
    // Another instance starting in the same moment may win the creation; it then
    // holds the names and this one simply runs without them, as a failed creation
    // always did.
    m_globalMutex = CreateInstanceMutex(kGlobalInstanceMutex);
    m_localMutex = CreateInstanceMutex(kLocalInstanceMutex);
    return true;
}

int CVelloraApp::PanelNameLimit() const {
    // A value that is no number gives 0.
    return std::atoi(m_infoFile.GetValue(kInfoPrinterPanelMax));
}

int CVelloraApp::RegisterArchiveFileType() {
    // The leading colons choose the free function; without them the method would call itself. The
    // same holds for the other methods that share a name with one.
    return ::RegisterArchiveFileType();
}

bool CVelloraApp::ParseCommandLineSwitches(const char* commandLine, CMapStringToString& switches) {
    return ::ParseCommandLineSwitches(commandLine, switches);
}

int CVelloraApp::LoadVendorIdRanges() {
    std::vector<VendorIdRange> ranges;
    const int result = ParseVendorIdRanges(m_infoFile.GetValue("VendorID_ranges"), ranges);
    int n = 1;
    // Parameters are numbered from 1 in the order of the text. When parsing stops at a bad bound,
    // the ranges before it are still stored and the result is 0.
    for (const VendorIdRange& range : ranges) {
        CString lower, upper;
        lower.Format(kParamVendorIdLowerFormat, n);
        upper.Format(kParamVendorIdUpperFormat, n);
        m_params.SetParamString(lower, range.lower);
        m_params.SetParamString(upper, range.upper);
        ++n;
    }
    return result;
}

int CVelloraApp::CopyAddedMediaFiles(const std::vector<CString>& paths) {
    // Without a program folder the result is -1 with no cause recorded here, while a failed copy
    // records the file and the system's error text.
    CString folder;
    if (!GetProgramFolder(folder, nullptr))
        return -1;
    CString failed;
    const int code = ::CopyAddedMediaFiles(paths, folder, &failed);
    return code == 0 ? code
                     : StartUpFileFailure(code, IDS_START_NOT_COPIED, failed,
                                          SystemErrorText(::GetLastError()));
}

int CVelloraApp::SetPrinterTypeParam(const char* typeText) {
    const struct {
        const char* text;
        int type;
    } types[] = {{"IPv4", kSearchIpv4}, {"IPv6", kSearchIpv6}, {"Local", kSearchLocalPorts}};
    for (const auto& t : types) {
        // Case does not matter: "ipv4" is taken as "IPv4". An unknown or null text ends in -1.
        if (typeText && ::lstrcmpiA(typeText, t.text) == 0) {
            const uint8_t zeros[16] = {};
            // The search address is reset to zeros, 4 bytes for IPv4 and 16 for IPv6, before the
            // type is set. If that fails, the type parameter keeps its former value. Local ports
            // have no address to reset.
            if ((t.type == kSearchIpv4 &&
                 !m_params.SetParamBlock(kParamSearchAddressIpv4, zeros, 4)) ||
                (t.type == kSearchIpv6 &&
                 !m_params.SetParamBlock(kParamSearchAddressIpv6, zeros, 16)))
                return -1;
            m_params.SetParamInt(kParamPrinterType, t.type);
            return 0;
        }
    }
    return -1;
}

void CVelloraApp::BuildModelMap() {
    CString folder;
    CStringArray entries;
    if (!GetProgramFolder(folder, nullptr) || !ListFolder(folder, entries))
        return;
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
        if (!FolderExists(entries[i]))
            continue;
        CString parent, name;
        SplitPath(entries[i], parent, name);
        // These two subfolders of the program folder are not tried as models.
        if (name == "Custom" || name == "icc")
            continue;
        c_printer_model model;
        // The folder's name is both the model's name and its key in the map. A folder whose model
        // information does not load is left out without an error.
        if (model.LoadModelInfo(name))
            m_modelMap.SetAt(name, model);
    }
}

int CVelloraApp::LoadLanguageLibrary() {
    // The Windows language id is turned into the program's own language id, which then selects the
    // library's name. An empty name ends the start like a library that is missing.
    m_uiLanguage = GetLanguageIdByLangId(ReadLocaleLangId());
    const CString name = GetResourceLibraryName(m_uiLanguage);
    CString path;
    if (name.IsEmpty() || !GetProgramFolder(path, name))
        return kResultNoLanguageLibrary;
    // The full path names the library itself; the flags limit the search for the libraries it
    // depends on to the application's folder and System32.
    m_resourceLibrary = ::LoadLibraryExA(
        path, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!m_resourceLibrary)
        return kResultNoLanguageLibrary;
    // From here on resources are looked up in the language library, so its handle must be replaced
    // again before it is freed.
    AfxSetResourceHandle(m_resourceLibrary);
    return kResultOk;
}

int CVelloraApp::TakeOneShotValues(bool& endSilently) {
    endSilently = false;
    CString name;
    bool nameExisted = false;
    TakeOneShotString("VlrprtName", name, nameExisted);
    if (nameExisted) {
        // A value that is present but empty asks for an end without a message. The other two
        // one-shot values are not read then and stay in the registry.
        if (name.IsEmpty()) {
            endSilently = true;
            return kResultOk;
        }
        m_presetMode = true;
        m_presetPrinterName = name;
    }
    CString type;
    bool typeExisted = false;
    TakeOneShotString("VlrPrtType", type, typeExisted);
    m_presetPrinterType = type;
    // The type is acted on only together with a printer name, though its text is stored in any
    // case. A type that is not accepted returns before the path list is taken, so that list stays
    // in the registry.
    if (nameExisted && typeExisted && !type.IsEmpty()) {
        m_presetSearchKey = PrinterSearchKey(name);
        const int code = SetPrinterTypeParam(type);
        if (code != 0)
            return code;
    }
    std::vector<CString> paths;
    bool pathsExisted = false;
    TakeOneShotPathList("VlrAddMedPath", paths, pathsExisted);
    // The copies depend on a type text being there, not on a printer name.
    if (pathsExisted && !type.IsEmpty())
        return CopyAddedMediaFiles(paths);
    return kResultOk;
}

int CVelloraApp::ApplyCommandLine(bool& importMode) {
    CMapStringToString switches(10);
    ParseCommandLineSwitches(::GetCommandLineA(), switches);
    int code = kResultOk;
    CString value;
    // Import mode is switched on by the mere presence of the switch, even with an empty value. The
    // list is emptied first so that it holds exactly this one file.
    if (switches.Lookup("/path", value)) {
        importMode = true;
        m_params.SetParamInt(kParamOperationMode, kModeImportCommandLine);
        if (ParamStringList* files = m_params.GetStringList(kParamImportFile)) {
            files->RemoveAll();
            files->Add(value);
        } else {
            code = kResultParamMissing;
        }
    }
    // The calibration paths are taken whether or not "/path" was given.
    if (switches.Lookup("/spcalib", value))
        m_params.SetParamString(kParamCalibSpOutPath, value);
    if (switches.Lookup("/mscalib", value))
        m_params.SetParamString(kParamCalibMsOutPath, value);
    return code;
}

int CVelloraApp::CheckImportFile() {
    // Gathers the header id of each installed model, for the archive check to compare the file
    // with. Without an import file an empty name is passed on.
    std::vector<CString> headerIds;
    for (const CString& name : GetModelNames()) {
        if (const c_printer_model* model = FindPrinterModel(name))
            headerIds.push_back(model->GetInfo().GetValue(kPrnMedHeader));
    }
    const ParamStringList* files = m_params.GetStringList(kParamImportFile);
    const CString file = files && files->GetSize() > 0 ? files->GetAt(0) : CString();
    const int code = m_function.CheckArchiveFile(file, &headerIds, nullptr);
    return code == kResultOk ? code : StartUpFileFailure(code, IDS_CAUSE_FILE, file);
}

int CVelloraApp::RunMainWindow(int startPage) {
    // Without a main window there is nothing to run, and this counts as success.
    if (!m_mainWindow)
        return kResultOk;
    // Page 0 means that the window's own start page is left as it is.
    if (startPage != 0)
        m_mainWindow->SetStartPage(startPage);
    m_pMainWnd = m_mainWindow->Window();
    m_mainWindow->RunModal();
    // The window object is destroyed at the end of InitInstance, so the pointer is cleared as soon
    // as the modal run is over.
    m_pMainWnd = nullptr;
    return kResultOk;
}

BOOL CVelloraApp::InitInstance() {
    InitRuntimeLocale();
    CWaitCursor wait;
    int code = kResultOk;

    if (m_mainWindowFactory)
        m_mainWindow = m_mainWindowFactory(*this);
    // Dialog templates may hold rich-edit controls; their class comes from this
    // library.
    ::LoadLibraryExA("riched20.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    DeleteArchiveWorkFolder();

    // The language comes before the other coded steps, so that the texts they load for their
    // failures can be found.
    code = LoadLanguageLibrary();
    // The instance check is skipped when the language failed, so that failure's code is not
    // replaced.
    if (code == kResultOk && !CheckSingleInstance())
        code = kResultAlreadyRunning;
    if (code == kResultOk) {
        const CString infoPath = GetProgramPath(kPathVlrInfo);
        m_infoFile.SetPath(infoPath);
        // A result of 0 means failure here, unlike the codes around it. The message differs for a
        // file that is missing and one that is there but does not load. The result of the vendor
        // ranges is not used, so a bad range does not stop the start.
        if (m_infoFile.Load() == 0)
            code = StartUpFileFailure(
                kResultNoProgramInfo,
                FileExists(infoPath) ? IDS_CAUSE_FILE : IDS_START_FILE_MISSING, infoPath);
        else
            LoadVendorIdRanges();
    }
    bool importMode = false;
    if (code == kResultOk) {
        bool endSilently = false;
        code = TakeOneShotValues(endSilently);
        if (endSilently)
            return FALSE;
        if (code == kResultOk)
            code = RegisterArchiveFileType();
        if (code == kResultOk)
            code = ApplyCommandLine(importMode);
    }
    bool regionFlag = true;
    // Runs after the command line, and its region flag is passed on to the preset mode alone.
    if (code == kResultOk)
        code = SetUpModels(&regionFlag);

    if (code == kResultOk) {
        // Preset mode goes before import: when both were asked for, the file from the command line
        // is not checked here.
        if (m_presetMode) {
            code = RunPresetMode(regionFlag);
        } else if (importMode) {
            // The file is checked before the window appears; if it is turned down, the window is
            // not opened and the message below tells why.
            code = CheckImportFile();
            if (code == kResultOk)
                RunMainWindow(140);
        } else {
            RunMainWindow(0);
        }
    }

    // A cancelled start gets no message, but its code still becomes the exit code.
    if (code != kResultOk && code != kResultCancelled) {
        if (m_presetMode)
            WriteRegistryString(HKEY_LOCAL_MACHINE, kOneShotKey, "VlrAutoLoad", "0");
        // Shown while the language library is still loaded and set as the source of resources.
        ShowErrorMessage(nullptr, code, kCaptionWarning, MB_OK | MB_ICONWARNING, m_uiLanguage);
    }
    m_startUpCode = code;
    // The start-up's code is the process's exit code, for the installer that
    // started it.
    m_exitCode = code;

    if (m_resourceLibrary) {
        // The program's own module takes over before the library is freed, as a later resource
        // lookup would otherwise use a module that is gone.
        AfxSetResourceHandle(AfxGetInstanceHandle());
        ::FreeLibrary(m_resourceLibrary);
        m_resourceLibrary = nullptr;
    }
    DeleteArchiveWorkFolder();
    m_mainWindow.reset();
    return FALSE;
}

int CVelloraApp::ExitInstance() {
    // The handles are held from CheckSingleInstance until here, which is what makes the instance
    // visible to others. Either may be null after a failed creation, so each is tested on its own.
    if (m_globalMutex) {
        ::CloseHandle(m_globalMutex);
        m_globalMutex = nullptr;
    }
    if (m_localMutex) {
        ::CloseHandle(m_localMutex);
        m_localMutex = nullptr;
    }
    ReleaseUserMedia();
    return CWinApp::ExitInstance();
}
