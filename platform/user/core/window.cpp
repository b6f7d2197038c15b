// Window classes, creating and destroying windows, the window tree and the
// data kept with each window.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "user/core/user_internal.h"
#include "user/core/wm_state.h"

namespace plat::user {
// The controls' classes, registered by their own code on first need; bound
// weakly so the window manager works without them.
void RegisterBuiltinControls() __attribute__((weak));
}  // namespace plat::user

namespace plat::user::detail {

State& S() {
  static State* state = new State;  // never destroyed: windows may outlive static destructors
  return *state;
}

// Null means the handle is not ours or its window is gone. Any message can run code that destroys
// windows, so callers keep the HWND across a send and call this again instead of trusting an old
// pointer.
Window* get(HWND hwnd) {
  auto& s = S();
  auto it = s.handles.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == s.handles.end() ? nullptr : it->second;
}

Window* top_level_of(Window* w) {
  while (w && w->parent) w = w->parent;
  return w;
}

// One hidden ancestor hides the whole branch below it. A null window counts as visible, since the
// loop finds nothing hidden.
bool is_visible_chain(Window* w) {
  for (; w; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

// Every message sent through here passes the hook first and then the procedure. The window is not
// touched once the procedure has run, because the procedure may have destroyed it.
LRESULT call_proc(Window* w, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto& s = S();
  HWND h = w->hwnd;
  if (s.hook) s.hook(h, msg, wparam, lparam);
  WNDPROC proc = w->proc ? w->proc : DefWindowProc;
  ++s.send_depth;
  LRESULT r = proc(h, msg, wparam, lparam);
  --s.send_depth;
  return r;
}

// A window that is gone answers 0, which CreateWindowEx reads as a refusal of WM_NCCREATE but not
// of WM_CREATE; that is why it checks the handle separately there.
LRESULT send(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Window* w = get(hwnd);
  return w ? call_proc(w, msg, wparam, lparam) : 0;
}

namespace {

void ensure_builtin_classes() {
  static bool running = false;  // registering looks classes up itself
  // The weak symbol's address is null when the controls are not linked in. The flag stops the
  // recursion when registering a control leads back to find_class.
  if (running || !&plat::user::RegisterBuiltinControls) return;
  running = true;
  plat::user::RegisterBuiltinControls();
  running = false;
}

// A class of the same instance wins at once. Otherwise a global class is preferred to a local one:
// with a local class of module 1 and a global one of module 2, a caller from module 3 gets the
// global one. The pointer holds until the class is unregistered.
WndClass* find_class(LPCSTR name, HINSTANCE instance) {
  if (!name) return nullptr;
  ensure_builtin_classes();
  WndClass* any = nullptr;
  for (auto& c : S().classes) {
    if (strcasecmp(c->name.c_str(), name) != 0) continue;
    if (c->wc.hInstance == instance) return c.get();
    if (c->global || !any) any = c.get();
  }
  // Classes of other modules of this process are found too: a DLL's
  // windows are created by the program with its own instance.
  return any;
}

// Numeric names become text so that one comparison serves both kinds: the number 100 is stored and
// looked up as "#100".
std::string atom_name(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  return name;
}

// Takes the window out of its parent's list or the top-level list but keeps the object alive in
// the graveyard, since callers further up the stack may still hold a pointer to it. Its children
// go along, being owned by it.
void unlink(Window* w) {
  auto& s = S();
  auto& list = w->parent ? w->parent->children : s.top_levels;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == w) {
      s.graveyard.push_back(std::move(*it));
      list.erase(it);
      return;
    }
  }
}

// The whole subtree is marked, so a DestroyWindow call on a descendant from within a message
// handler returns at once and does not start a second teardown.
void mark_destroying(Window* w) {
  w->destroying = true;
  for (auto& c : w->children) mark_destroying(c.get());
}

// WM_DESTROY runs from the parent down, while the children still exist. The flag is set before the
// call so that each window gets the message once, even if its procedure leads back here.
void send_destroy(HWND h) {
  Window* w = get(h);
  if (!w) return;
  if (!w->destroy_sent) {
    w->destroy_sent = true;
    call_proc(w, WM_DESTROY, 0, 0);
  }
  w = get(h);
  if (!w) return;
  // Handles are copied because a procedure may change the list of children during the walk.
  std::vector<HWND> kids;
  for (auto& c : w->children) kids.push_back(c->hwnd);
  for (HWND k : kids) send_destroy(k);
}

// WM_NCDESTROY runs the other way, children before their parent, so it is the last of the two
// messages a window sees. The window is looked up again after its children's procedures have run.
void send_ncdestroy(HWND h) {
  Window* w = get(h);
  if (!w) return;
  std::vector<HWND> kids;
  for (auto& c : w->children) kids.push_back(c->hwnd);
  for (HWND k : kids) send_ncdestroy(k);
  w = get(h);
  if (!w || w->ncdestroy_sent) return;
  w->ncdestroy_sent = true;
  call_proc(w, WM_NCDESTROY, 0, 0);
}

// Drops all that the window manager keeps for the subtree, children first. The handle is erased
// last, since the steps before it still work with the window; from then on get returns null for
// it.
void forget(Window* w) {
  auto& s = S();
  for (auto& c : w->children) forget(c.get());
  kill_timers_of(w->hwnd);
  on_window_gone(w);
  destroy_menus_of(w);
  forget_surface(w);
  // Messages for a window that is gone are dropped rather than delivered
  // to a new window with the same handle.
  auto drop = [&](std::deque<QueuedMsg>& q) {
    q.erase(std::remove_if(q.begin(), q.end(), [&](const QueuedMsg& m) { return m.msg.hwnd == w->hwnd; }),
            q.end());
  };
  drop(s.posted);
  drop(s.input);
  drop(s.translated);
  s.handles.erase(reinterpret_cast<uintptr_t>(w->hwnd));
}

void default_position(int& x, int& y, int& cx, int& cy) {
  int sw = 640, sh = 480;
  plat::drv::Driver().ScreenSize(&sw, &sh);
  static int cascade = 0;
  // Each default position moves 24 pixels down and right and starts again after eight: the first
  // window is at 16,16, the third at 64,64, the ninth at 16,16 again. A default x overrides y as
  // well.
  if (x == CW_USEDEFAULT) {
    x = 16 + 24 * (cascade % 8);
    y = 16 + 24 * (cascade % 8);
    ++cascade;
  }
  // A default width sets both sizes to three quarters of the screen, so 800 by 600 gives 600 by
  // 450. Whatever the caller passed as cy is ignored then.
  if (cx == CW_USEDEFAULT) {
    cx = sw * 3 / 4;
    cy = sh * 3 / 4;
  }
}

}  // namespace
}  // namespace plat::user::detail

