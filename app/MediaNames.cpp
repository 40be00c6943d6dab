#include "app/MediaNames.h"

#include "base/ByteReader.h"
#include "mediadata/MediaList.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

size_t WideFieldOffset(int uiLanguage) {
    switch (uiLanguage) {
    case 7:
        return MedMediaRecord::kPanelNameSC;
    case 8:
        return MedMediaRecord::kPanelNameKO;
    default:
        return MedMediaRecord::kPanelNameRU;
    }
}

void WriteAnsiField(uint8_t* field, const char* name) {
    const CString cut = CutOnCharBoundary(CString(name ? name : ""), kMitNameLimit);
    std::memset(field, 0, MedMediaRecord::kPanelNameSize);
    std::memcpy(field, cut.GetString(), static_cast<size_t>(cut.GetLength()));
}

void WriteWideField(uint8_t* field, const char* name) {
    std::memset(field, 0, 2 * MedMediaRecord::kWideNameUnits);
    const int length = name ? static_cast<int>(std::strlen(name)) : 0;
    if (length == 0)
        return;
    const int units = MultiByteToWideChar(CP_ACP, 0, name, length, nullptr, 0);
    if (units <= 0)
        return;
    std::vector<wchar_t> wide(static_cast<size_t>(units));
    MultiByteToWideChar(CP_ACP, 0, name, length, wide.data(), units);
    size_t keep = wide.size() < kMitNameLimit ? wide.size() : kMitNameLimit;
    if (keep < wide.size() && IS_HIGH_SURROGATE(wide[keep - 1]))
        --keep;
    for (size_t i = 0; i < keep; ++i)
        StoreU16BE(field + 2 * i, static_cast<uint16_t>(wide[i]));
}

void WriteField(MedMediaRecord& record, int uiLanguage, const char* name) {
    if (uiLanguage >= 7 && uiLanguage <= 9) {
        WriteWideField(record.bytes + WideFieldOffset(uiLanguage), name);
        return;
    }
    const int slot = uiLanguage >= 1 && uiLanguage <= 6 ? uiLanguage - 1 : 1;
    WriteAnsiField(record.bytes + MedMediaRecord::kPanelNames +
                       static_cast<size_t>(slot) * MedMediaRecord::kPanelNameSize,
                   name);
}

} // namespace

int ClipNameSlotOf(int uiLanguage) {
    switch (uiLanguage) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
        return uiLanguage - 1;
    case 7:
        return 7;
    case 8:
        return 6;
    case 9:
        return 8;
    default:
        return 1;
    }
}

void WriteMitNameFields(MedMediaRecord& record, const char* asciiPanelName, const char* panelName,
                        int uiLanguage) {
    for (int language = 1; language <= 9; ++language)
        WriteField(record, language, asciiPanelName);
    WriteField(record, uiLanguage, panelName);
}
