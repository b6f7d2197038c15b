// Menu objects and their calls: menus from resources, menu bars, the
// system menu, items by command or by position, check and enable states;
// the menu bar's layout, drawing and hit testing.
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "gdi/painter.h"
#include "res/restypes.h"
#include "user/core/menu_state.h"
#include "user/core/user_internal.h"
#include "user/core/wm_state.h"

namespace plat::user::detail {

// Keeps menus in one table keyed by handle; the other functions turn a handle into a Menu through
// menu_of, which gives null once the menu is destroyed. Calls that read or change a single item
// mostly use locate to find the menu holding it and its index, then work on that entry. Changes
// that can show in a bar mark the windows using it for a later repaint. Bar height, hit testing
// and drawing take their rectangles from bar_layout, so they agree as long as they pass the same
// width. A pop-up belongs to the entry that opens it and dies with it.
std::unordered_map<uintptr_t, std::unique_ptr<Menu>>& menus() {
  // Allocated once and not deleted, so the table outlives other static objects at exit.
  static auto* m = new std::unordered_map<uintptr_t, std::unique_ptr<Menu>>;
  return *m;
}

Menu* menu_of(HMENU h) {
  auto it = menus().find(reinterpret_cast<uintptr_t>(h));
  return it == menus().end() ? nullptr : it->second.get();
}

// Handles count up from 0x1000 and are not reused, so the handle of a destroyed menu finds nothing
// rather than some newer menu. A null handle is never issued.
HMENU new_menu(bool popup) {
  static uintptr_t next = 0x1000;
  auto m = std::make_unique<Menu>();
  m->popup = popup;
  HMENU h = reinterpret_cast<HMENU>(next++);
  menus()[reinterpret_cast<uintptr_t>(h)] = std::move(m);
  return h;
}

namespace {

// The bits an entry may take from a caller. MF_BYPOSITION is not among them, so InsertMenu and
// ModifyMenu can use one flags word for both the search and the new entry; MF_HILITE is left out
// too and is set through HiliteMenuItem.
constexpr UINT kKeptFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_MENUBREAK |
                            MF_MENUBARBREAK | MF_HELP | MF_BITMAP | MF_OWNERDRAW;

// Finds an item by command (in this menu or its pop-ups) or by position.
// Separators and pop-ups have no command of their own.
bool locate(HMENU h, UINT item, UINT flags, Menu** owner, size_t* index) {
  Menu* m = menu_of(h);
  if (!m) return false;
  // By position the search stays in this menu and does not descend into pop-ups.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return false;
    *owner = m;
    *index = item;
    return true;
  }
  // By command the search is depth first: a pop-up's contents are searched before the items after
  // it, and the first match wins. The owner may therefore be a nested menu, so callers must edit
  // the returned owner and not the menu they passed in.
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuEntry& e = m->items[i];
    if (e.flags & MF_POPUP) {
      if (locate(e.popup, item, flags, owner, index)) return true;
    } else if (!(e.flags & MF_SEPARATOR) && e.id == item) {
      *owner = m;
      *index = i;
      return true;
    }
  }
  // On failure the two outputs are left as they were; callers must test the result before using
  // them.
  return false;
}

MenuEntry make_entry(UINT flags, UINT_PTR id, LPCSTR text) {
  MenuEntry e;
  e.flags = flags & kKeptFlags;
  if (flags & MF_POPUP) {
    // For a pop-up the id argument carries the menu handle, so the entry's own id stays 0.
    e.popup = reinterpret_cast<HMENU>(id);
  } else {
    e.id = static_cast<UINT>(id);
  }
  // With MF_BITMAP or MF_OWNERDRAW the text argument need not point to a string, so it is not read
  // and the entry's text stays empty.
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) e.text = text;
  return e;
}

// Builds the template tree from the leaves up: a submenu is complete before its handle is appended
// to the parent. An item marked MF_POPUP without children still gets an empty pop-up menu of its
// own.
HMENU build(const std::vector<plat::res::MenuItem>& items, bool popup) {
  HMENU h = new_menu(popup);
  for (const auto& it : items) {
    UINT flags = it.flags & kKeptFlags;
    if (!it.children.empty() || (flags & MF_POPUP)) {
      HMENU sub = build(it.children, true);
      AppendMenu(h, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), it.text.c_str());
    } else {
      AppendMenu(h, flags, static_cast<UINT_PTR>(it.id), it.text.c_str());
    }
  }
  return h;
}

