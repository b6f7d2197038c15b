// Activation of top-level windows, keyboard focus, enabling, mouse capture
// and the caption flash.
#include <vector>

#include "user/core/user_internal.h"
#include "user/core/wm_state.h"

namespace plat::user::detail {

void activate(Window* w, int how) {
  auto& s = S();
  HWND new_h = w ? w->hwnd : nullptr;
  if (s.active == new_h) {
    if (w) set_z_front(w);
    return;
  }
  HWND old_h = s.active;
  s.active = new_h;
  // The driver hears of a window that becomes active below; that none is
  // active any more it must hear as well, or it would give a window shown
  // again the focus that the user took elsewhere.
  if (!new_h) plat::drv::Driver().WindowActivate(0);
  // The program as a whole gains or loses the activation.
  if (!old_h || !new_h) {
    std::vector<HWND> tops;
    for (auto& t : s.top_levels) tops.push_back(t->hwnd);
    for (HWND t : tops) send(t, WM_ACTIVATEAPP, new_h ? TRUE : FALSE, 0);
    if (s.active != new_h) return;
  }
  if (Window* old = get(old_h)) {
    send(old_h, WM_NCACTIVATE, FALSE, 0);
    if (get(old_h)) send(old_h, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->iconic), reinterpret_cast<LPARAM>(new_h));
    // The focus leaves with the activation.
    if (s.focus && (s.focus == old_h || IsChild(old_h, s.focus)) && s.active == new_h) {
      HWND f = s.focus;
      s.focus = nullptr;
      send(f, WM_KILLFOCUS, reinterpret_cast<WPARAM>(new_h), 0);
    }
  }
  if (s.active != new_h) return;  // a handler activated something else meanwhile
  w = get(new_h);
  if (!w) return;
  set_z_front(w);
  if (Window* o = get(w->owner)) o->last_active_popup = new_h;
  w->last_active_popup = new_h;
  publish_changed(w);
  plat::drv::Driver().WindowActivate(reinterpret_cast<uintptr_t>(new_h));
  send(new_h, WM_NCACTIVATE, TRUE, 0);
  if (get(new_h)) send(new_h, WM_ACTIVATE, MAKEWPARAM(how, w->iconic), reinterpret_cast<LPARAM>(old_h));
}

void on_window_gone(Window* w) {
  auto& s = S();
  HWND h = w->hwnd;
  auto inside = [&](HWND x) { return x && (x == h || IsChild(h, x)); };
  if (inside(s.capture)) s.capture = nullptr;
  if (inside(s.focus)) {
    // The focus goes to the parent if it stays; a dying window gets no
    // more messages.
    s.focus = nullptr;
    if (w->parent && !w->parent->destroying) SetFocus(w->parent->hwnd);
  }
  if (s.active == h) {
    s.active = nullptr;
    Window* next = get(w->owner);
    if (next && (!(next->style & WS_VISIBLE) || (next->style & WS_DISABLED) || next->destroying)) next = nullptr;
    if (!next)
      for (auto& t : s.top_levels)
        if (t.get() != w && !t->destroying && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) &&
            !t->iconic && !is_menu_window(t->hwnd)) {
          next = t.get();
          break;
        }
    if (next) activate(next, WA_ACTIVE);
  }
  for (auto& t : s.top_levels)
    if (t->last_active_popup == h) t->last_active_popup = t->hwnd;
}

}  // namespace plat::user::detail

using namespace plat::user::detail;

HWND SetActiveWindow(HWND hwnd) {
  HWND old = S().active;
  Window* w = top_level_of(get(hwnd));
  if (!w) return old;
  activate(w, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() { return S().active; }

BOOL SetForegroundWindow(HWND hwnd) {
  Window* w = top_level_of(get(hwnd));
  if (!w) return FALSE;
  activate(w, WA_ACTIVE);
  plat::drv::Driver().WindowRaise(reinterpret_cast<uintptr_t>(w->hwnd));
  return TRUE;
}

HWND GetForegroundWindow() { return S().active; }

HWND SetFocus(HWND hwnd) {
  auto& s = S();
  HWND old = s.focus;
  if (hwnd == old) return old;
  Window* w = nullptr;
  if (hwnd) {
    w = get(hwnd);
    if (!w) return nullptr;
    Window* top = top_level_of(w);
    if (top->iconic && top != w) return old;  // an icon has no focusable children
    if (s.active != top->hwnd) {
      activate(top, WA_ACTIVE);
      if (s.focus == hwnd) return old;
    }
    if (!get(hwnd)) return nullptr;
  }
  old = s.focus;
  s.focus = hwnd;
  if (old && get(old)) send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && s.focus == hwnd && get(hwnd)) send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return S().focus; }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = get(hwnd);
  if (!w) return FALSE;
  BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable && was_disabled) {
    w->style &= ~WS_DISABLED;
    send(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !was_disabled) {
    w->style |= WS_DISABLED;
    auto& s = S();
    if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) SetFocus(nullptr);
    if (s.capture == hwnd) s.capture = nullptr;
    send(hwnd, WM_ENABLE, FALSE, 0);
  }
  return was_disabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = get(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND SetCapture(HWND hwnd) {
  HWND old = S().capture;
  S().capture = get(hwnd) ? hwnd : nullptr;
  return old;
}

BOOL ReleaseCapture() {
  S().capture = nullptr;
  return TRUE;
}

HWND GetCapture() { return S().capture; }

BOOL FlashWindow(HWND hwnd, BOOL invert) {
  Window* w = top_level_of(get(hwnd));
  if (!w) return FALSE;
  bool active = S().active == w->hwnd;
  bool looked_active = active != w->flash_inverted;
  w->flash_inverted = invert ? !w->flash_inverted : false;
  w->nc_dirty = true;
  if (w->iconic) invalidate_all(w, true);
  // A flash and its end are echoed, so that a program which brackets a
  // piece of work with them (the notifier's scan) can be seen doing it.
  if (!w->text.empty()) echo_line("window \"" + w->text + (invert ? "\" flashes" : "\" flash ends"));
  return looked_active ? TRUE : FALSE;
}

HWND GetLastActivePopup(HWND owner) {
  Window* w = get(owner);
  if (!w) {
    plat::drv::RemoteId rid;
    if (!remote_of(owner, &rid, nullptr)) return nullptr;
    plat::drv::RemoteId p = plat::drv::Driver().RemoteLastActivePopup(rid);
    return p ? remote_handle(p) : owner;
  }
  Window* p = get(w->last_active_popup);
  if (p && p != w && p->owner == owner && (p->style & WS_VISIBLE) && !p->destroying) return p->hwnd;
  return owner;
}
