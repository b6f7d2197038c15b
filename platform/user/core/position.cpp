// Geometry of windows (frames, captions, client areas), showing and hiding,
// iconic and zoomed states, moving, sizing and the z-order of top-levels
// with its topmost band.
#include <algorithm>
#include <cstring>

#include "user/core/user_internal.h"
#include "user/core/wm_state.h"

namespace plat::user::detail {

int rect_w(const RECT& r) { return r.right - r.left; }
int rect_h(const RECT& r) { return r.bottom - r.top; }
// Rectangles turned inside out count as empty too, which rect_intersect relies on for parts that
// do not meet.
bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// An empty side is skipped, not merged: otherwise a cleared update {0, 0, 0, 0} joined with {50,
// 50, 60, 60} would stretch to the origin and give {0, 0, 60, 60}.
RECT rect_union(const RECT& a, const RECT& b) {
  if (rect_empty(a)) return b;
  if (rect_empty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}
RECT rect_intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (rect_empty(r)) return {0, 0, 0, 0};
  return r;
}
// Right and bottom are outside, so a point on the edge between two adjoining rectangles belongs to
// just one of them.
bool rect_has(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The one source for the widths between a window's edge and its client area; painting, hit testing
// and the coordinate functions build on it. WS_THICKFRAME wins over the dialog frame, and that
// over the plain border. An icon has no insets, so iconic must be cleared before the frame of a
// window being restored or zoomed is asked for.
Insets insets_of(const Window* w) {
  Insets in;
  if (w->iconic) return in;
  DWORD st = w->style;
  // A dialog's DS_MODALFRAME (a class style bit elsewhere) means the same.
  bool modal_frame = (w->ex_style & WS_EX_DLGMODALFRAME) != 0 ||
                     ((st & DS_MODALFRAME) && !w->parent && w->class_name == "#32770");
  if (st & WS_THICKFRAME) {
    in.frame = kFrameWidth;
  } else if (modal_frame || ((st & WS_DLGFRAME) && !(st & WS_BORDER))) {
    in.frame = kDlgFrameWidth;
  } else if (st & WS_BORDER) {
    in.frame = 1;
  }
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, hence the comparison with the full mask: one
  // of the two bits alone gives a frame but no caption.
  if ((st & WS_CAPTION) == WS_CAPTION) in.caption = kCaptionHeight - (in.frame ? 1 : 0);
  // The menu's height depends on the width left inside the frame, so resizing a window can also
  // move the top of its client area.
  if (!w->parent && w->menu) in.menu = menu_bar_height(w->menu, rect_w(w->rect) - 2 * in.frame);
  in.left = in.right = in.bottom = in.frame;
  in.top = in.frame + in.caption + in.menu;
  // Window scroll bars stand inside the frame, right and bottom.
  if (st & WS_VSCROLL) in.right += kScrollBarSize;
  if (st & WS_HSCROLL) in.bottom += kScrollBarSize;
  return in;
}

// In window coordinates. With insets of 4 at the left, right and bottom and 23 at the top, a
// window of 100 by 80 gives {4, 23, 96, 76}. A window smaller than its frame gets a width or
// height of zero, not a negative one.
RECT client_rect_in_window(const Window* w) {
  if (w->iconic) return {0, 0, kIconSize, kIconSize};
  Insets in = insets_of(w);
  RECT r{in.left, in.top, rect_w(w->rect) - in.right, rect_h(w->rect) - in.bottom};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// A child's rect is relative to its parent's client area, so each ancestor adds its own position
// and its client offset. A child at (10, 10) in a top-level at (100, 50) with insets of 4 and 23
// is at (114, 83).
POINT window_origin_on_screen(const Window* w) {
  POINT p{w->rect.left, w->rect.top};
  for (const Window* a = w->parent; a; a = a->parent) {
    RECT c = client_rect_in_window(a);
    p.x += a->rect.left + c.left;
    p.y += a->rect.top + c.top;
  }
  return p;
}

POINT client_origin_on_screen(const Window* w) {
  POINT p = window_origin_on_screen(w);
  RECT c = client_rect_in_window(w);
  return {p.x + c.left, p.y + c.top};
}

// The offset at which open_dc lets a window draw into its top-level's surface. It includes the
// top-level's own frame and caption, since the surface covers the entire window.
POINT client_origin_in_top(const Window* w) {
  const Window* top = w;
  while (top->parent) top = top->parent;
  POINT p = client_origin_on_screen(w);
  POINT t = window_origin_on_screen(top);
  return {p.x - t.x, p.y - t.y};
}

namespace {

// The band a top-level belongs to: topmost windows stay in front.
void reorder(Window* w, HWND after) {
  auto& list = S().top_levels;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == w; });
  if (it == list.end()) return;
  // Ownership is taken out before the erase, which would otherwise destroy the window. The
  // positions below are therefore counted in a list without w.
  std::unique_ptr<Window> keep = std::move(*it);
  list.erase(it);
  size_t pos = 0;
  if (after == HWND_BOTTOM) {
    pos = list.size();
  } else if (after && after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
    auto a = std::find_if(list.begin(), list.end(), [&](auto& p) { return p->hwnd == after; });
    // One past the named window, that is just behind it, as the list runs from front to back. An
    // unknown window puts w at the front of its band.
    pos = a == list.end() ? 0 : static_cast<size_t>(a - list.begin()) + 1;
  }
  // Keep the bands: a normal window never stands in front of a topmost one.
  if (!w->topmost) {
    while (pos < list.size() && list[pos]->topmost) ++pos;
  } else {
    // A topmost window goes no further back than the end of its band, even for HWND_BOTTOM. In the
    // other direction, raising normal B in a list of topmost T, normal A and B starts at position
    // 0, steps over T and gives T, B, A.
    size_t first_normal = 0;
    while (first_normal < list.size() && list[first_normal]->topmost) ++first_normal;
    pos = std::min(pos, first_normal);
  }
  list.insert(list.begin() + static_cast<long>(pos), std::move(keep));
}

// Keeps a position that was set before, by an earlier call or by moving the icon. When the row is
// full, the last slot is taken although another icon stands there, which is also what ends the
// loop.
void choose_icon_pos(Window* w) {
  if (w->icon_pos_set) return;
  int sw = 640, sh = 480;
  plat::drv::Driver().ScreenSize(&sw, &sh);
  // The first free slot of the bottom row, left to right.
  for (int slot = 0;; ++slot) {
    int x = slot * kIconSpacing + (kIconSpacing - kIconSize) / 2;
    int y = sh - kIconSpacing + 4;
    bool used = false;
    for (auto& t : S().top_levels)
      if (t.get() != w && t->iconic && t->icon_pos.x == x && t->icon_pos.y == y) used = true;
    if (!used || x + kIconSpacing > sw) {
      w->icon_pos = {x, y};
      break;
    }
  }
  w->icon_pos_set = true;
}

}  // namespace

// Only the state changes here; messages and repainting are left to the caller. normal_rect is
// saved from the normal state only, because for a zoomed window it already holds the rectangle to
// restore.
void become_iconic(Window* w) {
  if (!w->iconic && !w->zoomed) w->normal_rect = w->rect;
  choose_icon_pos(w);
  w->iconic = true;
  w->zoomed = false;
  w->rect = {w->icon_pos.x, w->icon_pos.y, w->icon_pos.x + kIconSize, w->icon_pos.y + kIconSize};
  w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
}

// WM_SIZE carries the client size, or 0 for an icon. WM_MOVE carries the client area's corner, in
// the parent's client coordinates for a child and in screen coordinates for a top-level. The
// window is looked up again in between, since its procedure may destroy it.
void send_size_move(Window* w) {
  HWND h = w->hwnd;
  RECT c = client_rect_in_window(w);
  WPARAM type = w->iconic ? SIZE_MINIMIZED : w->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED;
  send(h, WM_SIZE, type, w->iconic ? 0 : MAKELPARAM(rect_w(c), rect_h(c)));
  if (!(w = get(h))) return;
  POINT o = w->parent ? POINT{w->rect.left + c.left, w->rect.top + c.top} : client_origin_on_screen(w);
  send(h, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
}

namespace {

// A child draws into its top-level's surface, so any change means painting both the uncovered part
// of the parent and the child again. A top-level that only moved keeps its surface and needs no
// paint; one that was resized gives it up.
void geometry_changed(Window* w, const RECT& old_rect, bool sized) {
  if (w->parent) {
    // The parent shows through where the child was.
    invalidate_client(w->parent, &old_rect, true);
    invalidate_all(w, true);
  } else if (sized) {
    forget_surface(w);
    invalidate_all(w, true);
    publish_changed(w);
  } else {
    publish_changed(w);
  }
}

// Enters or leaves the iconic / zoomed states.
void set_state(Window* w, int state) {  // 0 restored, 1 iconic, 2 zoomed
  HWND h = w->hwnd;
  if (state == 1 && w->iconic) return;
  if (state == 2 && w->zoomed) return;
  if (state == 0 && !w->iconic && !w->zoomed) return;
  // Leaving the iconic state needs the window's consent, and an answer of 0 drops the whole
  // change. Since the handler may destroy the window, w is looked up again.
  if (w->iconic && state != 1) {
    if (!send(h, WM_QUERYOPEN, 0, 0)) return;  // the window wants to stay an icon
    if (!(w = get(h))) return;
  }
  RECT old = w->rect;
  if (state == 1) {
    become_iconic(w);
    // The keyboard goes nowhere while the active window is an icon.
    if (S().focus && (S().focus == h || IsChild(h, S().focus))) SetFocus(nullptr);
  } else if (state == 2) {
    // Coming from an icon, normal_rect was saved by become_iconic and must not be overwritten with
    // the icon's rectangle.
    if (!w->iconic) w->normal_rect = w->rect;
    int sw = 640, sh = 480;
    plat::drv::Driver().ScreenSize(&sw, &sh);
    w->iconic = false;
    w->zoomed = true;
    // Read after iconic is cleared, as insets_of gives no frame for an icon. The frame is pushed
    // off the screen: with 640 by 480 and a frame of 4 the window becomes {-4, -4, 644, 484}.
    int f = insets_of(w).frame;
    w->rect = {-f, -f, sw + f, sh + f};
  } else {
    w->iconic = false;
    w->zoomed = false;
    // An icon made from a zoomed window also comes back at its normal size here, because
    // become_iconic cleared zoomed.
    w->rect = w->normal_rect;
  }
  // The style bits repeat the two flags for code that reads the style, so they are set together
  // with them.
  w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | (w->iconic ? WS_MINIMIZE : 0) |
             (w->zoomed ? WS_MAXIMIZE : 0);
  geometry_changed(w, old, true);
  if (!w->parent) publish_changed(w);
  send_size_move(w);
}

// WM_SHOWWINDOW goes out before WS_VISIBLE changes, so the handler still sees the old state. It
// may destroy the window, hence the new lookup. Asking for the state the window already has does
// nothing.
void set_visible(Window* w, bool show) {
  HWND h = w->hwnd;
  bool was = (w->style & WS_VISIBLE) != 0;
  if (was == show) return;
  send(h, WM_SHOWWINDOW, show, 0);
  if (!(w = get(h))) return;
  if (show) {
    w->style |= WS_VISIBLE;
    invalidate_all(w, true);
  } else {
    w->style &= ~WS_VISIBLE;
    if (w->parent) invalidate_client(w->parent, &w->rect, true);
    if (S().focus && (S().focus == h || IsChild(h, S().focus))) {
      // Focus leaves a hidden window for its parent, or nowhere.
      SetFocus(w->parent ? w->parent->hwnd : nullptr);
    }
  }
  if (!w->parent) {
    publish_changed(w);
    if (show && !w->text.empty() && (w->style & WS_CAPTION) == WS_CAPTION)
      echo_line("window \"" + w->text + "\" shown");
  }
}

// After hiding or minimising the active window another one takes over:
// its owner when possible, else the frontmost visible window.
void activate_next(Window* gone) {
  auto& s = S();
  if (s.active != gone->hwnd) return;
  Window* next = nullptr;
  if (Window* o = get(gone->owner))
    if ((o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) next = o;
  if (!next)
    for (auto& t : s.top_levels)
      if (t.get() != gone && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) && !t->iconic &&
          !is_menu_window(t->hwnd)) {
        next = t.get();
        break;
      }
  if (next) {
    activate(next, WA_ACTIVE);
  } else {
    activate(nullptr, WA_INACTIVE);
  }
}

}  // namespace

void set_z_front(Window* top) {
  reorder(top, HWND_TOP);
  // Owned windows stay in front of their owner.
  std::vector<Window*> owned;
  for (auto& t : S().top_levels)
    if (t->owner == top->hwnd) owned.push_back(t.get());
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) reorder(*it, HWND_TOP);
}

}  // namespace plat::user::detail

