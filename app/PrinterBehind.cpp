#include "app/PrinterBehind.h"

#include "app/ErrorMessage.h"
#include "base/FileReplace.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// The file holds one line per part of a printer's entry, "<printer>" alone for "behind the
// files" (the only line older versions wrote) and "<printer> TAB <part> [value]" for the rest,
// each ended by CR LF. A printer's lines stand together in the order of the parts below, so a
// file this code wrote parses back to the same bytes.

namespace {

constexpr char kMarkFileName[] = "PrinterBehind.txt";
// No real file comes near it: a bigger one is something else's.
constexpr size_t kMaxFileSize = 1u << 20;
constexpr char kCrLf[] = "\r\n";
constexpr char kCtrlZ = 0x1A;

// The parts in the order they stand in a printer's entry.
enum Part { kPartBehind, kPartMedium, kPartDefinition, kPartEdited, kPartTrays, kPartSettings };
const char* const kPartWords[] = {"", "medium", "definition", "edited", "trays", "settings"};

struct Entry {
    std::string printer;
    PrinterOwed owed;
};

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

CString Said(const char* format, size_t line, const std::string& what = std::string()) {
    CString text;
    text.Format(format, static_cast<unsigned>(line), what.c_str());
    return text;
}

// Why a printer name cannot stand in the file; empty when it can.
CString WhyNotPrinterName(const std::string& name) {
    if (name.empty())
        return "the printer has no name";
    for (unsigned char c : name) {
        if (IsControl(c))
            return "the printer's name holds a tab, a line break or another control character";
    }
    if (name.front() == ' ' || name.back() == ' ')
        return "the printer's name begins or ends with a blank";
    return CString();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool ParseHex(const std::string& text, uint8_t* out, size_t count) {
    if (text.size() != 2 * count)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        out[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

void AppendHex(std::string& text, const uint8_t* bytes, size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
}

// A decimal number of digits only, at most max.
bool ParseNumber(const std::string& text, uint32_t max, uint32_t* value) {
    if (text.empty() || text.size() > 5)
        return false;
    uint32_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    *value = n;
    return n <= max;
}

// "<alias>:<status>:<code>" items, one blank between them.
bool ParseTrays(const std::string& text, std::vector<LoadedMediaRecord>* trays) {
    trays->clear();
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(text.find(' ', start), text.size());
        const std::string item = text.substr(start, end - start);
        const size_t first = item.find(':');
        const size_t second = first == std::string::npos ? first : item.find(':', first + 1);
        if (second == std::string::npos)
            return false;
        uint32_t alias = 0, status = 0, code = 0;
        if (!ParseNumber(item.substr(0, first), 0xFFFF, &alias) ||
            !ParseNumber(item.substr(first + 1, second - first - 1), 0xFF, &status) ||
            !ParseNumber(item.substr(second + 1), 0xFFFF, &code))
            return false;
        LoadedMediaRecord tray = {};
        tray.trayAlias = static_cast<uint16_t>(alias);
        tray.loadStatus = static_cast<uint8_t>(status);
        tray.mediumCode = static_cast<uint16_t>(code);
        trays->push_back(tray);
        if (end == text.size())
            return true;
        start = end + 1;
    }
}

// The printer's name of a line (without its end) and what follows its TAB (hasPart false
// for the behind-the-files line); the tolerant read first trims the blanks around the name.
// Empty when the line is sound so far, otherwise what is wrong with it.
CString SplitLine(const std::string& text, size_t number, bool tolerant, std::string* printer,
                  std::string* rest, bool* hasPart) {
    if (text.empty())
        return Said("line %u is empty", number);
    const size_t tab = text.find('\t');
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsControl(c) && i != tab) {
            CString why;
            why.Format("line %u holds the control character 0x%02X", static_cast<unsigned>(number),
                       c);
            return why;
        }
    }
    *printer = text.substr(0, tab);
    if (tolerant) {
        const size_t first = printer->find_first_not_of(' ');
        *printer = first == std::string::npos
                       ? std::string()
                       : printer->substr(first, printer->find_last_not_of(' ') - first + 1);
    }
    if (printer->empty())
        return Said("line %u names no printer", number);
    if (printer->front() == ' ' || printer->back() == ' ')
        return Said("line %u: the printer's name begins or ends with a blank", number);
    *hasPart = tab != std::string::npos;
    *rest = *hasPart ? text.substr(tab + 1) : std::string();
    return CString();
}

// Parses the part of a line (what follows its TAB) into *part and its value into *owed.
// Empty when it parses, otherwise what is wrong with it.
CString ParsePart(bool hasPart, const std::string& rest, size_t number, Part* part,
                  PrinterOwed* owed) {
    if (!hasPart) {
        *part = kPartBehind;
        owed->behindFiles = true;
        return CString();
    }
    const size_t blank = rest.find(' ');
    const std::string word = rest.substr(0, blank);
    const std::string value = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
    if (word == kPartWords[kPartDefinition]) {
        if (blank != std::string::npos)
            return Said("line %u: the definition part takes no value", number);
        *part = kPartDefinition;
        owed->definition = true;
        return CString();
    }
    if (word == kPartWords[kPartMedium]) {
        if (value.empty())
            return Said("line %u: the medium's name is empty", number);
        *part = kPartMedium;
        owed->mediumName = value.c_str();
        return CString();
    }
    if (word == kPartWords[kPartEdited]) {
        if (!ParseHex(value, owed->editedMedium.bytes, MediaKey::kSize))
            return Said("line %u: the edited medium's key is not 32 hex digits", number);
        *part = kPartEdited;
        owed->hasEditedMedium = true;
        return CString();
    }
    if (word == kPartWords[kPartTrays]) {
        if (!ParseTrays(value, &owed->trays))
            return Said("line %u: the trays are not numbers alias:status:code in range", number);
        *part = kPartTrays;
        return CString();
    }
    if (word == kPartWords[kPartSettings]) {
        // The record's bytes are its fields in order, one byte each.
        if (!ParseHex(value, reinterpret_cast<uint8_t*>(&owed->settings),
                      sizeof(CustomMediaSettings)))
            return Said("line %u: the settings are not 16 hex digits", number);
        *part = kPartSettings;
        owed->hasSettings = true;
        return CString();
    }
    return Said("line %u: the part \"%s\" is unknown", number, word);
}

const Entry* FindEntry(const std::vector<Entry>& entries, const std::string& printer) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&printer](const Entry& entry) {
        return entry.printer == printer;
    });
    return found == entries.end() ? nullptr : &*found;
}

