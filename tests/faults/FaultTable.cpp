#include "tests/faults/FaultTable.h"

#include "app/PrinterBehind.h"
#include "device/CommunicatePrinter.h"
#include "mediadata/MedFile.h"
#include "resources/ResourceIds.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace testing_support {

namespace {

// One row: the fault and the request of the clean run it meets (the skip passes the earlier
// requests naming the same target).
struct FaultRow {
    size_t request = 0;
    std::string target;
    uint32_t skip = 0;
    SimFaultKind kind = kSimFaultFail;
    int32_t value = 0;
};

const SimFaultKind kKinds[] = {kSimFaultFail, kSimFaultShorten, kSimFaultDelay, kSimFaultWithhold,
                               kSimFaultDrop, kSimFaultGone,    kSimFaultLost};
constexpr size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

const char* KindName(SimFaultKind kind) {
    switch (kind) {
    case kSimFaultFail:
        return "fail";
    case kSimFaultShorten:
        return "shorten";
    case kSimFaultDelay:
        return "delay";
    case kSimFaultWithhold:
        return "withhold";
    case kSimFaultGone:
        return "gone";
    case kSimFaultLost:
        return "lost";
    default:
        return "drop";
    }
}

std::string Describe(const FaultRow& row) {
    return "request " + std::to_string(row.request) + " (" + row.target +
           (row.skip ? " #" + std::to_string(row.skip + 1) : std::string()) + "), " +
           KindName(row.kind) +
           (row.kind == kSimFaultShorten ? " to " + std::to_string(row.value) : std::string());
}

bool Names(const SimRequest& request, const std::string& target) {
    return std::find(request.targets.begin(), request.targets.end(), target) !=
           request.targets.end();
}

// Every row of the clean run's requests: the six kinds that meet a request at its first
// target, and a shorten (by one byte) of each data block its reply carried.
std::vector<FaultRow> AllRows(const std::vector<SimRequest>& log) {
    std::vector<FaultRow> rows;
    for (size_t i = 0; i < log.size(); ++i) {
        const SimRequest& q = log[i];
        if (q.targets.empty())
            continue;
        const std::string& target = q.targets[0];
        uint32_t skip = 0;
        for (size_t j = 0; j < i; ++j)
            skip += Names(log[j], target) ? 1 : 0;
        for (SimFaultKind kind : kKinds) {
            if (kind == kSimFaultShorten)
                continue;
            rows.push_back({i, target, skip, kind,
                            kind == kSimFaultFail    ? 9
                            : kind == kSimFaultDelay ? static_cast<int32_t>(kFaultDelayMs)
                                                     : 0});
        }
        for (size_t b = 0; b < q.blocks.size(); ++b) {
            const auto& block = q.blocks[b];
            if (block.second == 0)
                continue;
            uint32_t earlier = 0;
            for (size_t j = 0; j <= i; ++j)
                for (size_t k = 0; k < (j == i ? b : log[j].blocks.size()); ++k)
                    earlier += log[j].blocks[k].first == block.first ? 1 : 0;
            rows.push_back({i, block.first, earlier, kSimFaultShorten,
                            static_cast<int32_t>(block.second - 1)});
        }
    }
    return rows;
}

// Each kind once, spread over the run: kind k of n at the (2k + 1)/2n point of its rows.
std::vector<FaultRow> SampleRows(const std::vector<FaultRow>& all) {
    std::vector<FaultRow> sample;
    for (size_t k = 0; k < kKindCount; ++k) {
        std::vector<const FaultRow*> ofKind;
        for (const FaultRow& row : all)
            if (row.kind == kKinds[k])
                ofKind.push_back(&row);
        if (!ofKind.empty())
            sample.push_back(*ofKind[ofKind.size() * (2 * k + 1) / (2 * kKindCount)]);
    }
    return sample;
}

// The file of the marks of the printers behind the model's files, for the operations of a
// model; empty for the others.
std::string BehindMarkPath() {
    CVelloraApp* app = GetVelloraApp();
    const c_printer_model* model = app ? app->FindPrinterModel(nullptr) : nullptr;
    return model ? PrinterBehindFilesPath(*model).str() : std::string();
}

bool PrinterMarkedBehind() {
    CVelloraApp* app = GetVelloraApp();
    return app && IsCurrentPrinterBehindFiles(*app);
}

// withState false: the printer's own view is not read (a printer gone cannot be asked).
FaultSnapshot Snap(FaultOperation& op, bool withState = true) {
    FaultSnapshot s;
    s.mit = op.Sim().DumpMit();
    s.printerState = withState ? op.PrinterState() : std::string();
    const std::string mark = BehindMarkPath();
    const std::vector<std::string> files = op.Files();
    for (size_t i = 0; i < files.size(); ++i) {
        std::string bytes = PathExists(files[i]) ? ReadFileBytes(files[i]) : std::string("<none>");
        // The mark's file emptied of its last printer marks nothing, as no file does.
        if (files[i] == mark && bytes.empty())
            bytes = "<none>";
        s.files.push_back(op.Comparable(i, bytes));
    }
    return s;
}

// What the operator was told the printer still holds: the message of a Cancel, or of an
// operation, that could not give a part back, and the lines of the close box's question.
struct Told {
    bool definition = false; // the temporary definition stays on the panel
    bool edited = false;     // the edited medium stays off the panel
    bool entry = false;      // the printer keeps a changed entry
    bool settings = false;   // the head height of the adjustment stays
    // The same where the printer could not say: the part only may be so, which is never false.
    // The trays are only ever said to maybe still name the definition: a tray request whose
    // answer never came may or may not have reached the printer.
    bool definitionMaybe = false, editedMaybe = false, entryMaybe = false, settingsMaybe = false,
         traysMaybe = false;
    bool Any() const {
        return definition || edited || entry || settings || definitionMaybe || editedMaybe ||
               entryMaybe || settingsMaybe || traysMaybe;
    }
};

// closeBoxOnly: only the close box's question counts, what the operator left the printer
// holding.
Told WhatWasTold(const std::vector<std::string>& texts, bool closeBoxOnly = false) {
    struct Claim {
        UINT message, line;
        bool Told::*part;
    };
    static const Claim kClaims[] = {
        {IDS_DEFINITION_NOT_REMOVED, IDS_LEFT_DEFINITION, &Told::definition},
        {IDS_EDITED_NOT_SHOWN_AGAIN, IDS_LEFT_EDITED_HIDDEN, &Told::edited},
        {IDS_EDITED_NOT_RESTORED, IDS_LEFT_SAVED_ENTRY, &Told::entry},
        {IDS_TRAYS_NOT_PUT_BACK, IDS_LEFT_TRAYS, &Told::traysMaybe},
        {IDS_SETTINGS_NOT_PUT_BACK, IDS_LEFT_ADJUST_SETTINGS, &Told::settings},
        {IDS_ADJUST_SETTINGS_NOT_PUT_BACK, IDS_LEFT_ADJUST_SETTINGS, &Told::settings},
        {IDS_DEFINITION_MAY_REMAIN, IDS_LEFT_DEFINITION_MAYBE, &Told::definitionMaybe},
        {IDS_EDITED_MAY_BE_HIDDEN, IDS_LEFT_EDITED_MAYBE_HIDDEN, &Told::editedMaybe},
        {IDS_EDITED_MAY_NOT_BE_RESTORED, IDS_LEFT_SAVED_ENTRY_MAYBE, &Told::entryMaybe},
        {IDS_SETTINGS_MAY_NOT_BE_PUT_BACK, IDS_LEFT_ADJUST_SETTINGS_MAYBE, &Told::settingsMaybe},
        {IDS_ADJUST_SETTINGS_MAY_NOT_BE_PUT_BACK, IDS_LEFT_ADJUST_SETTINGS_MAYBE,
         &Told::settingsMaybe},
    };
    Told told;
    // The close box's question, known by what follows its lines.
    const std::string question = LoadedText(IDS_LEAVE_NOT_PUT_BACK);
    const std::string tail = question.substr(question.rfind("%s") + 2);
    for (const std::string& text : texts) {
        const bool isQuestion = text.size() >= tail.size() &&
                                text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
        for (const Claim& claim : kClaims) {
            if (isQuestion ? text.find(LoadedText(claim.line)) != std::string::npos
                           : !closeBoxOnly && text == LoadedText(claim.message))
                told.*claim.part = true;
        }
    }
    return told;
}

// The first byte at which two files differ, and their sizes.
std::string FirstDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    // A few bytes from there on of each, so that a log tells a date from a count or a name.
    const auto around = [at](const std::string& s) {
        std::string shown;
        for (size_t i = at; i < s.size() && i < at + 12; ++i) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown +=
                c >= 0x20 && c < 0x7F && c != '\\' ? std::string(1, static_cast<char>(c)) : hex;
        }
        return shown;
    };
    return " (first difference at byte " + std::to_string(at) + " of " + std::to_string(a.size()) +
           "/" + std::to_string(b.size()) + ": \"" + around(a) + "\" against \"" + around(b) +
           "\")";
}

