/*
 * Provides the single start-up steps as free functions that keep no state between calls and answer
 * through return values and out parameters. Values from the registry are read as raw bytes and
 * turned into texts here, so the buffers are sized and terminated before they are parsed. The
 * parsers for locale, multi-string, command line and vendor ranges work on the text they are given
 * alone, and most of them accept a null pointer. Steps that fail on a file leave the wording of
 * the cause to StartUpFileFailure.
 */
#include "app/StartUp.h"

#include "app/ErrorMessage.h"
#include "base/FileUtil.h"
#include "base/PathNames.h"
#include "base/ProgramFolders.h"
#include "base/RegistryUtil.h"

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char kLocaleKey[] = "SOFTWARE\\Orvik\\VELA1";
const char kOneShotKey[] = "SOFTWARE\\Orvik\\Vela_Brix";
const char kGlobalInstanceMutex[] = "Global\\Vellora 2";
const char kLocalInstanceMutex[] = "Local Vellora 2";

namespace {

const char kArchiveWorkFolderName[] = "ArcvFile";
const char kBridgeFolder[] = "Orvik\\Tessaline Utilities\\Vellora\\";

// The work folder's path; false when the temporary folder is unknown or too long.
bool ArchiveWorkFolderPath(CString& path) {
    char temp[kPathBufferSize] = {};
    if (GetTempFolder(temp, sizeof temp) == 0)
        return false;
    path = WithTrailingBackslash(CString(temp)) + kArchiveWorkFolderName;
    return true;
}

CString TrimmedCopy(const CString& text) {
    CString copy = text;
    copy.Trim(" \t\r\n\v\f");
    return copy;
}

} // namespace

int LangIdFromLocaleText(const char* text, bool fromSystemDefault) {
    // The text is read as hexadecimal: "0409" gives 1033 and "0C0A" gives 3082. Reading stops at
    // the first character that is no hex digit, and a null or unreadable text gives 0.
    const unsigned long value = text ? std::strtoul(text, nullptr, 16) : 0;
    if (value == 0)
        return 1033;
    if (value == 3082 && fromSystemDefault)
        return 1034;
    // A number beyond the 32 bits of an LCID matches no language.
    return value > 0x7FFFFFFFul ? -1 : static_cast<int>(value);
}

int ReadLocaleLangId() {
    char text[kPathBufferSize] = {};
    // The buffer starts zeroed and its last byte is withheld from the read, so a value stored
    // without its NUL still ends as a text.
    const int size =
        ReadRegistryValue(HKEY_LOCAL_MACHINE, kLocaleKey, "LocaleInfo", text, sizeof text - 1);
    if (size >= 0)
        return LangIdFromLocaleText(text, false);
    // The mask drops the sort part of the LCID and leaves the language id. It is written as hex
    // text so that both sources go through the same conversion: 0x0409 becomes "409" and then
    // 1033.
    std::snprintf(text, sizeof text, "%x",
                  static_cast<unsigned>(::GetSystemDefaultLCID() & 0xFFFF));
    return LangIdFromLocaleText(text, true);
}

HANDLE CreateInstanceMutex(const char* name) {
    // A second instance only opens the mutex to see that it is there, so waiting on it is
    // all anybody needs; a null DACL would let any process take it over or change it.
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone))
        return nullptr;
    // ACCESS_ALLOWED_ACE already counts the first DWORD of the SID, hence the subtraction. For
    // this SID with one subauthority, 8 + 12 - 4 + 12 gives 28 bytes.
    const DWORD aclSize =
        sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + ::GetLengthSid(everyone);
    // An ACL must be aligned to a DWORD, which a vector of DWORDs ensures. The size is rounded up
    // to whole elements: 28 bytes take 7.
    std::vector<DWORD> aclBuffer((aclSize + sizeof(DWORD) - 1) / sizeof(DWORD));
    PACL acl = reinterpret_cast<PACL>(aclBuffer.data());
    SECURITY_DESCRIPTOR descriptor;
    HANDLE mutex = nullptr;
    // The descriptor only points to the ACL, so both must live until CreateMutexA has returned. If
    // one of these steps fails, no mutex is made rather than one with other rights.
    if (::InitializeAcl(acl, aclSize, ACL_REVISION) &&
        ::AddAccessAllowedAce(acl, ACL_REVISION, SYNCHRONIZE, everyone) &&
        ::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
        ::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE)) {
        SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, FALSE};
        mutex = ::CreateMutexA(&attributes, FALSE, name);
    }
    ::FreeSid(everyone);
    // The caller owns the handle. The name exists as long as some process holds a handle to the
    // mutex, so it must stay open for as long as the instance is to be seen.
    return mutex;
}

