// Invalidation and painting over one Cairo image surface per top-level
// window: BeginPaint / EndPaint, GetDC / ReleaseDC, WM_NCPAINT and WM_PAINT
// owed by windows with an invalid part, and presenting what changed.
//
// Children draw into their top-level's surface at their offset. A parent
// that paints over a child makes the child owe its paint again, and
// parents are painted before their children, so children stay on top.
#include <algorithm>
#include <unordered_map>

#include "user/core/user_internal.h"
#include "user/core/wm_state.h"

namespace plat::user::detail {
namespace {

// What close_dc needs to know about a DC from open_dc. The window is kept as a handle, not a
// pointer, because it may be destroyed before the DC is closed.
struct DcInfo {
  HWND hwnd = nullptr;
  RECT damage{};  // in top-level surface coordinates
};

std::unordered_map<uintptr_t, DcInfo>& dcs() {
  static auto* m = new std::unordered_map<uintptr_t, DcInfo>;
  return *m;
}

// Depth-first search that returns a window ahead of its children, the order painting needs. A
// hidden window cuts off its whole subtree, an icon its children. Below the filter window
// inside_filter stays true, so its descendants count as well.
Window* find_in(Window* w, HWND filter, bool inside_filter) {
  if (!(w->style & WS_VISIBLE)) return nullptr;
  bool in = inside_filter || !filter || w->hwnd == filter;
  if (in && (w->nc_dirty || !rect_empty(w->update))) return w;
  if (w->iconic) return nullptr;
  for (auto& c : w->children)
    if (Window* f = find_in(c.get(), filter, in)) return f;
  return nullptr;
}

// The part of w's client area that its ancestors let show, in w's client
// coordinates.
RECT visible_client(Window* w) {
  RECT c = client_rect_in_window(w);
  RECT r{0, 0, rect_w(c), rect_h(c)};
  POINT o = client_origin_on_screen(w);
  // Each ancestor's client area is moved into w's coordinates before it clips. For a child placed
  // 10 left of its parent's client area the parent starts at x = 10 here, so the child's first 10
  // columns are cut. Overlapping siblings are not taken out.
  for (Window* a = w->parent; a; a = a->parent) {
    RECT ac = client_rect_in_window(a);
    POINT ao = client_origin_on_screen(a);
    RECT ar{ao.x - o.x, ao.y - o.y, ao.x - o.x + rect_w(ac), ao.y - o.y + rect_h(ac)};
    r = rect_intersect(r, ar);
  }
  return r;
}

// The DC's origin is w's client area, or the window's corner for whole_window, and clip is in
// those same coordinates. The damage is the clip shifted to the surface: {5, 5, 20, 20} with
// origin (30, 40) is recorded as {35, 45, 50, 60}.
HDC open_dc(Window* w, const RECT& clip, bool whole_window) {
  Window* top = top_level_of(w);
  if (!ensure_surface(top)) return nullptr;
  POINT o = client_origin_in_top(w);
  RECT c = clip;
  if (whole_window) {
    POINT wo = window_origin_on_screen(w);
    POINT to = window_origin_on_screen(top);
    o = {wo.x - to.x, wo.y - to.y};
  }
  HDC dc = top->surface->create_dc(o.x, o.y, c);
  if (dc) dcs()[reinterpret_cast<uintptr_t>(dc)] = {w->hwnd, {c.left + o.x, c.top + o.y, c.right + o.x, c.bottom + o.y}};
  return dc;
}

// Closing the DC is what brings its drawing to the screen. A handle that is not in the map, such
// as one closed already, is ignored.
void close_dc(HDC dc) {
  auto it = dcs().find(reinterpret_cast<uintptr_t>(dc));
  if (it == dcs().end()) return;
  DcInfo info = it->second;
  dcs().erase(it);
  free_dc(dc);
  if (Window* w = get(info.hwnd)) present(top_level_of(w), info.damage);
}

// r is in w's client coordinates, as the children's rectangles are. For a child at {10, 10, 110,
// 60} with insets of 1 and r {0, 0, 50, 50}, local is {-1, -1, 39, 39}, which invalidate_client
// clips to {0, 0, 39, 39}. Grandchildren get their turn when the child itself calls BeginPaint.
void children_owe_paint(Window* w, const RECT& r) {
  for (auto& c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    RECT hit = rect_intersect(c->rect, r);
    if (rect_empty(hit)) continue;
    c->nc_dirty = true;
    RECT cc = client_rect_in_window(c.get());
    RECT local{hit.left - c->rect.left - cc.left, hit.top - c->rect.top - cc.top,
               hit.right - c->rect.left - cc.left, hit.bottom - c->rect.top - cc.top};
    invalidate_client(c.get(), &local, true);
  }
}

}  // namespace

Window* find_paint_window(HWND filter) {
  for (auto& t : S().top_levels)
    if (Window* w = find_in(t.get(), filter, false)) return w;
  return nullptr;
}

// Keeps one rectangle per window, the bounds of all that is owed: {0, 0, 10, 10} and then {50, 50,
// 60, 60} give {0, 0, 60, 60}. Once asked for, erasing stays due until the update is cleared. A
// null r means the whole client area.
void invalidate_client(Window* w, const RECT* r, bool erase) {
  if (!w) return;
  RECT c = client_rect_in_window(w);
  RECT all{0, 0, rect_w(c), rect_h(c)};
  RECT add = r ? rect_intersect(*r, all) : all;
  if (rect_empty(add)) return;
  w->update = rect_union(w->update, add);
  w->erase = w->erase || erase;
}

void invalidate_all(Window* w, bool erase) {
  w->nc_dirty = true;
  invalidate_client(w, nullptr, erase);
  if (rect_empty(w->update)) w->update = {0, 0, 0, 0};
  for (auto& c : w->children) invalidate_all(c.get(), erase);
}

void forget_surface(Window* w) { w->surface.reset(); }

// Makes the surface anew when the window's size, or its icon tile's, no longer matches. The new
// one holds none of the old drawing, so the whole window tree is marked as owing paint.
bool ensure_surface(Window* top) {
  RECT r = top->iconic ? icon_tile_rect(top) : top->rect;
  int width = std::max(1, rect_w(r)), height = std::max(1, rect_h(r));
  if (top->surface && top->surface->width() == width && top->surface->height() == height) return true;
  forget_surface(top);
  top->surface = plat::gdi::Surface::Create(width, height);
  if (!top->surface) return false;
  invalidate_all(top, true);
  return true;
}

void present(Window* top, const RECT& damage) {
  if (!top || !top->surface || !(top->style & WS_VISIBLE)) return;
  int width = top->surface->width(), height = top->surface->height();
  RECT d = rect_intersect(damage, {0, 0, width, height});
  if (rect_empty(d)) return;
  int stride = 0;
  const unsigned char* pixels = top->surface->pixels(&stride);
  plat::drv::Driver().Present(reinterpret_cast<uintptr_t>(top->hwnd), pixels, stride, width, height, d.left, d.top,
                              rect_w(d), rect_h(d));
}

void paint_nc(Window* w) {
  HWND h = w->hwnd;
  Window* top = top_level_of(w);
  if (!ensure_surface(top)) {
    // Cleared on failure too, or find_paint_window would go on returning this window for its
    // frame.
    w->nc_dirty = false;
    return;
  }
  // Cleared only after ensure_surface, which sets it again when it makes a new surface.
  w->nc_dirty = false;
  if (w->iconic) {
    HDC dc = top->surface->create_dc(0, 0, {0, 0, top->surface->width(), top->surface->height()});
    draw_icon_tile(w, dc);
    if (dc) free_dc(dc);
    w->update = {0, 0, 0, 0};
    w->erase = false;
    present(top, {0, 0, 1 << 20, 1 << 20});
    return;
  }
  send(h, WM_NCPAINT, 1, 0);
}

void default_nc_paint(Window* w) {
  Window* top = top_level_of(w);
  if (!ensure_surface(top)) return;
  POINT wo = window_origin_on_screen(w);
  POINT to = window_origin_on_screen(top);
  int ox = wo.x - to.x, oy = wo.y - to.y;
  // A window DC; the frame drawing leaves the client area untouched.
  HDC dc = top->surface->create_dc(ox, oy, {0, 0, rect_w(w->rect), rect_h(w->rect)});
  if (dc) {
    draw_frame_and_caption(w, dc);
    free_dc(dc);
  }
  present(top, {wo.x - to.x, wo.y - to.y, wo.x - to.x + rect_w(w->rect), wo.y - to.y + rect_h(w->rect)});
}

}  // namespace plat::user::detail

