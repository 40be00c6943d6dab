/*
 * Fills three combos from the choice tables, selects the texts the user medium holds, and writes
 * the chosen texts back before a test print or the move to the next page. The user medium is the
 * state these steps share; the combos are only a working copy of it. Filling must come before
 * selecting, since a text can be selected only once it is in the list. Next leaves the choice of
 * the following page to UpdateInkLevelFromClip. Without a user medium the combos stay unfilled and
 * the page's own commands are not handled.
 */
#include "ui/pages/DlgPageSetInkQuantity.h"

#include "ui/pages/ChoiceCombo.h"

#include "ui/operations/InkTestPrint.h"
#include "ui/operations/OperationSupport.h"
#include "ui/operations/UserMediaOperations.h"
#include "ui/WizardCaption.h"
#include "ui/WizardFrame.h"

#include "app/ErrorMessage.h"
#include "app/InfoUserMedia.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "base/DialogUtil.h"
#include "resources/ResourceIds.h"

#include <climits>

namespace {

constexpr uint32_t kBaseMediumManualFeed = 99;
// Base medium 99 takes the three highest head heights only.
constexpr int kManualFeedHeadHeights = 3;
// The one value of calibrationByte4938 for which Next warns about a changed ink level.
constexpr uint8_t kCalibrationDone = 2;
constexpr int kHelpTopicInkQuantity = 1;

// The automatic form of a setting (the automatic text with a row's text in parentheses)
// stands in the place of the plain automatic choice.
void PutAutomaticForm(CComboBox& combo, const CString& stored) {
    // An opening parenthesis marks the automatic form; a text without one leaves the list as
    // filled. Item 0 is deleted and the new text inserted at 0, so the other rows keep their
    // positions.
    if (stored.Find('(') < 0 || combo.GetCount() == 0)
        return;
    combo.DeleteString(0);
    combo.InsertString(0, stored);
}

// The stored text, else the fallback's text (an id, 0 for none), else the first item.
void SelectStored(CComboBox& combo, const CString& stored, UINT fallback) {
    if (!SelectChoiceText(combo, stored) && fallback)
        SelectChoiceText(combo, LoadText(fallback));
}

// The first row whose entryValue equals the value gives the text id. A missing table or an
// unmatched value gives 0, which SelectStored takes as no fallback.
UINT RowTextOf(int type, int32_t value) {
    int rows = 0;
    const ChoiceRow* table = GetChoiceTable(type, rows);
    for (int i = 0; table && i < rows; ++i)
        if (table[i].entryValue == value)
            return table[i].stringId;
    return 0;
}

} // namespace

// The signed byte widens with its sign, so 127 is compared as 127 and a byte of 0xFF as -1.
UINT HeadHeightTextOf(int8_t headHeight) {
    // Stored as a byte: the automatic row's 127 is the byte's largest value.
    return RowTextOf(kChoiceHeadHeight, headHeight);
}

UINT AdsorptionTextOf(int8_t adsorptionPower) {
    return RowTextOf(kChoiceAdsorptionPower, adsorptionPower);
}

CDlgPageSetInkQuantity::CDlgPageSetInkQuantity(CWizardFrame* frame)
    : CUserMediaPage(IDD_PAGE_INK_QUANTITY, frame) {}

void CDlgPageSetInkQuantity::DoDataExchange(CDataExchange* dx) {
    CUserMediaPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PAGE_TITLE, m_title);
    // The bitmap id is set before the control is attached, so it is already there when the banner
    // gets its window.
    m_banner.m_bitmapId = IDB_BANNER;
    DDX_Control(dx, IDC_PAGE_BANNER, m_banner);
    DDX_Control(dx, IDC_INK_LEVEL, m_inkLevel);
    DDX_Control(dx, IDC_INK_HEAD_HEIGHT, m_headHeight);
    DDX_Control(dx, IDC_INK_ADSORPTION, m_adsorption);
}

BOOL CDlgPageSetInkQuantity::OnInitDialog() {
    CUserMediaPage::OnInitDialog(); // caption 276 and the banner
    if (!UserMedium())
        return TRUE;
    m_title.SetWindowText(LoadText(IDS_INK_TITLE));
    FocusDlgItem(this, IDC_INK_NEXT);
    FillChoiceCombos();
    UpdateButtons();
    // Comes after FillChoiceCombos, because the texts are looked up among the items just filled
    // in.
    SelectCurrentChoices();
    return TRUE;
}

// Runs when the page opens and again after a test print, each time from the current user medium.
void CDlgPageSetInkQuantity::FillChoiceCombos() {
    const CInfoUserMedia& user = *UserMedium();
    FillChoiceCombo(m_inkLevel, kChoiceInkLevel);
    // For base medium 99 at most three rows are taken; INT_MAX puts no limit on the others.
    FillChoiceCombo(m_headHeight, kChoiceHeadHeight,
                    user.baseMedia.mediaId == kBaseMediumManualFeed ? kManualFeedHeadHeights
                                                                    : INT_MAX);
    FillChoiceCombo(m_adsorption, kChoiceAdsorptionPower);
    // Must follow the fill, since it replaces item 0 of the filled list.
    PutAutomaticForm(m_headHeight, user.headHeightText);
    PutAutomaticForm(m_adsorption, user.adsorptionText);
}

