// What the provider's modal dialogs share beyond their controls: the
// state a dialog procedure works on, and running a dialog of this module
// over the caller's window.
#pragma once

#include "kernel/module.h"
#include "res/dialog_build.h"
#include "win/windows.h"
#include "win/winctl.h"

namespace pbmapi {

using plat::res::dialog_item;

// The state a run hands to its dialog: it comes with WM_INITDIALOG and is
// kept as the window property `prop` until WM_DESTROY, so that every
// message finds it (null before WM_INITDIALOG and after WM_DESTROY).
template <class State>
State* modal_state(HWND dlg, UINT msg, LPARAM lparam, const char* prop) {
  if (msg == WM_INITDIALOG) {
    SetProp(dlg, prop, reinterpret_cast<HANDLE>(lparam));
    return reinterpret_cast<State*>(lparam);
  }
  auto* st = reinterpret_cast<State*>(GetProp(dlg, prop));
  if (msg == WM_DESTROY) RemoveProp(dlg, prop);
  return st;
}

// Runs the dialog modally over `owner` as a dialog of the module that
// holds `proc` (MAPI.DLL, not the calling program); `state` reaches
// modal_state. Gives what EndDialog was given.
template <class State>
int run_modal(HWND owner, const plat::res::DialogTemplate& t, DLGPROC proc, State* state) {
  HINSTANCE self = plat::kernel::ModuleFromAddress(reinterpret_cast<const void*>(proc));
  return DialogBoxIndirectParam(self, &t, owner, proc, reinterpret_cast<LPARAM>(state));
}

}  // namespace pbmapi