using namespace plat::user::detail;

// The frame comes first, since a new surface there can enlarge the update. The update is cleared
// before the children are marked and WM_ERASEBKGND is sent, so that whatever gets invalidated from
// then on is still owed afterwards.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Window* w = get(hwnd);
  if (!w || !ps) return nullptr;
  *ps = PAINTSTRUCT{};
  if (w->nc_dirty) {
    paint_nc(w);
    if (!(w = get(hwnd))) return nullptr;
  }
  RECT rc = rect_intersect(w->update, visible_client(w));
  bool erase = w->erase;
  w->update = {0, 0, 0, 0};
  w->erase = false;
  children_owe_paint(w, rc);
  HDC dc = open_dc(w, rc, false);
  ps->hdc = dc;
  ps->rcPaint = rc;
  ps->fErase = FALSE;
  // fErase tells the caller to erase the background itself, because the window's procedure
  // answered 0.
  if (erase && !rect_empty(rc)) ps->fErase = send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) close_dc(ps->hdc);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  Window* w = get(hwnd);
  if (!w) return nullptr;
  return open_dc(w, visible_client(w), false);
}

HDC GetWindowDC(HWND hwnd) {
  Window* w = get(hwnd);
  if (!w) return nullptr;
  return open_dc(w, {0, 0, rect_w(w->rect), rect_h(w->rect)}, true);
}

