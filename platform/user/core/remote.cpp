// What the driver knows about our top-level windows, and the windows of
// other processes on the same desktop: their handles, FindWindow and
// EnumWindows over both.
#include <strings.h>

#include "user/core/user_internal.h"
#include "win/winctl.h"
#include "user/core/wm_state.h"

namespace plat::user::detail {

// The result is a snapshot for the driver: later changes to the window reach it only through
// another WindowChanged, as publish_changed sends.
plat::drv::TopLevelInfo info_of(const Window* w) {
  plat::drv::TopLevelInfo i;
  i.id = reinterpret_cast<uintptr_t>(w->hwnd);
  i.class_name = w->class_name;
  i.title = w->text;
  // While the window is iconic, the driver gets the place and size of the icon tile; w->rect is
  // left out of the report.
  RECT r = w->iconic ? icon_tile_rect(w) : w->rect;
  i.x = r.left;
  i.y = r.top;
  i.width = rect_w(r);
  i.height = rect_h(r);
  i.visible = (w->style & WS_VISIBLE) != 0;
  i.iconic = w->iconic;
  i.topmost = w->topmost;
  i.message_box = w->message_box;
  i.owner = reinterpret_cast<uintptr_t>(w->owner);
  // Menus (the system menu too) and combo boxes' lists are tracked while
  // their owner stays the active window.
  i.popup = is_menu_window(w->hwnd) || strcasecmp(w->class_name.c_str(), WC_COMBOLBOX) == 0;
  return i;
}

// Callers need no checks of their own: null, child windows, windows not yet announced by
// WindowCreated and windows being destroyed are passed over. The driver therefore hears of no
// change before the creation.
void publish_changed(Window* w) {
  if (!w || w->parent || !w->published || w->destroying) return;
  plat::drv::Driver().WindowChanged(info_of(w));
}

void echo_line(const std::string& line) { plat::drv::Driver().Echo(line); }

// Gives a remote id its handle on first sight and the same one ever after. Both maps are filled
// together, because remote_of and RemoteIdFromWindow look up the other way. Two new ids in a row
// get h and h + 1.
HWND remote_handle(plat::drv::RemoteId id) {
  auto& s = S();
  auto it = s.handle_by_remote.find(id);
  if (it != s.handle_by_remote.end()) return reinterpret_cast<HWND>(it->second);
  uintptr_t h = s.next_remote++;
  s.handle_by_remote[id] = h;
  s.remote_by_handle[h] = id;
  return reinterpret_cast<HWND>(h);
}

namespace {

struct FindCtx {
  plat::drv::RemoteId id = 0;
  plat::drv::RemoteWindow found;
  bool ok = false;
};

// Copies the whole directory, so that callers can run program callbacks after the driver's
// enumeration has ended.
std::vector<plat::drv::RemoteWindow> all_remote() {
  std::vector<plat::drv::RemoteWindow> list;
  plat::drv::Driver().EnumRemote(
      [](const plat::drv::RemoteWindow& rw, void* ctx) {
        static_cast<std::vector<plat::drv::RemoteWindow>*>(ctx)->push_back(rw);
        return true;
      },
      &list);
  return list;
}

}  // namespace

// Knows only handles that remote_handle has given out. A handle stays in the map after its window
// closes, so the driver's directory is searched as well; on false neither output is written.
bool remote_of(HWND hwnd, plat::drv::RemoteId* id, plat::drv::RemoteWindow* out) {
  auto& s = S();
  auto it = s.remote_by_handle.find(reinterpret_cast<uintptr_t>(hwnd));
  if (it == s.remote_by_handle.end()) return false;
  FindCtx ctx;
  ctx.id = it->second;
  // The directory decides whether the window still lives.
  plat::drv::Driver().EnumRemote(
      [](const plat::drv::RemoteWindow& rw, void* p) {
        auto* c = static_cast<FindCtx*>(p);
        // True asks for the next window, false ends the search at the match.
        if (rw.id != c->id) return true;
        c->found = rw;
        c->ok = true;
        return false;
      },
      &ctx);
  if (!ctx.ok) return false;
  if (id) *id = ctx.id;
  if (out) *out = ctx.found;
  return true;
}

}  // namespace plat::user::detail

using namespace plat::user::detail;

namespace {

// A null name matches everything; titles are compared without regard to case, just as class names
// are.
bool name_matches(LPCSTR want, const std::string& have) {
  return !want || strcasecmp(want, have.c_str()) == 0;
}

}  // namespace

BOOL EnumWindows(WNDENUMPROC fn, LPARAM lparam) {
  if (!fn) return FALSE;
  // Both lists are taken first: the callback may create, destroy or post.
  std::vector<HWND> ours;
  for (auto& t : S().top_levels)
    if (!is_menu_window(t->hwnd)) ours.push_back(t->hwnd);
  std::vector<plat::drv::RemoteWindow> remote = all_remote();
  // An earlier callback may have destroyed this window, so the handle is looked up again before it
  // is passed on.
  for (HWND h : ours)
    if (get(h) && !fn(h, lparam)) return FALSE;
  for (auto& rw : remote)
    if (!fn(remote_handle(rw.id), lparam)) return FALSE;
  return TRUE;
}

HWND FindWindow(LPCSTR class_name, LPCSTR title) {
  std::string cls;
  // A numeric class name is no string pointer, so it must not reach strcasecmp.
  if (class_name && IS_INTRESOURCE(class_name)) return nullptr;
  for (auto& t : S().top_levels) {
    if (t->destroying || is_menu_window(t->hwnd)) continue;
    if (name_matches(class_name, t->class_name) && name_matches(title, t->text)) return t->hwnd;
  }
  for (auto& rw : all_remote())
    if (name_matches(class_name, rw.class_name) && name_matches(title, rw.title)) return remote_handle(rw.id);
  return nullptr;
}

namespace plat::user {

// Any window inside the message box will do, as the mark goes to its top-level window.
void MarkMessageBox(HWND hwnd) {
  Window* w = top_level_of(get(hwnd));
  if (!w) return;
  w->message_box = true;
  publish_changed(w);
}

HWND WindowFromId(plat::drv::WinId id) {
  Window* w = get(reinterpret_cast<HWND>(static_cast<uintptr_t>(id)));
  return w && !w->parent ? w->hwnd : nullptr;
}

plat::drv::WinId IdFromWindow(HWND hwnd) {
  Window* w = get(hwnd);
  return w && !w->parent ? reinterpret_cast<uintptr_t>(w->hwnd) : 0;
}

// Tests only the range and our own table, so it stays true for a remote window that has closed.
bool IsRemoteWindow(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd) >= kRemoteBase && !get(hwnd); }

plat::drv::RemoteId RemoteIdFromWindow(HWND hwnd) {
  auto& s = S();
  auto it = s.remote_by_handle.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == s.remote_by_handle.end() ? 0 : it->second;
}

// Id 0 means no window and must not be given a handle. Other ids are not checked against the
// directory.
HWND WindowFromRemoteId(plat::drv::RemoteId id) { return id ? remote_handle(id) : nullptr; }

}  // namespace plat::user
