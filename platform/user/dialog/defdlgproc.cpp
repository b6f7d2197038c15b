// The dialog class's window procedure: the dialog procedure first, then
// the dialog manager's own handling.
#include "user/dialog/dialog_state.h"

namespace plat::user::dlg {
namespace {

// Messages whose result is what the dialog procedure returns, not
// DWL_MSGRESULT.
bool returns_directly(UINT msg) {
  switch (msg) {
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: case WM_CTLCOLOR: case WM_COMPAREITEM:
    case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_QUERYDRAGICON: case WM_INITDIALOG:
      return true;
    default: return false;
  }
}

LRESULT on_ctl_color(UINT msg, WPARAM dc_param) {
  HDC dc = reinterpret_cast<HDC>(dc_param);
  bool field = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, GetSysColor(field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
  SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE));
}

LRESULT on_erase_background(HWND dlg, WPARAM dc_param) {
  HDC dc = reinterpret_cast<HDC>(dc_param);
  // The dialog procedure may colour the dialog through WM_CTLCOLORDLG.
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessage(dlg, WM_CTLCOLORDLG, dc_param, reinterpret_cast<LPARAM>(dlg)));
  if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
  RECT rc;
  GetClientRect(dlg, &rc);
  FillRect(dc, &rc, brush);
  return 1;
}

LRESULT on_activate(HWND dlg, DialogState* s, WPARAM wparam) {
  if (!s) return 0;
  if (LOWORD(wparam) == WA_INACTIVE) {
    HWND f = GetFocus();
    if (f && IsChild(dlg, f)) s->focus_saved = f;
    return 0;
  }
  if (s->focus_saved && IsWindow(s->focus_saved) && IsChild(dlg, s->focus_saved)) {
    if (GetFocus() != s->focus_saved) SetFocus(s->focus_saved);
    return 0;
  }
  // Activated with nothing to give the focus back to (it was shown without
  // taking the focus): the keyboard comes to the dialog, which passes it on
  // as on WM_SETFOCUS.
  HWND f = GetFocus();
  if (!f || (f != dlg && !IsChild(dlg, f))) SetFocus(dlg);
  return 0;
}

LRESULT on_set_focus(HWND dlg, DialogState* s) {
  // The dialog itself passes the focus on to its control.
  if (s && s->focus_saved && IsWindow(s->focus_saved) && IsChild(dlg, s->focus_saved)) {
    SetFocus(s->focus_saved);
    return 0;
  }
  // A dialog whose WM_INITDIALOG returned FALSE keeps the focus itself
  // until a control is chosen (Tab then starts at the first one).
  if (s && s->no_init_focus) return 0;
  if (HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE)) set_dialog_focus(dlg, first);
  return 0;
}

LRESULT on_close(HWND dlg) {
  HWND cancel = GetDlgItem(dlg, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel)) {
    MessageBeep(0);
    return 0;
  }
  PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
  return 0;
}

LRESULT on_next_dlg_ctl(HWND dlg, WPARAM wparam, LPARAM lparam) {
  HWND target = nullptr;
  if (LOWORD(lparam))
    target = reinterpret_cast<HWND>(wparam);
  else
    target = GetNextDlgTabItem(dlg, GetFocus(), wparam != 0);
  if (target) set_dialog_focus(dlg, target);
  return 0;
}

LRESULT on_set_def_id(HWND dlg, DialogState* s, WPARAM id) {
  if (!s) return FALSE;
  s->def_id = static_cast<int>(id);
  refresh_default_button(dlg);
  return TRUE;
}

LRESULT on_get_def_id(DialogState* s) {
  if (!s || !s->def_id) return 0;
  return MAKELONG(static_cast<WORD>(s->def_id), DC_HASDEFID);
}

LRESULT on_nc_destroy(HWND dlg, DialogState* s, WPARAM wparam, LPARAM lparam) {
  if (s) {
    if (s->modal) s->modal->ended = true;
    detach_state(dlg);
    if (s->own_font && s->font) DeleteObject(s->font);
    delete s;
  }
  return DefWindowProc(dlg, WM_NCDESTROY, wparam, lparam);
}

LRESULT default_handling(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  DialogState* s = dialog_state(dlg);
  switch (msg) {
    case WM_ERASEBKGND: return on_erase_background(dlg, wparam);
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return on_ctl_color(msg, wparam);
    case WM_ACTIVATE: return on_activate(dlg, s, wparam);
    case WM_SETFOCUS: return on_set_focus(dlg, s);
    case WM_CLOSE: return on_close(dlg);
    case WM_NEXTDLGCTL: return on_next_dlg_ctl(dlg, wparam, lparam);
    case DM_SETDEFID: return on_set_def_id(dlg, s, wparam);
    case DM_GETDEFID: return on_get_def_id(s);
    case WM_GETFONT: return s ? reinterpret_cast<LRESULT>(s->font) : 0;
    case WM_INITDIALOG: return TRUE;  // no dialog procedure: focus the first control
    case WM_NCDESTROY: return on_nc_destroy(dlg, s, wparam, lparam);
    default: return DefWindowProc(dlg, msg, wparam, lparam);
  }
}

}  // namespace
}  // namespace plat::user::dlg

LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dlg, DWL_DLGPROC));
  if (proc && msg != WM_NCCREATE && msg != WM_NCDESTROY) {
    SetWindowLongPtr(dlg, DWL_MSGRESULT, 0);
    BOOL handled = proc(dlg, msg, wparam, lparam);
    if (handled) {
      if (plat::user::dlg::returns_directly(msg)) return handled;
      return IsWindow(dlg) ? GetWindowLongPtr(dlg, DWL_MSGRESULT) : 0;
    }
    if (!IsWindow(dlg)) return 0;
    // FALSE from WM_INITDIALOG means "leave the focus alone", not "do the
    // default".
    if (msg == WM_INITDIALOG) return FALSE;
  } else if (proc && msg == WM_NCDESTROY) {
    proc(dlg, msg, wparam, lparam);
  }
  return plat::user::dlg::default_handling(dlg, msg, wparam, lparam);
}
