// Open menus: pop-up menu windows of a private class, and the nested loop
// that tracks the keyboard and the mouse over them and over the menu bar
// until a command is chosen or the menu is cancelled. Timers, paints and
// posted messages are dispatched meanwhile, as in any nested loop.
#include <algorithm>

#include "gdi/painter.h"
#include "user/core/menu_state.h"
#include "user/core/message_loop.h"
#include "user/core/user_internal.h"
#include "user/core/wm_state.h"

namespace plat::user::detail {
namespace {

// Runs a menu from opening to choice. track_menu puts a Tracking on its stack, publishes it
// through g_track and spins a nested loop that hands keys, characters and mouse messages to
// on_key, on_char and on_mouse. These change a chain of open levels, outermost first, through
// select, open_level and close_from, and end the loop by setting done. choose only records the
// command; track_menu posts or returns it after the windows are closed. Messages sent to the owner
// on the way can run program code that changes or destroys menus, so handles are looked up again
// after them.
constexpr const char* kMenuClass = "#32768";
constexpr int kItemHeight = 18;
constexpr int kSeparatorHeight = 8;
constexpr int kMarginLeft = 18;   // room for the check mark
constexpr int kMarginRight = 18;  // room for the pop-up arrow
constexpr int kEdge = 2;

// One open pop-up window. The rectangles run parallel to the menu's items as they were at layout
// time, so the two counts can differ if the program changes the menu while it is open. A sel of -1
// means nothing is highlighted.
struct Level {
  HMENU menu = nullptr;
  HWND wnd = nullptr;
  int sel = -1;
  std::vector<RECT> rects;  // items, in the window's coordinates
  int width = 0, height = 0;
};

struct Tracking {
  HWND owner = nullptr;
  HMENU bar = nullptr;      // the menu bar being tracked, or null
  int bar_sel = -1;
  // Level k + 1 is the pop-up opened from level k. Opening or closing a level can invalidate
  // references into this vector.
  std::vector<Level> levels;
  bool done = false;
  bool chose = false;
  UINT chosen = 0;
  bool chosen_system = false;
  MSG replay{};           // a double click on the owner that closed the menu
  bool has_replay = false;
};

// Points to the running track_menu's local state and is null otherwise; it also blocks a second
// menu from starting inside the first.
Tracking* g_track = nullptr;

void fill(HDC dc, int x, int y, int w, int h, COLORREF c) { plat::gdi::PaintFill(dc, {x, y, x + w, y + h}, c); }

void layout(Level& L) {
  Menu* m = menu_of(L.menu);
  L.rects.clear();
  int left_w = 0, key_w = 0, y = kEdge;
  if (!m) return;
  for (auto& e : m->items) {
    int h = (e.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    // The right edge is unknown until the widest text has been measured, so it is 0 here and
    // filled in by the last loop.
    L.rects.push_back({kEdge, y, 0, y + h});
    y += h;
    std::string label = e.text, keys;
    // Label and key text are measured apart so that the keys form a column of their own.
    if (size_t tab = label.find('\t'); tab != std::string::npos) {
      keys = label.substr(tab + 1);
      label.resize(tab);
    }
    left_w = std::max(left_w, plat::gdi::UiTextWidth(label, plat::gdi::kUiTextMnemonic));
    if (!keys.empty()) key_w = std::max(key_w, plat::gdi::UiTextWidth(keys, 0));
  }
  // With a widest label of 50 and key text of 40 this is 4 + 18 + 50 + 56 + 18 = 146; without any
  // key text the 16-pixel gap goes too, leaving 90.
  L.width = kEdge * 2 + kMarginLeft + left_w + (key_w ? 16 + key_w : 0) + kMarginRight;
  L.width = std::max(L.width, 60);
  L.height = y + kEdge;
  for (auto& r : L.rects) r.right = L.width - kEdge;
}

// Returns null for a menu window not yet in the chain, as during its creation. The pointer is good
// only until levels are opened or closed.
Level* level_of(HWND wnd) {
  if (!g_track) return nullptr;
  for (auto& L : g_track->levels)
    if (L.wnd == wnd) return &L;
  return nullptr;
}

void paint_level(Level& L, HDC dc) {
  Menu* m = menu_of(L.menu);
  fill(dc, 0, 0, L.width, L.height, sys_color(kColorMenu));
  // Raised edge: light/black outside, white/shadow inside.
  RECT inner = plat::gdi::PaintBevel(dc, {0, 0, L.width, L.height}, sys_color(kColorBtnFace), RGB(0, 0, 0));
  plat::gdi::PaintBevel(dc, inner, sys_color(kColorBtnHighlight), sys_color(kColorBtnShadow));
  if (!m) return;
  // Bounded by both counts because the menu may have gained or lost items since layout.
  for (size_t i = 0; i < m->items.size() && i < L.rects.size(); ++i) {
    const MenuEntry& e = m->items[i];
    const RECT& r = L.rects[i];
    if (e.flags & MF_SEPARATOR) {
      // Two lines, dark over light, make a groove in the middle. A separator from 20 to 28 has
      // them at 23 and 24.
      int y = (r.top + r.bottom) / 2 - 1;
      fill(dc, r.left + 1, y, rect_w(r) - 2, 1, sys_color(kColorBtnShadow));
      fill(dc, r.left + 1, y + 1, rect_w(r) - 2, 1, sys_color(kColorBtnHighlight));
      continue;
    }
    bool hi = static_cast<int>(i) == L.sel;
    COLORREF fg = sys_color(kColorMenuText);
    if (hi) {
      fill(dc, r.left, r.top, rect_w(r), rect_h(r), sys_color(kColorHighlight));
      fg = sys_color(kColorHighlightText);
    }
    // Comes after the highlight so that an unavailable item stays grey when selected. Here
    // MF_DISABLED alone is enough, while the bar tests MF_GRAYED.
    if (e.flags & (MF_GRAYED | MF_DISABLED)) fg = sys_color(kColorGrayText);
    std::string label = e.text, keys;
    if (size_t tab = label.find('\t'); tab != std::string::npos) {
      keys = label.substr(tab + 1);
      label.resize(tab);
    }
    plat::gdi::PaintUiText(dc, label, {r.left + kMarginLeft, r.top, r.right - kMarginRight, r.bottom}, fg,
                           plat::gdi::kUiTextMnemonic);
    if (!keys.empty()) {
      int kw = plat::gdi::UiTextWidth(keys, 0);
      plat::gdi::PaintUiText(dc, keys, {r.right - kMarginRight - kw, r.top, r.right - kMarginRight, r.bottom}, fg, 0);
    }
    if (e.flags & MF_CHECKED) {
      // A tick: two strokes, as the classic check mark bitmap has it.
      int cx = r.left + 5, cy = (r.top + r.bottom) / 2;
      POINT tick[] = {{cx, cy}, {cx + 3, cy + 3}, {cx + 9, cy - 4}};
      plat::gdi::PaintPolyline(dc, tick, 3, 2, fg);
    }
    if (e.flags & MF_POPUP) {
      int ax = r.right - 10, ay = (r.top + r.bottom) / 2;
      POINT arrow[] = {{ax, ay - 4}, {ax + 4, ay}, {ax, ay + 4}};
      plat::gdi::PaintPolygon(dc, arrow, 3, fg);
    }
  }
}

LRESULT CALLBACK menu_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The painting below goes to the whole surface, not to this call's device context, but
      // BeginPaint and EndPaint are still needed to validate the window, or WM_PAINT would keep
      // coming.
      BeginPaint(hwnd, &ps);
      Window* w = get(hwnd);
      Level* L = level_of(hwnd);
      if (w && w->surface && L) {
        if (HDC dc = w->surface->create_dc(0, 0, {0, 0, w->surface->width(), w->surface->height()})) {
          paint_level(*L, dc);
          free_dc(dc);
        }
      }
      EndPaint(hwnd, &ps);
      if (w) present(w, {0, 0, 1 << 20, 1 << 20});
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the erase as done, since paint_level fills the entire background itself.
      return 1;
    case WM_MOUSEACTIVATE:
      // A click on a menu must not take activation away from the owner window.
      return MA_NOACTIVATE;
  }
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

void ensure_class() {
  WNDCLASS probe;
  // Registers the class on first use; later calls find it and return here.
  if (GetClassInfo(nullptr, kMenuClass, &probe)) return;
  WNDCLASS wc{};
  wc.style = CS_GLOBALCLASS | CS_SAVEBITS;
  wc.lpfnWndProc = menu_proc;
  wc.lpszClassName = kMenuClass;
  RegisterClass(&wc);
}

// Paints at once rather than leaving the update to the queue, so the highlight keeps up with the
// keyboard and mouse.
void repaint(Level& L) {
  if (Window* w = get(L.wnd)) {
    invalidate_client(w, nullptr, false);
    UpdateWindow(L.wnd);
  }
}

void menu_select(HMENU menu, int index) {
  Menu* m = menu_of(menu);
  if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return;
  const MenuEntry& e = m->items[index];
  UINT flags = (e.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR)) | MF_HILITE |
               (m->system ? MF_SYSMENU : 0);
  // A pop-up has no command id, so the owner is told its position instead: the third item, if it
  // opens a pop-up, is reported as 2.
  UINT item = (e.flags & MF_POPUP) ? static_cast<UINT>(index) : e.id;
  send(g_track->owner, WM_MENUSELECT, MAKEWPARAM(item, flags), reinterpret_cast<LPARAM>(menu));
}

// Closes from the innermost level outwards until k remain, so 0 closes them all.
void close_from(size_t k) {
  while (g_track->levels.size() > k) {
    HWND w = g_track->levels.back().wnd;
    // The level leaves the chain before its window is destroyed, so messages sent during the
    // destruction no longer find it.
    g_track->levels.pop_back();
    DestroyWindow(w);
  }
}

void select(size_t k, int index) {
  if (k >= g_track->levels.size()) return;
  // Anything opened from this level closes first, even when the selection stays the same. The
  // reference below must be taken after this.
  close_from(k + 1);
  Level& L = g_track->levels[k];
  // The owner hears about a selection only when it changes.
  if (L.sel == index) return;
  L.sel = index;
  repaint(L);
  menu_select(L.menu, index);
}

bool open_level(HMENU menu, int x, int y, int index_in_parent, UINT align) {
  Menu* m = menu_of(menu);
  if (!m) return false;
  if (m->system) {
    if (Window* w = get(g_track->owner)) init_system_menu_states(w, menu);
  }
  // Sent before layout so that the owner can fill in, check or grey items and have the window
  // sized for the result.
  send(g_track->owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
       MAKELPARAM(index_in_parent, m->system ? 1 : 0));
  // The handler may have destroyed the menu or the owner, so both are looked up again.
  if (!menu_of(menu) || !get(g_track->owner)) return false;
  Level L;
  L.menu = menu;
  layout(L);
  if (align & TPM_RIGHTALIGN) x -= L.width;
  else if (align & TPM_CENTERALIGN) x -= L.width / 2;
  if (align & TPM_BOTTOMALIGN) y -= L.height;
  else if (align & TPM_VCENTERALIGN) y -= L.height / 2;
  int sw = 640, sh = 480;
  plat::drv::Driver().ScreenSize(&sw, &sh);
  // Keeps the window on the screen: on a screen 640 wide, a menu 100 wide asked for at 600 moves
  // to 540. One larger than the screen starts at 0, so its top left stays visible.
  x = std::max(0, std::min(x, sw - L.width));
  y = std::max(0, std::min(y, sh - L.height));
  ensure_class();
  L.wnd = CreateWindowEx(WS_EX_TOPMOST, kMenuClass, "", WS_POPUP, x, y, L.width, L.height, g_track->owner, nullptr,
                         nullptr, nullptr);
  if (!L.wnd) return false;
  // Copied because the next line moves L away. The level must be in the chain before the window is
  // shown, since painting finds it through level_of.
  HWND wnd = L.wnd;
  g_track->levels.push_back(std::move(L));
  // Shown without activation, so the owner stays the active window while the menu is open.
  SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(wnd);
  return true;
}

// Walks from the given index in steps of 1 or -1 and wraps at both ends: with 5 items, -1 becomes
// 4 and 5 becomes 0. Separators are skipped but grey items are not. Gives -1 if the menu is empty
// or holds nothing but separators.
int first_selectable(HMENU menu, int from, int step) {
  Menu* m = menu_of(menu);
  if (!m || m->items.empty()) return -1;
  int n = static_cast<int>(m->items.size());
  for (int k = 0, i = from; k < n; ++k, i += step) {
    i = ((i % n) + n) % n;
    if (!(m->items[i].flags & MF_SEPARATOR)) return i;
  }
  return -1;
}

void open_sub(size_t k, bool select_first) {
  Level& L = g_track->levels[k];
  Menu* m = menu_of(L.menu);
  if (!m || L.sel < 0 || L.sel >= static_cast<int>(m->items.size()) || !(m->items[L.sel].flags & MF_POPUP)) return;
  if (m->items[L.sel].flags & (MF_GRAYED | MF_DISABLED)) return;
  POINT o{0, 0};
  if (Window* w = get(L.wnd)) o = {w->rect.left, w->rect.top};
  RECT r = L.rects[L.sel];
  // Taken now because open_level runs the owner's code and adds to the vector; neither m nor L may
  // be used after that call.
  HMENU sub = m->items[L.sel].popup;
  // The pop-up overlaps its parent by 2 pixels and starts kEdge higher, which puts its first item
  // level with the item that opened it.
  if (open_level(sub, o.x + r.right - 2, o.y + r.top - kEdge, L.sel, 0) && select_first)
    select(g_track->levels.size() - 1, first_selectable(sub, 0, 1));
}

void bar_open(int item, bool select_first) {
  Window* w = get(g_track->owner);
  if (!w || !g_track->bar) return;
  // The bar item's old pop-up closes first, so the new one becomes level 0.
  close_from(0);
  g_track->bar_sel = item;
  redraw_menu_bar(w, item);
  menu_select(g_track->bar, item);
  HMENU sub = GetSubMenu(g_track->bar, item);
  // An item without a pop-up stays highlighted with no level open.
  if (!sub) return;
  RECT r = menu_bar_item_screen_rect(w, item);
  if (open_level(sub, r.left, r.bottom, item, 0) && select_first)
    select(0, first_selectable(sub, 0, 1));
}

// Puts the bar in its closed state: an item is lit but no level is open, so Left and Right move
// the highlight without opening anything.
void bar_highlight(int item) {
  Window* w = get(g_track->owner);
  if (!w) return;
  close_from(0);
  g_track->bar_sel = item;
  redraw_menu_bar(w, item);
  menu_select(g_track->bar, item);
}

// Handles Enter, a mnemonic and a mouse release alike. by_key makes a newly opened pop-up select
// its first item and lets a grey item end the menu; with the mouse a grey item leaves it open.
void choose(size_t k, int index, bool by_key) {
  Level& L = g_track->levels[k];
  Menu* m = menu_of(L.menu);
  if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return;
  const MenuEntry& e = m->items[index];
  if (e.flags & MF_SEPARATOR) return;
  if (e.flags & MF_POPUP) {
    select(k, index);
    open_sub(k, by_key);
    return;
  }
  if (e.flags & (MF_GRAYED | MF_DISABLED)) {
    if (by_key) g_track->done = true;  // Enter on a grey item just closes
    return;
  }
  g_track->chose = true;
  g_track->chosen = e.id;
  // Copied now, because the menu itself may be gone by the time the command is delivered.
  g_track->chosen_system = m->system;
  g_track->done = true;
}

int bar_item_under(POINT pt) {
  if (!g_track->bar) return -1;
  Window* w = get(g_track->owner);
  if (!w) return -1;
  POINT o = window_origin_on_screen(w);
  return menu_bar_item_at(w, pt.x - o.x, pt.y - o.y, nullptr);
}

// The deepest level under a screen point, and the item there (-1 none).
int level_under(POINT pt, int* item) {
  // Searched from the innermost level because a pop-up overlaps its parent and must win where they
  // cross.
  for (int k = static_cast<int>(g_track->levels.size()) - 1; k >= 0; --k) {
    Level& L = g_track->levels[k];
    Window* w = get(L.wnd);
    if (!w || !rect_has(w->rect, pt.x, pt.y)) continue;
    *item = -1;
    for (size_t i = 0; i < L.rects.size(); ++i)
      if (rect_has(L.rects[i], pt.x - w->rect.left, pt.y - w->rect.top)) *item = static_cast<int>(i);
    return k;
  }
  return -1;
}

void on_key(WPARAM vk) {
  auto& t = *g_track;
  size_t depth = t.levels.size();
  switch (vk) {
    case VK_UP:
    case VK_DOWN: {
      if (depth == 0) {
        if (t.bar && vk == VK_DOWN) bar_open(t.bar_sel, true);
        return;
      }
      Level& L = t.levels.back();
      int step = vk == VK_DOWN ? 1 : -1;
      // With nothing selected, Down starts at 0 and Up at -1, which first_selectable wraps to the
      // last item.
      int from = L.sel < 0 ? (step > 0 ? 0 : -1) : L.sel + step;
      select(depth - 1, first_selectable(L.menu, from, step));
      return;
    }
    case VK_LEFT:
      if (depth > 1) {
        close_from(depth - 1);
      } else if (t.bar) {
        int n = GetMenuItemCount(t.bar);
        // Adding n keeps the remainder from going negative: from item 0 of 4, (0 - 1 + 4) % 4
        // gives 3.
        int next = (t.bar_sel - 1 + n) % n;
        // Keeps the present state: with a pop-up open the neighbour opens too, otherwise only the
        // highlight moves.
        depth ? bar_open(next, true) : bar_highlight(next);
      }
      return;
    case VK_RIGHT: {
      if (depth) {
        Level& L = t.levels.back();
        Menu* m = menu_of(L.menu);
        // Right goes into the selected item's pop-up if it has one; from any other item it moves
        // on to the next bar item.
        if (m && L.sel >= 0 && L.sel < static_cast<int>(m->items.size()) && (m->items[L.sel].flags & MF_POPUP)) {
          open_sub(depth - 1, true);
          return;
        }
      }
      if (t.bar) {
        int n = GetMenuItemCount(t.bar);
        int next = (t.bar_sel + 1) % n;
        depth ? bar_open(next, true) : bar_highlight(next);
      }
      return;
    }
    case VK_RETURN:
      if (depth) {
        choose(depth - 1, t.levels.back().sel, true);
      } else if (t.bar) {
        bar_open(t.bar_sel, true);
      }
      return;
    case VK_ESCAPE:
      // Escape goes back one step at a time: from a nested pop-up to its parent, from the first
      // pop-up to the highlighted bar, and from there out of the menu. Without a bar the first
      // pop-up closes at once.
      if (depth > 1) {
        close_from(depth - 1);
      } else if (depth == 1 && t.bar) {
        bar_highlight(t.bar_sel);
      } else {
        t.done = true;
      }
      return;
    case VK_MENU:
    case VK_F10:
      t.done = true;
      return;
  }
}

void on_char(unsigned ch) {
  auto& t = *g_track;
  // With no level open the character picks a bar item; otherwise only the innermost level is
  // searched.
  if (t.levels.empty()) {
    int i = t.bar ? menu_item_for_mnemonic(t.bar, ch) : -1;
    if (i >= 0) bar_open(i, true);
    else MessageBeep(0);
    return;
  }
  size_t k = t.levels.size() - 1;
  int i = menu_item_for_mnemonic(t.levels[k].menu, ch);
  if (i < 0) {
    MessageBeep(0);
    return;
  }
  select(k, i);
  choose(k, i, true);
}

void on_mouse(const MSG& m) {
  auto& t = *g_track;
  POINT pt = m.pt;
  int item = -1;
  int k = level_under(pt, &item);
  int bar_item = bar_item_under(pt);
  bool move = m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE;
  bool down = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_NCLBUTTONDOWN ||
              m.message == WM_NCRBUTTONDOWN || m.message == WM_LBUTTONDBLCLK || m.message == WM_NCLBUTTONDBLCLK;
  bool up = m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP || m.message == WM_NCLBUTTONUP ||
            m.message == WM_NCRBUTTONUP;
  // An open level takes the mouse before the bar, so a pop-up lying over the bar hides it from the
  // tests below.
  if (k >= 0) {
    // Acts only on a change of item, so moving about within one item neither repaints it nor
    // reopens its pop-up.
    if (item >= 0 && (move || down) && t.levels[k].sel != item) {
      select(static_cast<size_t>(k), item);
      // A handler may have changed the menu since it was laid out.
      Menu* mm = menu_of(t.levels[k].menu);
      if (mm && item < static_cast<int>(mm->items.size()) && (mm->items[item].flags & MF_POPUP))
        open_sub(static_cast<size_t>(k), false);
    }
    // The command is chosen on release, so the button can be pressed on the bar, dragged to an
    // item and let go there.
    if (up && item >= 0) choose(static_cast<size_t>(k), item, false);
    return;
  }
  if (bar_item >= 0) {
    // Sliding along the bar switches pop-ups only while one is open; over a closed bar mere
    // movement does nothing.
    if (move && bar_item != t.bar_sel && !t.levels.empty()) bar_open(bar_item, false);
    if (down) {
      // A press on the item whose pop-up is open closes the menu; a press on another item switches
      // to it.
      if (bar_item == t.bar_sel && !t.levels.empty()) {
        t.done = true;
      } else {
        bar_open(bar_item, false);
      }
    }
    return;
  }
  if (down) {
    t.done = true;  // a press anywhere else cancels the menu
    // A double click on the owner's icon or caption still counts: the
    // first click opened this menu, the second must reach the window.
    if (m.message == WM_NCLBUTTONDBLCLK && m.hwnd == t.owner) {
      t.replay = m;
      t.has_replay = true;
    }
  }
}

}  // namespace

