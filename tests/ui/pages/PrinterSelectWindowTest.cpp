// The printer selection page and its search dialogs over the program's language library,
// against printer-sim: the installed printers of the models, the printers found at an IPv4
// and an IPv6 address, the import mode's model test, and where Next and Cancel take the
// wizard. The modal search dialogs are driven step by step as an operator would.
#include "ui/dialogs/DlgConnectedSituation.h"
#include "ui/dialogs/DlgIPAddressInput.h"
#include "ui/pages/DlgPageEntryPrinterSelect.h"

#include "tests/support/ArchiveBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestResources.h"
#include "tests/ui/pages/PageTestKit.h"

#include "app/ErrorMessage.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

std::vector<std::string> Items(HWND dialog) {
    std::vector<std::string> items;
    HWND combo = GetDlgItem(dialog, IDC_SELECT_PRINTER);
    const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

std::string Selected(HWND dialog) {
    HWND combo = GetDlgItem(dialog, IDC_SELECT_PRINTER);
    const int at = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
    char text[256] = {};
    if (at >= 0)
        SendMessageA(combo, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
    return text;
}

class ScriptedOperations : public IPrinterSelectOperations {
public:
    int LoadSelectedPrinterMedia(const PrinterEntry& printer, int* nextPage) override {
        loaded.push_back(printer.name.str());
        *nextPage = next;
        return result;
    }
    bool ConfirmDiscardMediaListEdits() override {
        ++confirmations;
        return discard;
    }
    bool LeaveOperation() override {
        ++confirmations;
        return discard;
    }
    int result = 0;
    int next = 150;
    bool discard = true;
    int confirmations = 0;
    std::vector<std::string> loaded;
};

// What the operator does in the address dialog: type an address of either kind (or take the
// one shown) and search.
enum class Address { kIpv4, kIpv6, kAsShown };

struct SearchAt {
    Address kind;
    std::string text; // IPv6 text; for IPv4 the four fields below
    BYTE v4[4];
};

class PrinterSelectTest : public testing::Test {
protected:
    void SetUp() override {
        modelA_ = AddModel(app_, files_, "SelA");
        modelB_ = AddModel(app_, files_, "SelB");
        ASSERT_TRUE(frame_.Create());
        frame_.ShowWindow(SW_SHOW);
        page_.SetOperations(&operations_);
        app_.GetParamMap()->SetParamInt(kParamOperationMode, 1);
    }
    void TearDown() override {
        page_.DestroyWindow();
        frame_.DestroyWindow();
    }
    void StartSim(const std::string& printers) {
        ASSERT_NO_FATAL_FAILURE(sim_.Start(MitImageBuilder().Build(), printers));
        app_.printer = &sim_.Device();
    }
    static std::string SimPrinter(int n, const std::string& name, const std::string& model,
                                  const char* port, const char* address) {
        return "\r\n[Printer" + std::to_string(n) + "]\r\nName=" + name + "\r\nModel=" + model +
               "\r\nPort=" + port + "\r\nAddress=" + address + "\r\n";
    }
    void Open() {
        ASSERT_TRUE(page_.Create(IDD_PAGE_PRINTER_SELECT, &frame_));
        page_.ShowWindow(SW_SHOW);
        hwnd_ = page_.m_hWnd;
    }
    void Send(int id) {
        SendMessageA(hwnd_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(hwnd_, id)));
    }
    // Runs Search on the page with the operator's steps in the two dialogs; shots names the
    // screenshots of the dialogs, empty for none.
    void Search(const SearchAt& at, const std::string& shots = "") {
        ModalScript script(
            {[&] {
                 HWND d = FindDialogWith(IDC_SEARCH_LOCAL_PORTS);
                 if (!d)
                     return false;
                 EXPECT_EQ(IsDlgButtonChecked(d, IDC_SEARCH_ADDRESS),
                           static_cast<UINT>(BST_CHECKED));
                 if (!shots.empty())
                     SaveWindowScreenshot(d,
                                          std::string(VLR_TEST_RES_DIR) + shots + "Situation.bmp");
                 PostClick(d, IDC_SEARCH_OK);
                 return true;
             },
             [&] {
                 HWND d = FindDialogWith(IDC_ADDRESS_SEARCH);
                 if (!d)
                     return false;
                 Type(d, at);
                 EXPECT_TRUE(Enabled(d, IDC_ADDRESS_SEARCH));
                 if (!shots.empty())
                     SaveWindowScreenshot(d, std::string(VLR_TEST_RES_DIR) + shots + "Address.bmp");
                 PostClick(d, IDC_ADDRESS_SEARCH);
                 return true;
             }});
        Send(IDC_SELECT_SEARCH);
        EXPECT_TRUE(script.Finished());
    }
    static void Type(HWND d, const SearchAt& at) {
        if (at.kind == Address::kIpv4) {
            SendMessageA(GetDlgItem(d, IDC_ADDRESS_USE_IPV4), BM_CLICK, 0, 0);
            SendMessageA(GetDlgItem(d, IDC_ADDRESS_IPV4), IPM_SETADDRESS, 0,
                         MAKEIPADDRESS(at.v4[0], at.v4[1], at.v4[2], at.v4[3]));
            SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_ADDRESS_IPV4, EN_CHANGE),
                         reinterpret_cast<LPARAM>(GetDlgItem(d, IDC_ADDRESS_IPV4)));
        } else if (at.kind == Address::kIpv6) {
            SendMessageA(GetDlgItem(d, IDC_ADDRESS_USE_IPV6), BM_CLICK, 0, 0);
            SetDlgItemTextA(d, IDC_ADDRESS_IPV6, at.text.c_str());
        }
    }
    std::vector<std::string> Warnings() const { return seams_.MessageBoxTexts(); }

    ProgramResources resources_;
    SeamRecorder seams_;
    PagesApp app_;
    ProgramFolderFiles files_;
    SimHarness sim_;
    RecordingFrame frame_;
    CDlgPageEntryPrinterSelect page_{&frame_};
    ScriptedOperations operations_;
    std::string modelA_, modelB_;
    HWND hwnd_ = nullptr;
    DisplayFocusLock lock_;
};

