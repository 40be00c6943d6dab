// The start page over the program's language library, hosted by a main window that records
// where the page sends the wizard: the web page requests the stand-in library records, the
// model the buttons are for, the reminder of unwritten media, and the page's keys.
#include "ui/pages/DlgPageTop.h"

#include "tests/support/ProgramResources.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestResources.h"
#include "tests/ui/pages/PageTestKit.h"

#include "base/ProgramFolders.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

typedef int(__cdecl* RequestCountFn)();
typedef int(__cdecl* GetRequestFn)(int index, WebShowPageRequest* out);
typedef void(__cdecl* ClearFn)();

// The requests the stand-in library beside the test program was given.
std::vector<WebShowPageRequest> RecordedRequests() {
    std::vector<WebShowPageRequest> requests;
    HMODULE library = GetModuleHandleA("ovwweb.dll");
    if (!library)
        return requests;
    auto count = reinterpret_cast<RequestCountFn>(
        reinterpret_cast<void*>(GetProcAddress(library, "WebStandIn_RequestCount")));
    auto get = reinterpret_cast<GetRequestFn>(
        reinterpret_cast<void*>(GetProcAddress(library, "WebStandIn_GetRequest")));
    for (int i = 0; count && get && i < count(); ++i) {
        WebShowPageRequest request = {};
        get(i, &request);
        requests.push_back(request);
    }
    return requests;
}

class ScriptedDialogs : public IStartPageDialogs {
public:
    bool SelectModel(const std::vector<CString>& models, CString& chosen) override {
        std::vector<std::string> offered;
        for (const CString& m : models)
            offered.push_back(m.str());
        offers.push_back(offered);
        if (answer.empty())
            return false;
        chosen = answer.c_str();
        return true;
    }
    void ShowVersionInfo(c_printer_model& model) override {
        versionsShown.push_back(model.GetFolderName().str());
    }
    std::string answer; // empty: the choice is cancelled
    std::vector<std::vector<std::string>> offers;
    std::vector<std::string> versionsShown;
};

// A start page whose web library is taken from elsewhere.
class PageWithLibrary : public CDlgPageTop {
public:
    using CDlgPageTop::CDlgPageTop;
    CString WebLibraryPath() const override { return path.c_str(); }
    std::string path;
};

class StartPageTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(frame_.Create());
        frame_.ShowWindow(SW_SHOW);
        app_.m_uiLanguage = 3;
    }
    void TearDown() override {
        page_.DestroyWindow();
        frame_.DestroyWindow();
    }
    void Open(CDlgPageTop& page) {
        page.SetDialogs(&dialogs_);
        ASSERT_TRUE(page.Create(IDD_PAGE_TOP, &frame_));
        page.ShowWindow(SW_SHOW);
        PumpMessages(page.m_hWnd); // the reminder, when it is due
    }
    void Click(CDlgPageTop& page, int id) {
        SendMessageA(page.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(page.m_hWnd, id)));
    }
    void Installed(std::vector<FakePrinter> printers) { seams_.SetPrinters(std::move(printers)); }
    std::vector<MessageBoxCall> Notices() const {
        std::vector<MessageBoxCall> boxes;
        for (const MessageBoxCall& box : seams_.MessageBoxes())
            if (box.withCheckBox)
                boxes.push_back(box);
        return boxes;
    }

    ProgramResources resources_;
    SeamRecorder seams_;
    PagesApp app_;
    ProgramFolderFiles files_;
    RecordingFrame frame_;
    CDlgPageTop page_{&frame_};
    ScriptedDialogs dialogs_;
};

