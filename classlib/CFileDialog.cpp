/*
 * Fills an OPENFILENAMEA with pointers into buffers the object owns, shows the open or save dialog
 * with it through the seam table, and cuts the name and extension out of the path held in the file
 * buffer.
 */
#include "classlib/CFileDialog.h"

#include "classlib/Mbcs.h"
#include "classlib/Seams.h"

#include <cstring>

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName,
                         DWORD flags, const char* filter, CWnd* parent)
    : open_(openFileDialog), file_(MAX_PATH * 4, '\0') {
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
    m_ofn.Flags = flags | OFN_EXPLORER;
    // The buffer starts zero-filled and the copy stops one byte short, so a name that is too long
    // is cut but still ends in a NUL.
    if (fileName)
        std::strncpy(file_.data(), fileName, file_.size() - 1);
    m_ofn.lpstrFile = file_.data();
    m_ofn.nMaxFile = static_cast<DWORD>(file_.size());
    if (defaultExtension) {
        defaultExtension_ = defaultExtension;
        m_ofn.lpstrDefExt = defaultExtension_;
    }
    if (filter) {
        // '|' is never a trail byte in the code pages we run in, but the cut is made on
        // character boundaries all the same.
        size_t length = std::strlen(filter);
        filter_.assign(filter, filter + length);
        // The dialog reads NUL-separated strings up to an empty one: "Text|*.txt" becomes Text,
        // NUL, *.txt, NUL, NUL.
        filter_.push_back('\0');
        filter_.push_back('\0');
        for (size_t i = 0; i < length; i = mbcs::NextChar(filter, length, i))
            if (filter_[i] == '|')
                filter_[i] = '\0';
        m_ofn.lpstrFilter = filter_.data();
    }
}

INT_PTR CFileDialog::DoModal() {
    BOOL chosen = open_ ? Seams().GetOpenFileName(&m_ofn) : Seams().GetSaveFileName(&m_ofn);
    return chosen ? IDOK : IDCANCEL;
}

CString CFileDialog::GetFileName() const {
    CString path = GetPathName();
    int slash = path.ReverseFind('\\');
    return slash < 0 ? path : path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    // Searching the name alone keeps out a dot in a folder: C:\a.b\readme has no extension.
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}
