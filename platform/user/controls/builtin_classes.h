// The window procedures of the built-in control classes, registered by
// plat::user::RegisterBuiltinControls (win/winctl.h).
#pragma once

#include "win/winuser.h"

namespace plat::user::ctl {

WNDPROC button_window_proc();
WNDPROC edit_window_proc();
WNDPROC static_window_proc();
WNDPROC listbox_window_proc();
WNDPROC combo_list_window_proc();
WNDPROC combobox_window_proc();
WNDPROC scrollbar_window_proc();

}  // namespace plat::user::ctl