TEST_F(StartPageTest, WebButtonsAskTheLibraryForTheProductsAndTheInstalledModelsPage) {
    const std::string model = AddModel(app_, files_, "Web");
    AddModel(app_, files_, "Other");
    // Two printers of one model: that model, without asking.
    Installed({Queue("Office A", "Orvik " + model, "USB001"),
               Queue("Office B", "Orvik " + model, "LPT1:")});
    Open(page_);
    const size_t before = RecordedRequests().size();

    Click(page_, IDC_TOP_WEB_PAGE);
    EXPECT_EQ(page_.m_focusPosition, 3);
    Click(page_, IDC_TOP_MODEL_WEB_PAGE);
    EXPECT_EQ(page_.m_focusPosition, 4);
    EXPECT_TRUE(dialogs_.offers.empty());

    const std::vector<WebShowPageRequest> requests = RecordedRequests();
    ASSERT_EQ(requests.size(), before + 2);
    const WebShowPageRequest& general = requests[before];
    EXPECT_STREQ(general.page, "QLXXXXX");
    EXPECT_EQ(general.kind, 1);
    EXPECT_EQ(general.language, 3);
    EXPECT_EQ(general.owner, page_.m_hWnd);
    const WebShowPageRequest& ofModel = requests[before + 1];
    EXPECT_EQ(std::string(ofModel.page), model);
    EXPECT_EQ(ofModel.kind, 2);
    EXPECT_EQ(ofModel.language, 3);
    const uint8_t zeros[12] = {};
    EXPECT_EQ(std::memcmp(ofModel.reserved1, zeros, 8), 0);
    EXPECT_EQ(ofModel.reserved2, 0);

    // A language outside the table asks for the English page. A program in a process of its
    // own is watched through the stand-in's log file.
    const std::string log = MakeScratchFolder("web") + "requests.log";
    SetEnvironmentVariableA("OVWWEB_LOG", log.c_str());
    app_.m_uiLanguage = 0;
    Click(page_, IDC_TOP_WEB_PAGE);
    SetEnvironmentVariableA("OVWWEB_LOG", nullptr);
    ASSERT_EQ(RecordedRequests().size(), before + 3);
    EXPECT_EQ(RecordedRequests().back().language, 2);
    EXPECT_EQ(ReadFileBytes(log), "QLXXXXX|1|2|1\r\n");

    // The version dialog is for the same model, and its button becomes the default one.
    Click(page_, IDC_TOP_VERSION_INFO);
    EXPECT_EQ(dialogs_.versionsShown, std::vector<std::string>{model});
    EXPECT_EQ(page_.m_focusPosition, 5);
    EXPECT_EQ(GetFocus(), GetDlgItem(page_.m_hWnd, IDC_TOP_VERSION_INFO));
    EXPECT_TRUE(GetWindowLongA(GetDlgItem(page_.m_hWnd, IDC_TOP_VERSION_INFO), GWL_STYLE) &
                BS_DEFPUSHBUTTON);
    EXPECT_FALSE(GetWindowLongA(GetDlgItem(page_.m_hWnd, IDC_TOP_CANCEL), GWL_STYLE) &
                 BS_DEFPUSHBUTTON);
}

TEST_F(StartPageTest, TheModelIsChosenAmongTheInstalledModelsOrAllModels) {
    const std::string a = AddModel(app_, files_, "ChoiceA");
    const std::string b = AddModel(app_, files_, "ChoiceB");
    Open(page_);
    const size_t before = RecordedRequests().size();

    // No printer installed: every model is offered; a cancelled choice does nothing.
    Click(page_, IDC_TOP_MODEL_WEB_PAGE);
    ASSERT_EQ(dialogs_.offers.size(), 1u);
    std::vector<std::string> all = dialogs_.offers[0];
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{a, b}));
    Click(page_, IDC_TOP_VERSION_INFO);
    EXPECT_TRUE(dialogs_.versionsShown.empty());
    EXPECT_EQ(RecordedRequests().size(), before);
    EXPECT_EQ(page_.m_focusPosition, 1);

    // Printers of both models: those two, in the printers' order; the chosen one is asked for.
    Installed({Queue("A printer", "Orvik " + b, "USB001"),
               Queue("B printer", "Orvik " + a, "USB002"),
               Queue("C printer", "Orvik " + b, "USB003")});
    dialogs_.answer = a;
    Click(page_, IDC_TOP_MODEL_WEB_PAGE);
    ASSERT_EQ(dialogs_.offers.size(), 3u);
    EXPECT_EQ(dialogs_.offers[2], (std::vector<std::string>{b, a}));
    ASSERT_EQ(RecordedRequests().size(), before + 1);
    EXPECT_EQ(std::string(RecordedRequests().back().page), a);
}

