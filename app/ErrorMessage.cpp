/*
 * Turns result codes into message boxes and adds the cause that the failed operation recorded. A
 * cause travels through one global record: SetFailureCause fills it, and ShowErrorMessage takes
 * and clears it before anything else. The code then picks a table row, whose kind decides how the
 * text is put together; for a missing language library, LoadProgramTexts replaces both caption and
 * text. Separate mutexes guard the cause record and the replaceable string source, and neither is
 * held while the box is shown.
 */
#include "app/ErrorMessage.h"

#include "base/ResultCodes.h"
#include "classlib/ResourceHandle.h"
#include "classlib/Seams.h"
#include "base/CodeTables.h"
#include "base/ResourceText.h"
#include "resources/ResourceIds.h"

#include <mutex>
#include <vector>

namespace {

enum MessageKind {
    kPlainString, // one string
    kWithHints,   // a string, then 10003, 10004 and 10005, each on a line of its own
    kFixedText,   // a text of the program that no library translates
};

// The string id is not read for kFixedText rows, which carry 0 there.
struct MessageRow {
    int code;
    MessageKind kind;
    UINT stringId;
};

const char kMedFileErrorText[] = "Error Read/Write MED File.";

// RowOf searches from the top and takes the first row of a code, so the order is free but a second
// row for the same code would have no effect. A code without a row, such as 140, gets the generic
// text.
const MessageRow kMessageTable[] = {
    {121, kPlainString, IDS_ERR_NO_PRINTER},
    {122, kPlainString, IDS_ERR_CONNECT},
    {123, kPlainString, IDS_ERR_HINT_POWER},
    {124, kPlainString, IDS_ERR_HINT_CABLE},
    {125, kPlainString, IDS_ERR_HINT_BUSY},
    {129, kPlainString, IDS_ERR_10009},
    {130, kPlainString, IDS_ERR_10010},
    {131, kPlainString, IDS_ERR_10011},
    {132, kPlainString, IDS_ERR_10012},
    {133, kPlainString, IDS_ERR_10013},
    {134, kPlainString, IDS_ERR_10014},
    {135, kPlainString, IDS_ERR_10015},
    {136, kPlainString, IDS_ERR_10016},
    {137, kPlainString, IDS_ERR_10017},
    {138, kPlainString, IDS_ERR_10018},
    {139, kPlainString, IDS_ERR_10019},
    {141, kPlainString, IDS_ERR_NOT_DELETABLE},
    {145, kPlainString, IDS_ERR_OTHER_MODEL},
    {146, kPlainString, IDS_ERR_OTHER_VERSION},
    {147, kPlainString, IDS_ERR_NOT_CONFIRMED},
    {148, kPlainString, IDS_ERR_DRIVER_COPY},
    {149, kPlainString, IDS_ERR_MEDIA_DATA},
    {150, kPlainString, IDS_ERR_10030},
    {151, kPlainString, IDS_ERR_PRINTER_IO},
    {152, kPlainString, IDS_ERR_PRINTER_IO},
    {154, kPlainString, IDS_ERR_ALREADY_RUNNING},
    {155, kPlainString, IDS_ERR_NOT_INSTALLED},
    {156, kPlainString, IDS_ERR_NOT_INSTALLED},
    {157, kPlainString, IDS_ERR_NO_PRINTER},
    {158, kWithHints, IDS_ERR_CONNECT},
    {159, kWithHints, IDS_ERR_UPDATE_COMMUNICATION},
    {160, kPlainString, IDS_ERR_MEDIA_DATA},
    {161, kFixedText, 0},
    {162, kFixedText, 0},
    {163, kFixedText, 0},
    {164, kFixedText, 0},
    {165, kPlainString, IDS_ERR_LIST_FULL},
    {166, kPlainString, IDS_ERR_FORMAT_LEVEL},
    {167, kPlainString, IDS_ERR_PACKAGE_INVALID},
    {168, kPlainString, IDS_ERR_248},
    {169, kPlainString, IDS_ERR_244},
    {171, kPlainString, IDS_ERR_ARCHIVE_WRITE},
    {177, kPlainString, IDS_ERR_246},
    {178, kPlainString, IDS_ERR_USER_MEDIUM_ON_LIST},
    {180, kPlainString, IDS_ERR_PRINTER_NOT_READY},
    {181, kPlainString, IDS_ERR_PRINTER_STATE},
    {182, kPlainString, IDS_ERR_MEDIUM_NOT_FOUND},
    {193, kPlainString, IDS_ERR_OLD_FIRMWARE},
    {195, kPlainString, IDS_ERR_SPECTRO_NOT_READY},
    {198, kWithHints, IDS_ERR_NOTHING_FOUND},
    {202, kPlainString, IDS_ERR_UNFINISHED_USER_MEDIUM},
    {206, kPlainString, IDS_ERR_NO_TARGET_CURVES},
};

const MessageRow kGenericRow = {-1, kPlainString, IDS_ERR_GENERIC};

const MessageRow& RowOf(int code) {
    for (const MessageRow& row : kMessageTable) {
        if (row.code == code)
            return row;
    }
    return kGenericRow;
}

std::mutex g_sourceMutex;
ProgramStringSource g_programSource;

std::mutex g_causeMutex;
// One record for the whole program: a new cause replaces the one before it, even when that
// belonged to another code.
int g_causeCode = 0;
CString g_cause;

bool DefaultProgramString(UINT id, LANGID language, CString& text) {
    return LoadStringForLanguage(AfxGetInstanceHandle(), id, language, text);
}

bool ProgramString(UINT id, LANGID language, CString& text) {
    // The source is copied under the lock and called after its release. Called under it, a source
    // that itself used SetProgramStringSource would lock the same non-recursive mutex twice.
    ProgramStringSource source;
    {
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        source = g_programSource;
    }
    return source ? source(id, language, text) : DefaultProgramString(id, language, text);
}

// Caption and text of code 155 in the program's own table: the UI language when the table
// holds the text in it, else English.
void LoadProgramTexts(int uiLanguage, CString& caption, CString& text) {
    LANGID language = static_cast<LANGID>(GetLanguageLangId(uiLanguage));
    CString probe;
    // The probe asks for the message text alone, and its result settles the language of the
    // caption too, so the two are not chosen separately.
    if (language == 0 || !ProgramString(IDS_ERR_NOT_INSTALLED, language, probe))
        language = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

    caption.Empty();
    text.Empty();
    // Equal handles mean that resources are read from the program file itself, with no library
    // set.
    bool ownTable = AfxGetResourceHandle() == AfxGetInstanceHandle();
    if (ownTable) {
        ProgramString(IDS_CAPTION_WARNING, language, caption);
        ProgramString(IDS_ERR_NOT_INSTALLED, language, text);
        return;
    }
    // A library is loaded: its strings, read with the chosen language as the thread's.
    LCID previous = GetThreadLocale();
    SetThreadLocale(MAKELCID(language, SORT_DEFAULT));
    caption = LoadText(IDS_CAPTION_WARNING);
    text = LoadText(IDS_ERR_NOT_INSTALLED);
    // The locale belongs to the calling thread, so it must be put back for the code that runs
    // after the message.
    SetThreadLocale(previous);
}

} // namespace

