/*
 * Forwards each page operation to the wizard function of the same name.
 */
#include "ui/pages/PrinterSelectOperations.h"

#include "ui/operations/WizardOperations.h"

int CPrinterSelectOperations::LoadSelectedPrinterMedia(const PrinterEntry& printer, int* nextPage) {
    // Without the leading :: the method would call itself.
    return ::LoadSelectedPrinterMedia(printer, nextPage);
}

bool CPrinterSelectOperations::ConfirmDiscardMediaListEdits() {
    return ::ConfirmDiscardMediaListEdits();
}

bool CPrinterSelectOperations::LeaveOperation() {
    return ::LeaveOperation(LeaveWay::kPage) == LeaveAnswer::kLeft;
}
