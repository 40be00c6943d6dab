/*
 * Collects the choices for a test print: the image, the patterns, the print mode and the
 * resolution with its quality. The modes offered come from the clip copy of the user medium's base
 * medium, and the chosen mode decides which resolutions are listed, so the mode combo is filled
 * before the resolution combo. The combos hold nothing but texts, from which mode, quality and
 * resolution are worked out again when the settings are collected. Start checks an own image,
 * collects the settings, shows the paper needed and ends the dialog with OK if the operator
 * agrees.
 */
#include "ui/dialogs/DlgPrintPrepareInk.h"

#include "ui/dialogs/BaseClipCopy.h"
#include "ui/WizardCaption.h"

#include "app/TestPrintLayout.h"

#include "base/CodeTables.h"
#include "base/DialogUtil.h"
#include "base/FileUtil.h"
#include "base/PathUtil.h"
#include "base/ProgramFolders.h"
#include "base/ResourceText.h"
#include "mediadata/clip/ClipManager.h"
#include "mediadata/clip/ClipUtil.h"
#include "resources/ResourceIds.h"

#include "classlib/CFileDialog.h"

namespace {

// The pattern boxes, pattern bit 0x01 first.
const int kPatternIds[6] = {IDC_PATTERN_BIT0, IDC_PATTERN_BIT1, IDC_PATTERN_BIT2,
                            IDC_PATTERN_BIT3, IDC_PATTERN_BIT4, IDC_PATTERN_BIT5};

constexpr uint32_t kFlagSpeedPlus = 0x400000;
constexpr int kHelpTopicTestPrint = 1;

// The text of the medium's level code in the title.
UINT LevelCodeTextId(uint8_t code) {
    switch (code) {
    case 2:
        return IDS_INK_LEVEL_5;
    case 4:
        return IDS_INK_LEVEL_4;
    case 16:
        return IDS_INK_LEVEL_2;
    case 32:
        return IDS_INK_LEVEL_1;
    default:
        return IDS_CHOICE_STANDARD;
    }
}

// A folder of that name does not count, nor does a path whose attributes cannot be read.
bool IsFile(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The text stays empty when nothing is selected.
CString SelectedText(const CComboBox& combo) {
    CString text;
    const int selected = combo.GetCurSel();
    if (selected >= 0)
        combo.GetLBText(selected, text);
    return text;
}

CInfoUserMedia* UserMedia() {
    CVelloraApp* app = GetVelloraApp();
    return app ? app->GetUserMedia() : nullptr;
}

} // namespace

CDlgPrintPrepareInk::CDlgPrintPrepareInk(CWnd* parent) : CDialog(IDD_PRINT_PREPARE_INK, parent) {}

BOOL CDlgPrintPrepareInk::OnInitDialog() {
    CDialog::OnInitDialog();
    // Over the window it is modal to, not where the template or the screen puts it.
    CenterWindow();
    // The combos are attached before InitTexts, which fills them through these members.
    modes_.SubclassDlgItem(IDC_PRINT_MODE, this);
    resolutions_.SubclassDlgItem(IDC_PRINT_RESOLUTION, this);
    SetDlgItemText(IDC_PREPARE_FIXED_TEXT, LoadText(IDS_PREPARE_FIXED));
    InitTexts();
    UpdateOkButton();
    return TRUE;
}

void CDlgPrintPrepareInk::InitTexts() {
    CheckDlgButton(IDC_STANDARD_IMAGE, BST_CHECKED);
    CheckDlgButton(IDC_OWN_IMAGE, BST_UNCHECKED);
    imageChoice_ = kImageChoiceStandard;
    CString title;
    title.Format(LoadText(IDS_PREPARE_TITLE),
                 (mediaName_ + " " + LoadText(LevelCodeTextId(levelCode_))).GetString());
    SetDlgItemText(IDC_PREPARE_TITLE, title);
    for (int id : kPatternIds)
        CheckDlgButton(id, BST_CHECKED);
    // This order is needed: FillResolutionCombo reads the print mode that FillPrintModeCombo
    // selects.
    FillPrintModeCombo();
    FillResolutionCombo();
}

// Without an application, a user medium or a clip copy the combo stays empty.
void CDlgPrintPrepareInk::FillPrintModeCombo() {
    modes_.ResetContent();
    CVelloraApp* app = GetVelloraApp();
    CInfoUserMedia* user = UserMedia();
    if (!app || !user)
        return;
    CBaseClipCopy copy(*app);
    if (!copy.IsCopied())
        return;
    const uint16_t id = static_cast<uint16_t>(user->baseMedia.clipMediaId);
    const uint32_t offered = CClipUtil::GetPriorityMask(copy.Path(), id);
    uint32_t flags = 0;
    CCLIPManager clip(copy.Path(), CCLIPManager::kClipFile);
    // If the flags cannot be read they count as none set, and the speed mode gets its plain name.
    if (clip.GetMediaFlags(id, &flags) != 1)
        flags = 0;
    // Goes from bit 4 down to bit 1, which sets the order of the items. A mode is listed if its
    // bit is in the mask and IsPriorityOffered agrees: with a mask of 5 the quality and the normal
    // mode are candidates, and speed is skipped.
    for (uint32_t bit : {4u, 2u, 1u}) {
        if (!(offered & bit) || !CClipUtil::IsPriorityOffered(copy.Path(), bit, id))
            continue;
        UINT text = IDS_PRIORITY_NORMAL;
        if (bit == 4)
            text = IDS_PRIORITY_QUALITY;
        else if (bit == 2)
            text = flags & kFlagSpeedPlus ? IDS_PRIORITY_SPEED_PLUS : IDS_PRIORITY_SPEED;
        // Only the text is kept. FillResolutionCombo and StorePrintMode turn it back into a bit
        // through GetPriorityIdByText, so a text used here must be one that function recognises.
        modes_.AddString(LoadText(text));
    }
    modes_.SetCurSel(0);
}

// Runs when the dialog opens and again at every change of the print mode, as the mode decides
// which qualities and resolutions exist.
void CDlgPrintPrepareInk::FillResolutionCombo() {
    // The selection has to be read before ResetContent removes it. On the first run nothing is
    // selected and chosenResolution_ stays as it is.
    if (resolutions_.GetCurSel() >= 0)
        chosenResolution_ = SelectedText(resolutions_);
    resolutions_.ResetContent();
    priorityBit_ = static_cast<uint32_t>(GetPriorityBit(GetPriorityIdByText(SelectedText(modes_))));
    CVelloraApp* app = GetVelloraApp();
    CInfoUserMedia* user = UserMedia();
    if (!app || !user)
        return;
    CBaseClipCopy copy(*app);
    if (!copy.IsCopied())
        return;
    // AddResolutionItems reads the path, the medium and the priority bit from the members, so they
    // are set before the loop.
    clipPath_ = copy.Path();
    clipMediaId_ = static_cast<uint16_t>(user->baseMedia.clipMediaId);
    int shifted = 0;
    const uint16_t qualities =
        CClipUtil::GetQualityMask(clipPath_, clipMediaId_, priorityBit_, &shifted);
    // QualityName depends on this flag, so it is set before the first name is asked for, and it
    // stays set so that StoreQuality later compares with the same names.
    otherQualityNames_ = shifted;
    for (uint16_t bit : {uint16_t{4}, uint16_t{2}, uint16_t{1}})
        if (qualities & bit)
            AddResolutionItems(QualityName(bit), bit);
    // Emptied while the copy object still exists, so that no later call works with the path of a
    // copy that is gone.
    clipPath_.Empty();

    // The resolution chosen before, else the standard quality, else the first.
    const int count = resolutions_.GetCount();
    // An earlier choice must match the whole text, while the standard quality need only occur in
    // it, since an item is a quality name followed by a resolution. With the shifted names this
    // text belongs to bit 1 and not to bit 2.
    const CString standard = LoadText(IDS_QUALITY_NAME_2);
    int chosen = -1, withStandard = -1;
    for (int i = 0; i < count; ++i) {
        CString text;
        resolutions_.GetLBText(i, text);
        if (chosen < 0 && !chosenResolution_.IsEmpty() && text == chosenResolution_)
            chosen = i;
        if (withStandard < 0 && !standard.IsEmpty() && text.Find(standard) >= 0)
            withStandard = i;
    }
    resolutions_.SetCurSel(chosen >= 0 ? chosen : withStandard >= 0 ? withStandard : 0);
}

void CDlgPrintPrepareInk::AddResolutionItems(const char* qualityName, uint16_t qualityBit) {
    const uint16_t groups =
        CClipUtil::GetLevelMask(clipPath_, clipMediaId_, priorityBit_, qualityBit);
    // Highest level first: a mask of 10 adds the items for levels 8 and 2, in that order.
    for (uint16_t level : {uint16_t{8}, uint16_t{4}, uint16_t{2}, uint16_t{1}}) {
        if (!(groups & level))
            continue;
        CString resolution;
        resolution.Format(LoadText(IDS_RESOLUTION_ITEM),
                          static_cast<int>(CClipUtil::GetResolutionDpi(
                              clipPath_, clipMediaId_, priorityBit_, qualityBit, level)));
        // StoreQuality and StoreResolution search this text for the name and the number, so both
        // must stay in it in a form they can find.
        resolutions_.AddString(CString(qualityName) + resolution);
    }
}

CString CDlgPrintPrepareInk::QualityName(uint16_t qualityBit) const {
    // Some print modes call their qualities by the next higher names.
    switch (qualityBit) {
    case 4:
        return LoadText(otherQualityNames_ ? IDS_QUALITY_NAME_4 : IDS_QUALITY_NAME_3);
    case 2:
        return LoadText(otherQualityNames_ ? IDS_QUALITY_NAME_3 : IDS_QUALITY_NAME_2);
    default:
        return LoadText(otherQualityNames_ ? IDS_QUALITY_NAME_2 : IDS_QUALITY_NAME_1);
    }
}

void CDlgPrintPrepareInk::UpdateOkButton() {
    const bool own = IsDlgButtonChecked(IDC_OWN_IMAGE) == BST_CHECKED;
    EnableDlgItem(this, IDC_IMAGE_PATH, own);
    EnableDlgItem(this, IDC_BROWSE_IMAGE, own);
    bool pattern = false;
    // One checked pattern is enough.
    for (int id : kPatternIds)
        pattern = pattern || IsDlgButtonChecked(id) == BST_CHECKED;
    CString path;
    GetDlgItemText(IDC_IMAGE_PATH, path);
    const bool standard = IsDlgButtonChecked(IDC_STANDARD_IMAGE) == BST_CHECKED;
    // A path need only be non-empty here; whether the file exists is checked when Start runs.
    EnableDlgItem(this, IDC_PREPARE_START, pattern && (standard || !path.IsEmpty()));
}

// Reads the controls into the members afresh each time, so it can run again after the operator has
// declined the paper notice.
void CDlgPrintPrepareInk::CollectPrepareSettings() {
    if (IsDlgButtonChecked(IDC_OWN_IMAGE) == BST_CHECKED)
        imageChoice_ = kImageChoiceOwn;
    else if (IsDlgButtonChecked(IDC_STANDARD_IMAGE) == BST_CHECKED)
        imageChoice_ = kImageChoiceStandard;
    else
        imageChoice_ = kImageChoiceNone;
    if (imageChoice_ == kImageChoiceOwn)
        GetDlgItemText(IDC_IMAGE_PATH, imagePath_);
    // Box i sets bit i: the first and the third box give 0x05, all six give 0x3F.
    patternFlags_ = 0;
    for (int i = 0; i < 6; ++i)
        if (IsDlgButtonChecked(kPatternIds[i]) == BST_CHECKED)
            patternFlags_ |= static_cast<uint8_t>(1 << i);
    StorePrintMode();
    StoreQuality();
    StoreResolution();
    // The standard image replaces whatever path an earlier run may have stored, so imagePath_
    // names the image to print in both cases.
    if (imageChoice_ == kImageChoiceStandard)
        imagePath_ = GetProgramPath(kPathDefaultImage);
}

void CDlgPrintPrepareInk::StorePrintMode() {
    printMode_ = GetPriorityBit(GetPriorityIdByText(SelectedText(modes_)));
}

void CDlgPrintPrepareInk::StoreQuality() {
    const CString text = SelectedText(resolutions_);
    quality_ = 0;
    // Tested from the lowest name up; the last name found wins.
    for (uint16_t bit : {uint16_t{1}, uint16_t{2}, uint16_t{4}}) {
        const CString name = QualityName(bit);
        if (!name.IsEmpty() && text.Find(name) >= 0)
            quality_ = bit;
    }
}

void CDlgPrintPrepareInk::StoreResolution() {
    const CString text = SelectedText(resolutions_);
    resolution_ = 0;
    // None of these numbers occurs inside another, so 1200 is not mistaken for one of the others.
    // A text with none of them leaves the resolution at 0.
    for (int dpi : {150, 300, 600, 1200}) {
        CString number;
        number.Format("%d", dpi);
        if (text.Find(number) >= 0) {
            resolution_ = dpi;
            return;
        }
    }
}

void CDlgPrintPrepareInk::Browse() {
    // The filter is a description and its patterns, parted by "|" and closed by "||".
    const CString filter = LoadText(IDS_TIFF_FILTER) + " (*.tif, *.tiff)|*.tif; *.tiff||";
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, filter, this);
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    // Checked before the path is shown, so an unusable image leaves the path field as it was.
    if (CheckTestPrintImage(path) != kTestPrintImageUsable) {
        MessageBox(LoadText(IDS_IMAGE_NOT_USABLE), LoadText(IDS_CAPTION_WARNING),
                   MB_OK | MB_ICONWARNING);
        return;
    }
    SetDlgItemText(IDC_IMAGE_PATH, path);
    UpdateOkButton();
}

