// CDlgVersionInfo (template 139): the versions of the program and of one printer model's
// media data (its base ".med": header, CLIP data and MIT data). Nothing is reported: a part
// that cannot be read leaves its line empty or as the template has it.
#pragma once

#include "app/VelloraApp.h"

#include "classlib/CDialog.h"
#include "classlib/Controls.h"

class CDlgVersionInfo : public CDialog {
public:
    // The model is not owned; it outlives the dialog.
    explicit CDlgVersionInfo(c_printer_model* model, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowModelVersion();
    void ShowMediaFile(const CString& baseMed);
    void ShowProgramVersion();
    void ShowClipData(const CString& baseMed);
    void ShowMitData(const CString& baseMed);

    c_printer_model* m_model;
    CStatic m_modelVersion;
    CStatic m_programVersion;
    CStatic m_mediaFile;
    CStatic m_clipData;
    CStatic m_clipDate;
    CStatic m_mitData;
};
