// The mail client's custom-command entry in MSMAIL.INI (section "Custom
// Commands", key "Postbell"), which makes the mail client load PBELL.DLL
// from the notifier's folder and call it on its events; and the start-up
// check of that entry that main-window creation runs.
//
// The value: "3.0;;;;" + folder + "PBELL.DLL;" + program path +
// ";0110000000000000;;". A program path with a blank is written in double
// quotes, so that the command line the DLL builds from it still names the
// program as one word.
#pragma once

#include <cstddef>

#include "win/windows.h"

// The folder part of path, up to and including its last '/' or '\', into
// dir, and the rest into name; either may be null. A path without a folder
// gives an empty dir and the whole path as name. Both buffers are
// kPathSize bytes; longer parts are cut.
void SplitPath(char* dir, char* name, const char* path);

// Writes the entry for the running program. FALSE when nothing was
// written: the value does not fit its 260-byte buffer (it is never
// written cut) or MSMAIL.INI could not be written. It does not change
// bMailActivation; its callers do.
BOOL InstallMailActivation();

// Deletes the entry. It does not change bMailActivation.
BOOL RemoveMailActivation();

// TRUE when the file at path can be opened for reading; it is closed again
// at once. Nothing is reported.
BOOL FileCanBeOpened(const char* path);

// The start-up check: with the 32-bit mail client the Setup menu item goes;
// without an entry the Setup dialog is offered once per settings file; an
// entry that does not name this program is rewritten (message
// IDS_PROGRAM_MOVED); with PBELL.DLL beside the program bMailActivation is
// set and AlwaysLogged re-read with default 0, else message IDS_DLL_MISSING,
// the entry goes and AlwaysLogged is 1 for this run.
void CheckMailActivation();

// Runs the Setup dialog modally (its Yes installs the entry and sets
// bMailActivation); the dialog's result. Tests replace it.
extern int (*pfnRunSetupDialog)();

// The part of a command line before the message identifier the New-Mail
// DLL appends (" -ID:..."): the identifier comes from the mail client and
// must never be read as an option ("-d Exit", "-p", "-u"). Cuts line in
// place.
void CutMessageIds(char* line);