using namespace plat::user::detail;

// Returns whether the window was visible before, not whether the call worked. The state is set
// before the window is shown, so it appears with its final geometry. Each step can run window
// procedures that destroy the window, hence the repeated lookups. A handle that is not one of our
// windows may belong to another program and then goes to the driver.
BOOL ShowWindow(HWND hwnd, int cmd) {
  Window* w = get(hwnd);
  if (!w) {
    plat::drv::RemoteId rid;
    if (remote_of(hwnd, &rid, nullptr)) return plat::drv::Driver().RemoteShow(rid, cmd) ? TRUE : FALSE;
    return FALSE;
  }
  BOOL was_visible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  bool activate_it = false;
  switch (cmd) {
    case SW_HIDE:
      if (!was_visible) return FALSE;
      set_visible(w, false);
      // Only after hiding, so that activate_next can no longer choose this window as visible.
      if ((w = get(hwnd)) && !w->parent) activate_next(w);
      return was_visible;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      set_state(w, 0);
      activate_it = true;
      break;
    case SW_SHOWNOACTIVATE:
      set_state(w, 0);
      break;
    case SW_SHOW:
      activate_it = true;
      break;
    case SW_SHOWNA:
      break;
    case SW_SHOWMINIMIZED:
      set_state(w, 1);
      activate_it = true;
      break;
    // Both make an icon without activating it. SW_MINIMIZE also hands activation to another window
    // further down, which SW_SHOWMINNOACTIVE does not.
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      set_state(w, 1);
      break;
    case SW_SHOWMAXIMIZED:
      set_state(w, 2);
      activate_it = true;
      break;
    default:
      return was_visible;
  }
  if (!(w = get(hwnd))) return was_visible;
  set_visible(w, true);
  if (!(w = get(hwnd))) return was_visible;
  if (!w->parent) {
    if (cmd == SW_MINIMIZE) {
      activate_next(w);
    } else if (activate_it && !(w->style & WS_DISABLED)) {
      activate(w, WA_ACTIVE);
    }
  }
  return was_visible;
}

