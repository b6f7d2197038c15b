// The dialog keyboard: Tab and Shift+Tab, arrow keys within a group,
// Enter, Escape and mnemonics; the tab and group order; the default push
// button that follows the focus.
#include <algorithm>
#include <cctype>

#include "user/controls/control_util.h"
#include "user/dialog/dialog_state.h"

namespace plat::user::dlg {
namespace {

DWORD style_of(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }

// A control counts by its own style bits: a dialog that is still hidden
// (during WM_INITDIALOG) has its first tab stop too.
bool shown(HWND h) { return (style_of(h) & WS_VISIBLE) != 0; }
bool usable(HWND h) { return shown(h) && !(style_of(h) & WS_DISABLED); }

bool is_push_button(UINT code) { return code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON); }

// The controls of the group `ctl` belongs to: from the nearest WS_GROUP
// control at or before it up to the next WS_GROUP control.
std::vector<HWND> group_members(HWND dlg, HWND ctl) {
  std::vector<HWND> all = controls_of(dlg);
  size_t at = 0;
  for (; at < all.size(); ++at)
    if (all[at] == ctl) break;
  if (at == all.size()) return {};
  size_t first = at;
  while (first > 0 && !(style_of(all[first]) & WS_GROUP)) --first;
  size_t last = at + 1;
  while (last < all.size() && !(style_of(all[last]) & WS_GROUP)) ++last;
  return std::vector<HWND>(all.begin() + static_cast<long>(first), all.begin() + static_cast<long>(last));
}

void click_button(HWND dlg, HWND btn) {
  UINT code = dlg_code(btn);
  if (!is_push_button(code)) set_dialog_focus(dlg, btn);
  SendMessage(btn, BM_CLICK, 0, 0);
}

// Acts on the mnemonic `ch`: the next control after the focus whose text
// carries it. A static text or group box hands over to the control after
// it. False when no control has the mnemonic.
bool do_mnemonic(HWND dlg, unsigned ch) {
  if (ch < 0x20 || ch >= 0x80) return false;
  ch = static_cast<unsigned>(std::tolower(static_cast<int>(ch)));
  std::vector<HWND> all = controls_of(dlg);
  if (all.empty()) return false;
  HWND focus = GetFocus();
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == focus) start = i + 1;
  for (size_t n = 0; n < all.size(); ++n) {
    size_t i = (start + n) % all.size();
    HWND h = all[i];
    if (!shown(h)) continue;
    UINT code = dlg_code(h);
    if (code & (DLGC_HASSETSEL | DLGC_WANTCHARS)) continue;  // edits and lists show data, not labels
    std::string cls = ctl::class_of(h);
    if (cls == "STATIC" && (style_of(h) & SS_NOPREFIX)) continue;
    if (ctl::mnemonic_of(ctl::window_text(h)) != ch) continue;
    bool label = (code & DLGC_STATIC) != 0;
    if (!label) {
      if (!IsWindowEnabled(h)) continue;
      if (code & DLGC_BUTTON) click_button(dlg, h);
      else set_dialog_focus(dlg, h);
      return true;
    }
    for (size_t k = 1; k < all.size(); ++k) {
      HWND next = all[(i + k) % all.size()];
      if (!usable(next) || (dlg_code(next) & DLGC_STATIC)) continue;
      if (dlg_code(next) & DLGC_BUTTON) click_button(dlg, next);
      else set_dialog_focus(dlg, next);
      return true;
    }
    return false;
  }
  return false;
}

void press_button_by_id(HWND dlg, int id) {
  HWND btn = GetDlgItem(dlg, id);
  if (btn && !IsWindowEnabled(btn)) {
    MessageBeep(0);
    return;
  }
  SendMessage(dlg, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(btn));
}

void on_return(HWND dlg, HWND focus) {
  if (focus && IsChild(dlg, focus) && is_push_button(dlg_code(focus)) && IsWindowEnabled(focus)) {
    press_button_by_id(dlg, GetDlgCtrlID(focus));
    return;
  }
  LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
  int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
  press_button_by_id(dlg, id);
}

