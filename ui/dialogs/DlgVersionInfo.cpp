/*
 * Fills a read-only window with version texts gathered from the program, its info file and the
 * model's base media file. OnInitDialog works out the media file's path once and hands it to the
 * Show methods that need it, after DoDataExchange has tied the static controls to their members.
 * Each Show method reads its own source and writes its own controls, so one failing does not stop
 * the others. CLIP and MIT data are first extracted to temporary files, which their readers then
 * open.
 */
#include "ui/dialogs/DlgVersionInfo.h"

#include "app/VelloraApp.h"

#include "base/FileUtil.h"
#include "mediadata/clip/ClipManager.h"
#include "mediadata/MedFile.h"
#include "mediadata/MitEditor.h"
#include "resources/ResourceIds.h"

#include <cstring>

namespace {

constexpr char kInfoModelVersion[] = "ModelVersion";

// A fixed-width text of a header, without reading past its field.
CString FieldText(const uint8_t* field, size_t size) {
    char text[16] = {};
    // At most 15 bytes are copied, so the zeroed last byte still ends the string: a field of 8 is
    // copied whole, one of 16 loses its last byte.
    std::memcpy(text, field, size < sizeof text ? size : sizeof text - 1);
    return CString(text);
}

} // namespace

CDlgVersionInfo::CDlgVersionInfo(c_printer_model* model, CWnd* parent)
    : CDialog(IDD_VERSION_INFO, parent), m_model(model) {}

void CDlgVersionInfo::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_VERSION_MODEL, m_modelVersion);
    DDX_Control(dx, IDC_VERSION_PROGRAM, m_programVersion);
    DDX_Control(dx, IDC_VERSION_MEDIA_FILE, m_mediaFile);
    DDX_Control(dx, IDC_VERSION_CLIP, m_clipData);
    DDX_Control(dx, IDC_VERSION_CLIP_TEXT, m_clipDate);
    DDX_Control(dx, IDC_VERSION_MIT, m_mitData);
}

BOOL CDlgVersionInfo::OnInitDialog() {
    CDialog::OnInitDialog();
    // Over the window it is modal to, not where the template or the screen puts it.
    CenterWindow();
    // Without a model the path is empty, which the methods taking it test before they open
    // anything.
    const CString baseMed = m_model ? m_model->ModelDataPath(kModelBaseMed) : CString();
    ShowModelVersion();
    ShowMediaFile(baseMed);
    ShowProgramVersion();
    ShowClipData(baseMed);
    ShowMitData(baseMed);
    return TRUE;
}

void CDlgVersionInfo::ShowModelVersion() {
    const CVelloraApp* app = GetVelloraApp();
    CString text = app ? app->m_infoFile.GetValue(kInfoModelVersion) : CString();
    if (m_model)
        text += m_model->GetInfo().ReadMediaArcVersion();
    text += " x64";
    m_modelVersion.SetWindowText(text);
}

void CDlgVersionInfo::ShowMediaFile(const CString& baseMed) {
    CString region, created;
    if (baseMed.IsEmpty() || ReadMedHeaderFields(baseMed, nullptr, &region, &created, nullptr) != 0)
        return;
    MedFileHeader header = {};
    CMEDFile(baseMed).ReadHeader(&header);
    CString text;
    // A media file not yet applied to a printer shows its region in brackets.
    if (header.bytes[MedFileHeader::kAppliedMark] == 0)
        text.Format("[%s] %s", region.GetString(), created.GetString());
    else
        text.Format("%s %s", region.GetString(), created.GetString());
    m_mediaFile.SetWindowText(text);
}

void CDlgVersionInfo::ShowProgramVersion() {
    char path[MAX_PATH] = {};
    WORD major = 0, minor = 0, third = 0, fourth = 0;
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut short, so it is rejected just like a failure of
    // 0.
    if (n == 0 || n >= MAX_PATH || !GetFileVersion(path, &major, &minor, &third, &fourth))
        return;
    CString text;
    // Minor and third parts are joined without a dot: 2, 1, 3 shows as "2.13". The fourth part is
    // not shown.
    text.Format("%d.%1d%1d", major, minor, third);
    m_programVersion.SetWindowText(text);
}

void CDlgVersionInfo::ShowClipData(const CString& baseMed) {
    ClipHeaderInfo info = {};
    TempFile copy;
    int noClip = 0;
    if (!baseMed.IsEmpty() && !copy.Path().IsEmpty() &&
        CMEDFile(baseMed).ExtractClipSection(copy.Path(), &noClip) && !noClip) {
        // Read into a record of its own and copied only on success, so a failed read cannot leave
        // half-filled texts in info.
        ClipHeaderInfo read = {};
        if (CCLIPManager(copy.Path(), CCLIPManager::kClipFile).GetHeaderInfo(&read))
            info = read;
    }
    // The header's texts come NUL-terminated; a record that could not be read is all zero.
    CString text;
    text.Format("%s (%s)", info.text12, info.saveCounter);
    m_clipData.SetWindowText(text);
    m_clipDate.SetWindowText(info.text15);
}

void CDlgVersionInfo::ShowMitData(const CString& baseMed) {
    TempFile copy;
    MedHeadBlock head = {};
    // The order matters: the temporary file needs a path before the section is extracted into it,
    // and the header is read from that extracted copy.
    if (baseMed.IsEmpty() || copy.Path().IsEmpty() ||
        !CMEDFile(baseMed).ExtractMitSection(copy.Path()) ||
        !CMITEditor(copy.Path()).ReadMitHeader(&head)) {
        m_mitData.SetWindowText("");
        return;
    }
    CString text;
    // The two checksum bytes appear in stored order as hex, so 0x0A followed by 0x3F gives "0A3F".
    text.Format(
        "%s (%02X%02X)",
        FieldText(head.bytes + MedHeadBlock::kMitText, MedHeadBlock::kMitTextSize).GetString(),
        head.bytes[MedHeadBlock::kChecksum], head.bytes[MedHeadBlock::kChecksum + 1]);
    m_mitData.SetWindowText(text);
}

BOOL CDlgVersionInfo::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The close button has its own id, so its click is passed to OnCancel here; its other
    // notifications are swallowed.
    if (LOWORD(wParam) == IDC_VERSION_CLOSE) {
        if (HIWORD(wParam) == BN_CLICKED)
            OnCancel();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
