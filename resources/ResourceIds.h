// Resource ids of the language resource libraries. The numbers are fixed: every language
// library and the program itself use the same ones.
#pragma once

#define IDS_PRIORITY_QUALITY 147
#define IDS_PRIORITY_SPEED 148
#define IDS_PRIORITY_NORMAL 149
#define IDS_PRIORITY_SPEED_PLUS 171

#define IDS_FILEKIND_PACKAGE 249
#define IDS_FILEKIND_ARCHIVE 250
#define IDS_FILEKIND_ICC 251
#define IDS_FILEKIND_MEDIAFILE 291

// Pictures.
#define IDB_BANNER 106
#define IDI_MAIN 137

// Windows: the main window, the progress windows and the wizard pages (a page's id is the id
// of its template).
#define IDD_MAIN_FRAME 234
#define IDD_PROGRESS_CONNECTING 110
#define IDD_PROGRESS 308
#define IDD_PAGE_TOP 100
#define IDD_PAGE_PRINTER_SELECT 140
#define IDD_PAGE_UPDATE_CONFIRMATION 141
#define IDD_PAGE_ADD_MEDIA 146
#define IDD_PAGE_EDIT_MEDIA_LIST 150
#define IDD_PAGE_ADD_MEDIA_CONFIRMATION 244
#define IDD_PAGE_USER_MEDIA 249
#define IDD_PAGE_USER_MEDIA_NAME 252
#define IDD_PAGE_BASE_MEDIA 253
#define IDD_PAGE_MIT_PARAMETER 255
#define IDD_PAGE_INK_QUANTITY 257
#define IDD_PAGE_CONFIRM_USER_MEDIA 296
#define IDD_PAGE_ROLL_PAPER 299
#define IDD_PAGE_CONFIRM_EDIT_MEDIA 300
#define IDD_PAGE_CALIBRATION 302
#define IDD_PAGE_SELECT_AM1 304
#define IDD_PAGE_SAVE_AM1 305

// Controls of the progress windows.
#define IDC_PROGRESS_BAR 1002
#define IDC_PROGRESS_TEXT 1180

// Title, banner and banner marker of most pages (some pages have their own ids, kept in the
// wizard's page table).
#define IDC_PAGE_TITLE 1321
#define IDC_PAGE_BANNER 1081
#define IDC_PAGE_BANNER_MARKER 1322

// Window captions of the pages (after the program's title).
#define IDS_CAPTION_TOP 8
#define IDS_CAPTION_PRINTER_SELECT 26
#define IDS_CAPTION_UPDATE_CONFIRMATION 27
#define IDS_CAPTION_ADD_MEDIA 176
#define IDS_CAPTION_EDIT_MEDIA_LIST 188
#define IDS_CAPTION_USER_MEDIA 297
#define IDS_CAPTION_USER_MEDIA_NAME 256
#define IDS_CAPTION_BASE_MEDIA 257
#define IDS_CAPTION_MIT_PARAMETER 274
#define IDS_CAPTION_INK_QUANTITY 276
#define IDS_CAPTION_CONFIRM_USER_MEDIA 24
#define IDS_CAPTION_ROLL_PAPER 115
#define IDS_CAPTION_CONFIRM_EDIT_MEDIA 23
#define IDS_CAPTION_CALIBRATION 426
#define IDS_CAPTION_SELECT_AM1 289
#define IDS_CAPTION_SAVE_AM1 293
