// What the ink test print's dialogs show of the device's test print: the names of the levels
// (TestPrintLevelTextId), the paper a set of patterns takes and whether the operator's own
// image can be printed (TestPrintLayout.h). The dialogs reach the device layer through here,
// as every dialog does through app/.
#pragma once

#include "device/TestPrint.h"
#include "device/TestPrintLayout.h"
