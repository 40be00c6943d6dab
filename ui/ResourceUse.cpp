/*
 * Builds the list of dialog templates, strings, bitmaps and icons that the user interface needs
 * from the language library. It starts from a fixed table and appends groups of rows, mostly loops
 * over ids that share one kind and one argument pattern; the rows of the wizard pages are taken
 * from the wizard's page table instead. Nothing is loaded here and no state is kept, so a call
 * builds a new vector. Some strings belong to two groups and appear twice, so the number of rows
 * is not the number of resources.
 */
#include "ui/ResourceUse.h"

#include "resources/ResourceIds.h"
#include "ui/WizardPageTable.h"

// The pattern must follow the arguments in the order the calling code passes them, because
// printf-style formatting takes them by position and trusts their types. With "sd" a text comes
// first and a number second; a string that had the two placeholders swapped would treat the number
// as a pointer. Whoever changes a format call must change its row here too. The patterns are
// string literals, which last as long as the program, so rows can be copied freely and nobody
// frees them.
std::vector<UiResourceUse> UiResourceUses() {
    // The longest pattern below, "ddfdfdfd", stands for eight arguments: two integers, then three
    // pairs of a floating-point number and an integer.
    std::vector<UiResourceUse> uses = {
        {UiResourceUse::kTemplate, IDD_MAIN_FRAME, nullptr},
        {UiResourceUse::kTemplate, IDD_PROGRESS_CONNECTING, nullptr},
        {UiResourceUse::kTemplate, IDD_PROGRESS, nullptr},
        {UiResourceUse::kIcon, IDI_MAIN, nullptr},
        {UiResourceUse::kBitmap, IDB_BANNER, nullptr},
        // The main window's own caption.
        {UiResourceUse::kString, 8, nullptr},
        // The ink test print: its dialogs, captions and messages.
        {UiResourceUse::kTemplate, IDD_PRINT_PREPARE_INK, nullptr},
        {UiResourceUse::kTemplate, IDD_SELECT_PRINT_LEVEL, nullptr},
        {UiResourceUse::kString, IDS_PAPER_NEEDED, "ddfdfdfd"},
        {UiResourceUse::kString, IDS_PREPARE_TITLE, "s"},
        {UiResourceUse::kString, IDS_RESOLUTION_ITEM, "d"},
        {UiResourceUse::kString, IDS_LOAD_USER_MEDIUM, "s"},
        // The rename, model, version and paper-source dialogs.
        {UiResourceUse::kTemplate, IDD_CHANGE_MEDIA_NAME, nullptr},
        {UiResourceUse::kTemplate, IDD_SELECT_MODEL, nullptr},
        {UiResourceUse::kTemplate, IDD_VERSION_INFO, nullptr},
        {UiResourceUse::kTemplate, IDD_SELECT_MEDIA_TYPE, nullptr},
        {UiResourceUse::kString, IDS_NAME_USED, nullptr},
        {UiResourceUse::kString, IDS_NAME_TOO_LONG, "sds"},
        {UiResourceUse::kString, IDS_NAME_FIELD_MEDIA, nullptr},
        {UiResourceUse::kString, IDS_NAME_FIELD_PANEL, nullptr},
        {UiResourceUse::kString, IDS_NAME_FIELD_ASCII, nullptr},
        {UiResourceUse::kString, IDS_NAME_BAD_CHAR, "s"},
        {UiResourceUse::kString, IDS_PAPER_SOURCE_ROLL, nullptr},
        {UiResourceUse::kString, IDS_PAPER_SOURCE_FRONT, nullptr},
        {UiResourceUse::kString, IDS_PAPER_SOURCE_CUT, nullptr},
        {UiResourceUse::kString, IDS_PAPER_SOURCE_MANUAL, nullptr},
    };
    // Strings shown as they stand, hence the null pattern. One that gains a placeholder has to
    // leave this list for a row with a pattern. The ids in such a braced list must share one type,
    // because the loop deduces its list type from them.
    for (int id : {IDS_PREPARE_FIXED,
                   IDS_QUALITY_NAME_1,
                   IDS_QUALITY_NAME_2,
                   IDS_QUALITY_NAME_3,
                   IDS_QUALITY_NAME_4,
                   IDS_TIFF_FILTER,
                   IDS_IMAGE_NOT_USABLE,
                   IDS_IMAGE_NOT_FOUND,
                   IDS_PRIORITY_QUALITY,
                   IDS_PRIORITY_SPEED,
                   IDS_PRIORITY_NORMAL,
                   IDS_PRIORITY_SPEED_PLUS,
                   IDS_TEST_PRINT_LEVEL,
                   IDS_TEST_PRINT_HEAD_HEIGHT,
                   IDS_TEST_PRINT_ADSORPTION,
                   IDS_INK_LEVEL_BASE,
                   IDS_INK_LEVEL_1,
                   IDS_INK_LEVEL_2,
                   IDS_CHOICE_STANDARD,
                   IDS_INK_LEVEL_4,
                   IDS_INK_LEVEL_5,
                   IDS_TEST_PRINT_CAPTION,
                   IDS_TEST_PRINT_TEXT,
                   IDS_TEST_PRINT_DONE,
                   IDS_TEST_PRINT_CUT_BY_HAND,
                   IDS_TEST_PRINT_FAILED,
                   IDS_HINT_CONNECTION,
                   IDS_HINT_CAPTION,
                   IDS_HINT_JOB_FAILED,
                   IDS_HINT_JOB_STOPPED,
                   IDS_HINT_PRINTER_STOPPED,
                   IDS_ERR_PRINTER_IO,
                   IDS_CAPTION_WARNING,
                   IDS_CAPTION_NOTICE})
        uses.push_back({UiResourceUse::kString, id, nullptr});
    // The start page's pictures and texts; the printer selection page's search dialogs and
    // texts.
    for (int id : {IDB_TOP_EDIT_MEDIA_LIST, IDB_TOP_EDIT_MEDIA_LIST_PRESSED, IDB_TOP_USER_MEDIA,
                   IDB_TOP_USER_MEDIA_PRESSED, IDB_TOP_WEB_PAGE, IDB_TOP_WEB_PAGE_PRESSED,
                   IDB_TOP_MODEL_WEB_PAGE, IDB_TOP_MODEL_WEB_PAGE_PRESSED})
        uses.push_back({UiResourceUse::kBitmap, id, nullptr});
    // A pattern has a meaning for strings only, so rows for templates, bitmaps and icons carry
    // null.
    for (int id : {IDD_CONNECTED_SITUATION, IDD_IP_ADDRESS_INPUT})
        uses.push_back({UiResourceUse::kTemplate, id, nullptr});
    for (int id : {IDS_TOP_VENDOR_MODE, IDS_TOP_MODEL_NOTICE, IDS_SELECT_FOUND_MODEL,
                   IDS_ERR_OTHER_MODEL, IDS_ERR_NOTHING_FOUND})
        uses.push_back({UiResourceUse::kString, id, nullptr});
    // Takes two texts, so it cannot join the list above, whose rows all get a null pattern.
    uses.push_back({UiResourceUse::kString, IDS_SELECT_GO_ON_WITHOUT_PRINTER, "ss"});
    // The archive pages and the archive export's progress.
    for (int id : {IDS_ADD_FILE_COUNT, IDS_ADD_CHECKED_COUNT})
        uses.push_back({UiResourceUse::kString, id, "d"});
    for (int id : {IDS_IMPORT_SHARED_KEY, IDS_IMPORT_NOT_ADAPTABLE, IDS_EXPORT_OVERWRITE,
                   IDS_EXPORT_NAME_UNUSABLE, IDS_EXPORT_NAME_TWICE})
        uses.push_back({UiResourceUse::kString, id, "s"});
    for (int id :
         {IDS_ADD_COLUMN_NAME, IDS_ADD_COLUMN_DATE, IDS_ADD_COLUMN_KIND, IDS_EXPORT_TITLE,
          IDS_EXPORT_COLUMN_ARCHIVE, IDS_EXPORT_PROGRESS_CAPTION, IDS_EXPORT_FOLDER_MISSING,
          IDS_EXPORT_NAME_BAD_CHAR, IDS_EXPORT_NOT_AM1, IDS_EXPORT_DONE})
        uses.push_back({UiResourceUse::kString, id, nullptr});
    // Two integers: a format with %d twice, given 3 and 12, shows both in that order.
    uses.push_back({UiResourceUse::kString, IDS_EXPORT_ARCHIVE_PROGRESS, "dd"});
    size_t count = 0;
    // The pages come from the wizard's own table, so a page added there gets its rows without a
    // change here. WizardPages returns the first entry and reports the number of entries through
    // count; ten pages would add twenty rows.
    const WizardPageInfo* pages = WizardPages(&count);
    for (size_t i = 0; i < count; ++i) {
        // A page's id is also the id of its dialog template: CWizardPage passes the same number to
        // its dialog base class.
        uses.push_back({UiResourceUse::kTemplate, pages[i].id, nullptr});
        // SetWizardCaption treats a string it cannot load as empty, so a lacking caption raises no
        // error when the page opens. This row lets the check name it.
        uses.push_back({UiResourceUse::kString, pages[i].captionId, nullptr});
    }
    // The add-media page and its confirmation page.
    uses.push_back({UiResourceUse::kString, IDS_ADD_FILE_COUNT, "d"});
    // This string and the one before already have rows from the archive pages. Repeated rows for
    // one string must agree on the pattern, as a single text cannot fit two different argument
    // lists.
    uses.push_back({UiResourceUse::kString, IDS_ADD_CHECKED_COUNT, "d"});
    // The three column headings repeat rows of the archive pages as well; keeping them lets either
    // group change without losing a string the other one needs.
    for (int id : {IDS_ADD_TITLE, IDS_ADD_COLUMN_NAME, IDS_ADD_COLUMN_DATE, IDS_ADD_COLUMN_KIND,
                   IDS_FILEKIND_SETUP_PACKAGE, IDS_FILEKIND_PACKAGE, IDS_FILEKIND_MEDIAFILE})
        uses.push_back({UiResourceUse::kString, id, nullptr});
    // What a failure's message adds to its code's text, and the counts of files left out.
    for (int id : {
             IDS_CAUSE_FILE_DAMAGED,
             IDS_CAUSE_FILE_NO_MODEL_DATA,
             IDS_CAUSE_FILE,
             IDS_CAUSE_PROFILE_NOT_ICC,
             IDS_TP_NO_GENERATOR,
             IDS_TP_NO_JOB_FILE,
         })
        uses.push_back({UiResourceUse::kString, id, "s"});
    for (int id : {IDS_ADD_LEFT_OUT, IDS_ADD_LEFT_OTHER_MODEL})
        uses.push_back({UiResourceUse::kString, id, nullptr});
    // Two texts each. Their order cannot be told from the pattern, so a translation that swaps two
    // %s placeholders still matches it.
    for (int id : {IDS_CAUSE_FILE_REFUSED, IDS_CAUSE_FILE_NOT_READ, IDS_ADD_LEFT_FILE})
        uses.push_back({UiResourceUse::kString, id, "ss"});
    for (int id : {IDS_CAUSE_SAME_MEDIUM_TWICE, IDS_CAUSE_SAME_MEDIUM_LISTED})
        uses.push_back({UiResourceUse::kString, id, "sss"});
    uses.push_back({UiResourceUse::kString, IDS_IMPORT_GREYED, "d"});
    uses.push_back({UiResourceUse::kString, IDS_CAUSE_PROFILE_MISSING, "ss"});
    uses.push_back({UiResourceUse::kString, IDS_CAUSE_NO_REFERENCE_RECORD, "sss"});
    uses.push_back({UiResourceUse::kString, IDS_CAUSE_NO_REFERENCE_FILE, "sss"});
    // Text first, then the number; "ds" would describe a different call.
    uses.push_back({UiResourceUse::kString, IDS_TP_GENERATOR_FAILED, "sd"});
    for (int id : {IDS_TP_JOB_REFUSED, IDS_TP_BASE_LEVEL})
        uses.push_back({UiResourceUse::kString, id, "d"});
    // Unsigned, unlike the "d" rows: 4294967295 printed with a signed conversion would show as -1.
    uses.push_back({UiResourceUse::kString, IDS_TP_NOT_READY, "u"});
    for (int id : {IDS_TP_TABLES, IDS_TP_FILES_NOT_WRITTEN, IDS_TP_NO_PATTERN,
                   IDS_SEARCH_NONE_AT_ADDRESS, IDS_SEARCH_NONE_ON_LOCAL_PORTS,
                   IDS_ADJUST_PROGRESS_CAPTION, IDS_MIT_SEND_TEXT, IDS_IMPORT_COLUMN_PANEL})
        uses.push_back({UiResourceUse::kString, id, nullptr});
    // The media list and update confirmation pages and the operations of their road.
    uses.push_back({UiResourceUse::kString, IDS_IMPORT_CONFIRM, "ss"});
    uses.push_back({UiResourceUse::kString, IDS_CALIBRATE_NEXT, "s"});
    uses.push_back({UiResourceUse::kString, IDS_DRIVER_REGISTRATION_FAILED, "s"});
    uses.push_back({UiResourceUse::kString, IDS_BEHIND_NOT_MARKED, "s"});
    // Walks the ids as numbers, both ends included, so the bitmaps must stay consecutive in the
    // resource ids. With IDB_DOWN_DISABLED at 100 and IDB_UP_NORMAL at 103, it would add 100 to
    // 105, six rows. Renumbering either end changes what is covered.
    for (int id = IDB_DOWN_DISABLED; id <= IDB_UP_NORMAL + 2; ++id)
        uses.push_back({UiResourceUse::kBitmap, id, nullptr});
    // Named one by one, so these ids need not be consecutive. The price is that a new column, kind
    // or category text is covered only once it is added here.
    for (int id : {IDS_MEDIA_COLUMN_KIND,
                   IDS_MEDIA_COLUMN_NAME,
                   IDS_MEDIA_COLUMN_PANEL,
                   IDS_MEDIA_COLUMN_CATEGORY,
                   IDS_MEDIA_KIND_USER,
                   IDS_MEDIA_KIND_VENDOR,
                   IDS_CATEGORY_11,
                   IDS_CATEGORY_12,
                   IDS_CATEGORY_20,
                   IDS_CATEGORY_131,
                   IDS_CATEGORY_191,
                   IDS_CATEGORY_203,
                   IDS_CATEGORY_210,
                   IDS_CATEGORY_219,
                   IDS_CATEGORY_221,
                   IDS_CATEGORY_270,
                   IDS_CATEGORY_422,
                   IDS_CATEGORY_ALL,
                   IDS_RENAME_USER_MEDIUM,
                   IDS_DISPLAY_USER_MEDIUM,
                   IDS_NOTHING_SHOWN,
                   IDS_TITLE_CALIBRATION_UPDATE,
                   IDS_UPDATED_COMPUTER,
                   IDS_UPDATED_TABLE_CURRENT,
                   IDS_UPDATED_TABLE_SENT,
                   IDS_FOUND_ADDRESS_LABEL,
                   IDS_IMPORT_ALREADY_PRESENT,
                   IDS_DISCARD_LIST_EDITS,
                   IDS_ABANDON_NEW_MEDIUM,
                   IDS_ABANDON_EDITED_MEDIUM,
                   IDS_ABANDON_CALIBRATION,
                   IDS_TEMPORARY_DEFINITION_REMOVED})
        uses.push_back({UiResourceUse::kString, id, nullptr});
    // The user-media hub, the names page, the ink quantity page and their operations.
    uses.push_back({UiResourceUse::kString, IDS_DELETE_USER_MEDIUM, "ss"});
    uses.push_back({UiResourceUse::kString, IDS_REGISTER_LOAD_PAPER, "s"});
    // None of these takes an argument, unlike the two rows just above, which insert texts.
    for (int id :
         {IDS_USER_MEDIA_TITLE_CALIBRATION, IDS_USER_MEDIA_COLUMN_BASE,
          IDS_USER_MEDIA_COLUMN_CALIBRATION, IDS_USER_MEDIA_COLUMN_ID, IDS_CALIBRATION_STATE_NONE,
          IDS_CALIBRATION_STATE_BOTH_STEPS, IDS_CALIBRATION_STATE_DONE,
          IDS_CALIBRATION_STATE_POSSIBLE, IDS_DELETE_USER_MEDIA, IDS_CALIBRATE_AGAIN,
          IDS_VENDOR_ID_OUT_OF_RANGE, IDS_VENDOR_ID_USED, IDS_INK_TITLE,
          IDS_HEAD_HEIGHT_LOWEST_NOTE, IDS_CALIBRATION_NO_LONGER_FITS, IDS_CAPTION_QUESTION})
        uses.push_back({UiResourceUse::kString, id, nullptr});
    // The calibration page: the texts of its progress dialogs and of its report.
    uses.push_back({UiResourceUse::kString, IDS_CALIB_PREPARE_TEXT, "d"});
    uses.push_back({UiResourceUse::kString, IDS_CALIB_MEASURE_TEXT, "d"});
    // Unlike the two progress texts above, which take a number, these are shown unchanged.
    for (int id : {IDS_CALIB_PROGRESS_TITLE, IDS_CALIB_DONE, IDS_CALIB_CHART_INVALID,
                   IDS_CALIB_COMPUTE_FAILED, IDS_CALIB_CONTRAST_LOW, IDS_CALIB_FAILED,
                   IDS_CONFIRM_CANCEL_OPERATION, IDS_ERR_NO_TARGET_CURVES,
                   IDS_ERR_PRINTER_NOT_READY, IDS_ERR_PRINTER_STATE})
        uses.push_back({UiResourceUse::kString, id, nullptr});
    // Rows stand in the order of the groups, not sorted. Look one up by kind and id together:
    // Windows keeps ids apart by resource type, so a string and a bitmap may share a number.
    return uses;
}
