// The Yes of the Setup and UnInstall dialogs: install or remove the mail
// client's custom-command entry and tell the user how it went.
#pragma once

#include "CDialog.h"

// Runs `change`. When the mail client's file could not be written it says
// so, ends `dlg` as if No was chosen and returns false: telling the user to
// re-start Mail would promise a change that did not happen. Otherwise it
// shows `done_text` (a string id) and returns true; the caller then
// records the change and ends the dialog.
bool ApplyActivationChange(CDialog& dlg, BOOL (*change)(), UINT done_text);