bool is_menu_window(HWND hwnd) {
  Window* w = get(hwnd);
  return w && w->class_name == kMenuClass;
}

HMENU open_menu_of(HWND owner) {
  if (!g_track || g_track->owner != owner || g_track->levels.empty()) return nullptr;
  return g_track->levels.back().menu;
}

// Returns the chosen command, or 0 if the menu was cancelled or could not start. A bar_item of 0
// or more tracks the bar, and flags then tells how it was opened; with -1, flags holds TPM_ bits
// and x and y place the pop-up.
UINT track_menu(HWND owner, HMENU menu, int x, int y, int bar_item, UINT flags) {
  if (g_track || !get(owner) || !menu_of(menu)) return 0;
  // An empty bar (or an item past its end) has nothing to open.
  if (bar_item >= 0 && bar_item >= GetMenuItemCount(menu)) return 0;
  Tracking t;
  t.owner = owner;
  // Must be set before the first send or open call, since the helpers reach the owner through it.
  g_track = &t;
  send(owner, WM_ENTERMENULOOP, 0, 0);
  send(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  if (bar_item >= 0) {
    t.bar = menu;
    // flags: 0 opened by a mnemonic, 1 by the menu key alone, 2 by the mouse
    if (flags == 1) bar_highlight(bar_item);
    else bar_open(bar_item, flags == 0);
  } else if (!open_level(menu, x, y, 0, flags)) {
    t.done = true;
  }
  // Made before the tracking's cleanup, the loop posts a WM_QUIT that
  // ended it again only after that cleanup.
  MessageLoop loop(owner);
  // The loop runs until a handler sets done. The filter returns true for input the menu has taken
  // and false for everything else, which is left to the loop.
  loop.Run([&] { return t.done; }, [](MSG& m) {
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
      switch (m.wParam) {
        case VK_UP: case VK_DOWN: case VK_LEFT: case VK_RIGHT: case VK_RETURN: case VK_ESCAPE:
        case VK_MENU: case VK_F10:
          on_key(m.wParam);
          break;
        default:
          TranslateMessage(&m);  // letters come back as characters: mnemonics
      }
      return true;
    }
    if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
      // Control characters are dropped; Enter and Escape have already been handled as key
      // messages.
      if (m.wParam >= ' ') on_char(static_cast<unsigned>(m.wParam));
      return true;
    }
    if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) return true;  // taken by the menu
    if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
        (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCRBUTTONUP)) {
      on_mouse(m);
      return true;
    }
    return false;
  });
  const MSG& m = loop.Last();
  close_from(0);
  // Cleared before the closing messages, so the owner may start another menu from its handlers.
  g_track = nullptr;
  // An Alt that ended the menu must not open it again when it is released.
  S().alt_alone = false;
  if (Window* w = get(owner)) {
    if (t.bar) redraw_menu_bar(w, -1);
    // Flags of 0xFFFF with no menu tell the owner that the menu has closed, so it can clear a help
    // line.
    send(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    // Looked up again because the previous message may have led the owner to destroy itself.
    if (get(owner)) send(owner, WM_EXITMENULOOP, 0, 0);
  }
  if (t.has_replay && get(owner)) PostMessage(owner, t.replay.message, t.replay.wParam, t.replay.lParam);
  if (!t.chose) return 0;
  // A bar always posts its command, since its flags are an opening mode and not TPM_ bits. A
  // pop-up opened with TPM_RETURNCMD only returns the id.
  if (!(flags & TPM_RETURNCMD) || bar_item >= 0) {
    if (t.chosen_system) {
      PostMessage(owner, WM_SYSCOMMAND, t.chosen, MAKELPARAM(m.pt.x, m.pt.y));
    } else {
      PostMessage(owner, WM_COMMAND, MAKEWPARAM(t.chosen, 0), 0);
    }
  }
  return t.chosen;
}

}  // namespace plat::user::detail

using namespace plat::user::detail;

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  UINT align = flags & (TPM_CENTERALIGN | TPM_RIGHTALIGN | TPM_VCENTERALIGN | TPM_BOTTOMALIGN);
  // The -1 says that no bar is involved. Only alignment and TPM_RETURNCMD are passed on.
  UINT id = track_menu(owner, menu, x, y, -1, align | (flags & TPM_RETURNCMD));
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
  // Without TPM_RETURNCMD the result says whether the menu still exists, not whether anything was
  // chosen; a cancelled menu also gives TRUE.
  return menu_of(menu) ? TRUE : FALSE;
}
