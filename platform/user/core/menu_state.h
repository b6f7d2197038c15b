// Menu objects, shared by the menu calls (menu.cpp) and the tracking of
// open menus (menu_track.cpp).
#pragma once

#include <string>
#include <vector>

#include "user/core/wm_state.h"

namespace plat::user::detail {

struct MenuEntry {
  UINT flags = 0;         // MF_ state and kind bits
  UINT id = 0;            // command id (not for pop-ups and separators)
  HMENU popup = nullptr;  // the pop-up it opens, owned by this entry
  std::string text;       // '&' marks the mnemonic, '\t' starts the key text
};

struct Menu {
  bool popup = false;   // a pop-up (or system) menu rather than a bar
  bool system = false;  // a system menu: commands arrive as WM_SYSCOMMAND
  std::vector<MenuEntry> items;
};

Menu* menu_of(HMENU h);
HMENU new_menu(bool popup);
void destroy_menu_tree(HMENU h);
unsigned mnemonic_of(const std::string& text);
int menu_item_for_mnemonic(HMENU h, unsigned ch);
RECT menu_bar_item_screen_rect(Window* w, int item);
void redraw_menu_bar(Window* w, int hilite);
// The innermost menu open for `owner` while a menu is tracked, else null.
HMENU open_menu_of(HWND owner);

}  // namespace plat::user::detail