int ReleaseDC(HWND, HDC dc) {
  if (!dc) return 0;
  close_dc(dc);
  return 1;
}

// A null window means all top-levels with their children, and rect is then ignored. Otherwise only
// this window is marked; its children come to owe paint when it calls BeginPaint.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    for (auto& t : S().top_levels) invalidate_all(t.get(), erase);
    return TRUE;
  }
  Window* w = get(hwnd);
  if (!w) return FALSE;
  invalidate_client(w, rect, erase);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = get(hwnd);
  if (!w) return FALSE;
  // One rectangle per window: validating part of it keeps it all owed,
  // unless the part covers it.
  if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
                rect->bottom >= w->update.bottom)) {
    w->update = {0, 0, 0, 0};
    w->erase = false;
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL) {
  Window* w = get(hwnd);
  if (!w) return FALSE;
  if (out) *out = w->update;
  return rect_empty(w->update) ? FALSE : TRUE;
}

// Paints the window and its descendants until none of them owes anything. The count bounds the
// loop for windows that invalidate again each time they paint. When only the frame is owed, no
// WM_PAINT is sent.
BOOL UpdateWindow(HWND hwnd) {
  Window* w = get(hwnd);
  if (!w) return FALSE;
  for (int guard = 0; guard < 1000; ++guard) {
    Window* p = find_paint_window(hwnd);
    if (!p) break;
    if (rect_empty(p->update)) {
      paint_nc(p);
    } else {
      HWND ph = p->hwnd;
      send(ph, WM_PAINT, 0, 0);
      // A procedure that neither paints nor validates must not hang us.
      if ((p = get(ph)) && !rect_empty(p->update)) ValidateRect(ph, nullptr);
    }
  }
  return TRUE;
}

// The flags are worked through in a fixed order, so that RDW_UPDATENOW paints what the same call
// invalidated. With RDW_ALLCHILDREN rect is ignored and the whole tree is marked.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
  Window* w = get(hwnd);
  if (!w) return FALSE;
  if (flags & RDW_INVALIDATE) {
    if (flags & RDW_ALLCHILDREN) {
      invalidate_all(w, (flags & RDW_ERASE) != 0);
    } else {
      invalidate_client(w, rect, (flags & RDW_ERASE) != 0);
    }
  }
  if (flags & RDW_FRAME) w->nc_dirty = true;
  if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hwnd);
  return TRUE;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

namespace plat::user {

// The handles are copied first because a window procedure may create or destroy top-levels, which
// would upset a loop over the list itself.
void SysColorsChanged() {
  std::vector<HWND> tops;
  for (auto& t : S().top_levels) tops.push_back(t->hwnd);
  for (HWND h : tops) {
    send(h, WM_SYSCOLORCHANGE, 0, 0);
    if (Window* w = get(h)) invalidate_all(w, true);
  }
}

void UpdateAllWindows() {
  std::vector<HWND> tops;
  for (auto& t : S().top_levels) tops.push_back(t->hwnd);
  for (HWND h : tops) UpdateWindow(h);
}

}  // namespace plat::user
