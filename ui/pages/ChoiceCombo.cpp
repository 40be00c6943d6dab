#include "ui/pages/ChoiceCombo.h"

#include "app/InfoUserMedia.h"

void FillChoiceCombo(CComboBox& combo, int choiceTable, int limit) {
    combo.ResetContent();
    int count = 0;
    const ChoiceRow* rows = GetChoiceTable(choiceTable, count);
    for (int i = 0; rows && i < count && i < limit; ++i) {
        const int at = combo.AddString(GetChoiceText(rows[i]));
        if (at >= 0)
            combo.SetItemData(at, static_cast<DWORD_PTR>(rows[i].entryValue));
    }
}

bool SelectChoiceText(CComboBox& combo, const char* text) {
    // The combo box's own search takes an empty text for a prefix of every item; a choice
    // that was never stored must fall back instead.
    const int found = text && *text ? combo.FindString(-1, text) : CB_ERR;
    combo.SetCurSel(found >= 0 ? found : 0);
    return found >= 0;
}

void StoreSelectedChoice(const CComboBox& combo, CString& text) {
    const int selected = combo.GetCurSel();
    if (selected >= 0)
        combo.GetLBText(selected, text);
}
