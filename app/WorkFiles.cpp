#include "app/WorkFiles.h"

#include "base/FileUtil.h"
#include "base/ProgramFolders.h"

namespace {

CString NewTempName() {
    char folder[kPathBufferSize] = {};
    char path[MAX_PATH] = {};
    if (GetTempFolder(folder, sizeof folder) <= 0 || !GetTempFileNameA(folder, "~VL", 0, path))
        return CString();
    return CString(path);
}

} // namespace

WorkFile::WorkFile() : m_path(NewTempName()) {}

WorkFile::~WorkFile() {
    if (!m_path.IsEmpty())
        DeleteFileA(m_path);
}

WorkFolder::WorkFolder() {
    // The unique name the system hands out is taken over by a folder of that name.
    const CString name = NewTempName();
    if (name.IsEmpty())
        return;
    if (!DeleteFileA(name) || !CreateDirectoryA(name, nullptr))
        return;
    m_path = name + "\\";
}

WorkFolder::~WorkFolder() {
    if (!m_path.IsEmpty())
        RemoveFolderTree(m_path.Left(m_path.GetLength() - 1));
}
