// Driver events turned into window messages: mouse input to the window under
// the pointer (or the capture window), keys to the focus window, focus
// changes, geometry from the window manager, close requests and requests
// from other processes.
#include <cstdlib>

#include "user/core/user_internal.h"
#include "user/core/wm_state.h"

namespace plat::user::detail {
namespace {

constexpr uint64_t kDoubleClickMs = 500;

WPARAM mouse_keys(unsigned mods) {
  auto& s = S();
  WPARAM k = 0;
  if (mods & plat::drv::kModShift) k |= MK_SHIFT;
  if (mods & plat::drv::kModControl) k |= MK_CONTROL;
  if (s.keys[VK_LBUTTON]) k |= MK_LBUTTON;
  if (s.keys[VK_RBUTTON]) k |= MK_RBUTTON;
  if (s.keys[VK_MBUTTON]) k |= MK_MBUTTON;
  return k;
}

// The deepest visible child under a screen point; disabled children let
// the click go to their parent.
Window* child_at(Window* top, POINT pt) {
  Window* w = top;
  for (bool down = true; down;) {
    down = false;
    POINT o = client_origin_on_screen(w);
    RECT c = client_rect_in_window(w);
    if (!rect_has({0, 0, rect_w(c), rect_h(c)}, pt.x - o.x, pt.y - o.y)) break;
    for (auto& ch : w->children) {
      if (!(ch->style & WS_VISIBLE) || !rect_has(ch->rect, pt.x - o.x, pt.y - o.y)) continue;
      if (ch->style & WS_DISABLED) break;
      w = ch.get();
      down = true;
      break;
    }
  }
  return w;
}

void mouse_event(const plat::drv::Event& e) {
  auto& s = S();
  Window* top = get(plat::user::WindowFromId(e.window));
  if (!top) return;
  RECT place = top->iconic ? icon_tile_rect(top) : top->rect;
  POINT pt{place.left + e.x, place.top + e.y};
  s.cursor = pt;
  s.mods = e.mods;
  int button = e.button;
  UINT base = 0;  // WM_xBUTTONDOWN
  int vk = 0;
  if (e.type != plat::drv::EventType::MouseMove) {
    base = button == 3 ? WM_RBUTTONDOWN : button == 2 ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    vk = button == 3 ? VK_RBUTTON : button == 2 ? VK_MBUTTON : VK_LBUTTON;
  }
  bool down = e.type == plat::drv::EventType::MouseDown;
  bool up = e.type == plat::drv::EventType::MouseUp;
  if (down) s.keys[vk] = true;
  if (up) s.keys[vk] = false;
  // Double clicks: a second press close in time and place.
  bool dbl = false;
  if (down) {
    uint64_t now = plat::drv::Driver().TickMs();
    dbl = s.last_click_hwnd == top->hwnd && now - s.last_click_tick <= kDoubleClickMs &&
          std::abs(pt.x - s.last_click_pos.x) <= 4 && std::abs(pt.y - s.last_click_pos.y) <= 4;
    s.last_click_tick = dbl ? 0 : now;
    s.last_click_pos = pt;
    s.last_click_hwnd = top->hwnd;
  }
  UINT msg = down ? (dbl ? base + 2 : base) : up ? base + 1 : WM_MOUSEMOVE;

  if (HWND cap = s.capture; cap && get(cap)) {
    POINT o = client_origin_on_screen(get(cap));
    post_input(cap, msg == base + 2 ? base : msg, mouse_keys(e.mods), MAKELPARAM(pt.x - o.x, pt.y - o.y));
    return;
  }
  if (down) {
    if (top->style & WS_DISABLED) {
      // A window behind a modal dialog: the dialog comes forward instead.
      HWND p = GetLastActivePopup(top->hwnd);
      if (p != top->hwnd) SetActiveWindow(p);
      MessageBeep(0);
      return;
    }
  }
  Window* target = top->iconic ? top : child_at(top, pt);
  HWND th = target->hwnd;
  LRESULT hit = top->iconic ? HTCAPTION : send(th, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
  if (!(target = get(th)) || !(top = top_level_of(target))) return;
  if (down && S().active != top->hwnd) {
    // The window under the pointer decides (a drop-down list or a menu
    // answers MA_NOACTIVATE); its parents are asked first by DefWindowProc.
    HWND h = top->hwnd;
    LRESULT ma = send(th, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(h), MAKELPARAM(hit, msg));
    if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) && get(h)) activate(get(h), WA_CLICKACTIVE);
    if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return;
    if (!(target = get(th))) return;
  }
  if (msg == WM_MOUSEMOVE) send(th, WM_SETCURSOR, reinterpret_cast<WPARAM>(th), MAKELPARAM(hit, msg));
  if (!(target = get(th))) return;
  if (hit == HTCLIENT) {
    if (msg == base + 2 && !(target->cls && (target->cls->wc.style & CS_DBLCLKS))) msg = base;
    POINT o = client_origin_on_screen(target);
    post_input(th, msg, mouse_keys(e.mods), MAKELPARAM(pt.x - o.x, pt.y - o.y));
  } else if (hit != HTNOWHERE && hit != HTERROR && hit != HTTRANSPARENT) {
    // Non-client messages: WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN ... in the same order.
    UINT nc = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    post_input(th, nc, static_cast<WPARAM>(hit), MAKELPARAM(pt.x, pt.y));
  }
}

void key_event(const plat::drv::Event& e) {
  auto& s = S();
  bool down = e.type == plat::drv::EventType::KeyDown;
  unsigned vk = e.vk & 0xFF;
  s.mods = e.mods;
  bool repeat = down && s.keys[vk];  // a held key the driver repeats
  s.keys[vk] = down;
  if (down && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL)) s.toggles[vk] = !s.toggles[vk];
  HWND target = s.focus;
  bool sys = (e.mods & plat::drv::kModAlt) && !(e.mods & plat::drv::kModControl);
  if (vk == VK_MENU || vk == VK_F10) sys = true;
  if (!target || !get(target)) {
    // No focus (the active window is an icon): keys go to the active
    // window as system keys, as on the original platform.
    target = s.active;
    sys = true;
  }
  if (!target || !get(target)) {
    // No message will carry this key: the keyboard state follows at once.
    s.sync_keys[vk] = down;
    s.sync_mods = e.mods;
    return;
  }
  LPARAM lp = 1 | (sys && (e.mods & plat::drv::kModAlt) ? (1L << 29) : 0) | (down ? 0 : (3L << 30)) |
              (repeat ? (1L << 30) : 0);
  UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  post_input(target, msg, vk, lp);
}