// The entries of the file's bytes. The strict parse stops at the first fault and says it in
// *damage; the tolerant one takes lines ended by CR LF, CR or LF, without Ctrl-Z, and skips
// what still does not parse.
std::vector<Entry> ParseEntries(const std::string& bytes, bool tolerant, CString* damage) {
    std::vector<Entry> entries;
    std::string previous; // the printer of the line before
    int lastPart = -1;
    size_t number = 0;
    for (size_t pos = 0; pos < bytes.size();) {
        ++number;
        const size_t end = std::min(bytes.find_first_of("\r\n", pos), bytes.size());
        std::string text = bytes.substr(pos, end - pos);
        const bool cr = end < bytes.size() && bytes[end] == '\r';
        const bool crLf = cr && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        pos = end + (crLf ? 2 : end < bytes.size() ? 1 : 0);
        CString why;
        if (tolerant) {
            text.erase(std::remove(text.begin(), text.end(), kCtrlZ), text.end());
            if (text.empty())
                continue;
        } else if (text.find(kCtrlZ) != std::string::npos) {
            why = Said("line %u holds a Ctrl-Z (end-of-file) character", number);
        } else if (end == bytes.size()) {
            why = Said("line %u does not end in CR LF", number);
        } else if (!crLf) {
            why = Said(cr ? "line %u ends in CR alone" : "line %u ends in LF alone", number);
        }
        std::string printer, rest;
        bool hasPart = false;
        if (why.IsEmpty())
            why = SplitLine(text, number, tolerant, &printer, &rest, &hasPart);
        const Entry* seen = why.IsEmpty() ? FindEntry(entries, printer) : nullptr;
        const bool next = printer != previous;
        if (why.IsEmpty() && !tolerant && seen && next)
            why =
                Said("line %u: the lines of printer \"%s\" do not stand together", number, printer);
        Part part = kPartBehind;
        PrinterOwed owed = seen ? seen->owed : PrinterOwed();
        if (why.IsEmpty())
            why = ParsePart(hasPart, rest, number, &part, &owed);
        if (why.IsEmpty() && !tolerant && !next && part <= lastPart)
            why = Said("line %u: the %s part is repeated or out of order", number,
                       part == kPartBehind ? "behind-the-files" : kPartWords[part]);
        if (!why.IsEmpty()) {
            if (tolerant)
                continue;
            *damage = why;
            return entries;
        }
        if (seen)
            entries[static_cast<size_t>(seen - entries.data())].owed = owed;
        else
            entries.push_back(Entry{printer, owed});
        previous = printer;
        lastPart = part;
    }
    return entries;
}