bool InstanceMutexExists(const char* name) {
    // Asks for just the right that the DACL of CreateInstanceMutex grants; a request for more
    // would be denied and the mutex would seem absent. The handle is closed at once so that the
    // check does not keep the name alive.
    HANDLE mutex = ::OpenMutexA(SYNCHRONIZE, FALSE, name);
    if (!mutex)
        return false;
    ::CloseHandle(mutex);
    return true;
}

void TakeOneShotString(const char* valueName, CString& text, bool& existed) {
    text = "";
    existed = false;
    // The first read, without a buffer, asks for the size. A negative answer leaves the text empty
    // and existed false, and nothing is deleted.
    const int size = ReadRegistryValue(HKEY_LOCAL_MACHINE, kOneShotKey, valueName, nullptr, 0);
    if (size < 0)
        return;
    // One byte more than the value holds: a value stored without its NUL (or with no bytes
    // at all) still ends as a terminated text.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    ReadAndDeleteRegistryValue(HKEY_LOCAL_MACHINE, kOneShotKey, valueName, buffer.data(),
                               static_cast<DWORD>(buffer.size()), &existed);
    // The read may use the whole buffer, so the terminator is set again in the last byte.
    buffer.back() = '\0';
    text = buffer.data();
}

void TakeOneShotPathList(const char* valueName, std::vector<CString>& paths, bool& existed) {
    paths.clear();
    existed = false;
    const int size = ReadRegistryValue(HKEY_LOCAL_MACHINE, kOneShotKey, valueName, nullptr, 0);
    if (size < 0)
        return;
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    ReadAndDeleteRegistryValue(HKEY_LOCAL_MACHINE, kOneShotKey, valueName, buffer.data(),
                               static_cast<DWORD>(buffer.size()), &existed);
    // The size passed on is that of the value, without the extra byte, so a list that lacks its
    // final NULs still gives its last path whole.
    paths = SplitMultiString(buffer.data(), static_cast<size_t>(size));
}

std::vector<CString> SplitMultiString(const char* block, size_t size) {
    std::vector<CString> strings;
    if (!block)
        return strings;
    size_t at = 0;
    // The five bytes "a", NUL, "b", NUL, NUL give "a" and "b": the empty string at index 4 ends
    // the list, and what follows it is ignored.
    while (at < size && block[at] != '\0') {
        size_t end = at;
        while (end < size && block[end] != '\0')
            ++end;
        strings.emplace_back(std::string(block + at, end - at).c_str());
        // May step past size when the last string has no NUL; the loop condition then ends the
        // loop before anything is read.
        at = end + 1;
    }
    return strings;
}

CString PrinterSearchKey(const char* printerName) {
    const CString name(printerName ? printerName : "");
    // "Printer A (Copy 1)" gives "Printer A".
    const int paren = name.Find('(');
    if (paren < 0)
        return CString();
    return TrimmedCopy(name.Left(paren));
}

int RegisterArchiveFileType() {
    // An empty value name stands for the key's default value. The extension is registered before
    // the command, so a later failure leaves ".am1" pointing to "VLR" without a new command.
    int result = WriteRegistryString(HKEY_CLASSES_ROOT, ".am1", "", "VLR");
    if (result != 0)
        return result;
    char programFiles[MAX_PATH + 1] = {};
    if (!GetSpecialFolderPath(CSIDL_PROGRAM_FILES, programFiles))
        return -1;
    // The opened file's path is quoted too: a path with blanks must reach the bridge as one
    // argument, never as several.
    const CString command =
        "\"" + WithTrailingBackslash(CString(programFiles)) + kBridgeFolder + "bridge.exe\" \"%1\"";
    return WriteRegistryString(HKEY_CLASSES_ROOT, "VLR\\Shell\\Open\\Command", "", command);
}

