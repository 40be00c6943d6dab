/*
 * Shows two printer lists, m_installed and m_found, in one combo box. An item's data tells which
 * list it belongs to and at what index, and EntryOfItem turns it back into the entry. The
 * installed printers are read anew when the page opens, while m_found grows with the searches and
 * stays with the page object. Next makes the selected entry the application's current printer and
 * has m_operations read its media; the result decides whether the wizard moves on, asks, stays or
 * ends.
 */
#include "ui/pages/DlgPageEntryPrinterSelect.h"

#include "ui/dialogs/BaseClipCopy.h"
#include "ui/dialogs/DlgConnectedSituation.h"
#include "ui/WizardCaption.h"
#include "ui/WizardFrame.h"

#include "app/ErrorMessage.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "base/DialogUtil.h"
#include "base/ResourceText.h"
#include "mediadata/archive/MedConverter.h"
#include "resources/ResourceIds.h"

#include "classlib/Seams.h"

namespace {

// Item data of an installed printer: its index plus this.
constexpr DWORD_PTR kInstalledItem = 0x10000;

} // namespace

CDlgPageEntryPrinterSelect::CDlgPageEntryPrinterSelect(CWizardFrame* frame)
    : CWizardPage(IDD_PAGE_PRINTER_SELECT, frame) {}

void CDlgPageEntryPrinterSelect::DoDataExchange(CDataExchange* dx) {
    CWizardPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_SELECT_PRINTER, m_printers);
    DDX_Control(dx, IDC_SELECT_TITLE, m_title);
    DDX_Control(dx, 1218, m_banner);
}

// Gives -1 when there is no application or no stored mode, so callers can compare the result
// without a test of their own.
int CDlgPageEntryPrinterSelect::OperationMode() const {
    CVelloraApp* app = Application();
    const void* mode = app ? app->GetParamMap()->GetParam(kParamOperationMode) : nullptr;
    return mode ? *static_cast<const int*>(mode) : -1;
}

// Outside the command-line import every printer passes. In that mode the first import file is put
// through a conversion for the printer's model, and without a file no printer is offered.
bool CDlgPageEntryPrinterSelect::OfferedForImport(const PrinterEntry& printer) const {
    if (OperationMode() != kModeImportCommandLine)
        return true;
    CVelloraApp* app = Application();
    const ParamStringList* files =
        app ? app->GetParamMap()->GetStringList(kParamImportFile) : nullptr;
    if (!files || files->GetSize() == 0)
        return false;
    MedConverter converter;
    // Starts as unusable, so a conversion that sets no verdict does not let the printer through.
    int verdict = kVerdictUnusable;
    const int result = converter.ConvertMed(files->GetAt(0), nullptr, printer.modelName, &verdict);
    return result == 0 && verdict != kVerdictUnusable;
}

BOOL CDlgPageEntryPrinterSelect::OnInitDialog() {
    m_banner.m_bitmapId = IDB_BANNER;
    CWizardPage::OnInitDialog();
    // The label's original text is kept because OnSelChangePrinter replaces it for a found printer
    // and needs it back for an installed one. It must be read before the first selection is shown.
    char label[256] = {};
    ::GetDlgItemTextA(m_hWnd, IDC_SELECT_DRIVER_LABEL, label, sizeof label);
    m_driverLabel = label;
    m_printers.ResetContent();

    CVelloraApp* app = Application();
    m_installed.RemoveAll();
    if (app)
        app->FindInstalledPrinters("", &m_installed);
    for (INT_PTR i = 0; i < m_installed.GetSize(); ++i) {
        if (!OfferedForImport(m_installed[i]))
            continue;
        const int item = m_printers.AddString(m_installed[i].name);
        // The combo position cannot serve as the index, since printers may be left out above.
        // Installed printer 3 is stored as 0x10003 and found printer 3 as plain 3.
        m_printers.SetItemData(item, static_cast<DWORD_PTR>(i) + kInstalledItem);
    }
    for (INT_PTR i = 0; i < m_found.GetSize(); ++i) {
        if (!OfferedForImport(m_found[i]))
            continue;
        const int item = m_printers.AddString(m_found[i].name);
        m_printers.SetItemData(item, static_cast<DWORD_PTR>(i));
    }

    // With nothing to choose, the search is the one way on, so it gets the focus; FALSE tells the
    // dialog manager to leave the focus there.
    if (m_printers.GetCount() == 0) {
        EnableSelection(false);
        FocusDlgItem(this, IDC_SELECT_SEARCH);
        return FALSE;
    }
    // The first item is the fallback when there is no current printer or its name is not in the
    // list.
    int preselected = 0;
    const CString current = app ? app->m_currentPrinter.name : CString();
    for (int item = 0; item < m_printers.GetCount(); ++item) {
        CString text;
        m_printers.GetLBText(item, text);
        if (!current.IsEmpty() && text == current) {
            preselected = item;
            break;
        }
    }
    m_printers.SetCurSel(preselected);
    // SetCurSel sends no CBN_SELCHANGE, so the details have to be filled in by a direct call.
    OnSelChangePrinter();
    GotoDlgCtrl(&m_printers);
    return FALSE;
}

