// The work files and folders of the media operations: each a new "~VL" name in the user's
// temporary folder, removed when its holder goes, on every path an operation takes.
#pragma once

#include "classlib/CString.h"

class WorkFile {
public:
    // A new, empty file; its path is empty when none could be made.
    WorkFile();
    ~WorkFile();
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    const CString& Path() const { return m_path; }
    bool IsValid() const { return !m_path.IsEmpty(); }

private:
    CString m_path;
};

class WorkFolder {
public:
    // A new, empty folder; its path (with a trailing backslash) is empty when none could be
    // made. It goes with everything in it.
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const CString& Path() const { return m_path; }
    bool IsValid() const { return !m_path.IsEmpty(); }

private:
    CString m_path;
};
