// The files an apply leaves on the computer once the printer has the model's media: the
// applied mark in the base ".med", its copy in the printer driver's folder and the ICC
// profiles the media name. The media-list apply and the printer-preset start take these
// steps alike. Every file is rewritten through the one temp-file replace, so a step that
// fails leaves the old file whole; its code's message then names the file (the failure's
// cause, ErrorMessage.h).
#pragma once

#include "app/VelloraApp.h"
#include "base/FileUtil.h"
#include "device/PrinterModel.h"
#include "mediadata/MediaList.h"

// The current model's base ".med" as it stands, to tell whether a step rewrote it; all zero
// without a current model.
FileStamp BaseMedStamp(CVelloraApp& app);

// Sets the base ".med"'s mark that it has been applied. 0, or 161 when its header cannot be
// read or the marked file cannot replace it.
int MarkBaseMedApplied(const char* baseMed);

// The base ".med"'s copy in the printer driver's folder, "<driver directory>\3\<BaseMEDName>",
// made or replaced (a read-only copy too). 0, or 148 with the file and its copy.
int CopyBaseMedToDriverFolder(const char* baseMed, const c_printer_model& model);

// Installs the ICC profiles that the print modes of the media shown on the panel name
// (InstallIccProfiles). 0; 162 when the base ".med"'s CLIP data cannot be taken out; 186
// when a medium's print modes cannot be read; 192 with the profile that could not be put in
// place.
int InstallMediaProfiles(const char* baseMed, const MediaList& media);
