// Resource ids of the language resource libraries. The numbers are fixed: every language
// library and the program itself use the same ones.
#pragma once

#define IDS_PRIORITY_QUALITY 147
#define IDS_PRIORITY_SPEED 148
#define IDS_PRIORITY_NORMAL 149
#define IDS_PRIORITY_SPEED_PLUS 171

#define IDS_FILEKIND_SETUP_PACKAGE 249 // a media package of kind '0'
#define IDS_FILEKIND_PACKAGE 250       // a media package of kind '1' or '2'
#define IDS_FILEKIND_MEDIAFILE 251
#define IDS_FILEKIND_ARCHIVE 291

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
// The Cancel button of the pages of a user-media operation and of the archive pages.
#define IDC_PAGE_CANCEL 1276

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

// Captions of message boxes.
#define IDS_CAPTION_WARNING 10000 // failures; also in the program's own string table
#define IDS_CAPTION_QUESTION 284
#define IDS_CAPTION_NOTICE 288

// Texts of the result codes (the table of ShowErrorMessage).
#define IDS_ERR_NO_PRINTER 10001
#define IDS_ERR_CONNECT 10002
#define IDS_ERR_HINT_POWER 10003 // 10003 to 10005 also follow a connection failure
#define IDS_ERR_HINT_CABLE 10004
#define IDS_ERR_HINT_BUSY 10005
#define IDS_ERR_10009 10009
#define IDS_ERR_10010 10010
#define IDS_ERR_10011 10011
#define IDS_ERR_10012 10012
#define IDS_ERR_10013 10013
#define IDS_ERR_10014 10014
#define IDS_ERR_10015 10015
#define IDS_ERR_10016 10016
#define IDS_ERR_10017 10017
#define IDS_ERR_10018 10018
#define IDS_ERR_10019 10019
#define IDS_ERR_NOT_DELETABLE 10021
#define IDS_ERR_OTHER_MODEL 10025
#define IDS_ERR_OTHER_VERSION 10026
#define IDS_ERR_NOT_CONFIRMED 10027
#define IDS_ERR_DRIVER_COPY 10028
#define IDS_ERR_MEDIA_DATA 10029
#define IDS_ERR_10030 10030
#define IDS_ERR_PRINTER_IO 10031
#define IDS_ERR_ALREADY_RUNNING 10034
#define IDS_ERR_NOT_INSTALLED 10035 // also in the program's own string table
#define IDS_ERR_LIST_FULL 10036
#define IDS_ERR_FORMAT_LEVEL 10037
#define IDS_ERR_UPDATE_COMMUNICATION 10038
#define IDS_ERR_PRINTER_NOT_READY 34
#define IDS_ERR_NOTHING_FOUND 52
#define IDS_ERR_MEDIUM_NOT_FOUND 55
#define IDS_ERR_PRINTER_STATE 104
#define IDS_ERR_USER_MEDIUM_ON_LIST 120
#define IDS_ERR_SPECTRO_NOT_READY 155
#define IDS_ERR_GENERIC 182
#define IDS_ERR_OLD_FIRMWARE 240
#define IDS_ERR_244 244
#define IDS_ERR_246 246
#define IDS_ERR_PACKAGE_INVALID 247
#define IDS_ERR_248 248
#define IDS_ERR_UNFINISHED_USER_MEDIUM 258
#define IDS_ERR_ARCHIVE_WRITE 301
#define IDS_ERR_NO_TARGET_CURVES 10040

// Questions of the printer operations (the device adjustment, the calibration charts).
#define IDS_PRINTER_NOT_READY_STATE8 134
#define IDS_OPERATION_TIMEOUT 47
#define IDS_CONFIRM_CANCEL_OPERATION 242

// Texts of the choices of a user medium's settings (the choice tables of CInfoUserMedia).
#define IDS_CHOICE_AUTO 294
#define IDS_CHOICE_STANDARD 298
#define IDS_HEAD_HEIGHT_5 295
#define IDS_HEAD_HEIGHT_4 296
#define IDS_HEAD_HEIGHT_2 299
#define IDS_HEAD_HEIGHT_1 302
#define IDS_HEAD_HEIGHT_0 212
#define IDS_DRYING_NONE 33
#define IDS_DRYING_30S 54
#define IDS_DRYING_1MIN 57
#define IDS_DRYING_3MIN 58
#define IDS_DRYING_5MIN 59
#define IDS_DRYING_10MIN 60
#define IDS_DRYING_30MIN 61
#define IDS_DRYING_60MIN 62
#define IDS_ADSORPTION_3 303
#define IDS_ADSORPTION_2 304
#define IDS_ADSORPTION_0 305
#define IDS_ADSORPTION_OFF 306
#define IDS_BORDERLESS_ON 312
#define IDS_BORDERLESS_OFF 313
#define IDS_ROLL_CUT_NORMAL 307
#define IDS_ROLL_CUT_AFTER_DRYING 308
#define IDS_ROLL_CUT_NONE 309
#define IDS_INK_LEVEL_BASE 99
#define IDS_INK_LEVEL_5 97
#define IDS_INK_LEVEL_4 320
#define IDS_INK_LEVEL_2 96
#define IDS_INK_LEVEL_1 95

