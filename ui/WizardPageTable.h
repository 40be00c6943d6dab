// The wizard's pages: for each page id (the id of its template) the caption string it shows
// after the program's title and the ids of its title, banner, banner marker and navigation
// buttons, which differ from page to page. 0 stands for a control the page does not have.
#pragma once

#include <cstddef>

struct WizardPageInfo {
    int id;
    int captionId;
    int titleId;
    int bannerId;
    int markerId;
    int backId;
    int nextId; // the default button
    int cancelId;
    bool placesBanner;
};

// The 17 pages, in the main window's order.
const WizardPageInfo* WizardPages(size_t* count);
// The row of a page id; null for an id that names no page.
const WizardPageInfo* FindWizardPage(int id);
