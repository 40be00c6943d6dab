#include "device/PrinterModel.h"

#include "classlib/CFile.h"
#include "base/FileReplace.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"
#include "base/ProgramFolders.h"

#include <cstdlib>
#include <cstring>

// ---- c_printer_info -----------------------------------------------------------------------

c_printer_info::c_printer_info() = default;

c_printer_info::c_printer_info(const char* path) : c_info_file(path) {}

c_printer_info::c_printer_info(const c_printer_info& other) : c_info_file() {
    CopyFrom(other);
    m_modelName = other.m_modelName;
}

c_printer_info& c_printer_info::operator=(const c_printer_info& other) {
    if (this != &other) {
        CopyFrom(other);
        m_modelName = other.m_modelName;
    }
    return *this;
}

c_printer_info::~c_printer_info() = default;

int c_printer_info::OnLoaded() {
    CString driver = GetValue(kPrnDriverName);
    const int prefixLength = static_cast<int>(sizeof kDriverNamePrefix - 1);
    if (driver.GetLength() >= prefixLength && driver.Left(prefixLength) == kDriverNamePrefix)
        m_modelName = driver.Mid(prefixLength);
    return 1;
}

int c_printer_info::GetDecimal(const char* key) const {
    return static_cast<int>(std::strtol(GetValue(key), nullptr, 10));
}

uint32_t c_printer_info::GetMitId() const {
    return static_cast<uint32_t>(std::strtoul(GetValue(kPrnMitId), nullptr, 16));
}

namespace {

void StoreDetails(InfoFileErrorDetails* details, const CFileException& e) {
    if (!details)
        return;
    details->cause = e.m_cause;
    details->osError = e.m_lOsError;
    details->fileName = e.m_strFileName;
}

// One line of the information file as the "MediaArcVersion" operations see it: trimmed at
// both ends; the key is the text before the first comma as it stands (so a blank before
// the comma makes another key), the value the trimmed rest.
struct InfoLine {
    CString text;
    CString key;
    CString value;
};

// False for a line that is empty once trimmed.
bool ParseInfoLine(const CString& raw, InfoLine& line) {
    line.text = raw;
    line.text.TrimRight();
    line.text.TrimLeft();
    if (line.text.IsEmpty())
        return false;
    int comma = line.text.Find(',');
    if (comma < 0) {
        line.key.Empty();
        line.value.Empty();
    } else {
        line.key = line.text.Left(comma);
        line.value = line.text.Mid(comma + 1);
        line.value.Trim();
    }
    return true;
}

bool IsArcVersionLine(const InfoLine& line) {
    return line.key == kPrnMediaArcVersion;
}

} // namespace

CString c_printer_info::ReadMediaArcVersion(InfoFileErrorDetails* details) {
    CStdioFile file;
    CFileException openError;
    if (!file.Open(m_path, CFile::modeRead | CFile::shareExclusive | CFile::typeText, &openError)) {
        StoreDetails(details, openError);
        return CString();
    }
    try {
        CString raw;
        InfoLine line;
        while (file.ReadString(raw)) {
            if (!ParseInfoLine(raw, line) || !IsArcVersionLine(line))
                continue;
            file.Close();
            SetValue(kPrnMediaArcVersion, line.value);
            return line.value;
        }
        file.Close();
    } catch (const CFileException& e) {
        file.Abort();
        StoreDetails(details, e);
    }
    return CString();
}

