// The event loop: waits on the X connection and the core's next timer
// deadline together, and turns X events into the core's driver events.
#include <poll.h>

#include <algorithm>
#include <climits>

#include "keymap.h"
#include "x11_state.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace pb::x11 {
namespace {

using plat::drv::Event;
using plat::drv::EventSink;
using plat::drv::EventType;

unsigned mods_of(unsigned x_state) {
  unsigned mods = 0;
  if (x_state & ShiftMask) mods |= plat::drv::kModShift;
  if (x_state & ControlMask) mods |= plat::drv::kModControl;
  if (x_state & Mod1Mask) mods |= plat::drv::kModAlt;
  return mods;
}

void emit(EventSink sink, const Event& e) {
  if (sink) sink(e);
}

// Without an input method the keysym alone gives the character: Latin-1
// keysyms are their own code points, and Unicode keysyms carry theirs.
std::string text_of_keysym(KeySym ks) {
  unsigned long cp = 0;
  if ((ks >= 0x20 && ks <= 0x7e) || (ks >= 0xa0 && ks <= 0xff)) cp = ks;
  else if ((ks & 0xff000000) == 0x01000000) cp = ks & 0x00ffffff;
  else return {};
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x110000) {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
  return out;
}

std::string typed_text(XWin& w, XKeyEvent& key) {
  if (!w.ic) {
    char buf[32] = {};
    KeySym ks = 0;
    XLookupString(&key, buf, sizeof buf, &ks, nullptr);
    return text_of_keysym(ks);
  }
  std::string buf(64, '\0');
  KeySym ks = 0;
  Status status = 0;
  int n = Xutf8LookupString(w.ic, &key, buf.data(), static_cast<int>(buf.size()), &ks, &status);
  if (status == XBufferOverflow) {
    buf.assign(static_cast<size_t>(n) + 1, '\0');
    n = Xutf8LookupString(w.ic, &key, buf.data(), static_cast<int>(buf.size()), &ks, &status);
  }
  if (status != XLookupChars && status != XLookupBoth) return {};
  buf.resize(static_cast<size_t>(std::max(n, 0)));
  return buf;
}

void on_key(XWin& w, XKeyEvent& key, bool down, EventSink sink) {
  State& st = S();
  st.last_time = key.time;
  KeySym ks = XLookupKeysym(&key, 0);
  // With Num Lock on, the keypad gives digits.
  if ((key.state & Mod2Mask) && ks >= XK_KP_Space && ks <= XK_KP_Delete) {
    KeySym shifted = XLookupKeysym(&key, 1);
    if (shifted >= XK_KP_0 && shifted <= XK_KP_9) ks = shifted;
  }
  // The state X reports is the one before this key; the core wants the one
  // after it, as GetKeyState tells it during the key's own message.
  unsigned mods = mods_of(key.state);
  unsigned own = ModifierOfKeysym(ks);
  mods = down ? (mods | own) : (mods & ~own);
  st.mods = mods;
  Event e;
  e.window = w.info.id;
  e.vk = VkFromKeysym(ks);
  e.mods = mods;
  e.type = down ? EventType::KeyDown : EventType::KeyUp;
  if (e.vk) emit(sink, e);
  if (!down || (mods & (plat::drv::kModControl | plat::drv::kModAlt))) return;
  // Only printable text: control keys (Return, Tab, Backspace, Escape)
  // reach the core as keys, as on the headless driver.
  std::string text = typed_text(w, key);
  if (text.empty() || static_cast<unsigned char>(text[0]) < 0x20 || text[0] == 0x7f) return;
  Event t;
  t.type = EventType::Text;
  t.window = w.info.id;
  t.mods = mods;
  t.text = text;
  emit(sink, t);
}

void on_configure(XWin& w, const XConfigureEvent& c, EventSink sink) {
  State& st = S();
  int x = c.x, y = c.y;
  // A real event gives the place inside a manager's frame; only the
  // manager's synthetic one is in screen coordinates.
  if (!c.send_event) {
    Window child = 0;
    XTranslateCoordinates(st.dpy, w.xid, st.root, 0, 0, &x, &y, &child);
  }
  w.screen_x = x;
  w.screen_y = y;
  w.width = c.width;
  w.height = c.height;
  std::array<int, 4> r{x, y, c.width, c.height};
  auto asked = std::find(w.requested.begin(), w.requested.end(), r);
  if (asked != w.requested.end()) {
    w.requested.erase(w.requested.begin(), asked + 1);
    return;
  }
  plat::drv::TopLevelInfo& info = w.info;
  if (x == info.x && y == info.y && c.width == info.width && c.height == info.height) return;
  info.x = x;
  info.y = y;
  info.width = c.width;
  info.height = c.height;
  Event e;
  e.type = EventType::Configure;
  e.window = info.id;
  e.x = x;
  e.y = y;
  e.width = c.width;
  e.height = c.height;
  emit(sink, e);
}

// The keyboard as the server tells it right after the focus came to one
// of our windows: every key held, by key code. The event names no window
// of its own; the focus it follows is ours.
void on_keymap(const XKeymapEvent& k, EventSink sink) {
  State& st = S();
  Event e;
  e.type = EventType::KeyState;
  if (XWin* w = FindX(st.focused)) e.window = w->info.id;
  // The vector starts at key code 8 (codes below are never used).
  for (int code = 8; code < 256; ++code) {
    if (!(k.key_vector[code / 8] & (1 << (code % 8)))) continue;
    KeySym ks = XkbKeycodeToKeysym(st.dpy, static_cast<KeyCode>(code), 0, 0);
    unsigned vk = VkFromKeysym(ks);
    e.mods |= ModifierOfKeysym(ks);
    if (vk && std::find(e.keys.begin(), e.keys.end(), vk) == e.keys.end()) e.keys.push_back(vk);
  }
  st.mods = e.mods;
  emit(sink, e);
}

// Focus that moves because of a grab (a manager's key binding) or inside
// the window is not activation.
bool is_activation(const XFocusChangeEvent& f) {
  return f.mode != NotifyGrab && f.mode != NotifyUngrab && f.detail != NotifyPointer && f.detail != NotifyInferior;
}

void on_root_event(const XEvent& ev) {
  State& st = S();
  switch (ev.type) {
    case PropertyNotify:
      if (ev.xproperty.atom == st.atoms.net_supporting_wm_check) st.wm_known = -1;
      break;
    case ConfigureNotify:
    case MapNotify:
    case CirculateNotify:
      st.restack_pending = true;
      break;
    default:
      break;
  }
}

void dispatch(XEvent& ev, EventSink sink) {
  State& st = S();
  // A key for one of our windows: its input context must be there before
  // the method is asked to filter the key.
  if (ev.type == KeyPress || ev.type == KeyRelease)
    if (XWin* w = FindX(ev.xkey.window)) InputContext(*w);
  if (XFilterEvent(&ev, None)) return;  // the input method's own traffic
  if (ev.type == MappingNotify) {
    // xdotool types letters the keyboard lacks by remapping a spare key.
    XRefreshKeyboardMapping(&ev.xmapping);
    return;
  }
  if (ev.type == KeymapNotify) {
    on_keymap(ev.xkeymap, sink);
    return;
  }
  if (ev.xany.window == st.root) {
    on_root_event(ev);
    return;
  }
  // Our windows' structure events also arrive through the root's
  // substructure mask, reported to the root.
  if ((ev.type == ConfigureNotify && ev.xconfigure.event == st.root) ||
      (ev.type == MapNotify && ev.xmap.event == st.root) || (ev.type == UnmapNotify && ev.xunmap.event == st.root) ||
      (ev.type == DestroyNotify && ev.xdestroywindow.event == st.root) ||
      (ev.type == CreateNotify) || (ev.type == ReparentNotify && ev.xreparent.event == st.root)) {
    if (ev.type != CreateNotify) st.restack_pending = true;
    return;
  }
  XWin* w = FindX(ev.xany.window);
  if (!w) return;
  Event e;
  e.window = w->info.id;
  switch (ev.type) {
    case kXExpose:
      if (w->image) {
        RepaintFromImage(*w, ev.xexpose.x, ev.xexpose.y, ev.xexpose.width, ev.xexpose.height);
      } else {
        e.type = EventType::Expose;
        e.x = ev.xexpose.x;
        e.y = ev.xexpose.y;
        e.width = ev.xexpose.width;
        e.height = ev.xexpose.height;
        emit(sink, e);
      }
      break;
    case ConfigureNotify:
      on_configure(*w, ev.xconfigure, sink);
      break;
    case MapNotify:
      w->viewable = true;
      st.restack_pending = true;
      if (w->activate_pending) {
        w->activate_pending = false;
        ActivateX(w->xid, true);
      }
      break;
    case UnmapNotify:
      w->viewable = false;
      break;
    case PropertyNotify:
      OwnPropertyChanged(*w, ev.xproperty);
      break;
    case kXFocusIn:
      if (!is_activation(ev.xfocus)) break;
      st.focused = w->xid;
      w->hidden_with_focus = false;
      if (w->ic) XSetICFocus(w->ic);
      e.type = EventType::FocusIn;
      emit(sink, e);
      break;
    case kXFocusOut:
      // Whatever takes the keyboard (a manager's Alt+Tab grabs it) gets the
      // releases of the keys held now: to us they are released. The
      // KeymapNotify after the focus comes back tells what is held then.
      if (ev.xfocus.detail != NotifyPointer && ev.xfocus.detail != NotifyInferior) {
        st.mods = 0;
        Event cleared;
        cleared.type = EventType::KeyState;
        cleared.window = w->info.id;
        emit(sink, cleared);
      }
      if (!is_activation(ev.xfocus)) break;
      if (st.focused == w->xid) st.focused = 0;
      if (w->ic) XUnsetICFocus(w->ic);
      if (w->hidden_with_focus) {
        w->hidden_with_focus = false;
        break;
      }
      e.type = EventType::FocusOut;
      emit(sink, e);
      break;
    case ButtonPress:
    case ButtonRelease:
      st.last_time = ev.xbutton.time;
      // Buttons 4 and 5 are the wheel, which the core has no message for.
      if (ev.xbutton.button < 1 || ev.xbutton.button > 3) break;
      e.type = ev.type == ButtonPress ? EventType::MouseDown : EventType::MouseUp;
      e.x = ev.xbutton.x;
      e.y = ev.xbutton.y;
      e.button = static_cast<int>(ev.xbutton.button);
      e.mods = mods_of(ev.xbutton.state);
      emit(sink, e);
      break;
    case MotionNotify: {
      // Only the newest place of a burst of motion matters.
      XEvent newer;
      while (XCheckTypedWindowEvent(st.dpy, w->xid, MotionNotify, &newer)) ev = newer;
      e.type = EventType::MouseMove;
      e.x = ev.xmotion.x;
      e.y = ev.xmotion.y;
      e.mods = mods_of(ev.xmotion.state);
      emit(sink, e);
      break;
    }
    case KeyPress:
      on_key(*w, ev.xkey, true, sink);
      break;
    case KeyRelease:
      on_key(*w, ev.xkey, false, sink);
      break;
    case ClientMessage:
      if (ev.xclient.message_type == st.atoms.wm_protocols &&
          static_cast<Atom>(ev.xclient.data.l[0]) == st.atoms.wm_delete_window) {
        e.type = EventType::CloseRequest;
        emit(sink, e);
      } else if (TranslateOwnMessage(ev.xclient, &e)) {
        emit(sink, e);
      }
      break;
    default:
      break;
  }
}

// Delivers what the server has sent so far; true when anything came.
// Keeping our topmost windows above makes round trips, and Xlib's flush
// itself reads whatever has arrived: both can take events that came after
// the last look off the socket into Xlib's queue, where poll() cannot see
// them. The loop ends only when the queue and the socket are empty.
bool drain(EventSink sink) {
  State& st = S();
  bool any = false;
  for (;;) {
    while (XPending(st.dpy)) {
      XEvent ev;
      XNextEvent(st.dpy, &ev);
      dispatch(ev, sink);
      any = true;
    }
    KeepTopmostAbove();
    XFlush(st.dpy);
    if (!XEventsQueued(st.dpy, QueuedAfterReading)) return any;
  }
}

}  // namespace

namespace {
int g_wake_fd = -1;  // the core's wake-up, watched beside the display
}  // namespace

bool WaitEvents(uint64_t deadline, EventSink sink) {
  State& st = S();
  if (!st.dpy) return plat::drv::SleepUntilTick(deadline, plat::drv::RealTickMs);
  if (drain(sink)) return true;
  int timeout = -1;
  if (deadline != UINT64_MAX) {
    uint64_t now = plat::drv::RealTickMs();
    timeout = deadline > now ? static_cast<int>(std::min<uint64_t>(deadline - now, INT_MAX)) : 0;
  }
  // poll() sees only the socket: events already read into the library's
  // queues would wait there, unseen, for the next timer.
  if (XEventsQueued(st.dpy, QueuedAfterReading)) {
    drain(sink);
    return true;
  }
  pollfd fds[2] = {{ConnectionNumber(st.dpy), POLLIN, 0}, {g_wake_fd, POLLIN, 0}};
  poll(fds, g_wake_fd >= 0 ? 2 : 1, timeout);
  drain(sink);
  return true;
}

void WatchWakeFd(int fd) { g_wake_fd = fd; }

void PollEvents(EventSink sink) {
  if (S().dpy) drain(sink);
}

}  // namespace pb::x11
