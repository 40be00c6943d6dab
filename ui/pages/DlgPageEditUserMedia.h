// Page 249, the user-media hub: the user media of the printer's model, and the buttons that
// start the six user-media operations (export, import, add, edit, delete, calibrate). Each
// sets "OPERATION_MODE" and goes to its operation's first page; most read the printer's
// media again first. The list is rebuilt from the current media list on every visit.
#pragma once

#include "ui/controls/MyListEditCtrl.h"
#include "ui/controls/MyStatic.h"
#include "ui/WizardPage.h"

#include "classlib/Gdi.h"
#include "mediadata/MediaEntry.h"

#include <cstdint>

class CVelloraApp;

// The text of the calibration-state column (a string id) from the medium's calibration
// bytes (MIT 428, 429, 4938 and 4939) and whether the model offers calibration.
UINT GetCalibrationStateText(uint8_t stepState, uint8_t stepMode, uint8_t calibState,
                             uint8_t calibSupport, bool calibrationButton);

class CDlgPageEditUserMedia : public CWizardPage {
public:
    explicit CDlgPageEditUserMedia(CWizardFrame* frame);
    ~CDlgPageEditUserMedia() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DoDataExchange(CDataExchange* dx) override;

    virtual void FillUserMediaList(int row);
    virtual void UpdateButtons();
    // The selected rows' media into "SELECTED_MEDIA"; false when the entry is missing or a
    // row's medium is not in the current list (the others are still taken).
    virtual bool CollectSelectedMedia();

    void OnBnClickedExport();
    void OnBnClickedImport();
    void OnBnClickedAdd();
    void OnBnClickedDelete();
    void OnBnClickedEdit();
    void OnBnClickedCalibration();
    void OnSelectAll();

    CMyStaticWizard m_title;
    CMyStaticBmp m_banner;
    CMyListEditCtrl m_list;
    MediaList m_userMedia;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // A key of the model's "prn_info" that counts as on only when it reads "1".
    bool ModelSwitch(const char* key) const;
    void Report(int code);
    void GoTo(int page);

    HACCEL m_accelerators = nullptr;
};