int c_printer_info::SetMediaArcVersion(InfoFileErrorDetails* details) {
    CString version = GetValue(kPrnMediaArcVersion);
    version.Trim();
    if (version.GetLength() < 2)
        return 0;
    if (version.GetLength() > 2) {
        // The file holds two characters: the last two are the ones that count.
        version = version.Right(2);
        SetValue(kPrnMediaArcVersion, version);
    }

    // The new content goes into a temporary file beside the information file, which then
    // replaces it in one move; until then the old file stands as it was.
    CString temp = MakeReplacementFile(m_path);
    if (temp.IsEmpty()) {
        if (details) {
            details->cause = CFileException::OsErrorToException(static_cast<LONG>(GetLastError()));
            details->osError = static_cast<LONG>(GetLastError());
            details->fileName = m_path;
        }
        return 0;
    }
    SetFileAttributesA(m_path, FILE_ATTRIBUTE_NORMAL);

    CStdioFile in, out;
    CFileException openError;
    if (!in.Open(m_path, CFile::modeRead | CFile::shareExclusive | CFile::typeText, &openError) ||
        !out.Open(temp,
                  CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeText,
                  &openError)) {
        in.Abort();
        out.Abort();
        StoreDetails(details, openError);
        DeleteFileA(temp);
        return 0;
    }

    bool alreadyCurrent = false;
    bool written = false;
    try {
        CString raw;
        InfoLine line;
        while (in.ReadString(raw)) {
            if (!ParseInfoLine(raw, line))
                continue;
            if (IsArcVersionLine(line)) {
                if (line.value == version) {
                    alreadyCurrent = true;
                    break;
                }
                out.WriteString(CString(kPrnMediaArcVersion) + "," + version + "\n");
                written = true;
                continue;
            }
            out.WriteString(line.text + "\n");
        }
        // A file that never had the line gets it: reporting success while the file still
        // lacks the version would leave the next start reading an empty version.
        if (!alreadyCurrent && !written)
            out.WriteString(CString(kPrnMediaArcVersion) + "," + version + "\n");
        in.Close();
        out.Close();
    } catch (const CFileException& e) {
        in.Abort();
        out.Abort();
        StoreDetails(details, e);
        DeleteFileA(temp);
        return 0;
    }

    if (alreadyCurrent) {
        DeleteFileA(temp);
        return 1;
    }
    if (!ReplaceWithFile(temp, m_path)) {
        if (details) {
            LONG error = static_cast<LONG>(GetLastError());
            details->cause = CFileException::OsErrorToException(error);
            details->osError = error;
            details->fileName = m_path;
        }
        return 0;
    }
    return 1;
}

// ---- c_printer_model ----------------------------------------------------------------------

namespace {

constexpr char kAddedMiniMedFolder[] = "AddedminiMED";
constexpr char kMediaNameDefFile[] = "MediaName.def";
constexpr char kDeletedIdListFile[] = "MITDel.tmp";
constexpr char kPrnInfoFile[] = "prn_info";

} // namespace

c_printer_model::c_printer_model() = default;

c_printer_model::c_printer_model(const c_printer_model& other)
    : m_folderName(other.m_folderName), m_info(other.m_info) {}

c_printer_model& c_printer_model::operator=(const c_printer_model& other) {
    if (this != &other) {
        m_folderName = other.m_folderName;
        m_info = other.m_info;
    }
    return *this;
}

c_printer_model::~c_printer_model() = default;

CString c_printer_model::ModelDataPath(int kind) const {
    if (m_folderName.IsEmpty())
        return CString();
    CString name;
    switch (kind) {
    case kModelBaseMed:
        name = m_info.GetValue(kPrnBaseMedName);
        // The name may come from a package, and the rebuild writes this file: a name that
        // reaches into another folder is no file of the model's.
        if (!IsPlainFileName(name))
            return CString();
        break;
    case kModelAddedMiniMedFolder:
        name = kAddedMiniMedFolder;
        break;
    case kModelMediaNameDef:
        name = kMediaNameDefFile;
        break;
    case kModelDeletedIdList:
        name = JoinPath(kAddedMiniMedFolder, kDeletedIdListFile);
        break;
    case kModelPrnInfo:
        name = kPrnInfoFile;
        break;
    default:
        return CString();
    }
    CString folder;
    if (!GetProgramFolder(folder, m_folderName))
        return CString();
    CString path = name.IsEmpty() ? folder : JoinPath(folder, name);
    // The model's files live in path buffers of MAX_PATH characters; a path that does not
    // fit one is no path of the model's.
    if (path.GetLength() >= MAX_PATH)
        return CString();
    return path;
}

int c_printer_model::LoadModelInfo(const char* folderName) {
    if (!folderName)
        return 0;
    m_folderName = folderName;
    m_info.SetPath(ModelDataPath(kModelPrnInfo));
    return m_info.Load();
}

bool c_printer_model::HasAddedMiniMed() const {
    CString folder = ModelDataPath(kModelAddedMiniMedFolder);
    if (folder.IsEmpty())
        return false;
    CString headerId = m_info.GetValue(kPrnMedHeader);
    CFileFind find;
    BOOL more = find.FindFile(WithTrailingBackslash(folder) + "*.med");
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots() || find.IsDirectory())
            continue;
        CString path = find.GetFilePath();
        if (ValidateMedFile(path, '1', headerId, nullptr, nullptr) != 0)
            continue;
        // The media list is only looked at for whether it can be read: names and language
        // do not matter here.
        MediaList scratch;
        if (ReadMediaListFromMed(path, scratch, nullptr, nullptr, 2) == 0)
            return true;
    }
    return false;
}