// Captions printed beside the ink test patterns ("%s : %s" with the setting's text).
#define IDS_TEST_PRINT_LEVEL 25
#define IDS_TEST_PRINT_HEAD_HEIGHT 88
#define IDS_TEST_PRINT_ADSORPTION 89

// The test-print preparation dialog and its controls.
#define IDD_PRINT_PREPARE_INK 297
#define IDC_PREPARE_TITLE 1434
#define IDC_PREPARE_FIXED_TEXT 1391
#define IDC_PATTERN_BIT0 1428 // the pattern boxes, bits 0x01 to 0x20 in this order
#define IDC_PATTERN_BIT1 1432
#define IDC_PATTERN_BIT2 1433
#define IDC_PATTERN_BIT3 1431
#define IDC_PATTERN_BIT4 1429
#define IDC_PATTERN_BIT5 1430
#define IDC_PRINT_MODE 1446
#define IDC_PRINT_RESOLUTION 1448
#define IDC_STANDARD_IMAGE 1410
#define IDC_OWN_IMAGE 1409
#define IDC_IMAGE_PATH 1407
#define IDC_BROWSE_IMAGE 1408
#define IDC_PREPARE_START 1327
#define IDC_PREPARE_CANCEL 1276
#define IDC_PREPARE_HELP 1457

// The dialog that asks which printed pattern is best: its radio buttons, pattern 0 first.
#define IDD_SELECT_PRINT_LEVEL 298
#define IDC_LEVEL_FIRST 1437
#define IDC_LEVEL_LAST 1442

// Texts of the preparation dialog.
#define IDS_PREPARE_FIXED 333
#define IDS_PREPARE_TITLE 110 // "%s": the media name, a blank and the level text
// The quality names: bits 1, 2 and 4 are 151, 152 and 153; a priority with the other names
// calls them 152, 153 and 14.
#define IDS_QUALITY_NAME_1 151
#define IDS_QUALITY_NAME_2 152
#define IDS_QUALITY_NAME_3 153
#define IDS_QUALITY_NAME_4 14
#define IDS_RESOLUTION_ITEM 157 // "%d": the resolution of a level group
#define IDS_TIFF_FILTER 107
#define IDS_IMAGE_NOT_USABLE 135
#define IDS_IMAGE_NOT_FOUND 13
#define IDS_PAPER_NEEDED 16 // the eight values of the layout

// Texts of the ink test print.
#define IDS_LOAD_USER_MEDIUM 114 // "%s": the panel name
#define IDS_TEST_PRINT_CAPTION 319
#define IDS_TEST_PRINT_TEXT 317
#define IDS_TEST_PRINT_DONE 282
#define IDS_TEST_PRINT_CUT_BY_HAND 104 // also the text of result 181
#define IDS_TEST_PRINT_FAILED 111
#define IDS_HINT_CONNECTION 124
#define IDS_HINT_CAPTION 154
#define IDS_HINT_JOB_FAILED 133
#define IDS_HINT_JOB_STOPPED 127
#define IDS_HINT_PRINTER_STOPPED 129

