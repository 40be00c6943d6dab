// The long exchanges with the printer that keep its MIT in step with the model's base
// ".med", run by CVelloraApp::RunPrinterTransfer.
#pragma once

// Transfer types.
enum : int {
    kTransferCheck = 0,      // does the printer's MIT differ from the base ".med"?
    kTransferSync = 1,       // send the base MIT and wait for the printer's new version
    kTransferSyncNoWait = 2, // send it without waiting
};