void CDlgPrintPrepareInk::Start() {
    if (IsDlgButtonChecked(IDC_OWN_IMAGE) == BST_CHECKED) {
        CString path;
        GetDlgItemText(IDC_IMAGE_PATH, path);
        // The path can also be typed, and a file chosen earlier may be gone by now, so it is
        // looked up again before anything is collected.
        if (!IsFile(path) || !FolderExists(GetFolderPart(path))) {
            MessageBox(LoadText(IDS_IMAGE_NOT_FOUND), LoadText(IDS_CAPTION_WARNING),
                       MB_OK | MB_ICONWARNING);
            return;
        }
    }
    // Must come before the layout, which is worked out from imagePath_, patternFlags_ and
    // imageChoice_.
    CollectPrepareSettings();
    int patterns = 0;
    // Counts the set bits: 0x05 gives 2 patterns.
    for (int i = 0; i < 6; ++i)
        patterns += (patternFlags_ >> i) & 1;
    const CInfoUserMedia* user = UserMedia();
    const bool roll = user && user->paperSource == kPaperSourceRollPaper;
    const TestPrintLayout layout =
        ComputeTestPrintLayout(imagePath_, patterns, imageChoice_ == kImageChoiceOwn, roll);
    CString text;
    // The arguments must match the placeholders of the resource text in order and type, as Format
    // cannot check them. The count after the lengths is 1 on roll paper and otherwise one per
    // pattern: three patterns give 1 or 3.
    text.Format(LoadText(IDS_PAPER_NEEDED), patterns, layout.widthMm, layout.widthInches,
                layout.lengthMm, layout.lengthInches, roll ? 1 : patterns, layout.totalMetres,
                layout.totalInches);
    // The dialog takes no input while the question is open. It is enabled again whatever the
    // answer, because Cancel returns to it.
    EnableWindow(FALSE);
    const int answer =
        MessageBox(text, LoadText(IDS_CAPTION_NOTICE), MB_OKCANCEL | MB_ICONINFORMATION);
    EnableWindow(TRUE);
    if (answer == IDOK)
        EndDialog(IDOK);
}