using namespace plat::user::detail;

// The same name may be registered once per instance, compared without case; a second try returns 0
// and leaves the first class as it was.
ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName) return 0;
  auto& s = S();
  std::string name = atom_name(wc->lpszClassName);
  for (auto& c : s.classes)
    if (c->wc.hInstance == wc->hInstance && strcasecmp(c->name.c_str(), name.c_str()) == 0) return 0;
  auto c = std::make_unique<WndClass>();
  c->name = name;
  c->wc = *wc;
  c->global = (wc->style & CS_GLOBALCLASS) != 0;
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
    c->menu_name = wc->lpszMenuName;
  } else {
    c->menu_id = reinterpret_cast<uintptr_t>(wc->lpszMenuName);
  }
  // The stored structure must point at our own copies, as the caller's strings may be gone later.
  // The class lives on the heap, so these pointers hold when the vector grows. A numeric menu name
  // is no string and is kept as given.
  c->wc.lpszClassName = c->name.c_str();
  c->wc.lpszMenuName = c->menu_name.empty() ? wc->lpszMenuName : c->menu_name.c_str();
  s.classes.push_back(std::move(c));
  return static_cast<ATOM>(0xC000 + s.classes.size());
}

// Needs the exact instance, without the fallback to other modules that find_class has.
BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance) {
  auto& s = S();
  std::string name = atom_name(class_name);
  for (auto it = s.classes.begin(); it != s.classes.end(); ++it) {
    if ((*it)->wc.hInstance != instance || strcasecmp((*it)->name.c_str(), name.c_str()) != 0) continue;
    // Windows hold a plain pointer to their class, so erasing it under a live window would leave
    // that pointer dangling.
    for (auto& [h, w] : s.handles)
      if (w->cls == it->get()) return FALSE;  // still in use, as on the original platform
    s.classes.erase(it);
    return TRUE;
  }
  return FALSE;
}