BOOL IsWindowVisible(HWND hwnd) {
  if (Window* w = get(hwnd)) return is_visible_chain(w) ? TRUE : FALSE;
  plat::drv::RemoteWindow rw;
  if (remote_of(hwnd, nullptr, &rw)) return rw.visible ? TRUE : FALSE;
  return FALSE;
}

BOOL IsIconic(HWND hwnd) {
  if (Window* w = get(hwnd)) return w->iconic ? TRUE : FALSE;
  plat::drv::RemoteWindow rw;
  if (remote_of(hwnd, nullptr, &rw)) return rw.iconic ? TRUE : FALSE;
  return FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  Window* w = get(hwnd);
  return w && w->zoomed ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, cx, cy,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Sends WM_WINDOWPOSCHANGING, applies geometry, then z-order, visibility and activation, and
// reports the result with WM_WINDOWPOSCHANGED. z-order and activation concern top-levels only.
// FALSE means the window was unknown or was destroyed by the first message; if it goes later, the
// result is still TRUE.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  Window* w = get(hwnd);
  if (!w) return FALSE;
  WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
  // The current values are filled in, so that the handler sees real numbers and the unchanged
  // parts compare equal below.
  if (flags & SWP_NOMOVE) {
    wp.x = w->iconic ? w->icon_pos.x : w->rect.left;
    wp.y = w->iconic ? w->icon_pos.y : w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = rect_w(w->rect);
    wp.cy = rect_h(w->rect);
  }
  send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (!(w = get(hwnd))) return FALSE;
  // The handler may have changed the flags as well as the position and size, so both are read back
  // from wp.
  flags = wp.flags;

  RECT old = w->rect;
  bool moved = false, sized = false;
  if (w->iconic) {
    // An icon keeps its size; moving it moves the icon position.
    if (!(flags & SWP_NOMOVE) && (wp.x != w->icon_pos.x || wp.y != w->icon_pos.y)) {
      w->icon_pos = {wp.x, wp.y};
      w->icon_pos_set = true;
      w->rect = {wp.x, wp.y, wp.x + kIconSize, wp.y + kIconSize};
      moved = true;
    }
  } else {
    RECT r{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
    moved = r.left != old.left || r.top != old.top;
    sized = rect_w(r) != rect_w(old) || rect_h(r) != rect_h(old);
    if (moved || sized) {
      w->rect = r;
      // A zoomed window that is only moved stays zoomed and keeps the rectangle to restore. A
      // resize ends the zoomed state, and the new rectangle becomes the normal one.
      w->zoomed = w->zoomed && !sized;
      if (!w->zoomed) w->normal_rect = r;
    }
  }
  if (!w->parent && !(flags & SWP_NOZORDER)) {
    if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
      bool top = after == HWND_TOPMOST;
      // Set before the reordering, because reorder reads it to find the band. Owned windows change
      // band with their owner, or they could end up behind it.
      w->topmost = top;
      for (auto& t : S().top_levels)
        if (t->owner == hwnd) t->topmost = top;
    }
    if (after == HWND_BOTTOM) {
      reorder(w, HWND_BOTTOM);
    } else if (after && after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
      reorder(w, after);
    } else {
      set_z_front(w);
    }
    plat::drv::Driver().WindowRaise(reinterpret_cast<uintptr_t>(hwnd));
  }
  if (moved || sized) geometry_changed(w, old, sized);
  if (!w->parent && !(flags & SWP_NOZORDER)) publish_changed(w);
  if (flags & SWP_FRAMECHANGED) {
    // A new style or menu may change the client area: WM_SIZE follows.
    sized = true;
    if (!w->parent) forget_surface(w);
    invalidate_all(w, true);
  }
  if (flags & SWP_SHOWWINDOW) set_visible(w, true);
  if (!(w = get(hwnd))) return TRUE;
  if (flags & SWP_HIDEWINDOW) {
    set_visible(w, false);
    if (!(w = get(hwnd))) return TRUE;
    if (!w->parent) activate_next(w);
  }
  if (!(w = get(hwnd))) return TRUE;
  // Comes after showing and hiding, as only a window that is visible by now can be activated.
  if (!w->parent && !(flags & SWP_NOACTIVATE) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED))
    activate(w, WA_ACTIVE);
  if (!(w = get(hwnd))) return TRUE;
  // The message tells what really changed: a move to the place where the window already stands
  // goes out with SWP_NOMOVE, and default_pos_changed uses these bits to decide whether to send
  // WM_SIZE and WM_MOVE.
  wp.flags = flags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
  send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return TRUE;
}