// Texts of the apply steps, the model set-up at start-up and the printer-preset start.
#define IDS_UPDATE_PROGRESS_TEXT 223
#define IDS_UPDATE_PROGRESS_TITLE 224
#define IDS_MODEL_SETUP_TEXT 255
#define IDS_LIST_FULL_UNPLACED 12200 // "%s": the names of the media that found no room
// The pending files the model set-up set aside, and the causes of the failures that end it.
#define IDS_REFUSED_NOTICE 12230
#define IDS_REFUSED_SET_ASIDE 12231     // "%s" the file, "%s" why, "%s" where it is now
#define IDS_REFUSED_NOT_SET_ASIDE 12232 // "%s" the file, "%s" why, "%s" why it was not moved
#define IDS_REFUSED_DAMAGED 12233
#define IDS_REFUSED_NOT_MEDIA_FILE 12234
#define IDS_REFUSED_CLIP_VERSION 12235
#define IDS_REFUSED_MEDIA_COUNT 12236
#define IDS_REFUSED_NO_MODEL 12237
#define IDS_REFUSED_NOT_CONVERTIBLE 12238
#define IDS_REFUSED_MODEL_DATA 12239
#define IDS_START_FILE_MISSING 12240     // "%s": the file
#define IDS_START_FILE_INVALID 12241     // "%s": the file
#define IDS_START_FILE_NOT_READ 12242    // "%s": the file, "%s": why
#define IDS_START_FILE_NOT_WRITTEN 12243 // "%s": the file, "%s": why
#define IDS_START_REGION_UNKNOWN 12244   // "%s": the file
#define IDS_START_NOT_UNPACKED 12245     // "%s": the file, "%s": the work folder
#define IDS_START_NOT_SET_UP 12246       // "%s": the set-up package
#define IDS_START_READ_ONLY 12247
#define IDS_START_CONTENT_DAMAGED 12248
#define IDS_START_NOT_COPIED 12249  // "%s": the file, "%s": why
#define IDS_START_DRIVER_COPY 12250 // "%s": the file, "%s": the copy in the driver's folder
#define IDS_REFUSED_NOT_PACKAGE 12251
#define IDS_REFUSED_UNPACKABLE 12252
#define IDS_FILE_NOT_READ 12253 // "%s": the system's text
#define IDS_KEPT_NOTICE 12254
#define IDS_KEPT_FILE 12255 // "%s": the file, "%s": why it could not be read
#define IDS_START_PENDING_KEPT 12256
#define IDS_CAUSE_FILE_REFUSED 12257        // "%s": the file's name, "%s": why
#define IDS_CAUSE_FILE_NOT_READ 12258       // "%s": the file's name, "%s": why
#define IDS_ADD_LEFT_FILE 12259             // "%s": the file's name, "%s": why
#define IDS_START_FOLDER_NOT_WRITABLE 12260 // "%s": the folder, "%s": the system's text
#define IDS_CAUSE_SAME_MEDIUM_TWICE 12261   // "%s": the medium, "%s", "%s": the two files
#define IDS_CAUSE_SAME_MEDIUM_LISTED 12262 // "%s": the medium, "%s": its file, "%s": the listed one
#define IDS_CONFIRM_LIST_UPDATE 271

// The media list page (150), the update confirmation page (141) and the wizard operations of
// the media-list road.
#define IDR_LIST_ACCELERATORS 423 // Ctrl+A: select every row of a list
#define ID_LIST_SELECT_ALL 40003
#define IDB_DOWN_DISABLED 800 // each state: image, mask, shade
#define IDB_DOWN_FOCUSED 803
#define IDB_DOWN_PRESSED 806
#define IDB_DOWN_NORMAL 809
#define IDB_UP_DISABLED 812
#define IDB_UP_FOCUSED 815
#define IDB_UP_PRESSED 818
#define IDB_UP_NORMAL 821

#define IDC_MEDIA_LIST 1193
#define IDC_MEDIA_CATEGORIES 1459
#define IDC_MEDIA_LIST_TITLE 1156
#define IDC_MEDIA_LIST_BANNER 1198
#define IDC_MEDIA_LIST_MARKER 1196
#define IDC_MEDIA_UP 1013
#define IDC_MEDIA_DOWN 1170
#define IDC_MEDIA_ADD 1015
#define IDC_MEDIA_RENAME 1016
#define IDC_MEDIA_DELETE 1184
#define IDC_MEDIA_DISPLAY 1185
#define IDC_MEDIA_LIST_NEXT 1194
#define IDC_MEDIA_LIST_CANCEL 1195
#define IDC_MEDIA_LIST_BACK 1367

#define IDC_UPDATE_TITLE 1058
#define IDC_UPDATE_BANNER 1223
#define IDC_UPDATE_MARKER 1224
#define IDC_UPDATE_COMPUTER_ONLY 1460
#define IDC_UPDATE_PRINTER_TOO 1461
#define IDC_UPDATE_OPTIONS_LABEL 1472
#define IDC_UPDATE_PRINTER_NOTE 1275
#define IDC_UPDATE_NAME_LABEL 1067
#define IDC_UPDATE_NAME 1068
#define IDC_UPDATE_DRIVER_LABEL 1069
#define IDC_UPDATE_DRIVER 1070
#define IDC_UPDATE_PORT_LABEL 1073
#define IDC_UPDATE_PORT 1074
#define IDC_UPDATE_BACK 1045
#define IDC_UPDATE_EXECUTE 1056
#define IDC_UPDATE_CANCEL 1227