// Also finds classes of other modules, through find_class. The strings in the result belong to the
// class and last until it is unregistered. A null out only asks whether the class exists.
BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, WNDCLASS* out) {
  WndClass* c = find_class(atom_name(class_name).c_str(), instance);
  if (!c) return FALSE;
  if (out) *out = c->wc;
  return TRUE;
}

LONG_PTR GetClassLong(HWND hwnd, int index) {
  Window* w = get(hwnd);
  if (!w || !w->cls) return 0;
  const WNDCLASS& wc = w->cls->wc;
  switch (index) {
    case GCL_MENUNAME: return reinterpret_cast<LONG_PTR>(wc.lpszMenuName);
    case GCL_HBRBACKGROUND: return reinterpret_cast<LONG_PTR>(wc.hbrBackground);
    case GCL_HCURSOR: return reinterpret_cast<LONG_PTR>(wc.hCursor);
    case GCL_HICON: return reinterpret_cast<LONG_PTR>(wc.hIcon);
    case GCL_HMODULE: return reinterpret_cast<LONG_PTR>(wc.hInstance);
    case GCL_CBWNDEXTRA: return wc.cbWndExtra;
    case GCL_CBCLSEXTRA: return wc.cbClsExtra;
    case GCL_WNDPROC: return reinterpret_cast<LONG_PTR>(wc.lpfnWndProc);
    case GCL_STYLE: return wc.style;
  }
  // Four bytes must fit: with 8 extra bytes, offsets 0 to 4 are accepted and 5 is not. Values are
  // kept by exact offset, not as overlapping bytes, and one never written reads as 0.
  if (index >= 0 && index + 4 <= wc.cbClsExtra) {
    auto it = w->cls->slots.find(index);
    return it == w->cls->slots.end() ? 0 : it->second;
  }
  return 0;
}

// The class is shared, so a new brush, cursor or style is seen by all its windows. A new
// GCL_WNDPROC reaches only windows created later, because each window copies the procedure when it
// is created.
LONG_PTR SetClassLong(HWND hwnd, int index, LONG_PTR value) {
  Window* w = get(hwnd);
  if (!w || !w->cls) return 0;
  LONG_PTR old = GetClassLong(hwnd, index);
  WNDCLASS& wc = w->cls->wc;
  switch (index) {
    case GCL_HBRBACKGROUND: wc.hbrBackground = reinterpret_cast<HBRUSH>(value); break;
    case GCL_HCURSOR: wc.hCursor = reinterpret_cast<HCURSOR>(value); break;
    case GCL_HICON: wc.hIcon = reinterpret_cast<HICON>(value); break;
    case GCL_WNDPROC: wc.lpfnWndProc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: wc.style = static_cast<UINT>(value); break;
    default:
      if (index >= 0 && index + 4 <= wc.cbClsExtra) w->cls->slots[index] = value;
      else return 0;
  }
  return old;
}

WORD GetClassWord(HWND hwnd, int index) { return static_cast<WORD>(GetClassLong(hwnd, index)); }

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::string name;
  plat::drv::RemoteWindow rw;
  if (Window* w = get(hwnd)) {
    name = w->class_name;
  } else if (remote_of(hwnd, nullptr, &rw)) {
    name = rw.class_name;
  } else {
    buffer[0] = 0;
    return 0;
  }
  // One byte is kept for the terminator: "Button" into a buffer of 5 gives "Butt" and returns 4.
  int n = std::min<int>(size - 1, static_cast<int>(name.size()));
  memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return n;
}

HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int cx, int cy,
                  HWND parent, HMENU menu_or_id, HINSTANCE instance, LPVOID param) {
  return CreateWindowEx(0, class_name, title, style, x, y, cx, cy, parent, menu_or_id, instance, param);
}

