// Colour-table composition: a table file of layout 2, 3 or 4 (colour/Csc2Table.h) with a
// "csc1" colour correction put in front of it, result(x) = source(correction(x)), sampled on
// a target grid of 16 points per axis (layout 4 also 32). Everything runs in one
// caller-provided work area and the caller's result buffer. No Windows headers.
#pragma once

#include "colour/DataBlock.h"

#include <cstdint>

// Two-call use: every call that accepts the source writes the result size into result->size;
// with a null work it returns the work-area size. The caller then allocates that work area
// and a zero-filled result buffer of result->size bytes and calls again with both; the call
// returns the work-area size again. 0 refuses: a source, correction or target grid that does
// not fit, a source shorter than its groups, or a result buffer smaller than the result.
uint32_t ComposeColorTable(const DataBlock* correction, const DataBlock* source, DataBlock* result,
                           uint8_t targetPoints, void* work);