void AppendEntry(std::string& text, const Entry& entry) {
    const PrinterOwed& owed = entry.owed;
    const std::string part = entry.printer + '\t';
    if (owed.behindFiles)
        text += entry.printer + kCrLf;
    if (!owed.mediumName.IsEmpty()) {
        // A control byte in the name would break the line: it stands as a blank.
        std::string name = owed.mediumName.str();
        for (char& c : name) {
            if (IsControl(static_cast<unsigned char>(c)))
                c = ' ';
        }
        text += part + "medium " + name + kCrLf;
    }
    if (owed.definition)
        text += part + "definition" + kCrLf;
    if (owed.hasEditedMedium) {
        text += part + "edited ";
        AppendHex(text, owed.editedMedium.bytes, MediaKey::kSize);
        text += kCrLf;
    }
    if (!owed.trays.empty()) {
        text += part + "trays";
        for (const LoadedMediaRecord& tray : owed.trays) {
            text += ' ' + std::to_string(tray.trayAlias) + ':' + std::to_string(tray.loadStatus) +
                    ':' + std::to_string(tray.mediumCode);
        }
        text += kCrLf;
    }
    if (owed.hasSettings) {
        text += part + "settings ";
        AppendHex(text, reinterpret_cast<const uint8_t*>(&owed.settings), sizeof owed.settings);
        text += kCrLf;
    }
}

// The file as it stands: its bytes, its state and the entries that could be parsed.
struct OwedFile {
    OwedFileRead read;
    std::string bytes;
    std::vector<Entry> entries;
};

OwedFile LoadOwedFile(const CString& path) {
    OwedFile file;
    if (path.IsEmpty())
        return file;
    // Shared for reading as before: a writer holding it open makes it unreadable, not empty.
    HANDLE handle = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            file.read.state = OwedFileState::kUnreadable;
            file.read.cause = SystemErrorText(error);
        }
        return file;
    }
    char piece[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(handle, piece, sizeof piece, &got, nullptr)) {
            file.read.state = OwedFileState::kUnreadable;
            file.read.cause = SystemErrorText(::GetLastError());
            break;
        }
        if (got == 0)
            break;
        file.bytes.append(piece, got);
        if (file.bytes.size() > kMaxFileSize) {
            file.read.state = OwedFileState::kDamaged;
            file.read.cause = "it is larger than 1 MiB";
            break;
        }
    }
    ::CloseHandle(handle);
    if (!file.read.Ok()) {
        file.bytes.clear();
        return file;
    }
    CString damage;
    file.entries = ParseEntries(file.bytes, false, &damage);
    if (!damage.IsEmpty()) {
        file.read.state = OwedFileState::kDamaged;
        file.read.cause = damage;
        file.entries = ParseEntries(file.bytes, true, nullptr);
    }
    return file;
}