// Builds the window, enters it in the tables and only then sends the creation messages, so that
// its procedure can already use the handle. Each message may destroy the window, hence the
// repeated lookups; null is returned whenever it did not survive.
HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                    int cx, int cy, HWND parent, HMENU menu_or_id, HINSTANCE instance,
                    LPVOID param) {
  auto& s = S();
  WndClass* cls = find_class(atom_name(class_name).c_str(), instance);
  if (!cls) return nullptr;
  Window* parent_w = nullptr;
  HWND owner = nullptr;
  // A child needs a live parent of ours. For other windows the parent argument names an owner, and
  // a child given there is replaced by its top-level window. A remote handle fails in both cases.
  if (style & WS_CHILD) {
    parent_w = get(parent);
    if (!parent_w) return nullptr;
  } else if (parent) {
    Window* o = top_level_of(get(parent));
    if (!o) return nullptr;
    owner = o->hwnd;
  }
  // An overlapped window always has a caption, as on the original platform.
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  bool want_visible = (style & WS_VISIBLE) != 0;
  bool want_min = (style & WS_MINIMIZE) != 0;
  bool want_max = (style & WS_MAXIMIZE) != 0;
  // The window starts hidden in its normal state. Showing and maximising come at the end, when its
  // procedure has seen WM_CREATE; only the icon state is applied earlier.
  style &= ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  DWORD initial_state = 0;
  if (want_visible) initial_state = WS_VISIBLE;

  auto win = std::make_unique<Window>();
  Window* w = win.get();
  w->hwnd = reinterpret_cast<HWND>(s.next_handle++);
  w->cls = cls;
  w->class_name = cls->name;
  w->proc = cls->wc.lpfnWndProc;
  w->style = style;
  w->ex_style = ex_style;
  w->instance = instance;
  w->text = title ? title : "";
  w->parent = parent_w;
  w->owner = owner;
  w->extra_size = std::max(0, cls->wc.cbWndExtra);
  w->topmost = (ex_style & WS_EX_TOPMOST) != 0;
  if (parent_w) {
    // The same argument is the control's number for a child and a menu handle for a top-level
    // window.
    w->id = static_cast<int>(reinterpret_cast<intptr_t>(menu_or_id));
    // The cascade is for top-level windows; a child with default values goes to 0,0 with size 0.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (cx == CW_USEDEFAULT) cx = cy = 0;
  } else {
    default_position(x, y, cx, cy);
    w->menu = menu_or_id;
    if (!w->menu && cls->wc.lpszMenuName && !(style & WS_CHILD))
      w->menu = LoadMenu(cls->wc.hInstance, cls->wc.lpszMenuName);
  }
  // Negative sizes become 0, so the right and bottom edges never lie before the left and top ones.
  w->rect = {x, y, x + std::max(0, cx), y + std::max(0, cy)};
  w->normal_rect = w->rect;
  // A program started minimised asks IsIconic in its WM_CREATE, so the
  // window is an icon from the start, published to the driver as one.
  if (!parent_w && want_min) become_iconic(w);
  w->last_active_popup = w->hwnd;
  // From here get finds the window, which the messages below depend on.
  s.handles[reinterpret_cast<uintptr_t>(w->hwnd)] = w;
  if (parent_w) {
    parent_w->children.push_back(std::move(win));
  } else {
    s.top_levels.insert(s.top_levels.begin(), std::move(win));
    set_z_front(w);  // keeps a new normal window below the topmost band
    w->published = true;
    plat::drv::Driver().WindowCreated(info_of(w));
  }
  HWND h = w->hwnd;

  // The procedure sees the position and size after the defaults were worked out, and a style that
  // includes WS_VISIBLE if it was asked for, although the window is still hidden.
  CREATESTRUCT cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu_or_id;
  cs.hwndParent = parent;
  cs.cx = cx;
  cs.cy = cy;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(w->style | initial_state);
  cs.lpszName = title;
  cs.lpszClass = class_name;
  cs.dwExStyle = ex_style;
  // Zero from WM_NCCREATE or -1 from WM_CREATE cancels the creation. DestroyWindow then undoes the
  // tables and the driver's record; if the procedure has already destroyed the window, it finds
  // nothing and does no harm.
  if (!send(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!get(h) || send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  w = get(h);
  if (!w) return nullptr;
  w->created = true;
  send_size_move(w);
  if (!(w = get(h))) return nullptr;
  // The parent may have gone or changed while the messages ran, so its handle is looked up again.
  if (parent_w && !(ex_style & WS_EX_NOPARENTNOTIFY) && get(parent))
    send(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, w->id), reinterpret_cast<LPARAM>(h));
  if (!get(h)) return nullptr;
  // If both states were asked for, minimised wins.
  if (!parent_w && want_max && !want_min) {
    set_window_state(w, 2);
    if (!get(h)) return nullptr;
  }
  if (want_visible) {
    if (parent_w) {
      // A new child is shown without being activated, while a new top-level window is activated by
      // SW_SHOW.
      ShowWindow(h, SW_SHOWNA);
    } else {
      ShowWindow(h, SW_SHOW);
    }
  }
  return get(h) ? h : nullptr;
}

// Goes from owned windows through hiding, the parent's notice, WM_DESTROY and WM_NCDESTROY to
// removing the window from the tables. Procedures run in between and may call this again, even for
// the same window; a window already on its way out just returns TRUE.
BOOL DestroyWindow(HWND hwnd) {
  auto& s = S();
  Window* w = get(hwnd);
  if (!w || w->destroying) return w ? TRUE : FALSE;
  // Counts nested calls, so that the graveyard is emptied only when the outermost one ends and no
  // caller still uses a removed window.
  ++s.destroy_depth;
  // Owned windows go first: a dialog's owner outlives its dialogs.
  if (!w->parent) {
    // Copied first, because each destroyed window leaves top_levels while we work.
    std::vector<HWND> owned;
    for (auto& t : s.top_levels)
      if (t->owner == hwnd) owned.push_back(t->hwnd);
    for (HWND o : owned) DestroyWindow(o);
  }
  // Destroying the owned windows ran program code, which may have destroyed this window too.
  w = get(hwnd);
  if (w && !w->destroying) {
    // Marked before any message goes out, so that a nested call for this window stops at the top.
    mark_destroying(w);
    if (w->style & WS_VISIBLE)
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    w = get(hwnd);
    // A parent that is itself being destroyed is not told about its children.
    if (w && w->parent && !(w->ex_style & WS_EX_NOPARENTNOTIFY) && !w->parent->destroying)
      send(w->parent->hwnd, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, w->id),
           reinterpret_cast<LPARAM>(hwnd));
    // Called here before WM_DESTROY and once more from forget, so on_window_gone must cope with a
    // second call for the same window.
    if ((w = get(hwnd))) on_window_gone(w);
    send_destroy(hwnd);
    send_ncdestroy(hwnd);
    if ((w = get(hwnd))) {
      bool top = !w->parent;
      plat::drv::WinId id = reinterpret_cast<uintptr_t>(hwnd);
      bool published = w->published;
      // The handle is dropped first, then the object moves to the graveyard, where w stays valid.
      // The driver is told last, when the id no longer leads to a window.
      forget(w);
      unlink(w);
      if (top && published) plat::drv::Driver().WindowDestroyed(id);
    }
  }
  if (--s.destroy_depth == 0) s.graveyard.clear();
  return TRUE;
}

