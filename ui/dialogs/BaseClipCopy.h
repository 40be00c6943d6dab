// The CLIP data of the current printer model's base ".med", copied into a temporary file of
// its own ("~VL" in the user's temporary folder) for as long as the object lives: the test
// print's dialogs and operation read a medium's print modes and tables from it.
#pragma once

#include "app/VelloraApp.h"

#include "classlib/CString.h"

class CBaseClipCopy {
public:
    explicit CBaseClipCopy(CVelloraApp& app);
    ~CBaseClipCopy();
    CBaseClipCopy(const CBaseClipCopy&) = delete;
    CBaseClipCopy& operator=(const CBaseClipCopy&) = delete;

    // False when the model, its base ".med" or its CLIP section could not be had.
    bool IsCopied() const { return copied_; }
    // The copy's path; empty when none was made.
    const CString& Path() const { return path_; }
    // The model's base ".med".
    const CString& BaseMedPath() const { return baseMedPath_; }

private:
    CString path_;
    CString baseMedPath_;
    bool copied_ = false;
};
