#include "base/RegistryUtil.h"

#include <cstring>
#include <vector>

namespace {

enum class ReadOutcome { kRead, kMissing, kTooLong, kFailed };

class Key {
public:
    ~Key() {
        if (key_)
            RegCloseKey(key_);
    }
    HKEY* out() { return &key_; }
    operator HKEY() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// The one read both public readers share, so that "missing" and "does not fit" stay apart.
ReadOutcome ReadValue(HKEY root, const char* subKey, const char* valueName, void* buffer,
                      DWORD bufferSize, DWORD& size) {
    size = 0;
    Key key;
    if (RegOpenKeyExA(root, subKey, 0, KEY_READ, key.out()) != ERROR_SUCCESS)
        return ReadOutcome::kMissing;
    if (RegQueryValueExA(key, valueName, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return ReadOutcome::kMissing;
    if (size == 0 || !buffer)
        return ReadOutcome::kRead;
    if (size > bufferSize)
        return ReadOutcome::kTooLong;
    // Read into a copy: a value that grew since its size was asked must not spill over.
    std::vector<BYTE> data(size);
    DWORD got = size;
    LONG rc = RegQueryValueExA(key, valueName, nullptr, nullptr, data.data(), &got);
    if (rc == ERROR_MORE_DATA)
        return ReadOutcome::kTooLong;
    if (rc != ERROR_SUCCESS)
        return ReadOutcome::kFailed;
    std::memcpy(buffer, data.data(), got);
    size = got;
    return ReadOutcome::kRead;
}

} // namespace

int WriteRegistryString(HKEY root, const char* subKey, const char* valueName, const char* text) {
    if (!text)
        return -1;
    const REGSAM access = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
    Key key;
    if (RegOpenKeyExA(root, subKey, 0, access, key.out()) != ERROR_SUCCESS &&
        RegCreateKeyExA(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                        key.out(), nullptr) != ERROR_SUCCESS)
        return -1;
    DWORD bytes = static_cast<DWORD>(std::strlen(text) + 1);
    if (RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) !=
        ERROR_SUCCESS)
        return -1;
    return 0;
}

int ReadRegistryValue(HKEY root, const char* subKey, const char* valueName, void* buffer,
                      DWORD bufferSize) {
    DWORD size = 0;
    if (ReadValue(root, subKey, valueName, buffer, bufferSize, size) != ReadOutcome::kRead)
        return -1;
    return static_cast<int>(size);
}

int ReadAndDeleteRegistryValue(HKEY root, const char* subKey, const char* valueName, char* buffer,
                               DWORD bufferSize, bool* existed) {
    if (buffer && bufferSize > 0)
        buffer[0] = '\0';
    DWORD size = 0;
    ReadOutcome outcome = ReadValue(root, subKey, valueName, buffer, bufferSize, size);
    if (outcome == ReadOutcome::kMissing) {
        if (existed)
            *existed = false;
        return 1;
    }
    if (existed)
        *existed = true;
    if (outcome != ReadOutcome::kRead)
        return 0; // not read whole: keep the value for a later try
    Key key;
    if (RegOpenKeyExA(root, subKey, 0, KEY_SET_VALUE, key.out()) != ERROR_SUCCESS)
        return 1;
    return RegDeleteValueA(key, valueName) == ERROR_SUCCESS ? 1 : 0;
}

int TakeRegistryString(HKEY root, const char* subKey, const char* valueName, CString& text,
                       bool& existed) {
    int size = ReadRegistryValue(root, subKey, valueName, nullptr, 0);
    if (size <= 0)
        return 0;
    // One byte more than the value holds, zeroed: a value written without its NUL (or not as
    // a string at all) still ends as a terminated text.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    bool found = false;
    int result = ReadAndDeleteRegistryValue(root, subKey, valueName, buffer.data(),
                                            static_cast<DWORD>(size), &found);
    buffer[static_cast<size_t>(size)] = '\0';
    text = buffer.data();
    existed = found;
    return result;
}