#define IDS_MEDIA_COLUMN_KIND 228
#define IDS_MEDIA_COLUMN_NAME 186
#define IDS_MEDIA_COLUMN_PANEL 187
#define IDS_MEDIA_COLUMN_CATEGORY 112
#define IDS_MEDIA_KIND_USER 150
#define IDS_MEDIA_KIND_VENDOR 211
#define IDS_CATEGORY_11 11 // the categories of the media list, by the kinds they cover
#define IDS_CATEGORY_12 12
#define IDS_CATEGORY_20 20
#define IDS_CATEGORY_131 131
#define IDS_CATEGORY_191 191
#define IDS_CATEGORY_203 203
#define IDS_CATEGORY_210 210
#define IDS_CATEGORY_219 219
#define IDS_CATEGORY_221 221
#define IDS_CATEGORY_270 270
#define IDS_CATEGORY_422 422
#define IDS_CATEGORY_ALL 310
#define IDS_RENAME_USER_MEDIUM 158
#define IDS_DISPLAY_USER_MEDIUM 121
#define IDS_NOTHING_SHOWN 46

#define IDS_TITLE_CALIBRATION_UPDATE 181
#define IDS_UPDATED_COMPUTER 185
#define IDS_UPDATED_TABLE_CURRENT 5
#define IDS_UPDATED_TABLE_SENT 190
#define IDS_CALIBRATE_NEXT 53      // "%s": the user medium's panel name
#define IDS_FOUND_ADDRESS_LABEL 39 // beside the bracketed part of a found printer's name

#define IDS_IMPORT_CONFIRM 109 // "%s" "%s": the first medium's name and panel name
#define IDS_IMPORT_ALREADY_PRESENT 215
#define IDS_DISCARD_LIST_EDITS 231
#define IDS_ABANDON_NEW_MEDIUM 277
#define IDS_ABANDON_EDITED_MEDIUM 108
#define IDS_ABANDON_CALIBRATION 159
#define IDS_TEMPORARY_DEFINITION_REMOVED 122
// "%s": the printer. The media were written, but the driver did not take the media file.
#define IDS_DRIVER_REGISTRATION_FAILED 10240
// A media-list Execute that changed this computer's files but did not reach the printer:
// said after its failure, asked before the operation is left, and said when the printer's
// list is read again.
#define IDS_PRINTER_NOT_UPDATED 12000
#define IDS_LEAVE_PRINTER_NOT_UPDATED 12001
#define IDS_LIST_NOT_ON_PRINTER 12002
#define IDS_BEHIND_NOT_MARKED 12003 // "%s": the file of the marks

// The rename dialog of a media-list entry, and the messages of the name checks.
#define IDD_CHANGE_MEDIA_NAME 241
#define IDC_RENAME_OK 1246
#define IDC_RENAME_CANCEL 1247
#define IDC_RENAME_RESET 1248
#define IDC_RENAME_NAME_LABEL 1249 // disabled with the media name
#define IDC_RENAME_NAME 1251
#define IDC_RENAME_PANEL_NAME 1252
#define IDS_NAME_USED 245
#define IDS_NAME_TOO_LONG 252 // "%s": the field, "%d": its limit, "%s": the part beyond it
#define IDS_NAME_BAD_CHAR 253 // "%s": the character

// The model choice and the version window of the start page.
#define IDD_SELECT_MODEL 426
#define IDC_MODEL_LIST 1483
#define IDD_VERSION_INFO 139
#define IDC_VERSION_MODEL 1173
#define IDC_VERSION_PROGRAM 1174
#define IDC_VERSION_MEDIA_FILE 1175
#define IDC_VERSION_CLIP 1171
#define IDC_VERSION_CLIP_TEXT 1172
#define IDC_VERSION_MIT 1486
#define IDC_VERSION_CLOSE 1231

// The choice of a user medium's paper source, and the names of the paper sources.
#define IDD_SELECT_MEDIA_TYPE 295
#define IDC_PAPER_SOURCE 1443
#define IDS_PAPER_SOURCE_ROLL 140   // tray alias 201
#define IDS_PAPER_SOURCE_FRONT 141  // 101
#define IDS_PAPER_SOURCE_CUT 142    // 18
#define IDS_PAPER_SOURCE_MANUAL 143 // 19

// Texts of the media-archive export.
#define IDS_EXPORT_ARCHIVE_PROGRESS 21 // "%d", "%d": the medium's number and the count