TEST_F(PrinterSelectTest, InstalledAndFoundPrintersAtIpv4AndIpv6Addresses) {
    const std::string v4Name = modelA_ + " (127.0.0.1)";
    const std::string v6Name = modelA_ + " (::1)";
    ASSERT_NO_FATAL_FAILURE(StartSim(SimPrinter(2, v4Name, modelA_, "TCPIP", "127.0.0.1") +
                                     SimPrinter(3, v6Name, modelA_, "TCPIP_V6", "::1")));
    seams_.SetPrinters({Queue("Office Queue A", "Orvik " + modelA_, "USB001")});
    Open();
    EXPECT_EQ(Items(hwnd_), std::vector<std::string>{"Office Queue A"});
    EXPECT_EQ(ControlText(hwnd_, IDC_SELECT_DRIVER), "Orvik " + modelA_);
    EXPECT_EQ(ControlText(hwnd_, IDC_SELECT_PORT), "USB001");
    const std::string templateLabel = ControlText(hwnd_, IDC_SELECT_DRIVER_LABEL);
    EXPECT_NE(templateLabel, LoadedText(IDS_SELECT_FOUND_MODEL));
    EXPECT_TRUE(Enabled(hwnd_, IDC_SELECT_NEXT));

    Search({Address::kIpv4, "", {127, 0, 0, 1}}, "PrinterSearch");
    EXPECT_EQ(Items(hwnd_), (std::vector<std::string>{"Office Queue A", v4Name}));
    EXPECT_EQ(Selected(hwnd_), v4Name);
    // The model with its blank, then the bracketed address; the label of a found printer.
    EXPECT_EQ(ControlText(hwnd_, IDC_SELECT_DRIVER), modelA_ + " ");
    EXPECT_EQ(ControlText(hwnd_, IDC_SELECT_PORT), "(127.0.0.1)");
    EXPECT_EQ(ControlText(hwnd_, IDC_SELECT_DRIVER_LABEL), LoadedText(IDS_SELECT_FOUND_MODEL));
    void* kind = app_.GetParamMap()->GetParam(kParamPrinterType);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(*static_cast<int*>(kind), 2);

    // Back on the installed printer: its own texts and the template's label again.
    SendMessageA(GetDlgItem(hwnd_, IDC_SELECT_PRINTER), CB_SETCURSEL, 0, 0);
    SendMessageA(hwnd_, WM_COMMAND, MAKEWPARAM(IDC_SELECT_PRINTER, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(hwnd_, IDC_SELECT_PRINTER)));
    EXPECT_EQ(ControlText(hwnd_, IDC_SELECT_DRIVER_LABEL), templateLabel);

    // The same address again (the dialog shows the last one): no second item, selected again.
    Search({Address::kAsShown, "", {}});
    EXPECT_EQ(Items(hwnd_), (std::vector<std::string>{"Office Queue A", v4Name}));
    EXPECT_EQ(Selected(hwnd_), v4Name);
    EXPECT_EQ(page_.FoundPrinters().GetSize(), 1);

    Search({Address::kIpv6, "::1", {}});
    EXPECT_EQ(Items(hwnd_), (std::vector<std::string>{"Office Queue A", v4Name, v6Name}));
    EXPECT_EQ(Selected(hwnd_), v6Name);
    EXPECT_EQ(ControlText(hwnd_, IDC_SELECT_PORT), "(::1)");
    EXPECT_EQ(*static_cast<int*>(app_.GetParamMap()->GetParam(kParamPrinterType)), 3);
    EXPECT_TRUE(Warnings().empty());
    SaveWindowScreenshot(frame_.m_hWnd, std::string(VLR_TEST_RES_DIR) + "PrinterSelect.bmp");

    // Found printers stay for the next visit, after the installed ones; the current printer is
    // preselected.
    app_.m_currentPrinter.name = v4Name.c_str();
    page_.DestroyWindow();
    Open();
    EXPECT_EQ(Items(hwnd_), (std::vector<std::string>{"Office Queue A", v4Name, v6Name}));
    EXPECT_EQ(Selected(hwnd_), v4Name);

    // Next: the chosen printer becomes the current one and its media are read; a printer that
    // cannot be reached may be left out once the operator agrees.
    struct Case {
        int result;
        int answer; // to the question whether to go on without the printer
        std::vector<int> pages;
        size_t boxes;
    };
    const Case cases[] = {{0, 0, {150}, 0},
                          {174, 0, {}, 0},
                          {158, IDOK, {150}, 1},
                          {158, IDCANCEL, {}, 1},
                          {149, 0, {}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        frame_.pagesGoneTo.clear();
        operations_.result = c.result;
        const size_t before = seams_.MessageBoxes().size();
        if (c.answer)
            seams_.AnswerMessageBox(c.answer);
        Send(IDC_SELECT_NEXT);
        EXPECT_EQ(frame_.pagesGoneTo, c.pages);
        EXPECT_EQ(seams_.MessageBoxes().size(), before + c.boxes);
        EXPECT_EQ(app_.m_currentPrinter.name.str(), v4Name);
        EXPECT_EQ(app_.m_currentPrinter.portKind, 2);
    }
    EXPECT_EQ(seams_.MessageBoxes()[1].text,
              LoadedFormat(IDS_SELECT_GO_ON_WITHOUT_PRINTER, modelA_, "127.0.0.1"));
    EXPECT_EQ(seams_.MessageBoxes().back().text, GetErrorMessageText(149).str());
}

// Next reads the printer's media anew: in the media-list operation the operator is asked
// first, as Cancel asks, and declining keeps the edits and the page; other operations have
// no edits to lose.
TEST_F(PrinterSelectTest, NextAsksBeforeTheMediaListEditsAreReadAgain) {
    ASSERT_NO_FATAL_FAILURE(StartSim(""));
    seams_.SetPrinters({Queue("Office Queue A", "Orvik " + modelA_, "USB001")});
    Open();
    operations_.discard = false;
    Send(IDC_SELECT_NEXT);
    EXPECT_EQ(operations_.confirmations, 1);
    EXPECT_TRUE(operations_.loaded.empty());
    EXPECT_TRUE(frame_.pagesGoneTo.empty());
    EXPECT_TRUE(app_.m_currentPrinter.name.IsEmpty()) << "the edited list's printer stays";

    operations_.discard = true;
    Send(IDC_SELECT_NEXT);
    EXPECT_EQ(operations_.confirmations, 2);
    EXPECT_EQ(operations_.loaded, std::vector<std::string>{"Office Queue A"});
    EXPECT_EQ(frame_.pagesGoneTo, std::vector<int>{150});

    app_.GetParamMap()->SetParamInt(kParamOperationMode, kModeUserMediaMenu);
    operations_.next = 249;
    Send(IDC_SELECT_NEXT);
    EXPECT_EQ(operations_.confirmations, 2);
    EXPECT_EQ(operations_.loaded.size(), 2u);
}

TEST_F(PrinterSelectTest, AnAddressWithoutPrinterIsReportedInTheDialogAndCancelChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartSim(""));
    Open();
    // Nothing installed, nothing found yet: only the search is offered.
    EXPECT_TRUE(Items(hwnd_).empty());
    EXPECT_FALSE(Enabled(hwnd_, IDC_SELECT_NEXT));
    EXPECT_FALSE(Enabled(hwnd_, IDC_SELECT_PRINTER));
    PumpMessages(hwnd_);
    EXPECT_EQ(GetFocus(), GetDlgItem(hwnd_, IDC_SELECT_SEARCH));

    bool stayed = false;
    ModalScript script({ClickIn(IDC_SEARCH_LOCAL_PORTS, IDC_SEARCH_OK),
                        [&] {
                            HWND d = FindDialogWith(IDC_ADDRESS_SEARCH);
                            if (!d)
                                return false;
                            // Nobody answers there.
                            Type(d, {Address::kIpv4, "", {127, 0, 0, 2}});
                            PostClick(d, IDC_ADDRESS_SEARCH);
                            return true;
                        },
                        [&] {
                            if (seams_.MessageBoxes().empty())
                                return false;
                            HWND d = FindDialogWith(IDC_ADDRESS_SEARCH);
                            stayed = d != nullptr;
                            if (d)
                                PostClick(d, IDC_ADDRESS_CANCEL);
                            return true;
                        },
                        [&] {
                            // Back in the first dialog, which stays until it is cancelled.
                            return !FindDialogWith(IDC_ADDRESS_SEARCH) &&
                                   ClickIn(IDC_SEARCH_LOCAL_PORTS, IDC_SEARCH_CANCEL)();
                        }});
    Send(IDC_SELECT_SEARCH);
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(stayed);
    EXPECT_EQ(Warnings(),
              std::vector<std::string>{WithConnectionHints(IDS_SEARCH_NONE_AT_ADDRESS).str()});
    EXPECT_TRUE(Items(hwnd_).empty());
    EXPECT_FALSE(Enabled(hwnd_, IDC_SELECT_NEXT));

    // Cancel: the media-list operation asks first and stays when told so.
    operations_.discard = false;
    Send(IDC_SELECT_CANCEL);
    EXPECT_TRUE(frame_.pagesGoneBackTo.empty());
    operations_.discard = true;
    Send(IDC_SELECT_CANCEL);
    EXPECT_EQ(frame_.pagesGoneBackTo, std::vector<int>{100});
    EXPECT_EQ(operations_.confirmations, 2);
}