// A handle of another process counts as a window while the driver's directory still lists it.
BOOL IsWindow(HWND hwnd) {
  if (get(hwnd)) return TRUE;
  return remote_of(hwnd, nullptr, nullptr) ? TRUE : FALSE;
}

// Starts at the parent, so a window is not its own child; descendants at any depth count.
BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = get(hwnd);
  for (w = w ? w->parent : nullptr; w; w = w->parent)
    if (w->hwnd == parent) return TRUE;
  return FALSE;
}

HWND GetParent(HWND hwnd) {
  Window* w = get(hwnd);
  if (!w) return nullptr;
  if (w->parent) return w->parent->hwnd;
  return w->owner;  // a pop-up's parent is its owner, as on the original platform
}

// Moves only windows that are children already, and only to another window of ours; top-level
// windows and a null parent are refused with null.
HWND SetParent(HWND child, HWND new_parent) {
  Window* w = get(child);
  Window* np = get(new_parent);
  if (!w || !w->parent || !np || np == w) return nullptr;
  for (Window* a = np; a; a = a->parent)
    if (a == w) return nullptr;  // would make a cycle
  Window* old = w->parent;
  RECT old_rect = w->rect;
  // Holds the ownership between the two lists; erasing the entry without it would delete the
  // window.
  std::unique_ptr<Window> keep;
  for (auto it = old->children.begin(); it != old->children.end(); ++it) {
    if (it->get() == w) {
      keep = std::move(*it);
      old->children.erase(it);
      break;
    }
  }
  // The old parent must repaint the place the child leaves. The child keeps the numbers of its
  // rectangle, now within the new parent, and goes to the front of its new siblings.
  invalidate_client(old, &old_rect, true);
  w->parent = np;
  np->children.insert(np->children.begin(), std::move(keep));
  invalidate_all(w, true);
  return old->hwnd;
}