constexpr uint32_t kDefinitionId = 0x9999;
constexpr size_t kPanelByte = 402;

// The MIT's entry of that medium is shown on the printer's panel.
bool OnPanel(const std::vector<uint8_t>& mit, uint32_t mediaId) {
    const std::string entry = MitEntryOf(mit, mediaId);
    return entry.size() > kPanelByte && entry[kPanelByte] != 0;
}

// The temporary definition of a user medium on the printer's panel.
bool DefinitionOnPanel(const std::vector<uint8_t>& mit) {
    return OnPanel(mit, kDefinitionId);
}

// What printer-sim holds of what a text can say: its MIT, and its trays and custom-media
// settings as its state file has them, read by control requests, since a printer gone (or
// gone after a lost answer) cannot be asked over a session.
struct Held {
    std::vector<uint8_t> mit;
    std::string trays;    // "alias:loadStatus:mediumCode;..."
    std::string settings; // the eight settings values
};

Held ReadHeld(SimHarness& sim, const std::vector<uint8_t>& mit) {
    return {mit, sim.HeldValue("Trays"), sim.HeldValue("Custom")};
}

bool TrayNames(const std::string& trays, uint32_t mediumCode) {
    const std::string code = ":" + std::to_string(mediumCode);
    for (size_t at = 0; at < trays.size();) {
        size_t end = trays.find(';', at);
        if (end == std::string::npos)
            end = trays.size();
        const std::string tray = trays.substr(at, end - at);
        if (tray.size() > code.size() &&
            tray.compare(tray.rfind(':'), std::string::npos, code) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Every part told that printer-sim does not hold: "the operator was told X, but printer-sim
// holds Y". before is what it held before the run, when says which texts these were; edited
// is the operation's edited medium (what is said of it cannot be checked without one).
std::string FalseStatements(const Told& told, const Held& now, const Held& before, uint32_t edited,
                            const char* when) {
    std::string out;
    const auto statement = [&](const char* said, const std::string& held) {
        out += std::string("\n    - ") + when + " the operator was told " + said +
               ", but printer-sim holds " + held;
    };
    if (told.definition && !DefinitionOnPanel(now.mit))
        statement("the temporary definition stays on the panel",
                  MitEntryOf(now.mit, kDefinitionId).empty() ? "no entry " + Hex(kDefinitionId)
                                                             : "it off the panel");
    const std::string entry = edited ? MitEntryOf(now.mit, edited) : std::string();
    if (told.edited && edited && OnPanel(now.mit, edited))
        statement("the edited medium is not shown on the panel",
                  "its entry " + Hex(edited) + " shown on the panel");
    if (told.entry && edited) {
        // The panel byte is the edited medium's own statement; the changes are the rest.
        std::string was = MitEntryOf(before.mit, edited), is = entry;
        if (was.size() > kPanelByte && is.size() > kPanelByte)
            was[kPanelByte] = is[kPanelByte] = 0;
        if (is == was)
            statement("the printer keeps the changes made to the user medium",
                      "its entry " + Hex(edited) + " as before the run");
    }
    if (told.settings && now.settings == before.settings)
        statement("the printer keeps changed settings",
                  "the settings as before the run (" + now.settings + ")");
    return out;
}

int LeaveButton(UINT style) {
    const UINT type = style & MB_TYPEMASK;
    return type == MB_YESNO || type == MB_YESNOCANCEL ? IDYES : IDOK;
}

// The media ids of the MIT's slots that differ between two images.
std::string DifferingSlots(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    constexpr size_t kHead = 64, kEntry = 5880;
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size());
    std::string out;
    // The head's differing bytes with their values: a byte sum, a count and a version read
    // differently.
    for (size_t at = 0; at < kHead; ++at)
        if (a[at] != b[at]) {
            char text[40];
            std::snprintf(text, sizeof text, " head byte %u (0x%02X/0x%02X)",
                          static_cast<unsigned>(at), a[at], b[at]);
            out += text;
        }
    for (size_t at = kHead; at + kEntry <= a.size(); at += kEntry) {
        if (std::equal(a.begin() + at, a.begin() + at + kEntry, b.begin() + at))
            continue;
        auto id = [at](const std::vector<uint8_t>& image) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%X",
                          (static_cast<unsigned>(image[at]) << 24) |
                              (static_cast<unsigned>(image[at + 1]) << 16) |
                              (static_cast<unsigned>(image[at + 2]) << 8) | image[at + 3]);
            return std::string(text);
        };
        out += " slot " + std::to_string((at - kHead) / kEntry) + " (" + id(a) + "/" + id(b) + ")";
    }
    return out;
}

