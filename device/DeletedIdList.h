// The deleted-identifier list of a printer model: "MITDel.tmp" in the model's "AddedminiMED"
// folder, one media identifier a line as "0x%04X". Deleting media from the list appends
// their identifiers; the MIT synchronisation reads them so that media the operator deleted
// are not carried back into the printer from the printer's own copy. Lines are only ever
// appended; the caller of the synchronisation removes the file afterwards.
#pragma once

#include "device/PrinterModel.h"

#include "classlib/Collections.h"

#include <cstdint>

typedef CArray<uint32_t, uint32_t> DeletedIdArray;

// Appends each identifier of ids to the model's list, after the lines already there (the
// file is made when missing). 0 (also for an empty array, the file then untouched); 184 for
// no array; -1 when the file cannot be opened or written.
int AppendDeletedIdList(const c_printer_model& model, const DeletedIdArray* ids);

// Empties ids and fills it with the identifiers of the model's list, in file order; lines
// that hold no hexadecimal number are passed over. 0; 188 when there is no list (ids then
// untouched); 184 for no array; 185 when the file cannot be opened; 186 when a read fails.
int ReadDeletedIdList(const c_printer_model& model, DeletedIdArray* ids);
