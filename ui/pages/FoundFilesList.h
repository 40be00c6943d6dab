// The ticked list of the files a page found in a folder (the add page's media packages and mini
// ".med" files, the import page's media archives): the tick, the name and the date, then a
// column of the page's own, shared out over the list's width alike on both pages.
#pragma once

#include "ui/controls/MyListEditCtrl.h"

#include "classlib/CString.h"

void SetUpFoundFilesList(CMyListEditCtrl& list, HFONT font, const CString& lastColumn);
