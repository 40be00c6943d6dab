// The uninstall clean-up of one installed product: its per-model files, its information
// file and remembered message-box answer and, when no other installed product still uses
// the bridge, the shared ".amf" association and the bridge folder.
#pragma once

#include "cleanup/CleanupArgs.h"

#include <string>

namespace vlrclean {

// Per-model files of every model in order, then the install folder's own files; false at
// the first file that cannot be deleted or when the printer-driver folder is not obtained.
bool DeleteModelFiles(const CleanupArgs& args, const std::string& installFolder);

// "bridge.exe" and "bridge.ini" in the folder "Vellora" beside the install folder, and the
// folder once it is empty. Nothing when the install folder is not there.
void DeleteBridgeFolder(const std::string& installFolder);

// The whole clean-up for the command line (without the program's name). Every failure ends
// it quietly where it happens; what was deleted before stays deleted.
void RunCleanup(const char* commandLine);

} // namespace vlrclean
