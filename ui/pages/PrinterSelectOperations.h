// The printer selection page's operations as the program runs them: the wizard operations over
// the application object.
#pragma once

#include "ui/pages/DlgPageEntryPrinterSelect.h"

class CPrinterSelectOperations : public IPrinterSelectOperations {
public:
    int LoadSelectedPrinterMedia(const PrinterEntry& printer, int* nextPage) override;
    bool ConfirmDiscardMediaListEdits() override;
    bool LeaveOperation() override;
};
