// The demo's program folder and its simulated printer, written from the formats by the tests'
// fixture builders: one printer model whose base ".med" holds medium 50 (the base of user
// media) and media of three kinds, each with the tables a test print takes; the reference
// CLIP file with the records of the ink levels; the print modes' colour profiles in the
// system colour folder; the program's help pages; the program, its libraries and the
// standard test image copied from the build; and the simulator's state file of a printer of
// that model on loopback, whose media table is a copy of the model's.
#pragma once

#include <string>

namespace testing_support {

extern const char kDemoModel[];   // the model's folder and model name
extern const char kDemoQueue[];   // the printer queue and the simulated printer's name
extern const char kDemoDriver[];  // the model's driver
extern const char kDemoRefClip[]; // the reference CLIP file in "Custom"
extern const char kDemoArchive[]; // the media archive of the files to add (below)
// The panel names of the model's media, in the table's order.
extern const char* const kDemoPanelNames[4];

// Writes the program folder and the simulator folder (each with or without a trailing
// backslash; missing parent folders are made), copying the program and its libraries from
// binFolder. An empty text when all is written, else what could not be.
std::string WriteDemoFolder(const std::string& program, const std::string& sim,
                            const std::string& binFolder);

// Files to add to the model's media list: "demo.amf" (a media package of Canvas 0x0201 and
// Film 0x0202 with a colour profile) and "bond.med" (a mini ".med" of Bond 0x0203), in the
// model's own format, and a media archive to import (kDemoArchive: the user medium "Demo
// Satin" 0xFF01 on Matte Coated Paper); the folder given with its trailing backslash. "" or
// the path that could not be written.
std::string WriteDemoAddFolder(const std::string& folder);

} // namespace testing_support
