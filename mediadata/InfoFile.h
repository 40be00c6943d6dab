// Information files: text files of "key,value" lines that configure the program ("vlr_info"
// in the program folder, one "prn_info" per printer model). c_info_file reads one into a map
// of strings and answers lookups by key; CVLRInfoMgr is the program information file, which
// also splits "UpdateTime" into the five waits of the MIT synchronisation. Nothing here
// writes an information file.
#pragma once

#include "classlib/CString.h"
#include "classlib/Collections.h"

class c_info_file {
public:
    c_info_file();
    explicit c_info_file(const char* path);
    virtual ~c_info_file();

    c_info_file(const c_info_file&) = delete;
    c_info_file& operator=(const c_info_file&) = delete;

    // Digests the values once the file is read and closed; Load returns its result.
    virtual int OnLoaded();
    // Takes the other file's path and exactly its pairs.
    virtual void CopyFrom(const c_info_file& other);

    void SetPath(const char* path) { m_path = path ? path : ""; }
    const CString& GetPath() const { return m_path; }

    // Reads the file into the map (keeping what the map already holds) and returns
    // OnLoaded's result; 0 for an empty path, a file that cannot be opened or a read that
    // fails part-way.
    int Load();

    // The value under the key (exact, case-sensitive); empty when the key is absent.
    CString GetValue(const char* key) const;
    // In memory only; the file is not touched.
    void SetValue(const char* key, const char* value);

    const CMapStringToString& GetValues() const { return m_values; }

    // Splits one line at its first comma (a whole multibyte character, never a trail byte)
    // into a trimmed key and value; false for a line without a comma.
    static bool SplitInfoLine(const CString& line, CString& key, CString& value);

protected:
    CString m_path;
    CMapStringToString m_values{10};
};

// The program information file "vlr_info".
class CVLRInfoMgr : public c_info_file {
public:
    CVLRInfoMgr() = default;
    ~CVLRInfoMgr() override;

    // Splits "UpdateTime" into the five integers below; returns 1.
    int OnLoaded() override;

    // Seconds (count for UpdateQueryCount) in the order they stand in "UpdateTime".
    int UpdateWaitBeforeQuery = 0;
    int UpdateQueryInterval = 0;
    int UpdateQueryCount = 0;
    int UpdateWaitAfterSend = 0;
    int UpdateWaitWhenCurrent = 0;
};