HMENU default_system_menu() {
  HMENU h = new_menu(true);
  AppendMenu(h, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenu(h, MF_STRING, SC_MOVE, "&Move");
  AppendMenu(h, MF_STRING, SC_SIZE, "&Size");
  AppendMenu(h, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenu(h, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenu(h, MF_SEPARATOR, 0, nullptr);
  AppendMenu(h, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  // The mark makes a choice from this menu go out as WM_SYSCOMMAND, and makes open_level refresh
  // the item states before it is shown.
  menu_of(h)->system = true;
  return h;
}

// Compares only the handle it is given with each top-level window's bar. It sets the dirty flag
// and paints nothing itself.
void redraw_bars_showing(HMENU h) {
  for (auto& t : S().top_levels)
    if (t->menu == h) t->nc_dirty = true;
}

// The bar's items in rows: each item's rectangle relative to the bar's
// top-left corner.
std::vector<RECT> bar_layout(Menu* m, int width) {
  std::vector<RECT> rects;
  int x = 0, row = 0;
  for (auto& e : m->items) {
    int w = plat::gdi::UiTextWidth(e.text, plat::gdi::kUiTextMnemonic) + 16;
    // The x > 0 test keeps an item wider than the whole bar alone on its row instead of wrapping
    // it again. In a bar 100 wide, items of 60 and 50 give 60 + 50 > 100, so the second starts row
    // 1 at x 0.
    if ((x > 0 && x + w > width) || (e.flags & MF_MENUBARBREAK)) {
      x = 0;
      ++row;
    }
    rects.push_back({x, row * kMenuHeight, x + w, (row + 1) * kMenuHeight});
    x += w;
  }
  // A help item stands at the right end of its row.
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (!(m->items[i].flags & MF_HELP)) continue;
    // With a bar 300 wide and a last item ending at 220, the shift is 80. The help item and those
    // after it on the same row move together; the ones before it stay. The loop ends at the first
    // help item.
    int shift = width - rects.back().right;
    if (shift > 0)
      for (size_t k = i; k < rects.size(); ++k)
        if (rects[k].top == rects[i].top) {
          rects[k].left += shift;
          rects[k].right += shift;
        }
    break;
  }
  return rects;
}

// The bar's place in window coordinates, below the frame and caption. Add the window's screen
// origin to get screen coordinates.
RECT bar_rect(Window* w) {
  Insets in = insets_of(w);
  return {in.frame, in.frame + in.caption, rect_w(w->rect) - in.frame, in.frame + in.caption + in.menu};
}

}  // namespace

void destroy_menu_tree(HMENU h) {
  Menu* m = menu_of(h);
  if (!m) return;
  std::vector<HMENU> subs;
  // The handles are copied out first because the erase below frees the Menu and its items. Erasing
  // before descending also means a menu met again further down is already gone and ends the
  // recursion.
  for (auto& e : m->items)
    if (e.flags & MF_POPUP) subs.push_back(e.popup);
  menus().erase(reinterpret_cast<uintptr_t>(h));
  for (HMENU s : subs) destroy_menu_tree(s);
}

void destroy_menus_of(Window* w) {
  if (w->menu) destroy_menu_tree(w->menu);
  if (w->sys_menu) destroy_menu_tree(w->sys_menu);
  // Clearing both handles keeps the window from naming destroyed menus and makes a second call
  // harmless.
  w->menu = w->sys_menu = nullptr;
}

int menu_bar_height(HMENU h, int width) {
  Menu* m = menu_of(h);
  if (!m) return 0;
  std::vector<RECT> r = bar_layout(m, std::max(1, width));
  // A rectangle's bottom is (row + 1) * kMenuHeight, so the division gives the number of rows: a
  // last item on row 1 gives 2. A bar without items still takes one row.
  int rows = r.empty() ? 1 : r.back().bottom / kMenuHeight;
  return rows * kMenuHeight + 1;  // and the line under the bar
}

// Takes a point relative to the window's corner, but reports the item's rectangle in screen
// coordinates. The rectangle is left untouched when the result is -1.
int menu_bar_item_at(Window* w, int wx, int wy, RECT* item_rect) {
  Menu* m = menu_of(w->menu);
  if (!m) return -1;
  RECT bar = bar_rect(w);
  std::vector<RECT> rects = bar_layout(m, rect_w(bar));
  for (size_t i = 0; i < rects.size(); ++i) {
    if (rect_has(rects[i], wx - bar.left, wy - bar.top)) {
      if (item_rect) {
        POINT o = window_origin_on_screen(w);
        *item_rect = {o.x + bar.left + rects[i].left, o.y + bar.top + rects[i].top, o.x + bar.left + rects[i].right,
                      o.y + bar.top + rects[i].bottom};
      }
      return static_cast<int>(i);
    }
  }
  return -1;
}

RECT menu_bar_item_screen_rect(Window* w, int item) {
  Menu* m = menu_of(w->menu);
  // A bad index or a window without a menu gives an empty rectangle, so the indexing below stays
  // within the layout, which has one rectangle per item.
  if (!m || item < 0 || item >= static_cast<int>(m->items.size())) return {0, 0, 0, 0};
  RECT bar = bar_rect(w);
  RECT r = bar_layout(m, rect_w(bar))[item];
  POINT o = window_origin_on_screen(w);
  return {o.x + bar.left + r.left, o.y + bar.top + r.top, o.x + bar.left + r.right, o.y + bar.top + r.bottom};
}

// Returns the lower-case character after the first single '&', or 0 if there is none. A doubled
// '&&' is skipped as a pair, so "Save && E&xit" gives 'x'; a trailing '&' is ignored.
unsigned mnemonic_of(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<unsigned>(tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

// The first item with the mnemonic wins, even if it is grey; the caller decides what that means.
// Since mnemonic_of gives 0 for an item without one, ch must not be 0.
int menu_item_for_mnemonic(HMENU h, unsigned ch) {
  Menu* m = menu_of(h);
  if (!m) return -1;
  ch = static_cast<unsigned>(tolower(static_cast<int>(ch)));
  for (size_t i = 0; i < m->items.size(); ++i)
    if (mnemonic_of(m->items[i].text) == ch) return static_cast<int>(i);
  return -1;
}

int menu_bar_item_for_mnemonic(Window* w, unsigned ch) { return menu_item_for_mnemonic(w->menu, ch); }

void draw_menu_bar(Window* w, HDC dc, const RECT& bar, int hilite) {
  Menu* m = menu_of(w->menu);
  // The fill stops one pixel short of the bottom; that last line takes the frame colour and is the
  // extra pixel menu_bar_height adds.
  plat::gdi::PaintFill(dc, {bar.left, bar.top, bar.right, bar.bottom - 1}, sys_color(kColorMenu));
  plat::gdi::PaintFill(dc, {bar.left, bar.bottom - 1, bar.right, bar.bottom}, sys_color(kColorWindowFrame));
  if (!m) return;
  std::vector<RECT> rects = bar_layout(m, rect_w(bar));
  for (size_t i = 0; i < rects.size(); ++i) {
    const MenuEntry& e = m->items[i];
    RECT r{bar.left + rects[i].left, bar.top + rects[i].top, bar.left + rects[i].right, bar.top + rects[i].bottom};
    bool hi = static_cast<int>(i) == hilite || (e.flags & MF_HILITE);
    COLORREF fg = sys_color(kColorMenuText);
    if (hi) {
      plat::gdi::PaintFill(dc, r, sys_color(kColorHighlight));
      fg = sys_color(kColorHighlightText);
    }
    // Tested after the highlight so that a grey item keeps grey text on the highlight background.
    if (e.flags & MF_GRAYED) fg = sys_color(kColorGrayText);
    RECT tr{r.left + 8, r.top, r.right - 4, r.bottom};
    plat::gdi::PaintUiText(dc, e.text, tr, fg, plat::gdi::kUiTextMnemonic);
  }
}

// Paints straight onto the top-level window's surface and presents just the bar, so a moving
// highlight shows without waiting for a frame repaint. Pass -1 for no highlight.
void redraw_menu_bar(Window* w, int hilite) {
  Window* top = top_level_of(w);
  if (!top->menu || !ensure_surface(top) || top->iconic) return;
  RECT bar = bar_rect(top);
  if (HDC dc = top->surface->create_dc(0, 0, {0, 0, top->surface->width(), top->surface->height()})) {
    draw_menu_bar(top, dc, bar, hilite);
    free_dc(dc);
  }
  present(top, bar);
}

// Recomputes the states from the window as it is now. A maximized window, for example, gets
// Restore enabled and Move, Size and Maximize grey. An item the program has removed is simply not
// found, and the result is ignored.
void init_system_menu_states(Window* w, HMENU sys) {
  DWORD st = w->style;
  bool iconic = w->iconic, zoomed = w->zoomed;
  auto set = [&](UINT id, bool enabled) { EnableMenuItem(sys, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED)); };
  set(SC_RESTORE, iconic || zoomed);
  set(SC_MOVE, !zoomed);
  set(SC_SIZE, (st & WS_THICKFRAME) && !iconic && !zoomed);
  set(SC_MINIMIZE, (st & WS_MINIMIZEBOX) && !iconic);
  set(SC_MAXIMIZE, (st & WS_MAXIMIZEBOX) && !zoomed);
  set(SC_CLOSE, !(w->cls && (w->cls->wc.style & CS_NOCLOSE)));
}

}  // namespace plat::user::detail

using namespace plat::user::detail;

HMENU CreateMenu() { return new_menu(false); }
HMENU CreatePopupMenu() { return new_menu(true); }

BOOL DestroyMenu(HMENU menu) {
  if (!menu_of(menu)) return FALSE;
  // Windows must let go of the handle before the tree is destroyed, or they would keep naming a
  // dead menu.
  for (auto& t : S().top_levels) {
    if (t->menu == menu) t->menu = nullptr;
    if (t->sys_menu == menu) t->sys_menu = nullptr;
  }
  destroy_menu_tree(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return menu_of(menu) ? TRUE : FALSE; }

// Each successful call builds a new tree from the template, so two loads of one resource give
// independent menus.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
  int id = plat::res::ResourceNumber(name);
  if (id < 0) return nullptr;
  const plat::res::MenuTemplate* t = plat::res::FindMenu(instance, id);
  if (!t) return nullptr;
  return build(t->items, false);
}

HMENU GetMenu(HWND hwnd) {
  Window* w = get(hwnd);
  return w && !w->parent ? w->menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  Window* w = get(hwnd);
  if (!w || w->parent || (menu && !menu_of(menu))) return FALSE;
  // The previous menu is only detached, not destroyed; whoever still holds its handle must destroy
  // it. Passing null removes the bar.
  w->menu = menu;
  // The client area changes size with the bar.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int pos) {
  Menu* m = menu_of(menu);
  if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return nullptr;
  const MenuEntry& e = m->items[pos];
  return (e.flags & MF_POPUP) ? e.popup : nullptr;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  Window* w = get(hwnd);
  if (!w) return nullptr;
  // Reverting discards the window's own copy and returns null. The next call without revert builds
  // the default again, so handles obtained earlier are no longer valid.
  if (revert) {
    if (w->sys_menu) destroy_menu_tree(w->sys_menu);
    w->sys_menu = nullptr;
    return nullptr;
  }
  if (!w->sys_menu) w->sys_menu = default_system_menu();
  return w->sys_menu;
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = menu_of(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos) {
  Menu* m = menu_of(menu);
  if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
  const MenuEntry& e = m->items[pos];
  return (e.flags & MF_POPUP) ? static_cast<UINT>(-1) : e.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  Menu* owner = nullptr;
  size_t i = 0;
  if (!locate(menu, item, flags, &owner, &i)) return static_cast<UINT>(-1);
  const MenuEntry& e = owner->items[i];
  if (e.flags & MF_POPUP) {
    Menu* sub = menu_of(e.popup);
    // For a pop-up the low byte holds the flags and the next bits the item count: MF_POPUP (0x10)
    // with 5 items gives 0x0510.
    return (e.flags & 0xFF) | (static_cast<UINT>(sub ? sub->items.size() : 0) << 8);
  }
  return e.flags;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  Menu* owner = nullptr;
  size_t i = 0;
  if (!locate(menu, item, flags, &owner, &i)) return 0;
  const std::string& t = owner->items[i].text;
  if (!buffer || size <= 0) return static_cast<int>(t.size());
  // One byte is kept for the terminator: "&Close" into a buffer of 5 copies "&Clo" and returns 4.
  // Without a usable buffer the call above returns the full length instead.
  int n = std::min<int>(size - 1, static_cast<int>(t.size()));
  memcpy(buffer, t.data(), n);
  buffer[n] = 0;
  return n;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  Menu* m = menu_of(menu);
  if (!m) return FALSE;
  m->items.push_back(make_entry(flags, id, text));
  redraw_bars_showing(menu);
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  Menu* m = menu_of(menu);
  if (!m) return FALSE;
  Menu* owner = nullptr;
  size_t i = 0;
  if (locate(menu, position, flags, &owner, &i)) {
    // The new item goes before the one found, in the menu that holds it, which for a search by
    // command may be a nested pop-up.
    owner->items.insert(owner->items.begin() + static_cast<long>(i), make_entry(flags, id, text));
  } else {
    // No such item (or position -1): the new one goes at the end, as the
    // original platform does; programs rely on it to append.
    m->items.push_back(make_entry(flags, id, text));
  }
  redraw_bars_showing(menu);
  return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  Menu* owner = nullptr;
  size_t i = 0;
  if (!locate(menu, position, flags, &owner, &i)) return FALSE;
  MenuEntry& e = owner->items[i];
  // The old pop-up is destroyed unless the caller passes the same handle again, which keeps it
  // while the text or flags change.
  if ((e.flags & MF_POPUP) && (!(flags & MF_POPUP) || reinterpret_cast<HMENU>(id) != e.popup))
    destroy_menu_tree(e.popup);
  e = make_entry(flags, id, text);
  redraw_bars_showing(menu);
  return TRUE;
}

// Takes the entry out but leaves its pop-up alive, so the caller becomes responsible for it.
// DeleteMenu destroys the pop-up as well.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  Menu* owner = nullptr;
  size_t i = 0;
  if (!locate(menu, position, flags, &owner, &i)) return FALSE;
  owner->items.erase(owner->items.begin() + static_cast<long>(i));
  redraw_bars_showing(menu);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  Menu* owner = nullptr;
  size_t i = 0;
  if (!locate(menu, position, flags, &owner, &i)) return FALSE;
  // Read before the erase, which invalidates the entry.
  HMENU sub = (owner->items[i].flags & MF_POPUP) ? owner->items[i].popup : nullptr;
  owner->items.erase(owner->items.begin() + static_cast<long>(i));
  if (sub) destroy_menu_tree(sub);
  redraw_bars_showing(menu);
  return TRUE;
}

// Returns the previous MF_CHECKED bit, or -1 for an unknown item, so 0 means found and unchecked.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  Menu* owner = nullptr;
  size_t i = 0;
  if (!locate(menu, item, flags, &owner, &i)) return static_cast<DWORD>(-1);
  MenuEntry& e = owner->items[i];
  DWORD old = e.flags & MF_CHECKED;
  e.flags = (e.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  Menu* owner = nullptr;
  size_t i = 0;
  if (!locate(menu, item, flags, &owner, &i)) return -1;
  MenuEntry& e = owner->items[i];
  BOOL old = static_cast<BOOL>(e.flags & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together, so passing MF_ENABLED, which is 0, clears grey and disabled
  // alike.
  e.flags = (e.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  redraw_bars_showing(menu);
  return old;
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags) {
  Menu* owner = nullptr;
  size_t i = 0;
  if (!locate(menu, item, flags, &owner, &i)) return FALSE;
  MenuEntry& e = owner->items[i];
  e.flags = (e.flags & ~MF_HILITE) | (flags & MF_HILITE);
  DrawMenuBar(hwnd);
  return TRUE;
}

// Only marks the frame as dirty; the bar is not painted before the call returns.
BOOL DrawMenuBar(HWND hwnd) {
  Window* w = get(hwnd);
  if (!w) return FALSE;
  w->nc_dirty = true;
  return TRUE;
}