// Whether the printer holds the same table: the same slots and head, but for the head's byte
// sum (bytes 0 and 1). A medium's definition makes the printer count that sum itself, and a
// send whose version the printer already reports sends nothing, so a retry after a send that
// went through leaves the printer's own sum where a clean run leaves the sent one.
bool SameTable(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return a.size() == b.size() && a.size() >= 2 &&
           std::equal(a.begin() + 2, a.end(), b.begin() + 2);
}

// The media of the model's base ".med" that the printer must hold as the file has them after
// a media-list Execute: the slots whose entries differ, by id.
std::string MediaNotAsTheFiles(const std::vector<uint8_t>& printer) {
    CVelloraApp* app = GetVelloraApp();
    const c_printer_model* model = app ? app->FindPrinterModel(nullptr) : nullptr;
    std::vector<uint8_t> section;
    if (!model || !CMEDFile(model->ModelDataPath(kModelBaseMed)).ReadMitSection(section))
        return " (the base .med's MIT cannot be read)";
    constexpr size_t kHead = 64, kEntry = 5880;
    std::string out;
    for (size_t at = kHead; at + kEntry <= section.size(); at += kEntry) {
        const uint32_t id = (static_cast<uint32_t>(section[at]) << 24) |
                            (static_cast<uint32_t>(section[at + 1]) << 16) |
                            (static_cast<uint32_t>(section[at + 2]) << 8) | section[at + 3];
        if (id == 0)
            continue;
        const std::string entry(section.begin() + static_cast<std::ptrdiff_t>(at),
                                section.begin() + static_cast<std::ptrdiff_t>(at + kEntry));
        if (MitEntryOf(printer, id) != entry)
            out += " " + Hex(id);
    }
    return out;
}