// The keyboard's state replaced: keys released while another program had
// the keyboard (a window manager's Alt+Tab) never reach us, and would
// otherwise stay held until pressed again. Mouse buttons are not the
// keyboard's and keep their state; so do the lock keys' toggles.
void set_key_state(unsigned mods, const std::vector<unsigned>& held) {
  auto& s = S();
  for (unsigned vk = 0; vk < s.keys.size(); ++vk)
    if (vk != VK_LBUTTON && vk != VK_RBUTTON && vk != VK_MBUTTON) s.keys[vk] = false;
  for (unsigned vk : held)
    if (vk < s.keys.size() && vk != VK_LBUTTON && vk != VK_RBUTTON && vk != VK_MBUTTON) s.keys[vk] = true;
  s.mods = mods;
  // A press of Alt whose release went elsewhere does not open the menu.
  s.alt_alone = false;
}

void text_event(const plat::drv::Event& e) {
  auto& s = S();
  // The text belongs to the key just before it; TranslateMessage turns it
  // into WM_CHAR when that key message is translated.
  for (auto it = s.input.rbegin(); it != s.input.rend(); ++it) {
    UINT m = it->msg.message;
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
      if (!it->text.empty()) break;
      it->text = e.text;
      return;
    }
    if (m == WM_KEYUP || m == WM_SYSKEYUP) continue;
    break;
  }
  // No key to attach it to (already taken, or typed without one): the
  // characters queue as input of their own, in order with the keys.
  HWND target = s.focus ? s.focus : s.active;
  if (!target) return;
  bool alt = (e.mods & plat::drv::kModAlt) && !(e.mods & plat::drv::kModControl);
  for (unsigned cp : code_points(e.text)) post_input(target, alt ? WM_SYSCHAR : WM_CHAR, cp, 1);
}

}  // namespace