// The start page (template 100): the placeholders the four image buttons are put over, the
// buttons themselves (made at run time), their pictures (normal and pressed), the texts beside
// them shown in bold, and the vendor-mode mark.
#define IDC_TOP_PLACE_EDIT_MEDIA_LIST 1229
#define IDC_TOP_PLACE_USER_MEDIA 1231
#define IDC_TOP_PLACE_WEB_PAGE 1240
#define IDC_TOP_PLACE_MODEL_WEB_PAGE 1241
#define IDC_TOP_EDIT_MEDIA_LIST 11314
#define IDC_TOP_USER_MEDIA 11317
#define IDC_TOP_WEB_PAGE 11315
#define IDC_TOP_MODEL_WEB_PAGE 11316
#define IDC_TOP_VERSION_INFO 11312
#define IDC_TOP_CANCEL 1230
#define IDC_TOP_TEXT_EDIT_MEDIA_LIST 1030
#define IDC_TOP_TEXT_USER_MEDIA 1032
#define IDC_TOP_TEXT_WEB_PAGE 1242
#define IDC_TOP_TEXT_MODEL_WEB_PAGE 1244
#define IDC_TOP_VENDOR_MARK 1448
#define IDB_TOP_EDIT_MEDIA_LIST 831
#define IDB_TOP_EDIT_MEDIA_LIST_PRESSED 832
#define IDB_TOP_USER_MEDIA 322
#define IDB_TOP_USER_MEDIA_PRESSED 321
#define IDB_TOP_WEB_PAGE 108
#define IDB_TOP_WEB_PAGE_PRESSED 107
#define IDB_TOP_MODEL_WEB_PAGE 109
#define IDB_TOP_MODEL_WEB_PAGE_PRESSED 110
#define IDS_TOP_VENDOR_MODE 119
#define IDS_TOP_MODEL_NOTICE 163

// The printer selection page (template 140) and its search dialogs (242 choose how to search,
// 243 the address to search).
#define IDC_SELECT_TITLE 1024
#define IDC_SELECT_PRINTER 1055
#define IDC_SELECT_PRINTER_LABEL 1046
#define IDC_SELECT_DRIVER_LABEL 1048 // string 254 for a found printer
#define IDC_SELECT_DRIVER 1049
#define IDC_SELECT_PORT_LABEL 1050
#define IDC_SELECT_PORT 1051
#define IDC_SELECT_SEARCH 1477
#define IDC_SELECT_NEXT 1025
#define IDC_SELECT_CANCEL 1222
#define IDS_SELECT_FOUND_MODEL 254
#define IDS_SELECT_GO_ON_WITHOUT_PRINTER 273
#define IDD_CONNECTED_SITUATION 242
#define IDC_SEARCH_ADDRESS 1254
#define IDC_SEARCH_LOCAL_PORTS 1255
#define IDC_SEARCH_OK 1253
#define IDC_SEARCH_CANCEL 1274
#define IDD_IP_ADDRESS_INPUT 243
#define IDC_ADDRESS_IPV4 1260
#define IDC_ADDRESS_IPV6 1406
#define IDC_ADDRESS_USE_IPV4 1404
#define IDC_ADDRESS_USE_IPV6 1405
#define IDC_ADDRESS_SEARCH 1256
#define IDC_ADDRESS_CANCEL 1257

// The user-media hub (template 249), the names page (252) and the ink quantity page (257).
#define IDC_USER_MEDIA_LIST 1324
#define IDC_USER_MEDIA_EXPORT 1366
#define IDC_USER_MEDIA_IMPORT 1460
#define IDC_USER_MEDIA_ADD 1368
#define IDC_USER_MEDIA_DELETE 1369
#define IDC_USER_MEDIA_EDIT 1370
#define IDC_USER_MEDIA_CALIBRATION 1477
#define IDC_USER_MEDIA_BACK 1367
#define IDC_USER_MEDIA_HELP 1422
#define IDS_USER_MEDIA_TITLE_CALIBRATION 36
#define IDS_USER_MEDIA_COLUMN_BASE 87
#define IDS_USER_MEDIA_COLUMN_CALIBRATION 236
#define IDS_USER_MEDIA_COLUMN_ID 184
#define IDS_CALIBRATION_STATE_NONE 237
#define IDS_CALIBRATION_STATE_BOTH_STEPS 178
#define IDS_CALIBRATION_STATE_DONE 226
#define IDS_CALIBRATION_STATE_POSSIBLE 177
#define IDS_DELETE_USER_MEDIUM 100 // "%s" "%s": the medium's name and panel name
#define IDS_DELETE_USER_MEDIA 169
#define IDS_CALIBRATE_AGAIN 179
#define IDC_NAME_MEDIA 1369
#define IDC_NAME_PANEL 1370
#define IDC_NAME_ASCII 1376
#define IDC_NAME_VENDOR_ID 1378
#define IDC_NAME_MEDIA_LABEL 1371
#define IDC_NAME_ASCII_LABEL 1375
#define IDC_NAME_VENDOR_LABEL 1377
#define IDC_NAME_BACK 1367
#define IDC_NAME_NEXT 1368
#define IDS_VENDOR_ID_OUT_OF_RANGE 106
#define IDS_VENDOR_ID_USED 118
#define IDS_REGISTER_LOAD_PAPER 113 // "%s": the panel name
#define IDC_INK_PRINT 1403
#define IDC_INK_LEVEL_LABEL 1402
#define IDC_INK_LEVEL_NOTE 1437
#define IDC_INK_LEVEL 1401
#define IDC_INK_HEAD_HEIGHT 1429
#define IDC_INK_ADSORPTION 1399
#define IDC_INK_BACK 1367
#define IDC_INK_NEXT 1368
#define IDC_INK_HELP 1422
#define IDS_INK_TITLE 332
#define IDS_HEAD_HEIGHT_LOWEST_NOTE 213
#define IDS_CALIBRATION_NO_LONGER_FITS 241

