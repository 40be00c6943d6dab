#include "cleanup/Cleanup.h"

#include "cleanup/CleanupFiles.h"
#include "cleanup/CleanupPaths.h"
#include "cleanup/CleanupRegistry.h"

#include <windows.h>
#include <winspool.h>

namespace vlrclean {

namespace {

const char kAddedMiniMed[] = "AddedminiMED";

// This computer's printer-driver folder of the current environment.
bool GetDriverFolder(std::string& folder) {
    char buffer[MAX_PATH] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(buffer),
                                    sizeof buffer, &needed))
        return false;
    buffer[MAX_PATH - 1] = '\0';
    // A folder this system did not make is never trusted blindly either.
    return NormaliseInstallFolder(buffer, folder);
}

// Removes folder\name only when it is an empty folder; the outcome is not needed.
void RemoveIfEmpty(const std::string& path) {
    if (path.size() < MAX_PATH)
        RemoveDirectoryA(path.c_str());
}

// A failed tree deletion leaves what could not go (a read-only file and its folders) and
// the clean-up carries on: the rest of it does not depend on that folder.
void DeleteTreeIfPresent(const std::string& path) {
    if (IsPresent(path))
        DeleteDirectoryTree(path);
}

} // namespace

bool DeleteModelFiles(const CleanupArgs& args, const std::string& installFolder) {
    for (int i = 0; i < args.ModelCount; ++i) {
        const std::string folder =
            args.ModelCount == 1 ? installFolder : JoinName(installFolder, args.ModelFolders[i]);
        const std::string& file = args.ModelFiles[i];
        if (!DeleteFileIfPresent(folder, file) || !DeleteFileIfPresent(folder, "MediaName.def") ||
            !DeleteFileIfPresent(folder, "prn_info"))
            return false;
        if (args.Pattern == "Pattern1") {
            RemoveIfEmpty(JoinName(folder, kAddedMiniMed));
        } else if (args.Pattern == "Pattern2") {
            DeleteTreeIfPresent(JoinName(folder, kAddedMiniMed));
            std::string driverFolder;
            if (!GetDriverFolder(driverFolder) ||
                !DeleteFileIfPresent(JoinName(driverFolder, "3"), file))
                return false;
        }
        if (args.ModelCount >= 2)
            RemoveIfEmpty(folder);
    }
    if (!DeleteFileIfPresent(installFolder, args.CommonFile) ||
        !DeleteFileIfPresent(installFolder, "vlr_info"))
        return false;
    DeleteTreeIfPresent(JoinName(installFolder, "icc"));
    return true;
}

void DeleteBridgeFolder(const std::string& installFolder) {
    if (!IsPresent(installFolder))
        return;
    const std::string bridge = JoinName(ParentFolder(installFolder), kProductWord);
    if (!DeleteFileIfPresent(bridge, "bridge.exe") || !DeleteFileIfPresent(bridge, "bridge.ini"))
        return;
    if (IsPresent(bridge))
        RemoveIfEmpty(bridge);
}

void RunCleanup(const char* commandLine) {
    CleanupArgs args;
    if (!ParseCleanupCommandLine(commandLine, args))
        return;
    std::string installFolder;
    if (!ReadInstallFolder(args.Model + " " + kProductWord, installFolder))
        return;

    std::string dialogGuid;
    if (ReadInfoValue(JoinName(installFolder, "vlr_info"), "DialogGUID", 38, dialogGuid))
        DeleteRememberedAnswer(dialogGuid);

    if (!DeleteModelFiles(args, installFolder))
        return;

    // This product's "vlr_info" is gone by now, so only the other products are asked.
    bool inUse = false;
    if (!FindBridgeUser(inUse) || inUse)
        return;
    DeleteFileAssociation();
    DeleteBridgeFolder(installFolder);
}

} // namespace vlrclean
