// CDlgInputMediaInfo (template 254): the weight or the thickness of the operator's paper, from
// which the base medium page picks the nearest base medium. The thickness is typed in one of
// three units and kept in micrometres.
#pragma once

#include "classlib/CDialog.h"
#include "classlib/Controls.h"

// What the operator entered: mode 1 by weight, 2 by thickness (0 before OK).
struct MediaInfoQuery {
    int mode = 0;
    int weight = 0;    // g/m2
    int thickness = 0; // micrometres
    int reserved = 0;
};

// The weights the finder takes, bounds included.
constexpr int kMediaInfoWeightMin = 60;
constexpr int kMediaInfoWeightMax = 500;

// One unit of the thickness: its name, how a typed value becomes micrometres and the range a
// typed value must lie in (in the unit itself).
struct ThicknessUnit {
    unsigned stringId;
    double micrometresPerUnit;
    bool integerPart; // only the integer part of the typed value counts
    double minimum;
    double maximum;
};
extern const ThicknessUnit ThicknessUnitTable[3];

// The unit whose name the text is (without case): micrometres or mils; millimetres otherwise.
const ThicknessUnit& ThicknessUnitNamed(const char* text);
// Whether the UI language writes decimals with a comma.
bool UsesDecimalComma(int uiLanguage);

class CDlgInputMediaInfo : public CDialog {
public:
    // uiLanguage -1: the application's.
    explicit CDlgInputMediaInfo(CWnd* parent = nullptr, int uiLanguage = -1);

    virtual const MediaInfoQuery* GetMediaInfo() const { return &m_query; }
    virtual void FillUnitCombo();
    virtual void UpdateControls();
    virtual bool ValidateInput();
    virtual void StoreInput();
    // Only the digits 0 to 9 (an empty text passes).
    virtual bool IsDigits(const char* text) const;
    // Digits with at most one separator ("." always, "," where the language writes it), at
    // least one digit beside a separator (an empty text passes).
    virtual bool IsDecimal(const char* text) const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(IDCANCEL); }

    CComboBox m_unit;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void OnUnitChanged();
    const ThicknessUnit& SelectedUnit() const;
    // The thickness text as a number in the selected unit ("," read as "."); false when it
    // is no decimal.
    bool ThicknessValue(double& value) const;

    MediaInfoQuery m_query;
    int m_uiLanguage;
};
