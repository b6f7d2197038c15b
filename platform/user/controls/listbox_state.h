// The LISTBOX class (single selection) and the drop-down list of combo
// boxes, which is a list box living in a top-level pop-up of its own.
// State and layout here; listbox.cpp routes messages, listbox_items.cpp
// keeps the items, listbox_paint.cpp draws.
#pragma once

#include <string>
#include <vector>

#include "user/controls/control_util.h"
#include "user/controls/scroll_engine.h"

namespace plat::user::ctl {

struct ListItem {
  std::string text;  // UTF-8, shown without prefix processing
  LPARAM data = 0;   // LB_SETITEMDATA value
};

struct ListBoxState {
  HWND hwnd = nullptr;        // the list box itself
  HWND combo = nullptr;       // the combo box this list drops down for; null for a plain list box
  HFONT font = nullptr;       // from WM_SETFONT; null draws with the system font
  std::vector<ListItem> items;
  int sel = -1;               // selected item, -1 for none
  int caret = 0;              // item with the focus frame
  int top = 0;                // first item shown
  int item_height = 13;       // pixels per item, from the font
  bool sorted = false;        // LBS_SORT (CBS_SORT for a combo's list)
  bool notify = false;        // LBS_NOTIFY: LBN_SELCHANGE and LBN_DBLCLK go to the parent
  bool border = false;        // WS_BORDER: we draw a sunken field frame inside the window
  bool want_vscroll = false;  // WS_VSCROLL: we draw our own bar when the items overflow
  bool focused = false;       // has the keyboard focus
  bool tracking = false;      // the left button is held on the items, mouse captured
  ScrollTracker bar;          // a press on our scroll bar
};

ListBoxState* listbox_state(HWND hwnd);

// Layout: the rectangle inside the frame, the item area and the bar.
struct ListLayout {
  RECT inner;      // inside the frame
  RECT items;      // where items are drawn
  RECT bar;        // the vertical bar; empty when none is shown
  int visible = 1; // whole items that fit
};
ListLayout list_layout(ListBoxState* s);
ScrollModel list_scroll_model(ListBoxState* s);
void paint_listbox(ListBoxState* s, HDC dc);
void measure_item_height(ListBoxState* s);

// Item operations behind the LB_ messages; each returns the LB_ result.
LRESULT lb_add_string(ListBoxState* s, const char* text);
LRESULT lb_insert_string(ListBoxState* s, int index, const char* text);
LRESULT lb_delete_string(ListBoxState* s, int index);
LRESULT lb_reset_content(ListBoxState* s);
LRESULT lb_set_cur_sel(ListBoxState* s, int index);
LRESULT lb_get_text(ListBoxState* s, int index, char* out);
LRESULT lb_get_text_len(ListBoxState* s, int index);
LRESULT lb_find_string(ListBoxState* s, int start, const char* text, bool exact);
LRESULT lb_dir(ListBoxState* s, UINT attributes, const char* pattern);

// Keeps `index` in view and the top within range.
void ensure_visible(ListBoxState* s, int index);
void clamp_top(ListBoxState* s);
// The item at a client point, -1 outside the items.
int item_at(ListBoxState* s, POINT pt);

// Moves the selection as the user does (keys, mouse) and tells whoever
// listens: the parent (LBS_NOTIFY) or the combo box.
void user_select(ListBoxState* s, int index);

// Combo boxes hear about their drop-down list through this (combobox.cpp).
enum class ComboListEvent {
  SelectionMoved,  // the user moved the highlight in the open list
  Chosen,          // a click released on an item: take it and close
  Cancelled,       // a click outside the list: close, keep the selection
};
void combo_list_event(HWND combo, ComboListEvent event);

}  // namespace plat::user::ctl