void SetProgramStringSource(ProgramStringSource source) {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_programSource = std::move(source);
}

bool LoadStringForLanguage(HMODULE module, UINT id, LANGID language, CString& text) {
    if (!module)
        return false;
    // Strings are kept in blocks of 16, block n + 1 holding ids 16n to 16n + 15, each a
    // length-prefixed UTF-16 text.
    HRSRC found = FindResourceExA(module, reinterpret_cast<LPCSTR>(RT_STRING),
                                  MAKEINTRESOURCEA(id / 16 + 1), language);
    if (!found)
        return false;
    DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const WCHAR* block = loaded ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
    if (!block)
        return false;
    // The resource size is in bytes while positions and lengths count 16-bit units; every bound
    // below is checked in units.
    const size_t units = size / sizeof(WCHAR);
    size_t pos = 0;
    // Id 10035 lies in block 628 at place 3, since 10035 = 627 * 16 + 3, so three strings are
    // passed over. Each takes its length unit plus its characters; an unused id has length 0 and
    // still takes one unit.
    for (UINT i = 0; i < id % 16; ++i) {
        if (pos >= units)
            return false;
        pos += 1 + static_cast<size_t>(block[pos]);
    }
    if (pos >= units)
        return false;
    size_t length = block[pos];
    // A length of 0 marks an id without a string and is reported as missing, so the caller can try
    // another language. The second test keeps the text inside the resource.
    if (length == 0 || pos + 1 + length > units)
        return false;
    const WCHAR* wide = block + pos + 1;
    // Measures first. The source length is given explicitly because the text in the block has no
    // terminator, so the byte count includes none either.
    int bytes = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(length), nullptr, 0, nullptr,
                                    nullptr);
    if (bytes <= 0)
        return false;
    std::vector<char> ansi(static_cast<size_t>(bytes));
    WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(length), ansi.data(), bytes, nullptr,
                        nullptr);
    text = CString(ansi.data(), bytes);
    return true;
}

