/*
 * Reads "key,value" text lines into a string map and answers lookups from it. Load splits each
 * line, stores the pair through SetValue and, once the file is closed, calls the virtual OnLoaded,
 * through which CVLRInfoMgr turns one value into five integers.
 */
#include "mediadata/InfoFile.h"

#include "classlib/CFile.h"

#include <cstdlib>

c_info_file::c_info_file() = default;

c_info_file::c_info_file(const char* path) : m_path(path ? path : "") {}

c_info_file::~c_info_file() = default;

int c_info_file::OnLoaded() {
    return 1;
}

void c_info_file::CopyFrom(const c_info_file& other) {
    // Without this test RemoveAll below would empty the very map being copied.
    if (&other == this)
        return;
    m_path = other.m_path;
    m_values.RemoveAll();
    CString key, value;
    for (POSITION pos = other.m_values.GetStartPosition(); pos;) {
        other.m_values.GetNextAssoc(pos, key, value);
        m_values.SetAt(key, value);
    }
}

bool c_info_file::SplitInfoLine(const CString& line, CString& key, CString& value) {
    int comma = line.Find(',');
    if (comma < 0)
        return false;
    key = line.Left(comma);
    value = line.Mid(comma + 1);
    key.Trim();
    value.Trim();
    return true;
}

int c_info_file::Load() {
    if (m_path.IsEmpty())
        return 0;
    CStdioFile file;
    if (!file.Open(m_path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeText))
        return 0;
    try {
        CString line, key, value;
        while (file.ReadString(line)) {
            if (line.IsEmpty() || !SplitInfoLine(line, key, value))
                continue;
            // A key that occurs twice keeps its last value, and one already in the map is
            // overwritten.
            SetValue(key, value);
        }
        file.Close();
    } catch (const CFileException&) {
        // A file that cannot be read to its end is not taken as loaded: its digest would
        // be built from half a file.
        file.Abort();
        return 0;
    }
    return OnLoaded();
}

CString c_info_file::GetValue(const char* key) const {
    CString value;
    if (!m_values.Lookup(key ? key : "", value))
        value.Empty();
    return value;
}

void c_info_file::SetValue(const char* key, const char* value) {
    m_values.SetAt(key ? key : "", value ? value : "");
}

CVLRInfoMgr::~CVLRInfoMgr() = default;

namespace {

int DecimalOf(CString text) {
    text.Trim();
    // Leading digits count and the rest is ignored: "12s" gives 12, empty or non-numeric text
    // gives 0.
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

} // namespace

int CVLRInfoMgr::OnLoaded() {
    // Example: "5,10,3,20,60" fills the fields in order. With only "5,10" the first becomes 5, the
    // next three 0 and UpdateWaitWhenCurrent 10; a missing key makes all five 0.
    CString rest = GetValue("UpdateTime");
    int* const parts[] = {&UpdateWaitBeforeQuery, &UpdateQueryInterval, &UpdateQueryCount,
                          &UpdateWaitAfterSend};
    for (int* part : parts) {
        int comma = rest.Find(',');
        if (comma < 0) {
            // Without a comma the whole rest is saved for the last value.
            *part = DecimalOf(CString());
        } else {
            *part = DecimalOf(rest.Left(comma));
            rest = rest.Mid(comma + 1);
        }
    }
    UpdateWaitWhenCurrent = DecimalOf(rest);
    return 1;
}
