/*
 * Asks for a paper's weight or thickness, checks it and keeps it in m_query for GetMediaInfo. The
 * radio buttons choose which value ValidateInput judges, and the unit combo chooses the row of
 * ThicknessUnitTable that gives the range and the conversion to micrometres. OK runs ValidateInput
 * and, if it passes, StoreInput; a refused value brings a warning and leaves the dialog open. The
 * UI language decides the order of the units, the separator shown in the range and the separators
 * accepted in a typed thickness.
 */
#include "ui/dialogs/DlgInputMediaInfo.h"

#include "app/VelloraApp.h"
#include "base/DialogUtil.h"
#include "resources/ResourceIds.h"

#include "classlib/Seams.h"

#include <cmath>
#include <string>

const ThicknessUnit ThicknessUnitTable[3] = {
    {IDS_UNIT_MICROMETRE, 1.0, true, 70.0, 800.0},
    {IDS_UNIT_MIL, 25.4, false, 2.76, 31.5},
    {IDS_UNIT_MILLIMETRE, 1000.0, false, 0.07, 0.8},
};

namespace {

const ThicknessUnit& Micrometres() {
    return ThicknessUnitTable[0];
}
const ThicknessUnit& Mils() {
    return ThicknessUnitTable[1];
}
const ThicknessUnit& Millimetres() {
    return ThicknessUnitTable[2];
}

CString Text(unsigned id) {
    CString text;
    text.LoadString(id);
    return text;
}

// Converts from the ANSI code page so that a multibyte character is judged as a whole and not byte
// by byte.
std::wstring Wide(const char* text) {
    if (!text || !*text)
        return std::wstring();
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0)
        return std::wstring(1, L'?'); // never a digit, so the text is refused
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
    // With -1 as the source length the count includes the terminating null, which is dropped here.
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

// A checked text of digits and at most one "." as a number; a long run of digits stays a
// large number and never wraps.
double DecimalValue(const std::string& text) {
    // A scale of 0 means that no point was seen yet. For "2.76" the value goes 2, then 2 + 7 *
    // 0.1, then 2.7 + 6 * 0.01.
    double value = 0;
    double scale = 0;
    for (char c : text) {
        if (c == '.') {
            scale = 1;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        if (scale == 0) {
            value = value * 10 + (c - '0');
        } else {
            scale /= 10;
            value += (c - '0') * scale;
        }
    }
    return value;
}

// The micrometres a value of the unit stands for. The small allowance keeps a value that is
// exact in decimal (0.07 mm) from losing a micrometre to binary rounding.
int ToMicrometres(const ThicknessUnit& unit, double value) {
    if (unit.integerPart)
        value = std::floor(value);
    return static_cast<int>(std::floor(value * unit.micrometresPerUnit + 1e-9));
}

// Units are told apart by address, so the argument must be a row of the table and not a copy.
// Millimetres are judged after conversion to whole micrometres: 0.0699 becomes 69 and fails,
// 0.8009 becomes 800 and passes.
bool InRange(const ThicknessUnit& unit, double value) {
    if (&unit == &Millimetres()) {
        const int micrometres = ToMicrometres(unit, value);
        return micrometres >= 70 && micrometres <= 800;
    }
    // Cut down as ToMicrometres does it, so 800.9 micrometres counts as 800 and passes.
    if (unit.integerPart)
        value = std::floor(value);
    // The bounds are the texts the range label shows, so a value typed as shown passes.
    return value >= unit.minimum - 1e-9 && value <= unit.maximum + 1e-9;
}

} // namespace

const ThicknessUnit& ThicknessUnitNamed(const char* text) {
    if (Text(IDS_UNIT_MICROMETRE).CompareNoCase(text) == 0)
        return Micrometres();
    if (Text(IDS_UNIT_MIL).CompareNoCase(text) == 0)
        return Mils();
    return Millimetres();
}

// The range label and IsDecimal both go by this answer, so the format shown is also one that may
// be typed.
bool UsesDecimalComma(int uiLanguage) {
    switch (uiLanguage) {
    case 3:
    case 4:
    case 5:
    case 6:
    case 9:
        return true;
    default:
        return false;
    }
}

CDlgInputMediaInfo::CDlgInputMediaInfo(CWnd* parent, int uiLanguage)
    : CDialog(IDD_MEDIA_INFO, parent), m_uiLanguage(uiLanguage) {
    // A negative language means the application's own, or 0 when there is no application object.
    if (m_uiLanguage < 0)
        m_uiLanguage = GetVelloraApp() ? GetVelloraApp()->m_uiLanguage : 0;
}

void CDlgInputMediaInfo::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_INFO_UNIT, m_unit);
}