TEST_F(PrinterSelectTest, ALocalPortSearchThatFindsNothingSaysSoAndStays) {
    ASSERT_NO_FATAL_FAILURE(StartSim(""));
    CDlgConnectedSituation dialog;
    ASSERT_TRUE(dialog.Create(IDD_CONNECTED_SITUATION, nullptr));
    dialog.ShowWindow(SW_SHOW);
    CheckRadioButton(dialog.m_hWnd, IDC_SEARCH_ADDRESS, IDC_SEARCH_LOCAL_PORTS,
                     IDC_SEARCH_LOCAL_PORTS);
    dialog.OnBnClickedOk();
    void* kind = app_.GetParamMap()->GetParam(kParamPrinterType);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(*static_cast<int*>(kind), 1);
    // It names where the search looked: the local ports, not an address.
    EXPECT_EQ(Warnings(),
              std::vector<std::string>{WithConnectionHints(IDS_SEARCH_NONE_ON_LOCAL_PORTS).str()});
    EXPECT_TRUE(IsWindowVisible(dialog.m_hWnd)) << "the dialog stays";
    EXPECT_EQ(dialog.Found().GetSize(), 0);
    dialog.DestroyWindow();
}

TEST_F(PrinterSelectTest, SearchIsOfferedOnlyForAUsableAddress) {
    PrinterEntryList found;
    CDlgIPAddressInput dialog(nullptr, &found);
    app_.GetParamMap()->SetParamBlock(kParamSearchAddressIpv4, "\xC0\xA8\x01\x17", 4);
    ASSERT_TRUE(dialog.Create(IDD_IP_ADDRESS_INPUT, nullptr));
    HWND d = dialog.m_hWnd;
    // The last address searched, first byte first.
    DWORD shown = 0;
    SendMessageA(GetDlgItem(d, IDC_ADDRESS_IPV4), IPM_GETADDRESS, 0,
                 reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(shown, static_cast<DWORD>(MAKEIPADDRESS(192, 168, 1, 23)));
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_ADDRESS_USE_IPV4), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(Enabled(d, IDC_ADDRESS_USE_IPV6)); // the prefix reports Windows 6.1
    EXPECT_FALSE(Enabled(d, IDC_ADDRESS_IPV6));

    struct Case {
        SearchAt at;
        bool enabled;
    };
    const Case cases[] = {
        {{Address::kIpv4, "", {0, 0, 0, 0}}, false},
        {{Address::kIpv4, "", {255, 255, 255, 255}}, false},
        {{Address::kIpv4, "", {0, 0, 0, 1}}, true},
        {{Address::kIpv6, "0:0:0:0:0:0:0:0", {}}, false},
        {{Address::kIpv6, "::", {}}, false},
        {{Address::kIpv6, "fe80::1:2", {}}, true},
        {{Address::kIpv6, "fe80::1::2", {}}, false},
        {{Address::kIpv6, "1:2:3:4:5:6:7:8:9", {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.text + " " + std::to_string(c.at.v4[0]) + "." +
                     std::to_string(c.at.v4[3]));
        Type(d, c.at);
        EXPECT_EQ(Enabled(d, IDC_ADDRESS_SEARCH), c.enabled);
        const bool v4 = c.at.kind == Address::kIpv4;
        EXPECT_EQ(Enabled(d, IDC_ADDRESS_IPV4), v4);
        EXPECT_EQ(Enabled(d, IDC_ADDRESS_IPV6), !v4);
    }
    // A field left empty keeps Search off as well.
    Type(d, {Address::kIpv4, "", {10, 0, 0, 1}});
    SendMessageA(GetDlgItem(d, IDC_ADDRESS_IPV4), IPM_CLEARADDRESS, 0, 0);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_ADDRESS_IPV4, EN_CHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(d, IDC_ADDRESS_IPV4)));
    EXPECT_FALSE(Enabled(d, IDC_ADDRESS_SEARCH));
    dialog.DestroyWindow();
}