struct CleanRun {
    FaultSnapshot before, after, undone;
    bool hasUndo = false;
    std::vector<SimRequest> requests;
};

template <class T> bool OneOf(const T& value, const CleanRun& clean, T FaultSnapshot::*part) {
    return value == clean.before.*part || value == clean.after.*part ||
           (clean.hasUndo && value == clean.undone.*part);
}

const char* AnswerName(LeaveAnswer answer) {
    return answer == LeaveAnswer::kLeft       ? "left"
           : answer == LeaveAnswer::kDeclined ? "declined"
                                              : "not put back";
}

// What the next start finds on the printer, after it has put back what the model's files say
// the printer owes them: nothing of an operation's left, unless the operator was told so at the
// connection. when: the moment, for the problem's text.
std::string LeftAfterRestart(FaultOperation& op, const CleanRun& clean, const char* when) {
    std::string problems;
    auto problem = [&](const std::string& text) {
        problems += std::string("\n    - ") + when + ", " + text;
    };
    const std::vector<uint8_t> mit = op.Sim().DumpMit();
    if (DefinitionOnPanel(mit) && !DefinitionOnPanel(clean.before.mit))
        problem("the temporary definition stays on the panel");
    const uint32_t edited = op.EditedMediumId();
    if (edited && OnPanel(clean.before.mit, edited) && !OnPanel(mit, edited))
        problem("the edited medium " + Hex(edited) + " is not shown on the panel");
    const std::string trays = op.Sim().HeldValue("Trays");
    if (TrayNames(trays, kDefinitionId) &&
        clean.before.printerState.find(":" + std::to_string(kDefinitionId)) == std::string::npos)
        problem("the trays " + trays + " still name the temporary definition");
    CVelloraApp* app = GetVelloraApp();
    const c_printer_model* model = app ? app->FindPrinterModel(nullptr) : nullptr;
    PrinterOwed owed;
    if (model &&
        (!ReadPrinterOwed(*model, app->m_currentPrinter.name, &owed).Ok() || owed.HoldsOurs()))
        problem("the model's files still say something of an operation's stands on the printer");
    return problems;
}

