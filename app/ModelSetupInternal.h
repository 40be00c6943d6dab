// The helpers the model set-up's files share (ModelSetup.cpp, ModelSetupPackage.cpp,
// ModelSetupMerge.cpp): the pending files found, the failure causes that name a file and why
// it could not be read or written (defined in ModelSetup.cpp), and the set-up package's check
// (ModelSetupPackage.cpp). For those files only.
#pragma once

#include "app/RefusedFiles.h"
#include "classlib/CString.h"
#include "mediadata/archive/MediaPackage.h"

#include <vector>

namespace model_setup {

// The files (not folders) of the folder matching the pattern, in the order found.
std::vector<CString> MatchingFiles(const char* folder, const char* pattern);

void DeleteWithAttributesCleared(const char* path);

// Whether a is a larger decimal number than b (texts that are no numbers count as 0).
bool IsLargerVersion(const CString& a, const CString& b);

// The folder that holds the path (a file, or a folder with or without its backslash),
// without a trailing backslash.
CString ParentFolder(const char* path);

// A package or archive that could not be read or unpacked through no fault of its own: the
// start ends and it stays for the next one.
int ImportFailure(int result, PackageFault fault, const char* path,
                  const char* workFolder = nullptr);

// Why a file that the set-up could not read cannot be read: held open by another program, or
// what the system says when it is opened as the reading opens it; else its content.
CString WhyNotReadable(const char* path);

// Why a file that the set-up could not rewrite cannot be written: read-only, held open by
// another program, or what the system says when it is opened for writing.
CString WhyNotWritable(const char* path);

// A set-up package looked at before it sets anything up: whether it holds together, whether
// its model data load, and whether its media data are of the CLIP version of the installed
// models it would replace. 0 with refuse false when it may be set up; 0 with refuse true and
// the reason when it never can be; else the code of a failure that is not its own.
int CheckSetUpPackage(const CString& package, int uiLanguage, bool& refuse, RefusalReason& reason);

// The cause of a set-up package that passed its checks and still could not be set up.
int SetUpFailure(int code, const char* package);

} // namespace model_setup