TEST_F(StartPageTest, WithoutTheLibraryOrItsExportTheWebButtonsOnlyMoveTheFocus) {
    PageWithLibrary page(&frame_);
    for (const std::string& path : {ProgramFolderFiles::Folder() + "absent.dll",
                                    // A library without the export: the language library.
                                    std::string(VLR_TEST_BIN_DIR) + "VLRRESEN.DLL"}) {
        SCOPED_TRACE(path);
        page.path = path;
        Open(page);
        const size_t before = RecordedRequests().size();
        Click(page, IDC_TOP_WEB_PAGE);
        EXPECT_EQ(page.m_focusPosition, 3);
        EXPECT_EQ(GetFocus(), GetDlgItem(page.m_hWnd, IDC_TOP_WEB_PAGE));
        EXPECT_EQ(RecordedRequests().size(), before);
        page.DestroyWindow();
    }
}

TEST_F(StartPageTest, TheReminderComesOnceAndNotAfterAModelWasWrittenToAPrinter) {
    app_.m_infoFile.SetValue("DialogGUID", "{5A0C-REMIND}");
    AddModel(app_, files_, "Fresh");
    Open(page_);
    std::vector<MessageBoxCall> notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, LoadedText(IDS_TOP_MODEL_NOTICE));
    EXPECT_EQ(notices[0].caption, LoadedText(IDS_CAPTION_NOTICE));
    EXPECT_EQ(notices[0].registryValue, "{5A0C-REMIND}");
    EXPECT_EQ(notices[0].defaultResult, IDOK);
    EXPECT_EQ(notices[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(notices[0].owner, page_.m_hWnd);

    // The next visit of the page: no second reminder.
    page_.DestroyWindow();
    Open(page_);
    EXPECT_EQ(Notices().size(), 1u);

    // A run where one model's media were written: none.
    CDlgPageTop another(&frame_);
    AddModel(app_, files_, "Written", 1);
    Open(another);
    EXPECT_EQ(another.m_noticeShown, 0);
    EXPECT_EQ(Notices().size(), 1u);
    another.DestroyWindow();

    // No name to remember the answer under: nothing is shown.
    app_.m_infoFile.SetValue("DialogGUID", "");
    EXPECT_EQ(page_.OnShowModelNotice(), 0);
    EXPECT_EQ(Notices().size(), 1u);
}

class StartPageKeysTest : public StartPageTest {
protected:
    // The key as the modal loop offers it: to the page, for the window with the focus.
    BOOL Key(WPARAM key, bool ctrlAlt = false) {
        BYTE keys[256] = {};
        if (ctrlAlt)
            keys[VK_CONTROL] = keys[VK_MENU] = 0x80;
        SetKeyboardState(keys);
        MSG msg = {};
        msg.hwnd = GetFocus();
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        msg.lParam = 1 | (ctrlAlt ? (1 << 29) : 0);
        const BOOL taken = page_.PreTranslateMessage(&msg);
        std::memset(keys, 0, sizeof keys);
        SetKeyboardState(keys);
        return taken;
    }
    HWND Item(int id) { return GetDlgItem(page_.m_hWnd, id); }
    DisplayFocusLock lock_;
};

TEST_F(StartPageKeysTest, ArrowsMoveAmongTheImageButtonsAndTabCountsAllSix) {
    Open(page_);
    EXPECT_EQ(page_.m_focusPosition, 1);
    EXPECT_EQ(GetFocus(), Item(IDC_TOP_EDIT_MEDIA_LIST));
    EXPECT_FALSE(IsWindowVisible(Item(IDC_TOP_PLACE_EDIT_MEDIA_LIST)));
    EXPECT_TRUE(IsWindowVisible(Item(IDC_TOP_EDIT_MEDIA_LIST)));

    const int order[4] = {IDC_TOP_EDIT_MEDIA_LIST, IDC_TOP_USER_MEDIA, IDC_TOP_WEB_PAGE,
                          IDC_TOP_MODEL_WEB_PAGE};
    for (int position = 2; position <= 4; ++position) {
        EXPECT_TRUE(Key(VK_DOWN));
        EXPECT_EQ(page_.m_focusPosition, position);
        EXPECT_EQ(GetFocus(), Item(order[position - 1]));
    }
    EXPECT_TRUE(Key(VK_DOWN)) << "swallowed at the last image button";
    EXPECT_EQ(page_.m_focusPosition, 4);
    EXPECT_TRUE(Key(VK_UP));
    EXPECT_EQ(page_.m_focusPosition, 3);
    EXPECT_EQ(GetFocus(), Item(IDC_TOP_WEB_PAGE));

    // Tab counts on and goes on to the dialog, which moves the focus along the same order.
    Key(VK_TAB);
    EXPECT_EQ(page_.m_focusPosition, 4);
    Key(VK_TAB);
    EXPECT_EQ(page_.m_focusPosition, 5);
    Key(VK_TAB);
    EXPECT_EQ(page_.m_focusPosition, 6);
    // On Cancel: Up and Down are swallowed and change nothing.
    const HWND focus = GetFocus();
    EXPECT_TRUE(Key(VK_DOWN));
    EXPECT_TRUE(Key(VK_UP));
    EXPECT_EQ(page_.m_focusPosition, 6);
    EXPECT_EQ(GetFocus(), focus);
    Key(VK_TAB);
    EXPECT_EQ(page_.m_focusPosition, 1);

    // A press of the mouse inside a button (not on its edge) takes its position.
    RECT user;
    GetWindowRect(Item(IDC_TOP_USER_MEDIA), &user);
    MSG press = {};
    press.hwnd = Item(IDC_TOP_USER_MEDIA);
    press.message = WM_LBUTTONDOWN;
    press.pt = {user.left, user.top + 2};
    page_.PreTranslateMessage(&press);
    EXPECT_EQ(page_.m_focusPosition, 1);
    press.pt = {user.left + 2, user.top + 2};
    EXPECT_FALSE(page_.PreTranslateMessage(&press));
    EXPECT_EQ(page_.m_focusPosition, 2);
}

TEST_F(StartPageKeysTest, CtrlAltPNeedsAVendorRangeAndCtrlAltGClearsTheFirmwareCheck) {
    Open(page_);
    ParamMap& params = *app_.GetParamMap();
    Key('P', true);
    EXPECT_EQ(params.GetParam(kParamSpecialMode), nullptr);
    EXPECT_EQ(ControlText(page_.m_hWnd, IDC_TOP_VENDOR_MARK), "");
    // P alone, without Ctrl and Alt, is no command.
    params.SetParamInt("VENDOR_ID_LOWER1", 0x8000);
    params.SetParamInt("VENDOR_ID_UPPER1", 0x80FF);
    Key('P');
    EXPECT_FALSE(params.IsVendorMode());
    Key('P', true);
    EXPECT_TRUE(params.IsVendorMode());
    EXPECT_EQ(ControlText(page_.m_hWnd, IDC_TOP_VENDOR_MARK), LoadedText(IDS_TOP_VENDOR_MODE));
    // Vendor mode stays: the next visit shows the mark at once.
    page_.DestroyWindow();
    Open(page_);
    EXPECT_EQ(ControlText(page_.m_hWnd, IDC_TOP_VENDOR_MARK), LoadedText(IDS_TOP_VENDOR_MODE));

    EXPECT_EQ(app_.GetPrinter()->GetFirmwareCheck(), 1);
    Key('G', true);
    EXPECT_EQ(app_.GetPrinter()->GetFirmwareCheck(), 0);
}

TEST_F(StartPageTest, TheOperationButtonsSetTheModeAndGoToThePrinterSelection) {
    Open(page_);
    ParamMap& params = *app_.GetParamMap();
    Click(page_, IDC_TOP_USER_MEDIA);
    ASSERT_NE(params.GetParam(kParamOperationMode), nullptr);
    EXPECT_EQ(*static_cast<int*>(params.GetParam(kParamOperationMode)), 0);
    EXPECT_EQ(page_.m_focusPosition, 2);
    Click(page_, IDC_TOP_EDIT_MEDIA_LIST);
    EXPECT_EQ(*static_cast<int*>(params.GetParam(kParamOperationMode)), 1);
    EXPECT_EQ(page_.m_focusPosition, 1);
    EXPECT_EQ(frame_.pagesGoneTo, (std::vector<int>{140, 140}));
}

TEST_F(StartPageTest, Screenshot) {
    DisplayFocusLock lock;
    Open(page_);
    frame_.UpdateWindow();
    PumpMessages(frame_.m_hWnd);
    EXPECT_TRUE(
        SaveWindowScreenshot(frame_.m_hWnd, std::string(VLR_TEST_RES_DIR) + "StartPage.bmp"));
}

} // namespace