// There is no desktop window object. GetTopWindow takes the same null to mean the list of
// top-level windows.
HWND GetDesktopWindow() { return nullptr; }

// First, last, next and previous walk the window's siblings: its parent's children, or all
// top-level windows if it has no parent. The ends of the list and unknown commands give null.
HWND GetWindow(HWND hwnd, UINT cmd) {
  auto& s = S();
  Window* w = get(hwnd);
  if (!w) return nullptr;
  auto& list = w->parent ? w->parent->children : s.top_levels;
  auto pos = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == w; });
  switch (cmd) {
    case GW_HWNDFIRST: return list.empty() ? nullptr : list.front()->hwnd;
    case GW_HWNDLAST: return list.empty() ? nullptr : list.back()->hwnd;
    case GW_HWNDNEXT: return (pos == list.end() || pos + 1 == list.end()) ? nullptr : (*(pos + 1))->hwnd;
    case GW_HWNDPREV: return (pos == list.begin() || pos == list.end()) ? nullptr : (*(pos - 1))->hwnd;
    case GW_OWNER: return w->owner;
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front()->hwnd;
  }
  return nullptr;
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

HWND GetTopWindow(HWND parent) {
  if (!parent) return S().top_levels.empty() ? nullptr : S().top_levels.front()->hwnd;
  return GetWindow(parent, GW_CHILD);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lparam) {
  Window* w = get(parent);
  if (!w || !fn) return FALSE;
  // Collected first: the callback may create or destroy windows.
  std::vector<HWND> all;
  // Each child comes before its own children: A with a child A1, followed by B, gives A, A1, B.
  // The lambda gets itself as an argument so that it can recurse.
  auto walk = [&](auto&& self, Window* p) -> void {
    for (auto& c : p->children) {
      all.push_back(c->hwnd);
      self(self, c.get());
    }
  };
  walk(walk, w);
  for (HWND h : all)
    if (get(h) && !fn(h, lparam)) return FALSE;
  return TRUE;
}

// The size is checked against the extra bytes of the class, but each slot holds a full LONG_PTR.
// With 8 extra bytes and size 4, offsets 0 to 4 pass and 5 gives null.
static LONG_PTR* slot_of(Window* w, int index, int size) {
  if (index < 0 || index + size > w->extra_size) return nullptr;
  return &w->slots[index];
}

LONG_PTR GetWindowLong(HWND hwnd, int index) {
  Window* w = get(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(GetParent(hwnd));
    case GWL_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<DWORD>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<DWORD>(w->ex_style | (w->topmost ? WS_EX_TOPMOST : 0)));
    case GWL_USERDATA: return w->user_data;
  }
  LONG_PTR* slot = slot_of(w, index, 4);
  return slot ? *slot : 0;
}

// Returns the value from before the change. A result of 0 can thus mean a failure or an old value
// of 0.
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) {
  Window* w = get(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLong(hwnd, index);
  switch (index) {
    // call_proc reads the procedure afresh for each message, so the change holds from the next
    // one. The old procedure is returned for use with CallWindowProc.
    case GWL_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return old;
    case GWL_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return old;
    case GWL_HWNDPARENT:
      // Sets the owner of a top-level window and tells the driver. For a child nothing changes,
      // since moving it is SetParent's work.
      if (!w->parent) {
        w->owner = reinterpret_cast<HWND>(value);
        publish_changed(w);
      }
      return old;
    case GWL_ID: w->id = static_cast<int>(value); return old;
    case GWL_STYLE: {
      // Visibility goes through ShowWindow; the rest is taken as given.
      DWORD keep = w->style & WS_VISIBLE;
      w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | keep;
      w->nc_dirty = true;
      return old;
    }
    // The topmost bit is masked out, as that state is kept in w->topmost, which this call leaves
    // alone.
    case GWL_EXSTYLE: w->ex_style = static_cast<DWORD>(value) & ~WS_EX_TOPMOST; return old;
    case GWL_USERDATA: w->user_data = value; return old;
  }
  LONG_PTR* slot = slot_of(w, index, 4);
  if (!slot) return 0;
  *slot = value;
  return old;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) { return GetWindowLong(hwnd, index); }
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) { return SetWindowLong(hwnd, index, value); }

