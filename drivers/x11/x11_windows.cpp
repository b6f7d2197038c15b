// Our top-level windows on the X server: one undecorated X window per
// top-level window of the core, its properties for window managers and
// for our other processes, its pixels, and its place in the stacking order.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "x11_state.h"

namespace pb::x11 {
namespace {

constexpr long kEventMask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask | FocusChangeMask |
                            KeymapStateMask | PropertyChangeMask;

bool host_little_endian() {
  const uint16_t probe = 1;
  return *reinterpret_cast<const uint8_t*>(&probe) == 1;
}

void set_cardinals(Window xid, Atom property, Atom type, const std::vector<long>& values) {
  XChangeProperty(S().dpy, xid, property, type, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

void set_title(XWin& w) {
  State& st = S();
  const std::string& t = w.info.title;
  XChangeProperty(st.dpy, w.xid, st.atoms.net_wm_name, st.atoms.utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(t.data()), static_cast<int>(t.size()));
  // WM_NAME for programs that read only the old property: Latin-1 where
  // the title allows it, compound text otherwise.
  XTextProperty prop{};
  char* list[] = {const_cast<char*>(t.c_str())};
  if (Xutf8TextListToTextProperty(st.dpy, list, 1, XStdICCTextStyle, &prop) >= Success) {
    XSetWMName(st.dpy, w.xid, &prop);
    XFree(prop.value);
  } else {
    XStoreName(st.dpy, w.xid, t.c_str());
  }
}

void set_class(XWin& w) {
  XClassHint hint{};
  hint.res_name = const_cast<char*>(w.info.class_name.c_str());
  hint.res_class = const_cast<char*>(w.info.class_name.c_str());
  XSetClassHint(S().dpy, w.xid, &hint);
}

void set_owner(XWin& w) {
  State& st = S();
  XWin* owner = w.info.owner ? Find(w.info.owner) : nullptr;
  if (owner) XSetTransientForHint(st.dpy, w.xid, owner->xid);
  else XDeleteProperty(st.dpy, w.xid, st.atoms.wm_transient_for);
}

// What our other processes read of the window: its state bits.
void set_state(XWin& w) {
  unsigned long bits = 0;
  if (w.info.visible) bits |= kStateVisible;
  if (w.info.iconic) bits |= kStateIconic;
  if (w.info.topmost) bits |= kStateTopmost;
  if (w.info.message_box) bits |= kStateMessageBox;
  set_cardinals(w.xid, S().atoms.pb_state, XA_CARDINAL, {static_cast<long>(bits)});
}

// A mapped window under a manager is asked through the manager; otherwise
// the property is ours to write, and a manager reads it when mapping. A
// manager drops a request about a window it has not taken over yet, and
// one that gives a window up and takes it again forgets its state: both
// are mended once the manager has the window (see OwnPropertyChanged).
void set_topmost(XWin& w) {
  State& st = S();
  if (w.mapped && WmRunning()) {
    SendToRoot(w.xid, st.atoms.net_wm_state, w.info.topmost ? 1 : 0, static_cast<long>(st.atoms.net_wm_state_above),
               0, 1);
    return;
  }
  if (w.info.topmost) set_cardinals(w.xid, st.atoms.net_wm_state, XA_ATOM, {static_cast<long>(st.atoms.net_wm_state_above)});
  else XDeleteProperty(st.dpy, w.xid, st.atoms.net_wm_state);
}

void set_size_hints(XWin& w) {
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = USPosition | PPosition | USSize | PSize | PWinGravity;
  hints->x = w.info.x;
  hints->y = w.info.y;
  hints->width = std::max(w.info.width, 1);
  hints->height = std::max(w.info.height, 1);
  hints->win_gravity = StaticGravity;
  XSetWMNormalHints(S().dpy, w.xid, hints);
  XFree(hints);
}

void show(XWin& w) {
  State& st = S();
  if (w.mapped) return;
  w.managed = false;
  w.state_reasks = 0;
  set_topmost(w);
  set_size_hints(w);
  // A window shown is focused only when it is the one the core holds
  // active, or asks for next: a user time of 0 tells the manager not to
  // focus it when it maps it (a manager focuses new windows by default).
  // So a window shown while the user is in another program (ours were
  // active and none is now) does not take the keyboard from it, nor does
  // one shown while another of ours is active (the main window that a
  // check hides and shows again while the user reads a message). An
  // activation asked for later takes that back. At the program's start
  // nothing of ours was active yet, and its first window is focused as
  // usual.
  if (WmRunning() && !w.info.popup) {
    bool another_active = st.core_active != 0 && st.core_active != w.info.id;
    if (st.focus_elsewhere || another_active) set_cardinals(w.xid, st.atoms.net_wm_user_time, XA_CARDINAL, {0});
    else XDeleteProperty(st.dpy, w.xid, st.atoms.net_wm_user_time);
  }
  // No manager stacks a pop-up: it goes over everything itself.
  if (w.info.popup) XMapRaised(st.dpy, w.xid);
  else XMapWindow(st.dpy, w.xid);
  w.mapped = true;
  st.restack_pending = true;
  // Shown again while the core still holds it active (it was hidden and
  // shown without another window taking over): it gets its focus back.
  if (st.core_active == w.info.id && st.focused != w.xid) w.activate_pending = true;
  // Without a manager the server maps it before it reads the next request,
  // so the focus can follow at once.
  if (w.activate_pending && !WmRunning()) {
    w.activate_pending = false;
    ActivateX(w.xid, true);
  }
}

void hide(XWin& w) {
  if (!w.mapped) return;
  // The server moves the focus away by itself; the core has already
  // decided which window is active now.
  if (S().focused == w.xid) {
    w.hidden_with_focus = true;
    S().focused = 0;
  }
  // Withdrawing also tells a manager that the window is gone for now.
  XWithdrawWindow(S().dpy, w.xid, S().screen);
  w.activate_pending = false;
  w.mapped = false;
  w.viewable = false;
  w.managed = false;
}

void free_image(XWin& w) {
  State& st = S();
  if (w.shm_used) {
    if (w.shm_busy) XSync(st.dpy, False);
    XShmDetach(st.dpy, &w.shm);
    XSync(st.dpy, False);
    shmdt(w.shm.shmaddr);
  }
  if (w.image) {
    w.image->data = nullptr;  // the pixels are not Xlib's to free
    XDestroyImage(w.image);
  }
  w.image = nullptr;
  w.pixels = nullptr;
  w.own.clear();
  w.own.shrink_to_fit();
  w.shm = XShmSegmentInfo{};
  w.shm_used = w.shm_busy = false;
  w.img_w = w.img_h = 0;
}

// A shared segment saves the copy through the socket; it needs the server
// on this machine and the server's byte order.
bool make_shm_image(XWin& w, int width, int height) {
  State& st = S();
  if (!st.shm_available || (ImageByteOrder(st.dpy) == LSBFirst) != host_little_endian()) return false;
  w.shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(width) * height * 4, IPC_CREAT | 0600);
  if (w.shm.shmid < 0) return false;
  w.shm.shmaddr = static_cast<char*>(shmat(w.shm.shmid, nullptr, 0));
  if (w.shm.shmaddr == reinterpret_cast<char*>(-1)) {
    shmctl(w.shm.shmid, IPC_RMID, nullptr);
    w.shm = XShmSegmentInfo{};
    return false;
  }
  w.shm.readOnly = True;
  Trap();
  XShmAttach(st.dpy, &w.shm);
  bool attached = Untrapped() == 0;
  // Marked for removal now, so the segment goes when both sides detach,
  // even if this process dies.
  shmctl(w.shm.shmid, IPC_RMID, nullptr);
  if (!attached) {
    shmdt(w.shm.shmaddr);
    w.shm = XShmSegmentInfo{};
    st.shm_available = false;  // a server that refuses once refuses always
    return false;
  }
  w.image = XShmCreateImage(st.dpy, st.visual, 24, ZPixmap, w.shm.shmaddr, &w.shm, width, height);
  if (!w.image || w.image->bytes_per_line != width * 4) {
    if (w.image) {
      w.image->data = nullptr;
      XDestroyImage(w.image);
      w.image = nullptr;
    }
    XShmDetach(st.dpy, &w.shm);
    XSync(st.dpy, False);
    shmdt(w.shm.shmaddr);
    w.shm = XShmSegmentInfo{};
    return false;
  }
  w.pixels = reinterpret_cast<uint32_t*>(w.shm.shmaddr);
  w.shm_used = true;
  return true;
}

bool make_image(XWin& w, int width, int height) {
  free_image(w);
  if (!make_shm_image(w, width, height)) {
    w.own.assign(static_cast<size_t>(width) * height, 0);
    w.pixels = w.own.data();
    w.image = XCreateImage(S().dpy, S().visual, 24, ZPixmap, 0, reinterpret_cast<char*>(w.pixels), width, height,
                           32, width * 4);
    if (!w.image) {
      free_image(w);
      return false;
    }
    // Our words are in the host's order; Xlib swaps them for a server
    // that wants the other one.
    w.image->byte_order = host_little_endian() ? LSBFirst : MSBFirst;
  }
  w.img_w = width;
  w.img_h = height;
  return true;
}

void put(XWin& w, int x, int y, int width, int height) {
  State& st = S();
  if (w.shm_used) {
    XShmPutImage(st.dpy, w.xid, w.gc, w.image, x, y, x, y, width, height, False);
    w.shm_busy = true;
  } else {
    XPutImage(st.dpy, w.xid, w.gc, w.image, x, y, x, y, width, height);
  }
  XFlush(st.dpy);
}

bool is_topmost_elsewhere(Window xid) {
  std::vector<unsigned long> states;
  if (!GetCardinals(xid, S().atoms.net_wm_state, XA_ATOM, &states)) return false;
  return std::find(states.begin(), states.end(), S().atoms.net_wm_state_above) != states.end();
}

}  // namespace

XIC InputContext(XWin& w) {
  State& st = S();
  if (w.ic) return w.ic;
  if (!st.im_tried) OpenInputMethod();
  if (!st.im) return nullptr;
  w.ic = XCreateIC(st.im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, w.xid,
                   XNFocusWindow, w.xid, nullptr);
  if (!w.ic) return nullptr;
  long im_mask = 0;
  if (!XGetICValues(w.ic, XNFilterEvents, &im_mask, nullptr) && (im_mask & ~kEventMask))
    XSelectInput(st.dpy, w.xid, kEventMask | im_mask);
  // Made while the window has the keyboard: the method is told at once.
  if (st.focused == w.xid) XSetICFocus(w.ic);
  return w.ic;
}

void WindowCreated(const plat::drv::TopLevelInfo& info) {
  State& st = S();
  if (!st.dpy || Find(info.id)) return;
  auto w = std::make_unique<XWin>();
  w->info = info;
  XSetWindowAttributes attrs{};
  unsigned long mask = CWBackPixmap | CWBorderPixel | CWEventMask | CWBitGravity;
  // No background: whatever shows before the first picture arrives is
  // better than a flash of colour, and Expose is answered from our image.
  attrs.background_pixmap = None;
  attrs.border_pixel = 0;
  attrs.bit_gravity = NorthWestGravity;
  attrs.event_mask = kEventMask;
  if (st.colormap) {
    attrs.colormap = st.colormap;
    mask |= CWColormap;
  }
  // A menu is not the manager's: framed and focused, it would take the
  // activation from its owner, whose caption would grey while it is open.
  if (info.popup) {
    attrs.override_redirect = True;
    attrs.save_under = True;
    mask |= CWOverrideRedirect | CWSaveUnder;
  }
  w->xid = XCreateWindow(st.dpy, st.root, info.x, info.y, std::max(info.width, 1), std::max(info.height, 1), 0, 24,
                         InputOutput, st.visual, mask, &attrs);
  w->gc = XCreateGC(st.dpy, w->xid, 0, nullptr);
  w->screen_x = info.x;
  w->screen_y = info.y;
  w->width = info.width;
  w->height = info.height;

  set_class(*w);
  set_title(*w);
  long pid = getpid();
  set_cardinals(w->xid, st.atoms.net_wm_pid, XA_CARDINAL, {pid});
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    XTextProperty machine{};
    char* list[] = {host};
    if (XStringListToTextProperty(list, 1, &machine)) {
      XSetWMClientMachine(st.dpy, w->xid, &machine);
      XFree(machine.value);
    }
  }
  Atom protocols[] = {st.atoms.wm_delete_window};
  XSetWMProtocols(st.dpy, w->xid, protocols, 1);
  // The core draws its own caption and borders: no decorations (flags =
  // MWM_HINTS_DECORATIONS, decorations = none).
  set_cardinals(w->xid, st.atoms.motif_wm_hints, st.atoms.motif_wm_hints, {2, 0, 0, 0, 0});
  XWMHints* hints = XAllocWMHints();
  hints->flags = InputHint | StateHint;
  hints->input = info.popup ? False : True;
  hints->initial_state = NormalState;
  XSetWMHints(st.dpy, w->xid, hints);
  XFree(hints);
  set_size_hints(*w);
  set_cardinals(w->xid, st.atoms.pb_winid, XA_CARDINAL,
                {static_cast<long>(info.id & 0xffffffffu), static_cast<long>(info.id >> 32)});
  set_state(*w);
  set_owner(*w);
  set_topmost(*w);

