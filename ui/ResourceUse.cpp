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
    };
    size_t count = 0;
    const WizardPageInfo* pages = WizardPages(&count);
    for (size_t i = 0; i < count; ++i) {
        uses.push_back({UiResourceUse::kTemplate, pages[i].id, nullptr});
        uses.push_back({UiResourceUse::kString, pages[i].captionId, nullptr});
    }
    return uses;
}