// After the retry and its way out, a media-list Execute leaves printer and files agreeing.
std::string CheckExecuteAfterRestart(FaultOperation& op, const CleanRun& clean) {
    std::string problems;
    auto problem = [&](const std::string& text) {
        problems += "\n    - after the media-list Execute that follows, " + text;
    };
    const int executed = op.ExecuteMediaList();
    if (executed != 0)
        problem("it ended with " + std::to_string(executed));
    if (PrinterMarkedBehind())
        problem("the printer is still marked behind the files");
    const std::string differing = MediaNotAsTheFiles(op.Sim().DumpMit());
    if (!differing.empty())
        problem("the printer does not hold the base .med's media as the file has them:" +
                differing);
    return problems + LeftAfterRestart(op, clean, "after the media-list Execute that follows");
}

// The problems of one row; empty when it went well. *absorbed: the run ended with 0 and left
// everything as a clean run does (a request the operation tries again met the fault).
std::string RunRow(const FaultOperationFactory& make, const FaultRow& row, const CleanRun& clean,
                   bool* absorbed) {
    *absorbed = false;
    std::unique_ptr<FaultOperation> op = make();
    op->SetUp();
    if (testing::Test::HasFatalFailure())
        return "the set-up failed";
    std::string problems;
    auto problem = [&](const std::string& text) { problems += "\n    - " + text; };
    const FaultSnapshot before = Snap(*op);
    if (!(before == clean.before)) {
        std::string parts;
        if (before.mit != clean.before.mit)
            parts += " the MIT:" + DifferingSlots(clean.before.mit, before.mit) + ";";
        if (before.printerState != clean.before.printerState)
            parts += " the printer's state " + before.printerState + " (clean " +
                     clean.before.printerState + ");";
        const std::vector<std::string> files = op->Files();
        for (size_t i = 0; i < before.files.size() && i < clean.before.files.size(); ++i)
            if (before.files[i] != clean.before.files[i])
                parts +=
                    " " + files[i] + FirstDifference(clean.before.files[i], before.files[i]) + ";";
        return "the printer or the files before the run differ from the clean run's:" + parts;
    }

    SimHarness& sim = op->Sim();
    SeamRecorder& seams = op->Seams();
    const Held heldBefore = ReadHeld(sim, before.mit);
    // A printer gone stays gone through the way out; only the end of the row brings it back.
    // A lost answer leaves it gone the same way.
    const bool gone = row.kind == kSimFaultGone || row.kind == kSimFaultLost;
    sim.Requests(true);
    sim.Fault(row.target.c_str(), row.kind, row.value, row.skip);
    const size_t boxesBefore = seams.MessageBoxes().size();
    const auto start = std::chrono::steady_clock::now();
    const int result = op->Run();
    uint32_t waiting = 0;
    sim.Requests(false, &waiting);
    const FaultSnapshot after = Snap(*op, !gone);
    const Held heldAfter = ReadHeld(sim, after.mit);
    if (waiting != 0)
        problem("the fault never met its request (the run went another way)");
    // Success is the truth only when the printer and the files are all as a clean run leaves
    // them; anything less is a failure reported as success.
    const bool asClean = after.mit == clean.after.mit && after.files == clean.after.files &&
                         (gone || after.printerState == clean.after.printerState);
    if (result == 0 && asClean)
        *absorbed = true;
    else if (result == 0)
        problem("ended with 0, but the printer or the files are not as after a clean run");
    // A part the operation could not give back (the operator is told) leaves the MIT between.
    std::vector<std::string> runTexts = seams.MessageBoxTexts();
    runTexts.erase(runTexts.begin(), runTexts.begin() + static_cast<std::ptrdiff_t>(boxesBefore));
    // What the run's messages said the printer holds, as it stood when the run ended.
    problems += FalseStatements(WhatWasTold(runTexts), heldAfter, heldBefore, op->EditedMediumId(),
                                "during the run");
    if (!OneOf(after.mit, clean, &FaultSnapshot::mit) && !WhatWasTold(runTexts).Any())
        problem("printer-sim's MIT is neither the old one nor the complete new one: against the "
                "old," +
                DifferingSlots(clean.before.mit, after.mit) + "; against the new," +
                DifferingSlots(clean.after.mit, after.mit));
    if (!gone && !OneOf(after.printerState, clean, &FaultSnapshot::printerState))
        problem(
            "the printer's state is neither the old one nor the new one: " + after.printerState +
            " (old " + clean.before.printerState + ", new " + clean.after.printerState + ")");
    const std::vector<std::string> files = op->Files();
    for (size_t i = 0; i < after.files.size() && i < clean.before.files.size(); ++i) {
        const std::string& now = after.files[i];
        if (!(now == clean.before.files[i] || now == clean.after.files[i] ||
              (clean.hasUndo && now == clean.undone.files[i])) &&
            !PrinterMarkedBehind())
            problem("file " + files[i] + " is neither as before nor completely updated" +
                    FirstDifference(clean.after.files[i], now));
    }
    const std::string failure = op->CheckFailure(result);
    if (!failure.empty())
        problem(failure);

    // The way out, every question answered so as to leave.
    seams.handlers.MessageBox = [](HWND, const char*, const char*, UINT style) {
        return LeaveButton(style);
    };
    const size_t boxesBeforeLeaving = seams.MessageBoxes().size();
    const LeaveAnswer closed = op->LeaveAfterFault();
    seams.handlers.MessageBox = nullptr;
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    sim.Requests(true);
    if (ms > kFaultRowBoundMs)
        problem("the run and the way out took " + std::to_string(ms) + " ms");
    if (closed != LeaveAnswer::kLeft)
        problem(std::string("the close box did not let the program go: ") + AnswerName(closed));

    // After the way out the printer and the files agree (the printer holds the table of the
    // operation's first file, as before, after or undone), or the mark says the printer is
    // behind them, or the operator heard what the printer still holds.
    const FaultSnapshot left = Snap(*op);
    std::vector<std::string> texts = seams.MessageBoxTexts();
    texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(boxesBefore));
    const Told told = WhatWasTold(texts);
    // What the operator left the printer holding, as the close box said.
    const std::vector<std::string> wayOut(
        texts.begin() + static_cast<std::ptrdiff_t>(boxesBeforeLeaving - boxesBefore), texts.end());
    const Told leftKnowingly = WhatWasTold(wayOut, true);
    const bool marked = PrinterMarkedBehind();
    bool agree = false;
    for (const FaultSnapshot* s : {&clean.before, &clean.after, &clean.undone}) {
        if (s == &clean.undone && !clean.hasUndo)
            continue;
        agree = agree || (left.mit == s->mit && left.printerState == s->printerState &&
                          (left.files.empty() || left.files[0] == s->files[0]));
    }
    if (!agree && !marked && !told.Any())
        problem("after the way out the printer and the files do not agree, and neither the mark "
                "nor a message says so: the MIT against the old," +
                DifferingSlots(clean.before.mit, left.mit) + "; against the new," +
                DifferingSlots(clean.after.mit, left.mit) + "; the printer's state " +
                left.printerState + " (old " + clean.before.printerState + ", new " +
                clean.after.printerState + ")");
    if (!OneOf(left.mit, clean, &FaultSnapshot::mit) && !told.Any())
        problem("after the way out the MIT is neither the old one nor the new one:" +
                DifferingSlots(clean.before.mit, left.mit));
    // What the close box said the printer holds, as it stands. A Cancel's message on the way
    // out counts too where the printer was gone throughout, so that nothing since could have
    // changed it; elsewhere the close box may rightly have put back what the Cancel could not.
    problems += FalseStatements(gone ? WhatWasTold(wayOut) : leftKnowingly, ReadHeld(sim, left.mit),
                                heldBefore, op->EditedMediumId(), "on the way out");
    const bool onPanel = DefinitionOnPanel(left.mit);
    if (onPanel && !DefinitionOnPanel(clean.before.mit) && !leftKnowingly.definition &&
        !leftKnowingly.definitionMaybe)
        problem("the temporary definition stays on the panel, and the operator was not told");
    for (size_t i = 0; i < left.files.size() && i < clean.before.files.size(); ++i) {
        const std::string& now = left.files[i];
        if (!(now == clean.before.files[i] || now == clean.after.files[i] ||
              (clean.hasUndo && now == clean.undone.files[i])) &&
            !marked)
            problem("after the way out file " + files[i] +
                    " is neither as before nor completely updated" +
                    FirstDifference(clean.after.files[i], now));
    }

    // The program and the printer started again: the next start gives the printer back what
    // the row's way out left on it.
    const bool restarted = op->Restart();
    if (testing::Test::HasFatalFailure())
        return problems + "\n    - the restart failed";
    if (restarted)
        problems += LeftAfterRestart(*op, clean, "after a restart and the connection");

    const int retried = op->Retry();
    if (retried != 0) {
        problem("the retry ended with " + std::to_string(retried));
    } else {
        const FaultSnapshot again = Snap(*op);
        if (!SameTable(again.mit, clean.after.mit))
            problem("after the retry the MIT differs from a clean run's:" +
                    DifferingSlots(clean.after.mit, again.mit));
        // Settings the operator left as the printer kept them are not the retry's to give
        // back.
        if (again.printerState != clean.after.printerState && !leftKnowingly.settings &&
            !leftKnowingly.settingsMaybe)
            problem("after the retry the printer's state differs from a clean run's: " +
                    again.printerState + " (clean " + clean.after.printerState + ")");
        for (size_t i = 0; i < again.files.size() && i < clean.after.files.size(); ++i)
            if (again.files[i] != clean.after.files[i])
                problem("after the retry file " + files[i] + " differs from a clean run's" +
                        FirstDifference(clean.after.files[i], again.files[i]));
    }
    // The retry left as the operator leaves, then the model's files executed: printer and files
    // agree.
    if (restarted) {
        seams.handlers.MessageBox = [](HWND, const char*, const char*, UINT style) {
            return LeaveButton(style);
        };
        op->LeaveAfterFault();
        problems += CheckExecuteAfterRestart(*op, clean);
        seams.handlers.MessageBox = nullptr;
    }
    return problems;
}

} // namespace