  XWin& ref = *w;
  st.windows[w->xid] = std::move(w);
  if (info.visible) show(ref);
  XFlush(st.dpy);
  KeepTopmostAbove();
}

void WindowChanged(const plat::drv::TopLevelInfo& info) {
  State& st = S();
  XWin* w = Find(info.id);
  if (!w) {
    WindowCreated(info);
    return;
  }
  plat::drv::TopLevelInfo old = w->info;
  w->info = info;
  if (info.title != old.title) set_title(*w);
  if (info.class_name != old.class_name) set_class(*w);
  if (info.owner != old.owner) set_owner(*w);
  if (info.x != old.x || info.y != old.y || info.width != old.width || info.height != old.height) {
    XMoveResizeWindow(st.dpy, w->xid, info.x, info.y, std::max(info.width, 1), std::max(info.height, 1));
    if (w->requested.size() >= 16) w->requested.erase(w->requested.begin());
    w->requested.push_back({info.x, info.y, std::max(info.width, 1), std::max(info.height, 1)});
    if (!w->mapped) set_size_hints(*w);
  }
  if (info.topmost != old.topmost) {
    w->state_reasks = 0;
    set_topmost(*w);
    st.restack_pending = true;
  }
  if (info.visible != old.visible || info.iconic != old.iconic || info.topmost != old.topmost ||
      info.message_box != old.message_box)
    set_state(*w);
  if (info.visible && !w->mapped) show(*w);
  if (!info.visible && w->mapped) hide(*w);
  XFlush(st.dpy);
  KeepTopmostAbove();
}

void WindowDestroyed(plat::drv::WinId id) {
  State& st = S();
  XWin* w = Find(id);
  if (!w) return;
  Window xid = w->xid;
  free_image(*w);
  if (w->ic) XDestroyIC(w->ic);
  XFreeGC(st.dpy, w->gc);
  XDestroyWindow(st.dpy, xid);
  if (st.focused == xid) st.focused = 0;
  st.windows.erase(xid);
  XFlush(st.dpy);
}

void DestroyAllWindows() {
  std::vector<plat::drv::WinId> ids;
  for (auto& [xid, w] : S().windows) ids.push_back(w->info.id);
  for (auto id : ids) WindowDestroyed(id);
}

void WindowRaise(plat::drv::WinId id) {
  XWin* w = Find(id);
  if (!w) return;
  XRaiseWindow(S().dpy, w->xid);
  S().restack_pending = true;
  XFlush(S().dpy);
  KeepTopmostAbove();
}

void ActivateX(Window xid, bool ours) {
  State& st = S();
  if (WmRunning()) {
    // Source 1 is an application asking for its own window; 2 is a task
    // bar acting for the user, which managers do not refuse.
    if (ours) XDeleteProperty(st.dpy, xid, st.atoms.net_wm_user_time);  // see show()
    SendToRoot(xid, st.atoms.net_active_window, ours ? 1 : 2, static_cast<long>(st.last_time),
               static_cast<long>(st.focused));
  } else {
    XRaiseWindow(st.dpy, xid);
    Trap();
    XSetInputFocus(st.dpy, xid, RevertToPointerRoot, CurrentTime);
    Untrapped();  // a window not viewable yet cannot take the focus
    st.restack_pending = true;
  }
  XFlush(st.dpy);
}

void WindowActivate(plat::drv::WinId id) {
  State& st = S();
  XWin* w = Find(id);
  // None of ours is active now (the user went to another program): a
  // window shown again must not take the focus back from there.
  if (!w) {
    st.core_active = 0;
    st.focus_elsewhere = true;
    return;
  }
  st.core_active = id;
  st.focus_elsewhere = false;
  // The owner remembers its last active pop-up for our other processes.
  if (XWin* owner = w->info.owner ? Find(w->info.owner) : nullptr)
    set_cardinals(owner->xid, st.atoms.pb_popup, XA_WINDOW, {static_cast<long>(w->xid)});
  // The core activates a window when the server gave it the focus; asking
  // again would only echo.
  if (st.focused == w->xid) return;
  // A window not on screen yet cannot take the focus (nor may a manager
  // activate it): that waits for its MapNotify.
  if (!w->mapped || (!w->viewable && WmRunning())) {
    w->activate_pending = true;
    return;
  }
  w->activate_pending = false;
  ActivateX(w->xid, true);
  KeepTopmostAbove();
}

void Present(plat::drv::WinId id, const uint8_t* pixels, int stride, int width, int height, int dx, int dy,
             int dw, int dh) {
  State& st = S();
  XWin* w = Find(id);
  if (!w || !pixels || width <= 0 || height <= 0 || stride < width * 4) return;
  bool fresh = w->img_w != width || w->img_h != height;
  if (fresh && !make_image(*w, width, height)) return;
  if (w->shm_busy) {
    XSync(st.dpy, False);  // the server has read the segment once this returns
    w->shm_busy = false;
  }
  // A new image takes the whole picture: the core's surface holds all of
  // it, and Expose must not show an empty part later.
  int x0 = fresh ? 0 : std::max(dx, 0), y0 = fresh ? 0 : std::max(dy, 0);
  int x1 = fresh ? width : std::min(dx + dw, width), y1 = fresh ? height : std::min(dy + dh, height);
  if (x1 <= x0 || y1 <= y0) return;
  for (int y = y0; y < y1; ++y)
    std::memcpy(w->pixels + static_cast<size_t>(y) * width + x0, pixels + static_cast<size_t>(y) * stride + x0 * 4,
                static_cast<size_t>(x1 - x0) * 4);
  put(*w, x0, y0, x1 - x0, y1 - y0);
}

void RepaintFromImage(XWin& w, int x, int y, int width, int height) {
  if (!w.image) return;
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + width, w.img_w), y1 = std::min(y + height, w.img_h);
  if (x1 > x0 && y1 > y0) put(w, x0, y0, x1 - x0, y1 - y0);
}

