/*
 * Answers questions about installed products from the registry and removes leftover keys and
 * values, keeping no state between calls. A product name found by FindBridgeUser goes to
 * ReadInstallFolder, which reads the folder through ReadMachineString and has it checked before a
 * file path is built from it. The reading functions report failure as false, while the two
 * deleting ones return nothing, so a caller cannot tell whether anything was removed.
 */
#include "cleanup/CleanupRegistry.h"

#include "cleanup/CleanupFiles.h"
#include "cleanup/CleanupPaths.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace vlrclean {

const char kProductsKey[] = "SOFTWARE\\Orvik\\VELA";
const char kProductWord[] = "Vellora";
const char kRememberedAnswerKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain";

namespace {

// Opens for reading and closes on every path out.
class RegKey {
public:
    // A null handle is the only sign of a failed open, so get() is tested before the key is used.
    RegKey(HKEY root, const std::string& path, REGSAM access = KEY_READ) {
        if (RegOpenKeyExA(root, path.c_str(), 0, access, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~RegKey() {
        if (key_)
            RegCloseKey(key_);
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

} // namespace

bool ReadMachineString(const std::string& key, const std::string& name, std::string& value) {
    RegKey k(HKEY_LOCAL_MACHINE, key);
    if (!k.get())
        return false;
    // 259 characters and the NUL the value is stored with.
    char buffer[MAX_PATH + 1] = {};
    DWORD type = 0;
    // One byte less than the buffer, so buffer[size] below stays inside it even when the value
    // fills all 260 bytes; a longer value makes the query fail.
    DWORD size = MAX_PATH;
    if (RegQueryValueExA(k.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                         &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    // A value stored without its NUL ends where its size says.
    buffer[size] = '\0';
    value = buffer;
    // 260 bytes stored without a NUL pass the query but are refused here.
    return value.size() < MAX_PATH;
}

bool ReadInstallFolder(const std::string& product, std::string& folder) {
    std::string value;
    return ReadMachineString(std::string(kProductsKey) + "\\" + product, product, value) &&
           NormaliseInstallFolder(value, folder);
}

void DeleteRememberedAnswer(const std::string& dialogGuid) {
    // An empty name would address the key's default value.
    if (dialogGuid.empty())
        return;
    RegKey k(HKEY_CURRENT_USER, kRememberedAnswerKey, KEY_QUERY_VALUE | KEY_SET_VALUE);
    if (!k.get())
        return;
    if (RegQueryValueExA(k.get(), dialogGuid.c_str(), nullptr, nullptr, nullptr, nullptr) ==
        ERROR_SUCCESS)
        RegDeleteValueA(k.get(), dialogGuid.c_str());
}

bool FindBridgeUser(bool& inUse) {
    inUse = false;
    RegKey products(HKEY_LOCAL_MACHINE, kProductsKey);
    if (!products.get())
        return false;
    DWORD count = 0;
    DWORD longest = 0;
    if (RegQueryInfoKeyA(products.get(), nullptr, nullptr, nullptr, &count, &longest, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    std::vector<char> name(longest + 1);
    for (DWORD index = 0; index < count; ++index) {
        // Reset on each pass, because the call replaces the buffer size with the length of the
        // name it found.
        DWORD length = static_cast<DWORD>(name.size());
        if (RegEnumKeyExA(products.get(), index, name.data(), &length, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS)
            return false;
        const std::string product(name.data(), length);
        if (product.find(kProductWord) == std::string::npos)
            continue;
        std::string folder;
        // A matching product whose folder cannot be read might use the bridge, so the search ends
        // without an answer instead of reporting "not in use".
        if (!ReadInstallFolder(product, folder))
            return false;
        std::string bridge;
        const std::string info = JoinName(folder, "vlr_info");
        // A missing file or value counts as not using the bridge.
        if (IsPresent(info) && ReadInfoValue(info, "Bridge", 64, bridge) && !bridge.empty() &&
            bridge[0] == '1') {
            inUse = true;
            return true;
        }
    }
    return true;
}

void DeleteFileAssociation() {
    {
        RegKey extension(HKEY_CLASSES_ROOT, ".amf");
        // Only a key without sub-keys can be deleted; while ".amf" stays, the ProgID it names
        // stays with it.
        if (extension.get() && RegDeleteKeyA(HKEY_CLASSES_ROOT, ".amf") != ERROR_SUCCESS)
            return;
    }
    HKEY progId = nullptr;
    HKEY shell = nullptr;
    HKEY open = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "VLR", 0, KEY_READ | DELETE, &progId) == ERROR_SUCCESS &&
        RegOpenKeyExA(progId, "shell", 0, KEY_READ | DELETE, &shell) == ERROR_SUCCESS &&
        RegOpenKeyExA(shell, "open", 0, KEY_READ | DELETE, &open) == ERROR_SUCCESS) {
        // Innermost first, since RegDeleteKeyA refuses a key that still has sub-keys.
        RegDeleteKeyA(open, "command");
        RegDeleteKeyA(shell, "open");
        RegDeleteKeyA(progId, "shell");
        RegDeleteKeyA(progId, "DefaultIcon");
        // A deleted key goes only when its last handle closes, so the handles are closed before
        // "VLR" itself is deleted; nulling them keeps the lines below from closing them twice.
        RegCloseKey(open);
        open = nullptr;
        RegCloseKey(shell);
        shell = nullptr;
        RegCloseKey(progId);
        progId = nullptr;
        RegDeleteKeyA(HKEY_CLASSES_ROOT, "VLR");
    }
    if (open)
        RegCloseKey(open);
    if (shell)
        RegCloseKey(shell);
    if (progId)
        RegCloseKey(progId);
}

} // namespace vlrclean
