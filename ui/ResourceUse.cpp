#include "ui/ResourceUse.h"

#include "resources/ResourceIds.h"
#include "ui/WizardPageTable.h"

std::vector<UiResourceUse> UiResourceUses() {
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
        {UiResourceUse::kString, IDS_NAME_TOO_LONG, "s"},
        {UiResourceUse::kString, IDS_NAME_BAD_CHAR, "s"},
        {UiResourceUse::kString, IDS_PAPER_SOURCE_ROLL, nullptr},
        {UiResourceUse::kString, IDS_PAPER_SOURCE_FRONT, nullptr},
        {UiResourceUse::kString, IDS_PAPER_SOURCE_CUT, nullptr},
        {UiResourceUse::kString, IDS_PAPER_SOURCE_MANUAL, nullptr},
    };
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
    size_t count = 0;
    const WizardPageInfo* pages = WizardPages(&count);
    for (size_t i = 0; i < count; ++i) {
        uses.push_back({UiResourceUse::kTemplate, pages[i].id, nullptr});
        uses.push_back({UiResourceUse::kString, pages[i].captionId, nullptr});
    }
    return uses;
}
