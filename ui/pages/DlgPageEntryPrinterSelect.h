// Page 140, the printer selection page: the installed printers of the known models and the
// printers found by searches from this page, in one list. Next makes the chosen printer the
// current one and reads its media (after the question of the media-list operation, whose
// edits the new reading replaces); Cancel leaves the wizard's operation. For the import from
// the command line (mode 6) only printers whose model can take the archive are offered.
#pragma once

#include "ui/controls/MyStatic.h"
#include "ui/WizardPage.h"

#include "app/VelloraApp.h"

#include "classlib/Controls.h"
#include "classlib/Gdi.h"

// The wizard operations the page calls (reading the chosen printer's media, and the question
// before the media-list edits are thrown away).
class IPrinterSelectOperations {
public:
    // 0, 174 or a result code; nextPage receives the page that follows.
    virtual int LoadSelectedPrinterMedia(const PrinterEntry& printer, int* nextPage) = 0;
    // True when the edits are discarded (or there were none).
    virtual bool ConfirmDiscardMediaListEdits() = 0;
    // The operation's leave decision (LeaveOperation): true when it has ended (in mode 6 the
    // wizard with it).
    virtual bool LeaveOperation() = 0;

protected:
    ~IPrinterSelectOperations() = default;
};

class CDlgPageEntryPrinterSelect : public CWizardPage {
public:
    explicit CDlgPageEntryPrinterSelect(CWizardFrame* frame);

    // Without operations the page cannot read a printer: Next reports a failure.
    void SetOperations(IPrinterSelectOperations* operations) { m_operations = operations; }

    BOOL OnInitDialog() override;
    // Leaves the operation (after the question of the media-list operation) and goes back to
    // the start page; in mode 6 the wizard ends.
    void OnCancel() override;
    void OnSelChangePrinter();
    void OnBnClickedSearch();
    void OnBnClickedNext();

    const PrinterEntryList& InstalledPrinters() const { return m_installed; }
    const PrinterEntryList& FoundPrinters() const { return m_found; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // In mode 6: whether the import archive can be used for the printer's model.
    bool OfferedForImport(const PrinterEntry& printer) const;
    int OperationMode() const;
    // The entry of a combo item, null for none.
    const PrinterEntry* EntryOfItem(int item) const;
    void EnableSelection(bool enable);

    CMyStaticWizard m_title;
    CMyStaticBmp m_banner;
    CComboBox m_printers;
    PrinterEntryList m_installed;
    PrinterEntryList m_found;
    CString m_driverLabel; // the template's text of the driver label
    IPrinterSelectOperations* m_operations = nullptr;
};