void handle_event(const plat::drv::Event& e) {
  using plat::drv::EventType;
  auto& s = S();
  HWND top = plat::user::WindowFromId(e.window);
  switch (e.type) {
    case EventType::MouseDown:
    case EventType::MouseUp:
    case EventType::MouseMove:
      mouse_event(e);
      break;
    case EventType::KeyDown:
    case EventType::KeyUp:
      key_event(e);
      break;
    case EventType::Text:
      text_event(e);
      break;
    case EventType::FocusIn:
      if (Window* w = get(top)) {
        if (!(w->style & WS_DISABLED)) activate(w, WA_ACTIVE);
      }
      break;
    case EventType::FocusOut:
      set_key_state(0, {});
      if (top && s.active == top) activate(nullptr, WA_INACTIVE);
      break;
    case EventType::KeyState:
      set_key_state(e.mods, e.keys);
      break;
    case EventType::Expose:
      if (Window* w = get(top)) {
        if (w->surface) {
          present(w, {e.x, e.y, e.x + e.width, e.y + e.height});
        } else {
          invalidate_all(w, true);
        }
      }
      break;
    case EventType::Configure:
      if (Window* w = get(top)) {
        if (w->iconic) {
          RECT tile = icon_tile_rect(w);
          int dx = e.x - tile.left, dy = e.y - tile.top;
          if (dx || dy) MoveWindow(top, w->icon_pos.x + dx, w->icon_pos.y + dy, kIconSize, kIconSize, TRUE);
        } else if (e.x != w->rect.left || e.y != w->rect.top || e.width != rect_w(w->rect) ||
                   e.height != rect_h(w->rect)) {
          MoveWindow(top, e.x, e.y, e.width, e.height, TRUE);
        }
      }
      break;
    case EventType::CloseRequest:
      if (get(top)) PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case EventType::RemotePost:
      if (get(top)) PostMessage(top, e.msg, e.wparam, e.lparam);
      break;
    case EventType::RemoteShow:
      if (get(top)) ShowWindow(top, e.show_cmd);
      break;
    case EventType::RemoteRaise:
      if (get(top)) BringWindowToTop(top);
      break;
    case EventType::Automation:
      if (s.automation) {
        s.automation(e);
      } else {
        plat::drv::Driver().AutomationReply(e.request, 1, "no automation in this process");
      }
      break;
  }
}

}  // namespace plat::user::detail

using namespace plat::user::detail;

namespace plat::user::detail {

void sync_key_state_when_idle() {
  auto& s = S();
  if (!s.input.empty()) return;
  // Nothing of the keyboard is still waiting (taken, or dropped with a
  // window that went): the state is the driver's.
  s.sync_keys = s.keys;
  s.sync_mods = s.mods;
}

}  // namespace plat::user::detail

short GetKeyState(int vk) {
  auto& s = S();
  if (vk < 0 || vk > 255) return 0;
  sync_key_state_when_idle();
  bool down = s.sync_keys[vk];
  unsigned mods = s.sync_mods;
  if (vk == VK_SHIFT) down = down || (mods & plat::drv::kModShift);
  if (vk == VK_CONTROL) down = down || (mods & plat::drv::kModControl);
  if (vk == VK_MENU) down = down || (mods & plat::drv::kModAlt);
  short r = down ? static_cast<short>(0x8000) : 0;
  if (s.toggles[vk]) r |= 1;
  return r;
}

short GetAsyncKeyState(int vk) {
  drain_events();
  auto& s = S();
  if (vk < 0 || vk > 255) return 0;
  bool down = s.keys[vk];
  if (vk == VK_SHIFT) down = down || (s.mods & plat::drv::kModShift);
  if (vk == VK_CONTROL) down = down || (s.mods & plat::drv::kModControl);
  if (vk == VK_MENU) down = down || (s.mods & plat::drv::kModAlt);
  return down ? static_cast<short>(0x8000) : 0;
}

BOOL GetCursorPos(POINT* out) {
  if (!out) return FALSE;
  *out = S().cursor;
  return TRUE;
}
