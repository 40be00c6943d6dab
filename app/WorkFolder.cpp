/*
 * The folder takes the held temporary file's name plus ".d", so that file stays in place beside
 * it.
 */
#include "app/WorkFolder.h"

WorkFolder::WorkFolder() {
    if (m_name.Path().IsEmpty())
        return;
    const CString folder = m_name.Path() + ".d";
    if (CreateDirectoryA(folder, nullptr))
        m_path = folder + "\\";
}

WorkFolder::~WorkFolder() {
    if (!m_path.IsEmpty())
        RemoveFolderTree(m_path.Left(m_path.GetLength() - 1));
}