// The calibration page (template 302): its buttons, the texts of its two progress dialogs and
// of its report.
#define IDC_CALIB_RUN 1477
#define IDC_CALIB_HELP 1422
#define IDC_CALIB_NEXT 1368
#define IDS_CALIB_PROGRESS_TITLE 425
#define IDS_CALIB_PREPARE_TEXT 180 // "%d": minutes
#define IDS_CALIB_MEASURE_TEXT 424 // "%d": minutes
#define IDS_CALIB_DONE 427
#define IDS_CALIB_CHART_INVALID 162
#define IDS_CALIB_COMPUTE_FAILED 50
#define IDS_CALIB_CONTRAST_LOW 128
#define IDS_CALIB_FAILED 199

// The add-media page (template 146) and the add-media confirmation page (template 244).
#define IDC_ADD_TITLE 1112
#define IDC_ADD_BANNER 1189
#define IDC_ADD_MARKER 1191
#define IDC_ADD_FOLDER 1174
#define IDC_ADD_BROWSE 1186
#define IDC_ADD_FILES 1169
#define IDC_ADD_FILE_COUNT 1115
#define IDC_ADD_CHECKED_COUNT 1116
#define IDC_ADD_UNUSED1 1013
#define IDC_ADD_UNUSED2 1014
#define IDC_ADD_ADD 1187
#define IDC_ADD_BACK 1188
#define IDS_ADD_TITLE 45
#define IDS_ADD_FILE_COUNT 167
#define IDS_ADD_CHECKED_COUNT 168
#define IDS_ADD_COLUMN_NAME 173
#define IDS_ADD_COLUMN_DATE 229
#define IDS_ADD_COLUMN_KIND 230
#define IDC_ADDCONF_TITLE 1262
#define IDC_ADDCONF_BANNER 1261
#define IDC_ADDCONF_MARKER 1263
#define IDC_ADDCONF_LIST 1265
#define IDC_ADDCONF_NEXT 1267
#define IDC_ADDCONF_CANCEL 1269

// The archive pages: the import page (template 304) and the export page (305), with their
// texts. The file-list texts (167, 168, 173, 229, 230) are the add-media page's.
#define IDC_ARCHIVE_MARKER 1435 // both pages: the banner reaches down to it
#define IDC_ARCHIVE_BROWSE 1408 // both pages
#define IDC_ARCHIVE_FOLDERS 1465
#define IDC_ARCHIVE_LIST 1461
#define IDC_ARCHIVE_LISTED_COUNT 1462
#define IDC_ARCHIVE_CHECKED_COUNT 1463
#define IDC_ARCHIVE_NEXT 1368
#define IDC_EXPORT_FOLDER 1468
#define IDC_EXPORT_LIST 1471
#define IDC_EXPORT_SAVE 1327
// The counts and column titles of the file list are those of the add-media page.
#define IDS_IMPORT_SHARED_KEY 19     // "%s": the archives' file names
#define IDS_IMPORT_NOT_ADAPTABLE 165 // "%s": the archive's file name
#define IDS_EXPORT_TITLE 6
#define IDS_EXPORT_COLUMN_ARCHIVE 197
#define IDS_EXPORT_OVERWRITE 18 // "%s": the names of the files there already
#define IDS_EXPORT_PROGRESS_CAPTION 22
#define IDS_EXPORT_FOLDER_MISSING 35
#define IDS_EXPORT_NAME_BAD_CHAR 37
#define IDS_EXPORT_NAME_UNUSABLE 38 // "%s": the name
#define IDS_EXPORT_NOT_AM1 40
#define IDS_EXPORT_NAME_TWICE 41 // "%s": the name
#define IDS_EXPORT_DONE 300

