// The start-up steps of the program that need none of the application object's state: the
// language read from the registry or the system, the single-instance mutexes, the one-shot
// values the installer leaves, the ".am1" file association, the command-line switches, the
// vendor identifier ranges of "vlr_info", the copies of added media files and the archive
// work folder "ArcvFile" in the user's temporary folder. CVelloraApp runs them in order.
#pragma once

#include "classlib/CString.h"
#include "classlib/Collections.h"

#include <cstddef>
#include <vector>

// Registry keys under HKLM that start-up reads.
extern const char kLocaleKey[];  // "SOFTWARE\Orvik\VELA1", value "LocaleInfo"
extern const char kOneShotKey[]; // "SOFTWARE\Orvik\Vela_Brix"

// The single-instance mutexes ("Local" and the name are parted by a blank, not a backslash).
extern const char kGlobalInstanceMutex[];
extern const char kLocalInstanceMutex[];

// The language id of a hexadecimal LCID text: 0 (also a text that is no number) is taken as
// 1033; 3082 (Spanish, modern sort) is taken as 1034 only when the text came from the
// system default, not when an installer wrote it.
int LangIdFromLocaleText(const char* text, bool fromSystemDefault);
// "LocaleInfo" when it can be read, else the system default LCID; the language id.
int ReadLocaleLangId();

// The mutex of one running instance, not owned and not inheritable, with a DACL that lets
// everyone (other users' instances too) wait on it and nothing more. Null when it cannot be
// made (also when it already exists with that DACL: only SYNCHRONIZE can be had then).
HANDLE CreateInstanceMutex(const char* name);
// Whether a mutex of that name exists and may be waited on.
bool InstanceMutexExists(const char* name);

// A one-shot value of kOneShotKey: read and then deleted. existed tells whether the value
// was there, an empty one included; the text is empty otherwise.
void TakeOneShotString(const char* valueName, CString& text, bool& existed);
// The multi-string one-shot value (consecutive NUL-terminated paths ended by an empty
// one): its paths, read within the value's size whatever its last bytes hold.
void TakeOneShotPathList(const char* valueName, std::vector<CString>& paths, bool& existed);
// The strings of a multi-string block of size bytes, up to the first empty one.
std::vector<CString> SplitMultiString(const char* block, size_t size);

// Records the cause of a start-up failure (ErrorMessage.h): the string formatId formatted with
// the file and the detail. The code.
int StartUpFileFailure(int code, UINT formatId, const char* path, const char* detail = "");

// The printer name's text before its first "(", without blanks at both ends; empty when the
// name holds no "(".
CString PrinterSearchKey(const char* printerName);

// HKCR ".am1" := "VLR" and "VLR\Shell\Open\Command" := the bridge program of the Program
// Files folder with the shell's placeholder. 0; the non-zero result of a registry write; -1
// without a Program Files folder.
int RegisterArchiveFileType();

// The values of "/path", "/spcalib" and "/mscalib" into the map under the switch text: the
// text between the first two double quotes after the switch's first occurrence (empty
// without them). False only for a null command line.
bool ParseCommandLineSwitches(const char* commandLine, CMapStringToString& switches);

// The ranges of a "VendorID_ranges" text ("lower-upper" or a single number, separated by
// commas) as trimmed bound texts. 1 when the whole text was taken; 0 for an empty text or at
// the first bound that is no number other than 0 (the ranges before it stay in the list).
struct VendorIdRange {
    CString lower;
    CString upper;
};
int ParseVendorIdRanges(const char* text, std::vector<VendorIdRange>& ranges);

// Copies each file, overwriting, into the program folder as "tmp<n><extension>", n counted
// from 1; 0, or -1 at the first copy that fails (*failed, when given, then names its file and
// the thread's last error says why).
int CopyAddedMediaFiles(const std::vector<CString>& paths, const char* programFolder,
                        CString* failed = nullptr);

// The work folder "ArcvFile" in the user's temporary folder. Delete: 0 when it is absent or
// was deleted, -1 when deleting failed. Get: the path in both cases; 0 when it exists or was
// made, -1 when it could not be made.
int DeleteArchiveWorkFolder();
int GetArchiveWorkFolder(CString& path);
