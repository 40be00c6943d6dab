// CFileDialog: the common open and save dialogs, shown through the seam table. The filter
// is given as "text|pattern|text|pattern||".
#pragma once

#include "classlib/CWnd.h"

#include <commdlg.h>

#include <vector>

class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr,
                const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                CWnd* parent = nullptr);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK when a file was chosen, IDCANCEL otherwise.
    INT_PTR DoModal();
    CString GetPathName() const { return CString(m_ofn.lpstrFile); }
    CString GetFileName() const;
    CString GetFileExt() const;

    OPENFILENAMEA m_ofn{};

private:
    BOOL open_;
    std::vector<char> file_;
    std::vector<char> filter_;
    CString defaultExtension_;
};