// The base medium page (253) with its media-info dialog (254), the device adjustment page
// (255), the roll paper page (299) and the two confirmation pages (296, 300).
#define IDC_USER_MEDIA_NEXT 1368
#define IDC_BASE_MEDIA_LIST 1376
#define IDC_BASE_CATEGORIES 1436
#define IDC_BASE_FIND 1370
#define IDC_BASE_FIND_LABEL 1377
#define IDD_MEDIA_INFO 254
#define IDC_INFO_BY_WEIGHT 1430
#define IDC_INFO_BY_THICKNESS 1431
#define IDC_INFO_WEIGHT 1384
#define IDC_INFO_WEIGHT_LABEL 1386
#define IDC_INFO_WEIGHT_UNIT 1394
#define IDC_INFO_THICKNESS 1385
#define IDC_INFO_UNIT 1429
#define IDC_INFO_RANGE 1395
#define IDC_INFO_OK 1327
#define IDC_INFO_CANCEL 1276
#define IDC_ADJUST_RUN 1424
#define IDC_ADJUST_TEXT 1418
#define IDC_ROLL_CUT 1400
#define IDC_ROLL_BORDERLESS 1436
#define IDC_ROLL_DRYING 1405
#define IDC_SUMMARY_LIST 1426
#define IDS_MEDIA_INFO_INVALID 10
#define IDS_UNIT_MILLIMETRE 15
#define IDS_UNIT_MICROMETRE 280
#define IDS_UNIT_MIL 281
#define IDS_PREFIX_MEDIA_NAME 29 // "%s": the counter, empty first
#define IDS_PREFIX_PANEL_NAME 30
#define IDS_PREFIX_ASCII_PANEL_NAME 103
#define IDS_BASE_TITLE_CALIBRATION 232
#define IDS_BASE_COLUMN_NAME 321
#define IDS_BASE_COLUMN_INK 290
#define IDS_BASE_COLUMN_CALIBRATION 235
#define IDS_BASE_INK_PHOTO 144
#define IDS_BASE_INK_MATTE 145
#define IDS_BASE_CALIBRATION_TWO_STEP 170
#define IDS_BASE_CALIBRATION_ONE_STEP 234
#define IDS_BASE_CALIBRATION_NONE 172
#define IDS_BASE_CATEGORY_117 117
#define IDS_BASE_CATEGORY_260 260
#define IDS_BASE_CATEGORY_279 279
#define IDS_BASE_CATEGORY_269 269
#define IDS_BASE_CATEGORY_266 266
#define IDS_BASE_CATEGORY_267 267
#define IDS_BASE_CATEGORY_116 116
#define IDS_BASE_ALIAS_ROW 139 // "%s": the alias text, "%s": string 132
#define IDS_BASE_ALIAS_MARK 132
#define IDS_BASE_MEDIUM_CHOSEN 287    // "%s": the base medium's panel name
#define IDS_BASE_NOT_CALIBRATABLE 233 // "%s": the base medium's panel name
#define IDS_BASE_NONE_SELECTED 292
#define IDS_ADJUST_TITLE 331
#define IDS_ADJUST_QUESTION 316       // "%d": the expected minutes
#define IDS_ADJUST_PROGRESS_TITLE 319 // the test print's caption; the adjustment has its own
#define IDS_ADJUST_PROGRESS_TEXT 318
#define IDS_ADJUST_DONE 102
#define IDS_ADJUST_NOT_RUN 93
#define IDS_ROLL_CUT_ADVISED 123
#define IDS_SUMMARY_COLUMN_SETTING 31
#define IDS_SUMMARY_COLUMN_VALUE 32
#define IDS_SUMMARY_MEDIA_NAME 85
#define IDS_SUMMARY_PANEL_NAME 86
#define IDS_SUMMARY_ASCII_PANEL_NAME 105
#define IDS_SUMMARY_BASE_MEDIUM 87 // the hub's column title serves the summary too
#define IDS_SUMMARY_ROLL_CUT 90
#define IDS_SUMMARY_BORDERLESS 91
#define IDS_SUMMARY_INK_LEVEL 92
#define IDS_SUMMARY_DRYING_TIME 94
#define IDS_SUMMARY_VENDOR_ID 184 // the hub's column title serves the summary too