// The search button is left out of the list, so it stays usable when no printer can be chosen.
void CDlgPageEntryPrinterSelect::EnableSelection(bool enable) {
    for (int id : {IDC_SELECT_PRINTER, IDC_SELECT_PRINTER_LABEL, IDC_SELECT_DRIVER_LABEL,
                   IDC_SELECT_PORT_LABEL, IDC_SELECT_NEXT})
        EnableDlgItem(this, id, enable);
}

// A negative item, as GetCurSel gives for no selection, yields null. The pointer leads into the
// page's own lists and must not be kept across a change to them.
const PrinterEntry* CDlgPageEntryPrinterSelect::EntryOfItem(int item) const {
    if (item < 0)
        return nullptr;
    const DWORD_PTR data = m_printers.GetItemData(item);
    // Anything below 0x10000 is an index into m_found, so that list has to stay shorter than 65536
    // entries.
    if (data >= kInstalledItem) {
        const INT_PTR index = static_cast<INT_PTR>(data - kInstalledItem);
        return index < m_installed.GetSize() ? &m_installed[index] : nullptr;
    }
    const INT_PTR index = static_cast<INT_PTR>(data);
    return index < m_found.GetSize() ? &m_found[index] : nullptr;
}

void CDlgPageEntryPrinterSelect::OnSelChangePrinter() {
    const PrinterEntry* entry = EntryOfItem(m_printers.GetCurSel());
    if (!entry)
        return;
    // An empty driver name marks a printer found by a search. "Model (place)" has its bracket at 6
    // and is split into "Model " and "(place)"; a name without a bracket goes whole into the port
    // field.
    if (!entry->driverName.IsEmpty()) {
        SetDlgItemText(IDC_SELECT_DRIVER, entry->driverName);
        SetDlgItemText(IDC_SELECT_PORT, entry->portName);
        SetDlgItemText(IDC_SELECT_DRIVER_LABEL, m_driverLabel);
    } else {
        // A found printer's name is its model and the address in brackets.
        const int bracket = entry->name.Find('(');
        SetDlgItemText(IDC_SELECT_DRIVER, bracket >= 0 ? entry->name.Left(bracket) : CString());
        SetDlgItemText(IDC_SELECT_PORT, bracket >= 0 ? entry->name.Mid(bracket) : entry->name);
        SetDlgItemText(IDC_SELECT_DRIVER_LABEL, LoadText(IDS_SELECT_FOUND_MODEL));
    }
    EnableSelection(true);
}

// Merges the results into m_found by name: a printer already known is only looked up in the combo,
// a new one is added to both. The last result that has an item there becomes the selection.
void CDlgPageEntryPrinterSelect::OnBnClickedSearch() {
    CDlgConnectedSituation dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    const PrinterEntryList& found = dialog.Found();
    int selected = -1;
    for (INT_PTR i = 0; i < found.GetSize(); ++i) {
        const PrinterEntry& printer = found[i];
        bool known = false;
        for (INT_PTR k = 0; k < m_found.GetSize() && !known; ++k)
            known = m_found[k].name == printer.name;
        if (known) {
            for (int item = 0; item < m_printers.GetCount(); ++item) {
                CString text;
                m_printers.GetLBText(item, text);
                if (text == printer.name) {
                    selected = item;
                    break;
                }
            }
            continue;
        }
        if (!OfferedForImport(printer))
            continue;
        const INT_PTR index = m_found.Add(printer);
        // Appended at the end, whatever the order of the installed printers' names.
        const int item = m_printers.InsertString(-1, printer.name);
        // Stored without kInstalledItem, which is what makes EntryOfItem look in m_found.
        m_printers.SetItemData(item, static_cast<DWORD_PTR>(index));
        selected = item;
    }
    // Reached when the search gave no printers or none that can be offered; the earlier selection
    // stays as it was.
    if (selected < 0) {
        Seams().MessageBox(m_hWnd, LoadText(IDS_ERR_OTHER_MODEL), LoadText(IDS_CAPTION_WARNING),
                           MB_OK | MB_ICONWARNING);
        return;
    }
    m_printers.SetCurSel(selected);
    OnSelChangePrinter();
}