void CDlgPrintPrepareInk::OnOK() {
    // Enter starts, as the start button does: the choices are collected first.
    Start();
}

void CDlgPrintPrepareInk::ShowHelp() {
    OpenHelpPage(this, kHelpTopicTestPrint);
}

BOOL CDlgPrintPrepareInk::OnCommand(WPARAM wParam, LPARAM lParam) {
    using Handler = void (CDlgPrintPrepareInk::*)();
    struct Command {
        int id;
        UINT code;
        Handler handle;
    };
    // One row for each control with the notification it reacts to; a new control needs a row here
    // to reach its handler.
    static const Command kCommands[] = {
        {IDC_PATTERN_BIT0, BN_CLICKED, &CDlgPrintPrepareInk::UpdateOkButton},
        {IDC_PATTERN_BIT1, BN_CLICKED, &CDlgPrintPrepareInk::UpdateOkButton},
        {IDC_PATTERN_BIT2, BN_CLICKED, &CDlgPrintPrepareInk::UpdateOkButton},
        {IDC_PATTERN_BIT3, BN_CLICKED, &CDlgPrintPrepareInk::UpdateOkButton},
        {IDC_PATTERN_BIT4, BN_CLICKED, &CDlgPrintPrepareInk::UpdateOkButton},
        {IDC_PATTERN_BIT5, BN_CLICKED, &CDlgPrintPrepareInk::UpdateOkButton},
        {IDC_STANDARD_IMAGE, BN_CLICKED, &CDlgPrintPrepareInk::UpdateOkButton},
        {IDC_OWN_IMAGE, BN_CLICKED, &CDlgPrintPrepareInk::UpdateOkButton},
        {IDC_IMAGE_PATH, EN_CHANGE, &CDlgPrintPrepareInk::UpdateOkButton},
        {IDC_PRINT_MODE, CBN_SELCHANGE, &CDlgPrintPrepareInk::FillResolutionCombo},
        {IDC_BROWSE_IMAGE, BN_CLICKED, &CDlgPrintPrepareInk::Browse},
        {IDC_PREPARE_START, BN_CLICKED, &CDlgPrintPrepareInk::Start},
        {IDC_PREPARE_CANCEL, BN_CLICKED, &CDlgPrintPrepareInk::OnCancel},
        {IDC_PREPARE_HELP, BN_CLICKED, &CDlgPrintPrepareInk::ShowHelp},
    };
    const int id = LOWORD(wParam);
    bool known = false;
    for (const Command& command : kCommands) {
        if (command.id != id)
            continue;
        // An id in the table counts as handled even when the notification is a different one, so a
        // focus change in the path field, for example, does not go on to CDialog::OnCommand.
        known = true;
        if (command.code == HIWORD(wParam))
            (this->*command.handle)();
    }
    return known ? TRUE : CDialog::OnCommand(wParam, lParam);
}