void RunFaultTable(const char* name, const FaultOperationFactory& make) {
    CleanRun clean;
    {
        std::unique_ptr<FaultOperation> op = make();
        ASSERT_NO_FATAL_FAILURE(op->SetUp());
        clean.before = Snap(*op);
        op->Sim().Requests(true);
        ASSERT_EQ(op->Run(), 0) << "the clean run";
        clean.requests = op->Sim().Requests(true);
        clean.after = Snap(*op);
        ASSERT_FALSE(clean.requests.empty());
        clean.hasUndo = op->Undo();
        if (clean.hasUndo)
            clean.undone = Snap(*op);
    }
    const char* mode = std::getenv("VLR_FAULT_TABLE");
    const bool full = mode && std::string(mode) == "full";
    const std::vector<FaultRow> all = AllRows(clean.requests);
    const std::vector<FaultRow> rows = full ? all : SampleRows(all);
    size_t failed = 0;
    size_t absorbed = 0;
    for (const FaultRow& row : rows) {
        bool ended = false;
        const std::string problems = RunRow(make, row, clean, &ended);
        absorbed += ended && problems.empty() ? 1 : 0;
        if (problems.empty())
            continue;
        ++failed;
        ADD_FAILURE() << name << ", " << Describe(row) << ":" << problems;
    }
    const std::string outcome =
        std::string("fault table ") + name + ": " + std::to_string(clean.requests.size()) +
        " requests, " + std::to_string(all.size()) + " rows, " + std::to_string(rows.size()) +
        " run (" + (full ? "full" : "sample") + "), " + std::to_string(rows.size() - failed) +
        " passed (" + std::to_string(absorbed) + " ended as a clean run), " +
        std::to_string(failed) + " failed";
    std::printf("%s\n", outcome.c_str());
    std::fflush(stdout);
}