void CDlgPageSetInkQuantity::UpdateButtons() {
    // A base medium without a clip record has the ink level and the test print disabled; head
    // height and adsorption stay open to choice.
    const bool clip = !UserMedium()->baseMedia.noClipRecord;
    for (int id : {IDC_INK_LEVEL, IDC_INK_PRINT, IDC_INK_LEVEL_LABEL, IDC_INK_LEVEL_NOTE})
        EnableDlgItem(this, id, clip);
}

void CDlgPageSetInkQuantity::SelectCurrentChoices() {
    const CInfoUserMedia& user = *UserMedium();
    const MitParams& base = user.baseMedia.mitParams;
    // Ink level has no fallback from the base medium, hence the 0. The two settings below fall
    // back to the base medium's byte: a head height of 127 there selects the row whose entryValue
    // is 127.
    SelectStored(m_inkLevel, user.inkLevelText, 0);
    SelectStored(m_headHeight, user.headHeightText,
                 HeadHeightTextOf(static_cast<int8_t>(base.headHeight)));
    SelectStored(m_adsorption, user.adsorptionText,
                 AdsorptionTextOf(static_cast<int8_t>(base.suction)));
}

void CDlgPageSetInkQuantity::SaveChoices() {
    CInfoUserMedia& user = *UserMedium();
    StoreSelectedChoice(m_inkLevel, user.inkLevelText);
    StoreSelectedChoice(m_headHeight, user.headHeightText);
    StoreSelectedChoice(m_adsorption, user.adsorptionText);
}

void CDlgPageSetInkQuantity::OnHeadHeightChanged() {
    // The text goes into a local string, so looking at the choice does not change the user medium;
    // only SaveChoices does. The notice leaves the selection as it is.
    CString text;
    StoreSelectedChoice(m_headHeight, text);
    if (text.CompareNoCase(LoadText(IDS_HEAD_HEIGHT_0)) == 0)
        Notice(LoadText(IDS_HEAD_HEIGHT_LOWEST_NOTE));
}

void CDlgPageSetInkQuantity::OnBnClickedTestPrint() {
    // Stored before the run, so the user medium already holds the operator's choices while it
    // prints. They stay stored even if the run fails or is cancelled.
    SaveChoices();
    int level = -1;
    if (RunInkTestPrint(&level) != 0)
        return;
    FillChoiceCombos();
    SelectCurrentChoices();
    // The level is still -1 when the run reported none; the selection made from the stored text
    // then stands.
    if (level < 0)
        return;
    // The level is matched with the item data, not with the position: if item 2 carries 5, a level
    // of 5 selects item 2. The new selection reaches the user medium only with the next
    // SaveChoices.
    for (int i = 0; i < m_inkLevel.GetCount(); ++i)
        if (static_cast<int>(m_inkLevel.GetItemData(i)) == level)
            m_inkLevel.SetCurSel(i);
}

void CDlgPageSetInkQuantity::OnBnClickedNext() {
    // Must come first: the GetInkLevel comparison below is meant for the choice just made.
    SaveChoices();
    CVelloraApp& app = App();
    const CInfoUserMedia& user = *app.GetUserMedia();
    const c_printer_model* model = app.FindPrinterModel(nullptr);
    const bool calibrationOffered =
        model && model->GetInfo().GetValue("CalibTargetButton").str() == "1";
    // Example: an edited medium with ink level 3 and calibration byte 2 is now given level 4, so
    // the operator is warned. The warning does not stop the move to the next page.
    if (user.editedMedia && calibrationOffered &&
        user.GetInkLevel() != static_cast<int>(user.editedMedia->mitParams.inkLevel) &&
        user.editedMedia->mitParams.calibrationByte4938 == kCalibrationDone)
        Warning(LoadText(IDS_CALIBRATION_NO_LONGER_FITS));
    int next = 0;
    // On 0 the page to show is in next. A cancel keeps this page without a message, and any other
    // result is shown as an error.
    const int result = UpdateInkLevelFromClip(&next);
    if (result == 0) {
        if (Frame())
            Frame()->GoToPage(next);
    } else if (result != kResultCancelled) {
        ShowErrorMessage(MainWindow(), result, IDS_CAPTION_WARNING, MB_OK | MB_ICONWARNING,
                         app.m_uiLanguage);
    }
}

BOOL CDlgPageSetInkQuantity::OnCommand(WPARAM wParam, LPARAM lParam) {
    // This check lets the handlers below dereference UserMedium() without testing it again.
    if (!UserMedium())
        return CUserMediaPage::OnCommand(wParam, lParam);
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_INK_NEXT:
            OnBnClickedNext();
            return TRUE;
        case IDC_INK_PRINT:
            OnBnClickedTestPrint();
            return TRUE;
        case IDC_INK_HELP:
            OpenHelpPage(AfxGetMainWnd(), kHelpTopicInkQuantity);
            return TRUE;
        default:
            break;
        }
    }
    if (id == IDC_INK_HEAD_HEIGHT && code == CBN_SELCHANGE) {
        OnHeadHeightChanged();
        return TRUE;
    }
    return CUserMediaPage::OnCommand(wParam, lParam);
}