BOOL CDlgInputMediaInfo::OnInitDialog() {
    CDialog::OnInitDialog();
    // Over the window it is modal to, not where the template or the screen puts it.
    CenterWindow();
    FillUnitCombo();
    CheckRadioButton(m_hWnd, IDC_INFO_BY_WEIGHT, IDC_INFO_BY_THICKNESS, IDC_INFO_BY_WEIGHT);
    // Setting a selection or a radio button from code sends no notification to the dialog, so the
    // range label and the enabled state are brought up to date by the two calls that follow. The
    // combo must be filled before this.
    m_unit.SetCurSel(0);
    OnUnitChanged();
    UpdateControls();
    return TRUE;
}

void CDlgInputMediaInfo::FillUnitCombo() {
    m_unit.ResetContent();
    const unsigned mils[] = {IDS_UNIT_MIL, IDS_UNIT_MILLIMETRE, IDS_UNIT_MICROMETRE};
    const unsigned others[] = {IDS_UNIT_MILLIMETRE, IDS_UNIT_MICROMETRE, IDS_UNIT_MIL};
    // The unit added first matters, as OnInitDialog selects the first item.
    for (unsigned id : m_uiLanguage == 2 ? mils : others)
        m_unit.AddString(Text(id));
}

void CDlgInputMediaInfo::UpdateControls() {
    const bool byWeight = IsDlgButtonChecked(IDC_INFO_BY_WEIGHT) == BST_CHECKED;
    const bool byThickness = IsDlgButtonChecked(IDC_INFO_BY_THICKNESS) == BST_CHECKED;
    for (int id : {IDC_INFO_WEIGHT, IDC_INFO_WEIGHT_LABEL, IDC_INFO_WEIGHT_UNIT})
        EnableDlgItem(this, id, byWeight);
    for (int id : {IDC_INFO_THICKNESS, IDC_INFO_UNIT, IDC_INFO_RANGE})
        EnableDlgItem(this, id, byThickness);
}

// Goes by the name and not by the position, because the order in the combo depends on the language
// and differs from the table's.
const ThicknessUnit& CDlgInputMediaInfo::SelectedUnit() const {
    CString name;
    const int selected = m_unit.GetCurSel();
    if (selected >= 0)
        m_unit.GetLBText(selected, name);
    return ThicknessUnitNamed(name);
}

void CDlgInputMediaInfo::OnUnitChanged() {
    const ThicknessUnit& unit = SelectedUnit();
    CString range;
    if (&unit == &Micrometres())
        range.Format("(%d - %d)", 70, 800);
    else if (&unit == &Mils())
        range.Format("(%.2f - %.2f)", 70 / 25.4, 800 / 25.4);
    else
        range.Format("(%.3f - %.3f)", 0.07, 0.8);
    // For millimetres "(0.070 - 0.800)" turns into "(0,070 - 0,800)".
    if (UsesDecimalComma(m_uiLanguage))
        range.Replace('.', ',');
    SetDlgItemText(IDC_INFO_RANGE, range);
}