LeaveAnswer FaultOperation::LeaveAfterFault() {
    // A page that stays open (its printer could not be put back) leaves the operation to
    // the close box.
    LeaveOperation(LeaveWay::kPage);
    return LeaveOperation(LeaveWay::kCloseBox);
}

std::string TraysAndSettings(SimHarness& sim) {
    CCommunicatePrinter probe(sim.Api());
    if (probe.ConnectByAddress(kSimQueue) != 0 || probe.OpenAdmin() == 0)
        return "<unreadable>";
    std::string out = "trays";
    LoadedMediaRecord* raw = nullptr;
    const int count = probe.GetLoadedMedia(&raw);
    std::unique_ptr<LoadedMediaRecord[]> trays(raw);
    for (int i = 0; i < count; ++i)
        out += " " + std::to_string(trays[i].trayAlias) + ":" +
               std::to_string(trays[i].loadStatus) + ":" + std::to_string(trays[i].mediumCode);
    CustomMediaSettings settings = {};
    if (probe.GetCustomMediaSettings(&settings) == 0) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&settings);
        out += "; settings";
        for (size_t i = 0; i < sizeof settings; ++i)
            out += " " + std::to_string(bytes[i]);
    }
    probe.CloseAdmin();
    return out;
}

} // namespace testing_support