// What DefWindowProc does with WM_WINDOWPOSCHANGED.
namespace plat::user::detail {
// One change of either kind sends both messages, since send_size_move does not tell them apart.
void default_pos_changed(HWND hwnd, const WINDOWPOS* wp) {
  Window* w = get(hwnd);
  if (!w || !wp) return;
  if (!(wp->flags & SWP_NOSIZE) || !(wp->flags & SWP_NOMOVE)) send_size_move(w);
}
// Gives code outside this unnamed namespace access to set_state, with the same numbers: 0
// restored, 1 iconic, 2 zoomed.
void set_window_state(Window* w, int state) { set_state(w, state); }
}  // namespace plat::user::detail

BOOL BringWindowToTop(HWND hwnd) {
  Window* w = get(hwnd);
  if (!w) {
    plat::drv::RemoteId rid;
    if (remote_of(hwnd, &rid, nullptr)) return plat::drv::Driver().RemoteRaise(rid) ? TRUE : FALSE;
    return FALSE;
  }
  // Without SWP_NOACTIVATE this also activates a top-level that is visible and enabled.
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* out) {
  Window* w = get(hwnd);
  if (!w || !out) return FALSE;
  out->length = sizeof(WINDOWPLACEMENT);
  out->flags = 0;
  out->showCmd = w->iconic ? SW_SHOWMINIMIZED : w->zoomed ? SW_SHOWMAXIMIZED
                 : (w->style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
  // (-1, -1) stands for an icon position that has not been chosen yet.
  out->ptMinPosition = w->icon_pos_set ? w->icon_pos : POINT{-1, -1};
  out->ptMaxPosition = {-1, -1};
  out->rcNormalPosition = (w->iconic || w->zoomed) ? w->normal_rect : w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
  Window* w = get(hwnd);
  if (!w || !wp) return FALSE;
  if (wp->flags & WPF_SETMINPOSITION) {
    w->icon_pos = wp->ptMinPosition;
    w->icon_pos_set = true;
    if (w->iconic) MoveWindow(hwnd, wp->ptMinPosition.x, wp->ptMinPosition.y, kIconSize, kIconSize, TRUE);
  }
  if (!(w = get(hwnd))) return FALSE;
  const RECT& r = wp->rcNormalPosition;
  // An icon or a zoomed window keeps its present rectangle, and the new one counts once it is
  // restored. ShowWindow therefore comes last: if it restores the window, it already uses the new
  // rectangle.
  if (w->iconic || w->zoomed) {
    w->normal_rect = r;
  } else {
    MoveWindow(hwnd, r.left, r.top, rect_w(r), rect_h(r), TRUE);
  }
  ShowWindow(hwnd, static_cast<int>(wp->showCmd));
  return TRUE;
}

BOOL OpenIcon(HWND hwnd) {
  if (!IsIconic(hwnd)) return FALSE;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  // Asked again because the window can refuse WM_QUERYOPEN and stay an icon.
  return IsIconic(hwnd) ? FALSE : TRUE;
}

// Minimises the window, despite the name; it is not destroyed.
BOOL CloseWindow(HWND hwnd) {
  if (!get(hwnd)) return FALSE;
  ShowWindow(hwnd, SW_MINIMIZE);
  return TRUE;
}

UINT ArrangeIconicWindows(HWND) {
  UINT n = 0;
  for (auto& t : S().top_levels)
    if (t->iconic) {
      t->icon_pos_set = false;
      ++n;
    }
  return n ? static_cast<UINT>(kIconSpacing) : 0;
}

BOOL GetWindowRect(HWND hwnd, RECT* out) {
  if (!out) return FALSE;
  Window* w = get(hwnd);
  if (!w) {
    plat::drv::RemoteWindow rw;
    if (!remote_of(hwnd, nullptr, &rw)) return FALSE;
    *out = {rw.x, rw.y, rw.x + rw.width, rw.y + rw.height};
    return TRUE;
  }
  POINT p = window_origin_on_screen(w);
  *out = {p.x, p.y, p.x + rect_w(w->rect), p.y + rect_h(w->rect)};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* out) {
  Window* w = get(hwnd);
  if (!w || !out) return FALSE;
  RECT c = client_rect_in_window(w);
  *out = {0, 0, rect_w(c), rect_h(c)};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  Window* w = get(hwnd);
  if (!w || !pt) return FALSE;
  POINT o = client_origin_on_screen(w);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  Window* w = get(hwnd);
  if (!w || !pt) return FALSE;
  POINT o = client_origin_on_screen(w);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

// A handle that get does not find leaves its origin at (0, 0), so null stands for the screen. From
// a client area at (100, 50) to one at (30, 20), the point (5, 5) becomes (75, 35).
void MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (Window* w = get(from)) a = client_origin_on_screen(w);
  if (Window* w = get(to)) b = client_origin_on_screen(w);
  for (UINT i = 0; i < count; ++i) {
    points[i].x += a.x - b.x;
    points[i].y += a.y - b.y;
  }
}

// Runs insets_of backwards: with a frame of 4 and a caption of 19, {0, 0, 200, 100} becomes {-4,
// -23, 204, 104}. The probe has only styles and no menu to measure, so a menu adds a fixed height,
// whatever number of rows it would need.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (!rect) return FALSE;
  Window probe;
  probe.style = style;
  probe.ex_style = ex_style;
  Insets in = insets_of(&probe);
  rect->left -= in.left;
  rect->right += in.right;
  rect->top -= in.top + (menu ? kMenuHeight + 1 : 0);
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// Looks at direct children only. A point in the client area that hits no visible child gives the
// parent itself; one outside gives null.
HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  Window* w = get(parent);
  if (!w) return nullptr;
  RECT c = client_rect_in_window(w);
  if (!rect_has({0, 0, rect_w(c), rect_h(c)}, pt.x, pt.y)) return nullptr;
  for (auto& ch : w->children)
    if ((ch->style & WS_VISIBLE) && rect_has(ch->rect, pt.x, pt.y)) return ch->hwnd;
  return parent;
}

HWND WindowFromPoint(POINT pt) {
  for (auto& t : S().top_levels) {
    if (!(t->style & WS_VISIBLE)) continue;
    // For an icon the title below the picture counts too, although w->rect covers only the
    // picture.
    RECT r = t->iconic ? icon_tile_rect(t.get()) : t->rect;
    if (!rect_has(r, pt.x, pt.y)) continue;
    Window* w = t.get();
    // Goes down one level per round until no visible child holds the point. The origin is worked
    // out anew each time, because children's rectangles are relative to the client area of the
    // window just reached.
    for (bool descended = true; descended;) {
      descended = false;
      POINT o = client_origin_on_screen(w);
      for (auto& ch : w->children)
        if ((ch->style & WS_VISIBLE) && rect_has(ch->rect, pt.x - o.x, pt.y - o.y)) {
          w = ch.get();
          descended = true;
          break;
        }
    }
    return w->hwnd;
  }
  return nullptr;
}