void OwnPropertyChanged(XWin& w, const XPropertyEvent& e) {
  State& st = S();
  if (e.atom == st.atoms.wm_state) {
    // Set by the manager when it takes the window, removed when it lets it
    // go (a manager that ends, or one that gives a window up and takes it
    // again: it also drops the window's _NET_WM_STATE then).
    w.managed = e.state == PropertyNewValue && w.mapped && WmRunning();
    if (!w.managed) return;
  } else if (e.atom != st.atoms.net_wm_state || !w.managed) {
    return;
  }
  // What the manager keeps now, read at this moment rather than when the
  // event was sent: a request about the window before the manager had it,
  // or a state the manager forgot when it took the window again, is asked
  // for once more.
  if (!w.mapped || !WmRunning()) return;
  bool above = is_topmost_elsewhere(w.xid);
  if (above == w.info.topmost || w.state_reasks >= 3) return;
  ++w.state_reasks;
  SendToRoot(w.xid, st.atoms.net_wm_state, w.info.topmost ? 1 : 0, static_cast<long>(st.atoms.net_wm_state_above), 0,
             1);
  XFlush(st.dpy);
}

void KeepTopmostAbove() {
  State& st = S();
  if (!st.restack_pending || !st.dpy) return;
  st.restack_pending = false;
  if (WmRunning()) return;  // the manager keeps the layer
  std::vector<Window> children;
  Trap();
  if (!ChildrenOf(st.root, &children)) {
    Untrapped();
    return;
  }
  // Bottom to top: our topmost windows that something ordinary covers.
  std::vector<Window> ours_topmost;
  bool covered = false;
  for (Window c : children) {
    if (XWin* w = FindX(c)) {
      if (!w->mapped) continue;
      if (w->info.topmost) ours_topmost.push_back(c);
      else if (!ours_topmost.empty()) covered = true;
      continue;
    }
    if (ours_topmost.empty() || covered) continue;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(st.dpy, c, &a) || a.map_state != IsViewable || a.override_redirect) continue;
    if (!is_topmost_elsewhere(c)) covered = true;
  }
  if (covered)
    for (Window c : ours_topmost) XRaiseWindow(st.dpy, c);
  Untrapped();
}

}  // namespace pb::x11