void CDlgPageEntryPrinterSelect::OnBnClickedNext() {
    CWaitCursor wait;
    CVelloraApp* app = Application();
    const PrinterEntry* entry = EntryOfItem(m_printers.GetCurSel());
    if (!app || !entry)
        return;
    // Reading the printer's media anew drops what was edited on the media list since.
    if (OperationMode() == kModeEditMediaList && m_operations &&
        !m_operations->ConfirmDiscardMediaListEdits())
        return;
    // Set before the reading and not put back if that fails, so going on without the printer still
    // works with the chosen one.
    app->m_currentPrinter = *entry;
    int next = 0;
    const int result = m_operations
                           ? m_operations->LoadSelectedPrinterMedia(app->m_currentPrinter, &next)
                           : kResultGeneric;
    if (result == kResultOk) {
        if (Frame())
            Frame()->GoToPage(next);
        return;
    }
    // The user's own cancel needs no message; the page stays open.
    if (result == kResultCancelled)
        return;
    // Going on without a connection uses the page number in next, so LoadSelectedPrinterMedia has
    // to fill it for this failure too. The command-line import does not get this choice and shows
    // the error instead.
    if (result == kResultConnectFailed && OperationMode() != kModeImportCommandLine) {
        // The printer and where it was looked for, as the page showed them.
        CString printer = entry->name, place = entry->portName;
        // "Model (place)" becomes "Model" and "place" for the question, without the blank and the
        // brackets. An installed printer keeps its full name and port name.
        const int bracket = entry->name.Find('(');
        if (entry->driverName.IsEmpty() && bracket >= 0) {
            printer = entry->name.Left(bracket);
            printer.TrimRight();
            place = entry->name.Mid(bracket + 1);
            place.TrimRight(")");
        }
        CString question;
        question.Format(LoadText(IDS_SELECT_GO_ON_WITHOUT_PRINTER), printer.GetString(),
                        place.GetString());
        if (Seams().MessageBox(m_hWnd, question, LoadText(IDS_CAPTION_WARNING),
                               MB_OKCANCEL | MB_ICONWARNING) == IDOK &&
            Frame())
            Frame()->GoToPage(next);
        return;
    }
    ShowErrorMessage(m_hWnd, result, IDS_CAPTION_WARNING, MB_OK | MB_ICONWARNING, UiLanguage());
    // An invalid media file ends the wizard; after other errors the page stays, so another printer
    // can be tried.
    if (result == kResultMediaFileInvalid && Frame())
        Frame()->EndDialog(IDCANCEL);
}

void CDlgPageEntryPrinterSelect::OnCancel() {
    CWaitCursor wait;
    // A false answer means the operation goes on, and the page stays. Without operations there is
    // nothing to ask and the page goes straight back.
    if (m_operations && !m_operations->LeaveOperation())
        return;
    if (Frame())
        Frame()->GoBackPage(IDD_PAGE_TOP);
}

BOOL CDlgPageEntryPrinterSelect::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // The code is tested along with the id, because the combo box sends other notifications under
    // the same id; those go on to the base class.
    if (id == IDC_SELECT_PRINTER && code == CBN_SELCHANGE) {
        OnSelChangePrinter();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        if (id == IDC_SELECT_NEXT) {
            OnBnClickedNext();
            return TRUE;
        }
        if (id == IDC_SELECT_SEARCH) {
            OnBnClickedSearch();
            return TRUE;
        }
    }
    return CWizardPage::OnCommand(wParam, lParam);
}