// The import of an archive from the command line: only printers whose model can take it.
TEST_F(PrinterSelectTest, ImportModeOffersOnlyPrintersOfModelsThatCanTakeTheArchive) {
    const c_printer_model* a = app_.FindPrinterModel(modelA_.c_str());
    ASSERT_NE(a, nullptr);
    const std::string headerA = a->GetInfo().GetValue("MEDHeader").str();
    // An archive made for model A; model B's conversion table does not name it.
    const std::string med =
        MedFileBuilder()
            .HeaderId(headerA)
            .Kind('1')
            .Mit(MitImageBuilder()
                     .Add(MedRecordBuilder().MediaId(0xFF10).BaseMediaId(0x0200).Kind(50).Build())
                     .Build())
            .Build();
    const std::string archive = MakeScratchFolder("import") + "user.am1";
    WriteFileBytes(archive,
                   ArchiveBuilder().Kind('4').HeaderId(headerA).Add("user.med", med).Build());
    ProgramFolderFiles::EnsureInfoFile();
    ParamMap& params = *app_.GetParamMap();
    params.SetParamInt(kParamOperationMode, 6);
    params.GetStringList(kParamImportFile)->Add(archive.c_str());

    const std::string bOnV4 = modelB_ + " (127.0.0.1)";
    const std::string aOnV6 = modelA_ + " (::1)";
    ASSERT_NO_FATAL_FAILURE(StartSim(SimPrinter(2, bOnV4, modelB_, "TCPIP", "127.0.0.1") +
                                     SimPrinter(3, modelB_ + " (::1)", modelB_, "TCPIP_V6", "::1") +
                                     SimPrinter(4, aOnV6, modelA_, "TCPIP_V6", "::1")));
    seams_.SetPrinters({Queue("Queue of A", "Orvik " + modelA_, "USB001"),
                        Queue("Queue of B", "Orvik " + modelB_, "USB002")});
    Open();
    EXPECT_EQ(Items(hwnd_), std::vector<std::string>{"Queue of A"});

    // Only a printer of model B found: nothing can be selected.
    Search({Address::kIpv4, "", {127, 0, 0, 1}});
    EXPECT_EQ(Items(hwnd_), std::vector<std::string>{"Queue of A"});
    EXPECT_EQ(Warnings(), std::vector<std::string>{LoadedText(IDS_ERR_OTHER_MODEL)});
    EXPECT_EQ(page_.FoundPrinters().GetSize(), 0);

    // Printers of both models at one address: the one of model A.
    Search({Address::kIpv6, "::1", {}});
    EXPECT_EQ(Items(hwnd_), (std::vector<std::string>{"Queue of A", aOnV6}));
    EXPECT_EQ(Selected(hwnd_), aOnV6);
    EXPECT_EQ(Warnings().size(), 1u);

    // In this mode a printer that cannot be reached is an error, never a question.
    operations_.result = 158;
    Send(IDC_SELECT_NEXT);
    EXPECT_TRUE(frame_.pagesGoneTo.empty());
    EXPECT_EQ(Warnings().back(), GetErrorMessageText(158).str());
}

} // namespace
