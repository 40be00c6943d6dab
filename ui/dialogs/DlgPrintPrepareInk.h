// CDlgPrintPrepareInk (template 297): before an ink test print, the operator chooses the
// patterns to print, the print mode, the quality and resolution and the image, and confirms
// the paper the print will take. The modes and resolutions are those the user medium's base
// medium offers in the model's base ".med". The choices are read after IDOK.
#pragma once

#include "classlib/CDialog.h"
#include "classlib/Controls.h"
#include "classlib/CString.h"

#include <cstdint>

// Which image every pattern prints.
enum TestPrintImageChoice {
    kImageChoiceNone = 0,
    kImageChoiceStandard = 1, // "Custom\Default.tif" of the program folder
    kImageChoiceOwn = 2,
};

class CDlgPrintPrepareInk : public CDialog {
public:
    explicit CDlgPrintPrepareInk(CWnd* parent = nullptr);

    // Pattern bits 0x01 (the base medium's colour data) to 0x20 of the checked boxes.
    virtual uint8_t GetPatternFlags() const { return patternFlags_; }
    virtual void SetMediaName(const char* name) { mediaName_ = name ? name : ""; }
    // The medium's level code (2, 4, 8, 16 or 32), named in the title.
    virtual void SetLevel(uint8_t code) { levelCode_ = code; }
    virtual int GetPrintMode() const { return printMode_; }   // priority bit 4, 2, 1; 0
    virtual uint16_t GetQuality() const { return quality_; }  // quality bit 1, 2, 4; 0
    virtual int GetResolution() const { return resolution_; } // 150 ... 1200 dpi; 0
    virtual void InitTexts();
    virtual void CollectPrepareSettings();
    virtual void StorePrintMode();
    virtual void StoreQuality();
    virtual void StoreResolution();
    virtual void UpdateOkButton();
    CString GetImagePath() const { return imagePath_; }
    int GetImageChoice() const { return imageChoice_; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Fill the print modes, and the qualities and resolutions of the selected mode.
    void FillPrintModeCombo();
    void FillResolutionCombo();
    // The items of one quality: its name and the resolution of each level group.
    void AddResolutionItems(const char* qualityName, uint16_t qualityBit);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Browse();
    void Start();
    void ShowHelp();
    CString QualityName(uint16_t qualityBit) const;

    CComboBox modes_;
    CComboBox resolutions_;

    CString mediaName_;
    uint8_t levelCode_ = 0;
    uint8_t patternFlags_ = 0;
    int printMode_ = 0;
    uint16_t quality_ = 0;
    int resolution_ = 0;
    int otherQualityNames_ = 0;
    CString chosenResolution_;
    int imageChoice_ = kImageChoiceNone;
    CString imagePath_;

    // While a fill runs: the CLIP copy, the medium and the mode being filled.
    CString clipPath_;
    uint16_t clipMediaId_ = 0;
    uint32_t priorityBit_ = 0;
};
