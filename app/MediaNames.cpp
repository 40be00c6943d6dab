#include "app/MediaNames.h"

#include "mediadata/MedMediaList.h"

void WriteMitNameFields(MedMediaRecord& record, const char* asciiPanelName, const char* panelName,
                        int uiLanguage) {
    for (int language = 1; language <= 9; ++language)
        SetMitPanelName(record, asciiPanelName, language, kMitNameLimit);
    SetMitPanelName(record, panelName, uiLanguage, kMitNameLimit);
}
