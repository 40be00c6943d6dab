// The printer models the program serves. Each model has a folder below the program folder,
// named after the model, holding its information file "prn_info", its base ".med", its
// "MediaName.def" and the folder "AddedminiMED" of added mini ".med" files.
// c_printer_info is the model's "prn_info" (an information file that also knows the model
// name and reads and rewrites "MediaArcVersion" in the file itself); c_printer_model is the
// folder name with its c_printer_info and the paths of the model's files.
#pragma once

#include "mediadata/InfoFile.h"

#include "classlib/CString.h"

#include <cstdint>

// Keys of "prn_info", matched exactly and case-sensitively.
constexpr char kPrnDriverName[] = "DriverName";
constexpr char kPrnMitId[] = "MITID"; // hexadecimal
constexpr char kPrnMedHeader[] = "MEDHeader";
constexpr char kPrnBaseMedName[] = "BaseMEDName";
constexpr char kPrnMediaArcVersion[] = "MediaArcVersion";
constexpr char kPrnCalibTargetButton[] = "CalibTargetButton";
constexpr char kPrnCalibTargetHistory[] = "CalibTargetHistory";
constexpr char kPrnCutTrayWidthMin[] = "CutTrayWidth_Min";
constexpr char kPrnCutTrayWidthMax[] = "CutTrayWidth_Max";
constexpr char kPrnCutTrayHeightMin[] = "CutTrayHeight_Min";
constexpr char kPrnCutTrayHeightMax[] = "CutTrayHeight_Max";
constexpr char kPrnRollTrayWidthMin[] = "RollTrayWidth_Min";
constexpr char kPrnRollTrayWidthMax[] = "RollTrayWidth_Max";
constexpr char kPrnRollTrayHeightMin[] = "RollTrayHeight_Min";
constexpr char kPrnRollTrayHeightMax[] = "RollTrayHeight_Max";
constexpr char kPrnFrontTrayWidthMin[] = "FrontTrayWidth_Min";
constexpr char kPrnFrontTrayWidthMax[] = "FrontTrayWidth_Max";
constexpr char kPrnFrontTrayHeightMin[] = "FrontTrayHeight_Min";
constexpr char kPrnFrontTrayHeightMax[] = "FrontTrayHeight_Max";

// The maker's prefix of "DriverName" that the model name goes without.
constexpr char kDriverNamePrefix[] = "Orvik ";

// Why a read or rewrite of the information file failed, for callers that want to know.
struct InfoFileErrorDetails {
    int cause = 0;     // CFileException cause
    LONG osError = -1; // Win32 error code, -1 when there is none
    CString fileName;
};

class c_printer_info : public c_info_file {
public:
    c_printer_info();
    explicit c_printer_info(const char* path);
    c_printer_info(const c_printer_info& other);
    c_printer_info& operator=(const c_printer_info& other);
    ~c_printer_info() override;

    // Sets the model name from "DriverName" without the maker's prefix (a value without the
    // prefix leaves it as it was); returns 1, so a file without the key still loads.
    int OnLoaded() override;

    CString GetModelName() const { return m_modelName; }

    // A decimal value (absent or not a number: 0), and "MITID" read in base 16.
    int GetDecimal(const char* key) const;
    uint32_t GetMitId() const;

    // Makes the file's "MediaArcVersion" line hold the in-memory value (its last two
    // characters when it is longer; the map then holds those), adding the line when the file
    // has none. The file is replaced through a temporary file and left as it stands when it
    // already holds the value. 1 on success; 0 for a value shorter than two characters
    // (nothing touched) or on a file error, which *details receives when given.
    int SetMediaArcVersion(InfoFileErrorDetails* details = nullptr);

    // The value of the file's first "MediaArcVersion" line, read from the file itself and
    // stored in the map; empty (map unchanged) when there is none or the file cannot be
    // read, *details then receiving a file error when given.
    CString ReadMediaArcVersion(InfoFileErrorDetails* details = nullptr);

private:
    CString m_modelName;
};

// Kinds of ModelDataPath.
enum ModelDataKind {
    kModelBaseMed = 0,
    kModelAddedMiniMedFolder = 1,
    kModelMediaNameDef = 2,
    kModelDeletedIdList = 3,
    kModelPrnInfo = 4,
};

class c_printer_model {
public:
    c_printer_model();
    c_printer_model(const c_printer_model& other);
    c_printer_model& operator=(const c_printer_model& other);
    virtual ~c_printer_model();

    // A path in the model's folder below the program folder: kind 0 the base ".med" (its
    // name from "BaseMEDName"), 1 "AddedminiMED", 2 "MediaName.def", 3 "MITDel.tmp" in
    // "AddedminiMED", 4 "prn_info". Empty without a folder name, for another kind, for a
    // "BaseMEDName" that is no plain file name, or when the path would not fit a path buffer.
    CString ModelDataPath(int kind) const;

    // Sets the folder name and loads the folder's "prn_info"; 0 for a null name or a file
    // that does not load, else the load's result.
    int LoadModelInfo(const char* folderName);

    // True when "AddedminiMED" holds a mini ".med" of this model whose media can be read.
    bool HasAddedMiniMed() const;

    const CString& GetFolderName() const { return m_folderName; }
    c_printer_info& GetInfo() { return m_info; }
    const c_printer_info& GetInfo() const { return m_info; }

private:
    CString m_folderName;
    c_printer_info m_info;
};
