/*
 * Keeps the control ids that differ between wizard pages in one constant table and hands out
 * pointers into it, either to the whole table or to the row of one page id. The rows live as long
 * as the program, so a caller may keep a pointer and never frees it.
 */
#include "ui/WizardPageTable.h"

namespace {

// Values follow the field order of WizardPageInfo: row 253 reads caption 257, title 1321, banner
// 1081, marker 1322, no Back button, next 1368 and cancel 1276.
const WizardPageInfo kPages[] = {
    {100, 8, 1321, 1081, 1322, 0, 11312, 1230, true},
    {140, 26, 1024, 1218, 1219, 0, 1025, 1222, true},
    {141, 27, 1058, 1223, 1224, 1045, 1056, 1227, true},
    {146, 176, 1112, 1189, 1191, 1188, 1187, 2, true},
    {150, 188, 1156, 1198, 1196, 1367, 1194, 1195, true},
    {244, 176, 1262, 1261, 1263, 0, 1267, 1269, true},
    {249, 297, 1321, 1081, 1322, 1367, 1368, 1276, true},
    {252, 256, 1321, 1081, 1322, 1367, 1368, 1276, true},
    {253, 257, 1321, 1081, 1322, 0, 1368, 1276, true},
    {255, 274, 1321, 1081, 1322, 1367, 1368, 1276, true},
    {257, 276, 1321, 1081, 1322, 1367, 1368, 1276, true},
    {296, 24, 1321, 1081, 1322, 1367, 1368, 1276, true},
    {299, 115, 1321, 1081, 1322, 1367, 1368, 1276, true},
    // The edit confirmation keeps its banner where the template has it.
    {300, 23, 1321, 1081, 1322, 0, 1368, 1276, false},
    {302, 426, 1321, 1081, 1322, 0, 1368, 1276, true},
    {304, 289, 1321, 1081, 1435, 0, 1368, 1276, true},
    {305, 293, 1321, 1081, 1435, 0, 1327, 1276, true},
};

} // namespace

const WizardPageInfo* WizardPages(size_t* count) {
    *count = sizeof kPages / sizeof kPages[0];
    return kPages;
}

const WizardPageInfo* FindWizardPage(int id) {
    for (const WizardPageInfo& page : kPages)
        if (page.id == id)
            return &page;
    return nullptr;
}