void on_arrow(HWND dlg, HWND focus, bool previous) {
  HWND next = GetNextDlgGroupItem(dlg, focus, previous);
  if (!next || next == focus) return;
  set_dialog_focus(dlg, next);
  // Moving onto an auto radio button chooses it.
  UINT code = dlg_code(next);
  if ((code & DLGC_RADIOBUTTON) && (style_of(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
    SendMessage(next, BM_CLICK, 0, 0);
}

bool g_sys_key_handled = false;  // a WM_SYSKEYDOWN mnemonic acted; drop its WM_SYSCHAR

}  // namespace

std::vector<HWND> controls_of(HWND dlg) {
  std::vector<HWND> out;
  std::vector<HWND> z;
  for (HWND h = GetWindow(dlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) z.push_back(h);
  // The template's order first (the z-order was changed for clicks), then
  // controls the program added, in z-order.
  if (DialogState* s = dialog_state(dlg)) {
    for (HWND h : s->order)
      if (std::find(z.begin(), z.end(), h) != z.end()) out.push_back(h);
    for (HWND h : z)
      if (std::find(s->order.begin(), s->order.end(), h) == s->order.end()) out.push_back(h);
    return out;
  }
  return z;
}

UINT dlg_code(HWND ctl) { return static_cast<UINT>(SendMessage(ctl, WM_GETDLGCODE, 0, 0)); }

void set_dialog_focus(HWND dlg, HWND ctl) {
  if (!ctl) return;
  UINT code = dlg_code(ctl);
  SetFocus(ctl);
  if (code & DLGC_HASSETSEL) SendMessage(ctl, EM_SETSEL, 0, -1);
  if (DialogState* s = dialog_state(dlg)) {
    s->focus_saved = ctl;
    s->no_init_focus = false;
  }
}

void refresh_default_button(HWND dlg) {
  DialogState* s = dialog_state(dlg);
  HWND focus = GetFocus();
  HWND framed = nullptr;
  if (focus && GetParent(focus) == dlg && is_push_button(dlg_code(focus)))
    framed = focus;
  else if (s && s->def_id)
    framed = GetDlgItem(dlg, s->def_id);
  for (HWND h : controls_of(dlg)) {
    UINT code = dlg_code(h);
    if (!is_push_button(code)) continue;
    bool want = h == framed;
    bool has = (code & DLGC_DEFPUSHBUTTON) != 0;
    if (want != has) SendMessage(h, BM_SETSTYLE, want ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

}  // namespace plat::user::dlg

namespace plat::user::ctl {

void focus_arrived(HWND ctl) {
  HWND dlg = GetParent(ctl);
  dlg::DialogState* s = dlg::dialog_state(dlg);
  if (!s) return;
  s->focus_saved = ctl;
  dlg::refresh_default_button(dlg);
}

std::vector<HWND> group_of(HWND ctl) {
  HWND parent = GetParent(ctl);
  if (!parent) return {ctl};
  return dlg::group_members(parent, ctl);
}

}  // namespace plat::user::ctl

using namespace plat::user::dlg;

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> all = controls_of(dlg);
  if (all.empty()) return nullptr;
  long n = static_cast<long>(all.size());
  long at = -1;
  for (long i = 0; i < n; ++i)
    if (all[static_cast<size_t>(i)] == ctl) at = i;
  for (long k = 1; k <= n; ++k) {
    long i;
    if (at < 0) i = previous ? n - k : k - 1;
    else i = previous ? ((at - k) % n + n) % n : (at + k) % n;
    HWND h = all[static_cast<size_t>(i)];
    if ((style_of(h) & WS_TABSTOP) && usable(h)) return h;
  }
  return ctl;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> group = group_members(dlg, ctl);
  if (group.empty()) return ctl;
  long n = static_cast<long>(group.size());
  long at = 0;
  for (long i = 0; i < n; ++i)
    if (group[static_cast<size_t>(i)] == ctl) at = i;
  for (long k = 1; k < n; ++k) {
    long i = previous ? ((at - k) % n + n) % n : (at + k) % n;
    HWND h = group[static_cast<size_t>(i)];
    if (usable(h)) return h;
  }
  return ctl;
}

BOOL IsDialogMessage(HWND dlg, MSG* m) {
  if (!m || !dlg || !IsWindow(dlg)) return FALSE;
  if (m->hwnd != dlg && !IsChild(dlg, m->hwnd)) return FALSE;
  bool key = m->message == WM_KEYDOWN || m->message == WM_SYSKEYDOWN || m->message == WM_CHAR ||
             m->message == WM_SYSCHAR;
  if (!key) {
    TranslateMessage(m);
    DispatchMessage(m);
    return TRUE;
  }
  HWND focus = GetFocus();
  if (focus && !IsChild(dlg, focus)) focus = nullptr;
  // F1 asks for help on the dialog, whatever control has the focus.
  if (m->message == WM_KEYDOWN && m->wParam == VK_F1 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0) {
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = focus ? GetDlgCtrlID(focus) : 0;
    info.hItemHandle = focus ? focus : dlg;
    SendMessage(dlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    return TRUE;
  }
  UINT code = focus ? static_cast<UINT>(SendMessage(focus, WM_GETDLGCODE, m->wParam, reinterpret_cast<LPARAM>(m)))
                    : 0;
  if (code & DLGC_WANTALLKEYS) {
    TranslateMessage(m);
    DispatchMessage(m);
    return TRUE;
  }
  switch (m->message) {
    case WM_KEYDOWN:
      switch (m->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          if (HWND next = GetNextDlgTabItem(dlg, focus, GetKeyState(VK_SHIFT) < 0)) set_dialog_focus(dlg, next);
          return TRUE;
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
          if (code & DLGC_WANTARROWS) break;
          if (focus) on_arrow(dlg, focus, m->wParam == VK_LEFT || m->wParam == VK_UP);
          return TRUE;
        case VK_RETURN:
          on_return(dlg, focus);
          return TRUE;
        case VK_ESCAPE:
          press_button_by_id(dlg, IDCANCEL);
          return TRUE;
        default: break;
      }
      break;
    case WM_SYSKEYDOWN: {
      unsigned vk = static_cast<unsigned>(m->wParam);
      g_sys_key_handled = false;
      bool letter = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
      if (letter && do_mnemonic(dlg, vk)) {
        g_sys_key_handled = true;
        return TRUE;
      }
      break;
    }
    case WM_SYSCHAR:
      if (g_sys_key_handled) {
        g_sys_key_handled = false;
        return TRUE;
      }
      if (do_mnemonic(dlg, static_cast<unsigned>(m->wParam))) return TRUE;
      break;
    case WM_CHAR:
      // A bare letter is a mnemonic unless the focus wants the characters.
      if (!(code & DLGC_WANTCHARS) && do_mnemonic(dlg, static_cast<unsigned>(m->wParam))) return TRUE;
      break;
    default: break;
  }
  TranslateMessage(m);
  DispatchMessage(m);
  return TRUE;
}