// An empty text passes here, but it reads as 0 and so fails the weight's lower bound in
// ValidateInput.
bool CDlgInputMediaInfo::IsDigits(const char* text) const {
    for (wchar_t c : Wide(text))
        if (c < L'0' || c > L'9')
            return false;
    return true;
}

bool CDlgInputMediaInfo::IsDecimal(const char* text) const {
    const bool comma = UsesDecimalComma(m_uiLanguage);
    int separators = 0;
    int digits = 0;
    for (wchar_t c : Wide(text)) {
        if (c >= L'0' && c <= L'9')
            ++digits;
        else if (c == L'.' || (comma && c == L','))
            ++separators;
        else
            return false;
    }
    // "1,234.5" has two separators and is refused, so a thousands separator cannot slip through; a
    // lone "." has no digit and is refused too.
    return separators == 0 || (separators == 1 && digits > 0);
}

bool CDlgInputMediaInfo::ThicknessValue(double& value) const {
    CString text;
    GetDlgItemText(IDC_INFO_THICKNESS, text);
    if (!IsDecimal(text))
        return false;
    text.Replace(',', '.');
    value = DecimalValue(text.str());
    return true;
}

bool CDlgInputMediaInfo::ValidateInput() {
    if (IsDlgButtonChecked(IDC_INFO_BY_WEIGHT) == BST_CHECKED) {
        CString text;
        GetDlgItemText(IDC_INFO_WEIGHT, text);
        if (!IsDigits(text))
            return false;
        // Compared as a double, so that a very long run of digits is simply too large.
        const double weight = DecimalValue(text.str());
        return weight >= kMediaInfoWeightMin && weight <= kMediaInfoWeightMax;
    }
    if (IsDlgButtonChecked(IDC_INFO_BY_THICKNESS) == BST_CHECKED) {
        double value = 0;
        return ThicknessValue(value) && InRange(SelectedUnit(), value);
    }
    return false;
}

void CDlgInputMediaInfo::StoreInput() {
    if (IsDlgButtonChecked(IDC_INFO_BY_WEIGHT) == BST_CHECKED)
        m_query.mode = 1;
    else if (IsDlgButtonChecked(IDC_INFO_BY_THICKNESS) == BST_CHECKED)
        m_query.mode = 2;
    // Both values are kept whichever way the operator chose; a value the check did not look
    // at is capped rather than wrapped.
    CString weight;
    GetDlgItemText(IDC_INFO_WEIGHT, weight);
    // Both caps keep the result within an int: the weight stops at 1e9, and a thickness of 1e6
    // times at most 1000 micrometres per unit gives 1e9 as well.
    m_query.weight =
        IsDigits(weight) ? static_cast<int>(std::fmin(DecimalValue(weight.str()), 1e9)) : 0;
    double thickness = 0;
    m_query.thickness =
        ThicknessValue(thickness) ? ToMicrometres(SelectedUnit(), std::fmin(thickness, 1e6)) : 0;
}

void CDlgInputMediaInfo::OnOK() {
    if (!ValidateInput()) {
        Seams().MessageBox(m_hWnd, Text(IDS_MEDIA_INFO_INVALID), Text(IDS_CAPTION_WARNING),
                           MB_OK | MB_ICONWARNING);
        return;
    }
    // Runs after the check, so refused input never reaches m_query.
    StoreInput();
    EndDialog(IDOK);
}

BOOL CDlgInputMediaInfo::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_INFO_OK:
            OnOK();
            return TRUE;
        case IDC_INFO_CANCEL:
            OnCancel();
            return TRUE;
        case IDC_INFO_BY_WEIGHT:
        case IDC_INFO_BY_THICKNESS:
            UpdateControls();
            return TRUE;
        default:
            break;
        }
    }
    // CBN_SELCHANGE arrives when the new selection is already in place, so OnUnitChanged can read
    // it from the combo.
    if (id == IDC_INFO_UNIT && code == CBN_SELCHANGE) {
        OnUnitChanged();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
