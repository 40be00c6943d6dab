// The combo boxes of the user-media pages that offer the rows of a choice table (roll-paper
// cut, head height, ink level, ...) and keep the chosen row as its text in the user medium.
#pragma once

#include "classlib/Controls.h"

#include <climits>

// The texts of the table's rows in its order, each with its row value as item data; at most
// limit rows.
void FillChoiceCombo(CComboBox& combo, int choiceTable, int limit = INT_MAX);

// Selects the first item whose text begins with text (without case), item 0 when none does;
// an empty text matches no item. True when an item matched.
bool SelectChoiceText(CComboBox& combo, const char* text);

// The selected item's text into text; text is left as it is when nothing is selected.
void StoreSelectedChoice(const CComboBox& combo, CString& text);