// The printer's entry of the file; one that cannot be trusted has the printer behind.
PrinterOwed OwedOf(const OwedFile& file, const char* printer) {
    const Entry* entry = FindEntry(file.entries, printer);
    PrinterOwed owed = entry ? entry->owed : PrinterOwed();
    if (!file.read.Ok())
        owed.behindFiles = true;
    return owed;
}

bool Failed(CString* cause, const CString& why) {
    if (cause)
        *cause = why;
    return false;
}

// Writes the printer's entry over what the file held (loaded, not unreadable).
bool StoreEntry(const CString& path, const OwedFile& file, const char* printer,
                const PrinterOwed& owed, CString* cause) {
    // The other printers' entries are written as they were parsed, in their order.
    std::string text;
    bool placed = false;
    for (const Entry& kept : file.entries) {
        const bool own = kept.printer == printer;
        if (own && owed.Any())
            AppendEntry(text, Entry{printer, owed});
        else if (!own)
            AppendEntry(text, kept);
        placed = placed || own;
    }
    if (!placed && owed.Any())
        AppendEntry(text, Entry{printer, owed});
    if (file.read.Ok() && text == file.bytes)
        return true;
    if (!ReplaceFileContent(path, text.data(), text.size())) {
        const DWORD error = ::GetLastError();
        return Failed(cause, SystemErrorText(error ? error : ERROR_WRITE_FAULT));
    }
    return true;
}

// Reads the file, has change make the printer's new entry from the one it holds and writes
// that entry. A file that cannot be read is left alone: written without the entries it could
// not read, it would lose other printers'.
template <class Change>
bool UpdateEntry(const c_printer_model& model, const char* printer, CString* cause, Change change) {
    const CString path = PrinterBehindFilesPath(model);
    if (path.IsEmpty())
        return Failed(cause, "the printer model has no folder");
    const CString refused = WhyNotPrinterName(printer ? printer : "");
    if (!refused.IsEmpty())
        return Failed(cause, refused);
    const OwedFile file = LoadOwedFile(path);
    if (file.read.state == OwedFileState::kUnreadable)
        return Failed(cause, file.read.cause);
    return StoreEntry(path, file, printer, change(OwedOf(file, printer)), cause);
}

} // namespace

CString PrinterBehindFilesPath(const c_printer_model& model) {
    const CString info = model.ModelDataPath(kModelPrnInfo);
    return info.IsEmpty() ? CString() : JoinPath(GetFolderPart(info), kMarkFileName);
}

OwedFileRead ReadPrinterOwed(const c_printer_model& model, const char* printer, PrinterOwed* owed) {
    *owed = PrinterOwed();
    if (!printer || !*printer)
        return OwedFileRead();
    OwedFile file = LoadOwedFile(PrinterBehindFilesPath(model));
    *owed = OwedOf(file, printer);
    return file.read;
}

bool WritePrinterOwed(const c_printer_model& model, const char* printer, const PrinterOwed& owed,
                      CString* cause) {
    return UpdateEntry(model, printer, cause, [&owed](const PrinterOwed&) { return owed; });
}

bool IsPrinterBehindFiles(const c_printer_model& model, const char* printer) {
    PrinterOwed owed;
    ReadPrinterOwed(model, printer, &owed);
    return owed.behindFiles;
}

bool MarkPrinterBehindFiles(const c_printer_model& model, const char* printer, bool behind,
                            CString* cause) {
    return UpdateEntry(model, printer, cause, [behind](PrinterOwed owed) {
        owed.behindFiles = behind;
        return owed;
    });
}

bool IsCurrentPrinterBehindFiles(CVelloraApp& app) {
    const c_printer_model* model = app.FindPrinterModel(nullptr);
    return model && IsPrinterBehindFiles(*model, app.m_currentPrinter.name);
}

bool MarkCurrentPrinterBehindFiles(CVelloraApp& app, bool behind, CString* cause) {
    const c_printer_model* model = app.FindPrinterModel(nullptr);
    if (!model)
        return Failed(cause, "no printer model is chosen");
    return MarkPrinterBehindFiles(*model, app.m_currentPrinter.name, behind, cause);
}
