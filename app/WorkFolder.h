// A work folder of the media operations in the user's temporary folder, removed with
// everything in it when its holder goes, on every path an operation takes.
#pragma once

#include "base/FileUtil.h"

#include "classlib/CString.h"

class WorkFolder {
public:
    // A new, empty folder; its path (with a trailing backslash) is empty when none could be
    // made.
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const CString& Path() const { return m_path; }

private:
    // The unique "~VL" name the system hands out, held for as long as the folder beside it.
    TempFile m_name;
    CString m_path;
};
