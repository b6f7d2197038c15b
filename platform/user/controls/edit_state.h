// The EDIT class: single-line (auto-scrolling, read-only, password, number)
// and multi-line (word-wrapped, scrolling) text fields. The text is UTF-8;
// every offset (EM_GETSEL, EM_LINEINDEX...) is a byte offset and always
// falls between whole characters. Multi-line texts keep their line breaks
// as typed or given ("\r\n" for Enter, as on the original platform).
//
// State and layout here; edit.cpp routes messages, edit_text.cpp changes
// the text, edit_layout.cpp measures and breaks lines, edit_paint.cpp
// draws. No undo and no clipboard yet: EM_CANUNDO answers FALSE and
// WM_COPY / WM_PASTE do nothing.
#pragma once

#include <string>
#include <vector>

#include "user/controls/control_util.h"
#include "user/controls/scroll_engine.h"

namespace plat::user::ctl {

struct EditLine {
  size_t start = 0;  // byte offset of the first character
  size_t end = 0;    // byte offset after the last one shown (before any break or wrapping blank)
  size_t next = 0;   // where the following line starts
};

struct EditState {
  HWND hwnd = nullptr;          // the edit itself
  HFONT font = nullptr;         // from WM_SETFONT; null draws with the system font
  std::string text;             // the whole text, UTF-8
  size_t anchor = 0;            // fixed end of the selection
  size_t caret = 0;             // moving end of the selection, where the caret stands
  size_t limit = 30000;         // most bytes the user may type (EM_LIMITTEXT)
  bool multiline = false;       // ES_MULTILINE
  bool read_only = false;       // ES_READONLY / EM_SETREADONLY
  char password_char = 0;       // shown instead of each character; 0 for none (ES_PASSWORD gives '*')
  bool number = false;          // ES_NUMBER: digits only
  bool upper = false;           // ES_UPPERCASE
  bool lower = false;           // ES_LOWERCASE
  bool auto_hscroll = false;    // ES_AUTOHSCROLL: scroll sideways instead of refusing text (multi-line: no wrapping)
  bool border = false;          // WS_BORDER: we draw the sunken frame inside the window
  bool want_vscroll = false;    // WS_VSCROLL on a multi-line edit: we draw our own bar
  bool modified = false;        // EM_GETMODIFY
  bool focused = false;         // has the keyboard focus
  bool tracking = false;        // selecting with the mouse, captured
  int scroll_x = 0;             // single-line: pixels scrolled off at the left
  int top_line = 0;             // multi-line: first line shown
  int line_height = 13;         // from the font
  std::vector<EditLine> lines;  // multi-line layout, rebuilt after every change
  ScrollTracker bar;            // a press on our scroll bar
};

EditState* edit_state(HWND hwnd);

// Layout (edit_layout.cpp)
RECT edit_format_rect(EditState* s);   // where text is drawn
RECT edit_bar_rect(EditState* s);      // the vertical bar; empty when none is shown
int edit_visible_lines(EditState* s);
std::string edit_shown(EditState* s, size_t from, size_t to);  // as displayed (password dots)
int edit_width(EditState* s, size_t from, size_t to);          // pixel width of a range as displayed
void edit_relayout(EditState* s);      // rebuilds `lines` (one line for single-line edits)
int edit_line_of(EditState* s, size_t offset);
POINT edit_pos_of(EditState* s, size_t offset);  // client point of the caret at offset (top of the line)
size_t edit_offset_at(EditState* s, POINT pt);
void edit_scroll_to_caret(EditState* s);
ScrollModel edit_scroll_model(EditState* s);
void edit_measure(EditState* s);

// Text changes (edit_text.cpp). `user` changes notify EN_UPDATE / EN_CHANGE
// and honour the limit, read-only and ES_NUMBER; they return false (and
// beep) when nothing could be inserted.
bool edit_insert(EditState* s, const std::string& text, bool user);
void edit_delete_selection(EditState* s, bool user);
void edit_set_text(EditState* s, const std::string& text);
void edit_set_sel(EditState* s, long start, long end);
size_t edit_sel_min(EditState* s);
size_t edit_sel_max(EditState* s);
void edit_changed(EditState* s, bool notify);  // relayout, scroll, repaint, publish, notify

void paint_edit(EditState* s, HDC dc);

}  // namespace plat::user::ctl