CString GetErrorMessageText(int code) {
    if (code == kResultOk || code == kResultCancelled)
        return CString();
    const MessageRow& row = RowOf(code);
    // Plain rows leave the switch and share the LoadText call at the end.
    switch (row.kind) {
    case kFixedText:
        return CString(kMedFileErrorText);
    case kWithHints:
        return WithConnectionHints(row.stringId);
    case kPlainString:
        break;
    }
    return LoadText(row.stringId);
}

CString WithConnectionHints(UINT stringId) {
    CString text = LoadText(stringId);
    for (UINT hint : {IDS_ERR_HINT_POWER, IDS_ERR_HINT_CABLE, IDS_ERR_HINT_BUSY}) {
        text += '\n';
        text += LoadText(hint);
    }
    return text;
}

void SetFailureCause(int code, const CString& cause) {
    // Code and text change under one lock, so a reader never pairs a new code with an old cause.
    std::lock_guard<std::mutex> lock(g_causeMutex);
    g_causeCode = code;
    g_cause = cause;
}

CString TakeFailureCause(int code) {
    std::lock_guard<std::mutex> lock(g_causeMutex);
    // Copying and clearing under the same lock lets only one of two simultaneous callers get the
    // cause.
    CString cause = g_causeCode == code ? g_cause : CString();
    g_causeCode = 0;
    g_cause.Empty();
    return cause;
}

CString SystemErrorText(DWORD error) {
    char buffer[512] = {};
    // No arguments are passed for placeholders such as %1, so they must be left as they are
    // instead of being filled in.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, buffer, sizeof buffer, nullptr);
    // Error 5 with the system text "Access is denied.\r\n" is trimmed to "Access is denied" and
    // gives "Access is denied (Windows error 5)". A text made only of such characters ends with
    // length 0 and falls back to the number.
    while (length > 0 && (buffer[length - 1] == '\r' || buffer[length - 1] == '\n' ||
                          buffer[length - 1] == ' ' || buffer[length - 1] == '.'))
        buffer[--length] = '\0';
    CString text;
    if (length == 0)
        text.Format("Windows error %lu", static_cast<unsigned long>(error));
    else
        text.Format("%s (Windows error %lu)", buffer, static_cast<unsigned long>(error));
    return text;
}

int ShowErrorMessage(HWND owner, int code, UINT captionId, UINT style, int uiLanguage) {
    // Taken before the early return, so that success or cancelling also clears a recorded cause.
    // The value 1 returned there equals IDOK, as if the operator had closed a box.
    const CString cause = TakeFailureCause(code);
    if (code == kResultOk || code == kResultCancelled)
        return 1;
    if (!owner)
        owner = GetDesktopWindow();
    CString caption = LoadText(captionId);
    CString text = GetErrorMessageText(code);
    if (code == kResultNoLanguageLibrary)
        LoadProgramTexts(uiLanguage, caption, text);
    // Added after LoadProgramTexts, which empties the text and would wipe a cause added earlier.
    if (!cause.IsEmpty())
        text += "\n\n" + cause;
    return Seams().MessageBox(owner, text, caption, style);
}