WORD GetWindowWord(HWND hwnd, int index) {
  Window* w = get(hwnd);
  if (!w) return 0;
  // Negative indexes name the standard values, which are read in full and cut to their low 16
  // bits.
  if (index < 0) return static_cast<WORD>(GetWindowLong(hwnd, index));
  // Two bytes are enough here, so with 2 extra bytes offset 0 works, where GetWindowLong would
  // refuse it.
  LONG_PTR* slot = slot_of(w, index, 2);
  return slot ? static_cast<WORD>(*slot) : 0;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  Window* w = get(hwnd);
  if (!w) return 0;
  if (index < 0) return static_cast<WORD>(SetWindowLong(hwnd, index, value));
  LONG_PTR* slot = slot_of(w, index, 2);
  if (!slot) return 0;
  WORD old = static_cast<WORD>(*slot);
  *slot = value;
  return old;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = get(hwnd);
  return w ? w->id : 0;
}

// Upper case makes property names match without regard to case. A number such as 5 becomes "#5",
// which is the same key as the string "#5".
static std::string prop_key(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  std::string k = name;
  for (auto& ch : k) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
  return k;
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE value) {
  Window* w = get(hwnd);
  if (!w || !name) return FALSE;
  // An existing property of the same name is replaced.
  w->props[prop_key(name)] = value;
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
  Window* w = get(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(prop_key(name));
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  Window* w = get(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(prop_key(name));
  if (it == w->props.end()) return nullptr;
  HANDLE v = it->second;
  w->props.erase(it);
  return v;
}

// Works on our own windows only, and through WM_SETTEXT, so the window's procedure can handle or
// refuse the change.
BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!get(hwnd)) return FALSE;
  return send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // The buffer is a valid empty string even if no window is found.
  buffer[0] = 0;
  plat::drv::RemoteWindow rw;
  if (get(hwnd)) return static_cast<int>(send(hwnd, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buffer)));
  // No message goes to another process; the title comes from the driver's directory and is cut to
  // fit, with its terminator.
  if (remote_of(hwnd, nullptr, &rw)) {
    int n = std::min<int>(size - 1, static_cast<int>(rw.title.size()));
    memcpy(buffer, rw.title.data(), n);
    buffer[n] = 0;
    return n;
  }
  return 0;
}

int GetWindowTextLength(HWND hwnd) {
  plat::drv::RemoteWindow rw;
  if (get(hwnd)) return static_cast<int>(send(hwnd, WM_GETTEXTLENGTH, 0, 0));
  if (remote_of(hwnd, nullptr, &rw)) return static_cast<int>(rw.title.size());
  return 0;
}

// Calls the procedure directly, past the message hook and the send_depth count, so a subclass
// passing a message on does not show it to the hook twice.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (!proc) return 0;
  return proc(hwnd, msg, wparam, lparam);
}

namespace plat::user {

void SetMessageHook(MessageHook hook) { S().hook = hook; }

// Windows are destroyed in the ordinary way, so their procedures still run and may post messages
// or change the focus; the queues and the remaining state are therefore cleared afterwards. The
// handle counters are not reset, so a later test does not get the old handles again.
void ResetForTests() {
  auto& s = S();
  while (!s.top_levels.empty()) DestroyWindow(s.top_levels.front()->hwnd);
  s.graveyard.clear();
  // Classes stay: the controls register theirs once per process. So does
  // the automation handler, installed once when the library loads, so that
  // a test that resets can still be driven by desktopctl.
  s.posted.clear();
  s.input.clear();
  s.translated.clear();
  s.events.clear();
  s.timers.clear();
  s.quit_posted = false;
  s.alt_alone = false;
  s.active = s.focus = s.capture = nullptr;
  s.mods = 0;
  std::fill(s.keys.begin(), s.keys.end(), false);
  s.hook = nullptr;
  s.cursor_shape = nullptr;
}

}  // namespace plat::user