// What an operation that failed half-way did to give the printer back what it held.
#define IDS_COMMIT_TAKEN_BACK 12100
#define IDS_COMMIT_NOT_TAKEN_BACK 12101
#define IDS_EDITED_NOT_RESTORED 12102
#define IDS_EDITED_NOT_SHOWN_AGAIN 12103
#define IDS_TRAYS_PUT_BACK 12104
#define IDS_TRAYS_NOT_PUT_BACK 12105
#define IDS_ADJUST_SETTINGS_NOT_PUT_BACK 12106
#define IDS_DEFINITION_NOT_REMOVED 12107
#define IDS_COMMIT_PRINTER_TAKEN_BACK 12108
#define IDS_COMMIT_PRINTER_NOT_TAKEN_BACK 12109
// The close box's question when the printer could not be put back: "%s" the printer, "%s" the
// user medium, "%s" the lines below.
#define IDS_LEAVE_NOT_PUT_BACK 12110
#define IDS_LEFT_DEFINITION 12111
#define IDS_LEFT_EDITED_HIDDEN 12112
#define IDS_LEFT_SAVED_ENTRY 12113
#define IDS_LEFT_ADJUST_SETTINGS 12114
#define IDS_LEFT_TRAYS 12116
// A Cancel that could not give back the settings a device adjustment left on the printer.
#define IDS_SETTINGS_NOT_PUT_BACK 12115
// The same where the printer's answer was lost: the part may or may not be on it.
#define IDS_DEFINITION_MAY_REMAIN 12117
#define IDS_EDITED_MAY_BE_HIDDEN 12118
#define IDS_EDITED_MAY_NOT_BE_RESTORED 12119
#define IDS_LEFT_DEFINITION_MAYBE 12120
#define IDS_LEFT_EDITED_MAYBE_HIDDEN 12121
#define IDS_LEFT_SAVED_ENTRY_MAYBE 12122
// Leaving an operation whose files keep its changes while the printer has not got them.
#define IDS_LEAVE_FILES_KEEP_CHANGES 12123
// What the printer's file says at the next connection: "%s" the printer, "%s" the medium,
// "%s" the lines of what stays; the file that cannot be read: "%s" the file, "%s" the cause.
#define IDS_OWED_PUT_BACK 12124
#define IDS_OWED_NOT_PUT_BACK 12125
#define IDS_OWED_FILE_UNREADABLE 12126
#define IDS_OWED_FILE_DAMAGED 12127
// A note of what the printer owes that could not be written or cleared: "%s" the file, "%s"
// the cause.
#define IDS_OWED_NOT_KEPT 12128
#define IDS_BEHIND_NOT_CLEARED 12129
#define IDS_SETTINGS_MAY_NOT_BE_PUT_BACK 12130
#define IDS_LEFT_ADJUST_SETTINGS_MAYBE 12131
#define IDS_ADJUST_SETTINGS_MAY_NOT_BE_PUT_BACK 12132
// What a failure's message says beyond its code's text: the file, profile or reason, and the
// counts of the files a list leaves out.
#define IDS_CAUSE_FILE_DAMAGED 12400        // "%s": the file's name
#define IDS_CAUSE_FILE_NO_MODEL_DATA 12401  // "%s": the file's name
#define IDS_CAUSE_FILE 12402                // "%s": the file's name
#define IDS_ADD_LEFT_OUT 12403              // the heading of the files, each as IDS_ADD_LEFT_FILE
#define IDS_CAUSE_PROFILE_MISSING 12405     // "%s": the profile, "%s": the colour folder
#define IDS_CAUSE_PROFILE_NOT_ICC 12406     // "%s": the profile
#define IDS_CAUSE_NO_REFERENCE_RECORD 12407 // "%s" file, "%s" ink quantity, "%s" the choice
#define IDS_CAUSE_NO_REFERENCE_FILE 12408   // "%s" file, "%s" ink quantity, "%s" the choice
#define IDS_TP_NO_GENERATOR 12409           // "%s": the generator's file
#define IDS_TP_GENERATOR_FAILED 12410       // "%s": the generator's file, "%d": its result
#define IDS_TP_NO_JOB_FILE 12411            // "%s": the generator's file
#define IDS_TP_JOB_REFUSED 12412            // "%d": the send's result
#define IDS_TP_TABLES 12413
#define IDS_TP_NOT_READY 12414 // "%d": the printer's state
#define IDS_TP_FILES_NOT_WRITTEN 12415
#define IDS_TP_BASE_LEVEL 12416 // "%d": the base level
#define IDS_TP_NO_PATTERN 12417
#define IDS_SEARCH_NONE_AT_ADDRESS 12418
#define IDS_SEARCH_NONE_ON_LOCAL_PORTS 12419
#define IDS_ADJUST_PROGRESS_CAPTION 12420
#define IDS_MIT_SEND_TEXT 12421
#define IDS_IMPORT_COLUMN_PANEL 12422
#define IDS_ADD_LEFT_OTHER_MODEL 12423
#define IDS_IMPORT_GREYED 12424 // "%d": the archives greyed
// The name fields that a name's message names.
#define IDS_NAME_FIELD_MEDIA 12425
#define IDS_NAME_FIELD_PANEL 12426
#define IDS_NAME_FIELD_ASCII 12427
// The left-out counts under the add-media page's file list.
#define IDC_ADD_LEFT_OUT 12599
// The archive import page's counts of archives left out and greyed.
#define IDC_ARCHIVE_LEFT_OUT 12598