bool ParseCommandLineSwitches(const char* commandLine, CMapStringToString& switches) {
    if (!commandLine)
        return false;
    const CString line(commandLine);
    for (const char* name : {"/path", "/spcalib", "/mscalib"}) {
        // Each switch is searched from the start of the line, so their order is free. The search
        // heeds case.
        const int at = line.Find(name);
        if (at < 0)
            continue;
        CString rest = line.Mid(at + static_cast<int>(std::strlen(name)));
        const int open = rest.Find('"');
        if (open >= 0)
            rest = rest.Mid(open + 1);
        const int close = rest.Find('"');
        // A switch that is present gets an entry even without a quoted value, which lets the
        // caller tell it from an absent one. With /path "C:\a.am1" the entry is C:\a.am1.
        switches.SetAt(name, close >= 0 ? rest.Left(close) : CString());
    }
    return true;
}

int ParseVendorIdRanges(const char* text, std::vector<VendorIdRange>& ranges) {
    CString rest(text ? text : "");
    if (rest.IsEmpty())
        return 0;
    for (;;) {
        const int comma = rest.Find(',');
        const CString item = comma >= 0 ? rest.Left(comma) : rest;
        const int dash = item.Find('-');
        VendorIdRange range;
        range.lower = TrimmedCopy(dash >= 0 ? item.Left(dash) : item);
        range.upper = TrimmedCopy(dash >= 0 ? item.Mid(dash + 1) : item);
        // atoi gives 0 for a text that is no number. "12-20, 30" yields 12 to 20 and 30 to 30,
        // while "12," yields 12 to 12 and then returns 0 for the empty item after the comma.
        if (std::atoi(range.lower) == 0 || std::atoi(range.upper) == 0)
            return 0;
        ranges.push_back(range);
        if (comma < 0)
            return 1;
        rest = rest.Mid(comma + 1);
    }
}

int CopyAddedMediaFiles(const std::vector<CString>& paths, const char* programFolder,
                        CString* failed) {
    const CString folder = WithTrailingBackslash(CString(programFolder ? programFolder : ""));
    int n = 1;
    for (const CString& source : paths) {
        CString sourceFolder, name;
        SplitPath(source, sourceFolder, name);
        const int dot = name.ReverseFind('.');
        CString target;
        // The number is the place in the list: a second path ending in "b.med" becomes "tmp2.med".
        // The original name is lost except for its extension.
        target.Format("%s%s%d%s", folder.GetString(), "tmp", n,
                      dot >= 0 ? name.Mid(dot).GetString() : "");
        // Copies made before a failing one stay in the program folder.
        if (!::CopyFileA(source, target, FALSE)) {
            if (failed)
                *failed = source;
            return -1;
        }
        ++n;
    }
    return 0;
}

int DeleteArchiveWorkFolder() {
    CString path;
    if (!ArchiveWorkFolderPath(path))
        return -1;
    if (!FolderExists(path))
        return 0;
    // Success is judged by whether the folder is gone afterwards, not by a result of the deletion.
    DeleteFolderTree(path);
    return FolderExists(path) ? -1 : 0;
}

int GetArchiveWorkFolder(CString& path) {
    if (!ArchiveWorkFolderPath(path))
        return -1;
    if (FolderExists(path))
        return 0;
    return EnsureDirectory(path) == 0 ? 0 : -1;
}

int StartUpFileFailure(int code, UINT formatId, const char* path, const char* detail) {
    CString format, cause;
    format.LoadString(formatId);
    // The string resource takes the path first and the detail second. The code is handed back
    // unchanged, so a caller can record the cause and return in one statement.
    cause.Format(format, path ? path : "", detail ? detail : "");
    SetFailureCause(code, cause);
    return code;
}
