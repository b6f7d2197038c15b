// The other processes' top-level windows on the display: found top-down
// through window-manager frames to the client window, told apart as ours
// (they carry _POSTBELL_WINID) or foreign, and reached by client messages
// (ours) or through the window manager (foreign).
#include <algorithm>
#include <deque>

#include "x11_state.h"
#include "win/winuser.h"

namespace pb::x11 {
namespace {

// WM_STATE values (ICCCM).
constexpr long kNormalState = 1;
constexpr long kIconicState = 3;

long wm_state(Window w) {
  std::vector<unsigned long> v;
  return GetCardinals(w, S().atoms.wm_state, S().atoms.wm_state, &v) && !v.empty() ? static_cast<long>(v[0]) : -1;
}

bool our_core_id(Window w, plat::drv::WinId* id) {
  std::vector<unsigned long> v;
  if (!GetCardinals(w, S().atoms.pb_winid, XA_CARDINAL, &v) || v.size() < 2) return false;
  *id = (static_cast<uint64_t>(v[1] & 0xffffffffu) << 32) | (v[0] & 0xffffffffu);
  return true;
}

bool has_class(Window w) {
  XClassHint hint{};
  if (!XGetClassHint(S().dpy, w, &hint)) return false;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return true;
}

// The client window a top-level child of the root stands for: the one
// with WM_STATE below a manager's frame; without a manager the window
// itself. 0 for windows that are not programs' top-levels (menus, tool
// tips, hidden helper windows).
Window client_of(Window top) {
  State& st = S();
  std::deque<std::pair<Window, int>> queue{{top, 0}};
  while (!queue.empty()) {
    auto [w, depth] = queue.front();
    queue.pop_front();
    if (wm_state(w) >= 0) return w;
    if (depth >= 3) continue;
    std::vector<Window> children;
    if (!ChildrenOf(w, &children)) continue;
    for (Window c : children) queue.emplace_back(c, depth + 1);
  }
  XWindowAttributes a{};
  if (!XGetWindowAttributes(st.dpy, top, &a) || a.override_redirect) return 0;
  plat::drv::WinId id = 0;
  if (our_core_id(top, &id)) return top;  // ours, even while hidden
  // A foreign window no manager keeps counts while it is on screen.
  return a.map_state == IsViewable && has_class(top) ? top : 0;
}

std::string title_of(Window w) {
  State& st = S();
  std::string title = GetText(w, st.atoms.net_wm_name, st.atoms.utf8_string);
  if (!title.empty()) return title;
  XTextProperty prop{};
  if (!XGetWMName(st.dpy, w, &prop) || !prop.value) return {};
  char** list = nullptr;
  int n = 0;
  if (Xutf8TextPropertyToTextList(st.dpy, &prop, &list, &n) >= Success && n > 0 && list) title = list[0];
  else title.assign(reinterpret_cast<char*>(prop.value), prop.nitems);
  if (list) XFreeStringList(list);
  XFree(prop.value);
  return title;
}

bool describe(Window client, plat::drv::RemoteWindow* out) {
  State& st = S();
  XWindowAttributes a{};
  if (!XGetWindowAttributes(st.dpy, client, &a)) return false;
  plat::drv::RemoteWindow r;
  r.id = client;
  plat::drv::WinId core_id = 0;
  r.ours = our_core_id(client, &core_id);
  std::vector<unsigned long> v;
  if (GetCardinals(client, st.atoms.net_wm_pid, XA_CARDINAL, &v) && !v.empty()) r.pid = static_cast<int>(v[0]);
  XClassHint hint{};
  if (XGetClassHint(st.dpy, client, &hint)) {
    r.class_name = hint.res_class ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  r.title = title_of(client);
  Window child = 0;
  XTranslateCoordinates(st.dpy, client, st.root, 0, 0, &r.x, &r.y, &child);
  r.width = a.width;
  r.height = a.height;
  long state = wm_state(client);
  if (r.ours && GetCardinals(client, st.atoms.pb_state, XA_CARDINAL, &v) && !v.empty()) {
    r.visible = v[0] & kStateVisible;
    r.iconic = v[0] & kStateIconic;
    r.topmost = v[0] & kStateTopmost;
    r.message_box = v[0] & kStateMessageBox;
  } else {
    r.visible = a.map_state == IsViewable || state == kNormalState || state == kIconicState;
    r.iconic = state == kIconicState;
    if (GetCardinals(client, st.atoms.net_wm_state, XA_ATOM, &v))
      r.topmost = std::find(v.begin(), v.end(), st.atoms.net_wm_state_above) != v.end();
  }
  *out = std::move(r);
  return true;
}

bool send_to(Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
  State& st = S();
  XEvent ev = ClientMessage32(target, type, l0, l1, l2, l3, l4);
  Trap();
  Status sent = XSendEvent(st.dpy, target, False, NoEventMask, &ev);
  return sent && Untrapped() == 0;
}

// Sends one of our messages to another process's window of ours; false
// for foreign or vanished windows.
bool send_ours(plat::drv::RemoteId id, Atom type, long l0, long l1, long l2) {
  if (!S().dpy || FindX(id)) return false;
  plat::drv::WinId core = 0;
  Trap();
  bool ours = our_core_id(id, &core);
  Untrapped();
  if (!ours) return false;
  return send_to(id, type, l0, l1, l2, static_cast<long>(core & 0xffffffffu), static_cast<long>(core >> 32));
}

bool is_ours_remote(plat::drv::RemoteId id) {
  plat::drv::WinId core = 0;
  Trap();
  bool ours = our_core_id(id, &core);
  Untrapped();
  return ours;
}

bool exists(Window w) {
  XWindowAttributes a{};
  Trap();
  bool ok = XGetWindowAttributes(S().dpy, w, &a);
  return Untrapped() == 0 && ok;
}

}  // namespace

void EnumRemote(plat::drv::RemoteEnumFn fn, void* context) {
  State& st = S();
  if (!st.dpy || !fn) return;
  WmRunning();  // knows the manager's own check window, never listed
  std::vector<Window> tops;
  Trap();
  if (!ChildrenOf(st.root, &tops)) {
    Untrapped();
    return;
  }
  // The root lists its children bottom to top; the directory goes topmost
  // first. Each window costs a few round trips, so the listing stops as
  // soon as the caller has what it wanted (FindWindow's first match).
  for (size_t i = tops.size(); i-- > 0;) {
    Window top = tops[i];
    if (top == st.wm_check) continue;
    Window client = client_of(top);
    if (!client || client == st.wm_check || FindX(client)) continue;
    plat::drv::RemoteWindow r;
    if (describe(client, &r) && !fn(r, context)) break;
  }
  Untrapped();
}

bool RemotePost(plat::drv::RemoteId id, uint32_t msg, uint32_t wparam, int32_t lparam) {
  State& st = S();
  if (!st.dpy) return false;
  if (send_ours(id, st.atoms.pb_msg, static_cast<long>(msg), static_cast<long>(wparam), static_cast<long>(lparam)))
    return true;
  // A foreign program understands only a close request of all the
  // messages, and only when it takes WM_DELETE_WINDOW.
  if (msg != WM_CLOSE || FindX(id) || is_ours_remote(id)) return false;
  Atom* protocols = nullptr;
  int count = 0;
  bool takes_delete = false;
  Trap();
  if (XGetWMProtocols(st.dpy, id, &protocols, &count)) {
    takes_delete = std::find(protocols, protocols + count, st.atoms.wm_delete_window) != protocols + count;
    XFree(protocols);
  }
  Untrapped();
  return takes_delete &&
         send_to(id, st.atoms.wm_protocols, static_cast<long>(st.atoms.wm_delete_window), CurrentTime, 0, 0, 0);
}

bool RemoteShow(plat::drv::RemoteId id, int show_cmd) {
  State& st = S();
  if (!st.dpy || FindX(id)) return false;
  if (send_ours(id, st.atoms.pb_show, show_cmd, 0, 0)) return true;
  if (!exists(id)) return false;
  Trap();
  switch (show_cmd) {
    case SW_HIDE:
      XUnmapWindow(st.dpy, id);
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      // Iconifying is the manager's to do (ICCCM); without one the window
      // can only leave the screen.
      if (WmRunning()) SendToRoot(id, st.atoms.wm_change_state, kIconicState, 0, 0);
      else XUnmapWindow(st.dpy, id);
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      XMapRaised(st.dpy, id);
      break;
    default:
      XMapRaised(st.dpy, id);
      ActivateX(id, false);
      break;
  }
  XFlush(st.dpy);
  return Untrapped() == 0;
}

bool RemoteRaise(plat::drv::RemoteId id) {
  State& st = S();
  if (!st.dpy || FindX(id)) return false;
  if (send_ours(id, st.atoms.pb_raise, 0, 0, 0)) return true;
  if (!exists(id)) return false;
  Trap();
  ActivateX(id, false);
  return Untrapped() == 0;
}

plat::drv::RemoteId RemoteLastActivePopup(plat::drv::RemoteId id) {
  State& st = S();
  if (!st.dpy || !is_ours_remote(id)) return id;
  std::vector<unsigned long> popup, state;
  Trap();
  bool named = GetCardinals(id, st.atoms.pb_popup, XA_WINDOW, &popup) && !popup.empty() && popup[0] != id;
  // Only a pop-up that still lives and shows counts.
  bool live = named && GetCardinals(popup[0], st.atoms.pb_state, XA_CARDINAL, &state) && !state.empty() &&
              (state[0] & kStateVisible);
  Untrapped();
  return live ? popup[0] : id;
}

bool TranslateOwnMessage(const XClientMessageEvent& e, plat::drv::Event* out) {
  State& st = S();
  if (e.format != 32) return false;
  XWin* w = FindX(e.window);
  if (!w) return false;
  plat::drv::WinId core =
      (static_cast<uint64_t>(e.data.l[4] & 0xffffffff) << 32) | static_cast<uint64_t>(e.data.l[3] & 0xffffffff);
  if (core != w->info.id) return false;
  out->window = core;
  if (e.message_type == st.atoms.pb_msg) {
    out->type = plat::drv::EventType::RemotePost;
    out->msg = static_cast<uint32_t>(e.data.l[0]);
    out->wparam = static_cast<uint32_t>(e.data.l[1]);
    out->lparam = static_cast<int32_t>(static_cast<uint32_t>(e.data.l[2]));
    return true;
  }
  if (e.message_type == st.atoms.pb_show) {
    out->type = plat::drv::EventType::RemoteShow;
    out->show_cmd = static_cast<int>(e.data.l[0]);
    return true;
  }
  if (e.message_type == st.atoms.pb_raise) {
    out->type = plat::drv::EventType::RemoteRaise;
    return true;
  }
  return false;
}

}  // namespace pb::x11
