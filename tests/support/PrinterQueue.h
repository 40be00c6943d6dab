// A printer queue installed in the platform's spooler: the queue on "FILE:" with a printer
// driver of the given name, whose files need not exist for the queue to be listed and
// opened. Tests install the queues of their printers with it, the demo its printer's.
#pragma once

namespace testing_support {

// Nothing is changed when the driver or the queue is there already. False when the queue
// cannot be opened afterwards.
bool InstallPrinterQueue(const char* queueName, const char* driverName);
// The queue taken away again (the driver stays); nothing when it is not there.
void RemovePrinterQueue(const char* queueName);

} // namespace testing_support
