// Registration of the built-in classes.
#include "user/controls/builtin_classes.h"

#include "user/controls/control_util.h"

namespace plat::user {
namespace {

// One row per class: name, procedure, class style, extra bytes, cursor.
struct BuiltinClass {
  const char* name;
  WNDPROC (*proc)();
  UINT style;
  int extra;
  LPCSTR cursor;
};

WNDPROC dialog_proc() { return DefDlgProc; }

const BuiltinClass kBuiltinClasses[] = {
    {WC_BUTTON, ctl::button_window_proc, CS_DBLCLKS | CS_PARENTDC, ctl::kStateExtraBytes, IDC_ARROW},
    {WC_EDIT, ctl::edit_window_proc, CS_DBLCLKS, ctl::kStateExtraBytes, IDC_IBEAM},
    {WC_STATIC, ctl::static_window_proc, CS_PARENTDC, ctl::kStateExtraBytes, IDC_ARROW},
    {WC_LISTBOX, ctl::listbox_window_proc, CS_DBLCLKS, ctl::kStateExtraBytes, IDC_ARROW},
    // The drop-down list keeps the screen bits under it, as it comes and goes.
    {WC_COMBOLBOX, ctl::combo_list_window_proc, CS_DBLCLKS | CS_SAVEBITS, ctl::kStateExtraBytes, IDC_ARROW},
    {WC_COMBOBOX, ctl::combobox_window_proc, CS_DBLCLKS, ctl::kStateExtraBytes, IDC_ARROW},
    {WC_SCROLLBAR, ctl::scrollbar_window_proc, CS_DBLCLKS, ctl::kStateExtraBytes, IDC_ARROW},
    {WC_DIALOG, dialog_proc, CS_SAVEBITS | CS_DBLCLKS, DLGWINDOWEXTRA, IDC_ARROW},
};

bool g_registering = false;

}  // namespace

void RegisterBuiltinControls() {
  // The window manager may ask again while we register (RegisterClass may
  // look classes up); one pass is enough.
  if (g_registering) return;
  g_registering = true;
  for (const BuiltinClass& c : kBuiltinClasses) {
    WNDCLASS existing{};
    if (GetClassInfo(nullptr, c.name, &existing)) continue;
    WNDCLASS wc{};
    wc.style = c.style | CS_GLOBALCLASS;
    wc.lpfnWndProc = c.proc();
    wc.cbWndExtra = c.extra;
    wc.hCursor = LoadCursor(nullptr, c.cursor);
    wc.lpszClassName = c.name;
    RegisterClass(&wc);
  }
  g_registering = false;
}

}  // namespace plat::user

namespace {

// The classes exist from the moment the library is loaded, so that a
// program may create a control with CreateWindow before any dialog. The
// window manager's tables are made on first use, so this is safe at load
// time.
struct RegisterAtLoad {
  RegisterAtLoad() { plat::user::RegisterBuiltinControls(); }
} g_register_at_load;

}  // namespace
