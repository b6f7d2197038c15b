// The EDIT window procedure: one dispatch function routing to handlers.
#include <cstring>

#include "user/controls/builtin_classes.h"
#include "user/controls/edit_state.h"

namespace plat::user::ctl {
namespace {

// ES_ bits and what each turns on in the state.
struct EditStyleRow {
  DWORD bit;
  // A pointer to member lets on_nc_create fill the flags in one loop; a further style needs just a
  // row in the table.
  bool EditState::*flag;
};
const EditStyleRow kEditStyles[] = {
    {ES_MULTILINE, &EditState::multiline},   // several lines, Enter makes a new one
    {ES_READONLY, &EditState::read_only},    // shown and selectable, never changed by the user
    {ES_NUMBER, &EditState::number},         // only digits may be typed
    {ES_UPPERCASE, &EditState::upper},       // typed letters become capitals
    {ES_LOWERCASE, &EditState::lower},       // typed letters become small
    {ES_AUTOHSCROLL, &EditState::auto_hscroll},  // scroll sideways rather than refuse or wrap
};

POINT point_of(LPARAM lparam) {
  // The casts to short keep the sign: while the mouse is captured it can be left of or above the
  // window, and 0xFFFF must then read as -1.
  return POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
}

// GetKeyState sets the top bit while a key is held, which makes its short result negative.
bool shift_down() { return GetKeyState(VK_SHIFT) < 0; }
bool control_down() { return GetKeyState(VK_CONTROL) < 0; }

// The selection is the text between anchor and caret, so moving both collapses it and moving the
// caret alone extends it. The target must be an offset within the text, between whole characters.
void move_caret(EditState* s, size_t to, bool extend) {
  s->caret = to;
  if (!extend) s->anchor = to;
  edit_scroll_to_caret(s);
  InvalidateRect(s->hwnd, nullptr, TRUE);
}

// Picks the length by range and spreads the bits six at a time from the end: 0xE9 becomes C3 A9. A
// value of 0x110000 or above gives an empty string.
std::string encode_utf8(unsigned cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x110000) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

LRESULT on_nc_create(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  // The state belongs to the window from here until on_nc_destroy deletes it.
  auto* s = new EditState;
  s->hwnd = hwnd;
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  for (const EditStyleRow& row : kEditStyles) s->*(row.flag) = (style & row.bit) != 0;
  if (style & ES_PASSWORD) s->password_char = '*';
  s->border = (style & WS_BORDER) != 0;
  s->want_vscroll = s->multiline && (style & WS_VSCROLL) != 0;
  set_state(hwnd, s);
  // We draw the frame and the bar ourselves, inside the window.
  DWORD own = WS_BORDER | WS_VSCROLL | WS_HSCROLL;
  // The border and want_vscroll flags have to be taken from the style before this point, because
  // the window's own style no longer carries these bits afterwards.
  if (style & own) SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style & ~own));
  return DefWindowProc(hwnd, WM_NCCREATE, wparam, lparam);
}

LRESULT on_create(EditState* s, LPARAM lparam) {
  auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
  // The line height comes first, since the layout divides by it to find out whether the text needs
  // the scroll bar.
  edit_measure(s);
  s->text = cs && cs->lpszName ? cs->lpszName : "";
  edit_relayout(s);
  return 0;
}

LRESULT on_nc_destroy(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  delete edit_state(hwnd);
  // With the pointer cleared, a message that arrives later gets default handling in edit_proc and
  // does not reach the deleted state.
  set_state<EditState>(hwnd, nullptr);
  return DefWindowProc(hwnd, WM_NCDESTROY, wparam, lparam);
}

LRESULT on_paint(EditState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(s->hwnd, &ps);
  if (dc) paint_edit(s, dc);
  EndPaint(s->hwnd, &ps);
  return 0;
}

LRESULT on_set_text(EditState* s, LPARAM lparam) {
  const char* t = reinterpret_cast<const char*>(lparam);
  edit_set_text(s, t ? t : "");
  return TRUE;
}

LRESULT on_get_text(EditState* s, WPARAM size, LPARAM out) {
  char* buf = reinterpret_cast<char*>(out);
  // A size of zero has to leave here, because size - 1 below is unsigned and would wrap to a huge
  // value.
  if (!buf || size == 0) return 0;
  // Cut between whole characters, as every text call of ours does.
  size_t n = s->text.size();
  if (n > size - 1) {
    n = 0;
    // Advances one character at a time while its end still fits beside the closing zero. With a
    // size of 3, a letter followed by a two-byte character gives only the letter, as the second
    // would end at byte 3 and just 2 are free.
    for (size_t i = 0; i < s->text.size(); i = utf8_next(s->text, i)) {
      if (utf8_next(s->text, i) > size - 1) break;
      n = utf8_next(s->text, i);
    }
  }
  std::memcpy(buf, s->text.data(), n);
  buf[n] = '\0';
  return static_cast<LRESULT>(n);
}

LRESULT on_set_focus(EditState* s) {
  s->focused = true;
  focus_arrived(s->hwnd);
  InvalidateRect(s->hwnd, nullptr, TRUE);
  // Sent last because the parent's handler runs inside this call and should find the edit already
  // marked as focused.
  notify_parent(s->hwnd, EN_SETFOCUS);
  return 0;
}

LRESULT on_kill_focus(EditState* s) {
  s->focused = false;
  InvalidateRect(s->hwnd, nullptr, TRUE);
  notify_parent(s->hwnd, EN_KILLFOCUS);
  return 0;
}

ScrollTracker::Sender bar_sender(EditState* s) {
  // The tracker's steps come back as WM_VSCROLL to the edit itself, so dragging the bar and a
  // message from a program share the clamping in on_vscroll. The lambda holds the bare state
  // pointer and must not outlive the edit.
  return [s](int code, int pos) { SendMessage(s->hwnd, WM_VSCROLL, MAKEWPARAM(code, pos), 0); };
}

LRESULT on_lbutton_down(EditState* s, LPARAM lparam, bool dbl) {
  POINT pt = point_of(lparam);
  RECT bar = edit_bar_rect(s);
  // The bar is drawn inside the client area, so clicks on it arrive here like clicks on the text.
  // It is tested first so that scrolling moves neither the focus nor the caret.
  if (!IsRectEmpty(&bar) && PtInRect(&bar, pt)) {
    if (s->bar.begin(edit_scroll_model(s), bar, pt, bar_sender(s))) {
      SetCapture(s->hwnd);
      // This timer runs once at the first delay; on_timer then sets the same id again with the
      // repeat interval.
      SetTimer(s->hwnd, kScrollRepeatTimer, kScrollFirstDelayMs, nullptr);
    }
    return 0;
  }
  if (GetFocus() != s->hwnd) SetFocus(s->hwnd);
  size_t at = edit_offset_at(s, pt);
  if (dbl) {
    // A double click selects the word under the mouse.
    size_t a = at, b = at;
    // Bytes of multi-byte characters count as part of a word, so the search stops only at a blank,
    // a line break or an end of the text and cannot split a character. In "one two", offset 5
    // gives the range 4 to 7.
    auto word = [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
    while (a > 0 && word(s->text[a - 1])) --a;
    while (b < s->text.size() && word(s->text[b])) ++b;
    s->anchor = a;
    // Extending keeps the anchor just set at the start of the word while the caret goes to its
    // end.
    move_caret(s, b, true);
    return 0;
  }
  move_caret(s, at, shift_down());
  s->tracking = true;
  SetCapture(s->hwnd);
  return 0;
}

LRESULT on_mouse_move(EditState* s, LPARAM lparam) {
  POINT pt = point_of(lparam);
  if (s->bar.active()) {
    s->bar.move(edit_scroll_model(s), edit_bar_rect(s), pt, bar_sender(s));
    return 0;
  }
  // The anchor stays where the press left it, so the selection follows the mouse in either
  // direction.
  if (s->tracking) move_caret(s, edit_offset_at(s, pt), true);
  return 0;
}

LRESULT on_lbutton_up(EditState* s) {
  if (s->bar.active()) {
    KillTimer(s->hwnd, kScrollRepeatTimer);
    s->bar.end(bar_sender(s));
  }
  s->tracking = false;
  // The check leaves the capture alone if another window has taken it in the meantime.
  if (GetCapture() == s->hwnd) ReleaseCapture();
  InvalidateRect(s->hwnd, nullptr, TRUE);
  return 0;
}

LRESULT on_timer(EditState* s, WPARAM id) {
  // A timer message already queued when the button came up finds the bar inactive and is dropped
  // here.
  if (id != kScrollRepeatTimer || !s->bar.active()) return 0;
  SetTimer(s->hwnd, kScrollRepeatTimer, kScrollRepeatMs, nullptr);
  s->bar.repeat(edit_scroll_model(s), edit_bar_rect(s), bar_sender(s));
  return 0;
}

LRESULT on_vscroll(EditState* s, WPARAM wparam) {
  if (!s->multiline) return 0;
  int visible = edit_visible_lines(s);
  int top = s->top_line;
  switch (LOWORD(wparam)) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= visible; break;
    case SB_PAGEDOWN: top += visible; break;
    case SB_TOP: top = 0; break;
    // Deliberately one page or so too far; the limit below pulls it back to the last full page.
    case SB_BOTTOM: top = static_cast<int>(s->lines.size()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: top = static_cast<short>(HIWORD(wparam)); break;
    default: return 0;
  }
  // The upper limit is applied before the lower one. With 3 lines and room for 10 it is -7, and
  // the second test lifts the result to 0.
  int max_top = static_cast<int>(s->lines.size()) - visible;
  if (top > max_top) top = max_top;
  if (top < 0) top = 0;
  if (top != s->top_line) {
    s->top_line = top;
    InvalidateRect(s->hwnd, nullptr, TRUE);
  }
  return 0;
}

size_t vertical_target(EditState* s, int delta) {
  // Works from the caret's pixel position, not its count of bytes, so that on a line with other
  // letter widths the caret lands on the boundary nearest to its present x.
  POINT p = edit_pos_of(s, s->caret);
  p.y += delta * s->line_height;
  int line = edit_line_of(s, s->caret) + delta;
  // Beyond the first line the target is the start of the text and beyond the last its end, so Up
  // on the first line goes to offset 0.
  if (line < 0) return 0;
  if (line >= static_cast<int>(s->lines.size())) return s->text.size();
  return edit_offset_at(s, p);
}

LRESULT on_key_down(EditState* s, WPARAM vk) {
  bool ext = shift_down();
  // A relayout produces at least one line even for an empty text. The reference is good only until
  // the lines are rebuilt, so use it before any call that changes the text.
  const EditLine& line = s->lines[static_cast<size_t>(edit_line_of(s, s->caret))];
  switch (vk) {
    case VK_LEFT:
      // A plain arrow first collapses a selection to the end it points towards; it steps over a
      // character only when nothing is selected or Shift is held.
      if (!ext && s->anchor != s->caret) move_caret(s, edit_sel_min(s), false);
      else move_caret(s, utf8_prev(s->text, s->caret), ext);
      break;
    case VK_RIGHT:
      if (!ext && s->anchor != s->caret) move_caret(s, edit_sel_max(s), false);
      else {
        size_t n = utf8_next(s->text, s->caret);
        // A line break of two bytes is stepped over at once.
        if (n < s->text.size() && s->text[s->caret] == '\r' && s->text[n] == '\n') ++n;
        move_caret(s, n, ext);
      }
      break;
    case VK_HOME: move_caret(s, control_down() ? 0 : line.start, ext); break;
    case VK_END: move_caret(s, control_down() ? s->text.size() : line.end, ext); break;
    case VK_UP: if (s->multiline) move_caret(s, vertical_target(s, -1), ext); break;
    case VK_DOWN: if (s->multiline) move_caret(s, vertical_target(s, 1), ext); break;
    case VK_PRIOR: if (s->multiline) move_caret(s, vertical_target(s, -edit_visible_lines(s)), ext); break;
    case VK_NEXT: if (s->multiline) move_caret(s, vertical_target(s, edit_visible_lines(s)), ext); break;
    case VK_DELETE:
      if (s->read_only) { MessageBeep(0); break; }
      // With nothing selected, the next character is made the selection, a "\r\n" pair counting as
      // one, and then removed by the same call as a real selection. At the end of the text the
      // range stays empty.
      if (s->anchor == s->caret) {
        size_t n = utf8_next(s->text, s->caret);
        if (n < s->text.size() && s->text[s->caret] == '\r' && s->text[n] == '\n') ++n;
        s->anchor = n;
      }
      edit_delete_selection(s, true);
      break;
    case VK_BACK:
      if (s->read_only) { MessageBeep(0); break; }
      // The mirror of Delete: in "ab\r\n" with the caret at 4, the step back gives 3, the '\r'
      // before it makes that 2, and both bytes of the break go together.
      if (s->anchor == s->caret) {
        size_t p = utf8_prev(s->text, s->caret);
        if (p > 0 && s->text[p] == '\n' && s->text[p - 1] == '\r') --p;
        s->anchor = p;
      }
      edit_delete_selection(s, true);
      break;
    case VK_RETURN:
      if (s->multiline) edit_insert(s, "\r\n", true);
      break;
    default: break;
  }
  return 0;
}

LRESULT on_char(EditState* s, WPARAM ch) {
  // Keys with a meaning (Backspace, Enter, Tab, Escape) act on WM_KEYDOWN;
  // their characters are dropped here so that they act only once. Every
  // other character is a code point and goes in as whole UTF-8.
  if (ch < 0x20 || ch == 0x7F || ch > 0x10FFFF) return 0;
  edit_insert(s, encode_utf8(static_cast<unsigned>(ch)), true);
  return 0;
}

LRESULT on_get_dlg_code(EditState* s, LPARAM lparam) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  auto* m = reinterpret_cast<const MSG*>(lparam);
  // When a dialog asks about a particular key, lparam points to its message. Only Enter in a
  // multi-line edit is claimed this way; otherwise Enter stays with the dialog's default button
  // and Tab goes on moving the focus.
  if (s->multiline && m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) code |= DLGC_WANTALLKEYS;
  return code;
}

LRESULT on_get_sel(EditState* s, WPARAM start, LPARAM end) {
  size_t lo = edit_sel_min(s), hi = edit_sel_max(s);
  if (start) *reinterpret_cast<DWORD*>(start) = static_cast<DWORD>(lo);
  if (end) *reinterpret_cast<DWORD*>(end) = static_cast<DWORD>(hi);
  // The return value has 16 bits for each end, so offsets above 65535 are whole only through the
  // two optional pointers.
  return MAKELONG(static_cast<WORD>(lo), static_cast<WORD>(hi));
}

LRESULT on_line_index(EditState* s, WPARAM wparam) {
  // The casts turn the unsigned wparam back into a signed number, so that -1, which asks for the
  // caret's line, is recognised.
  int line = static_cast<int>(static_cast<intptr_t>(wparam));
  if (line == -1) line = edit_line_of(s, s->caret);
  if (line < 0 || line >= static_cast<int>(s->lines.size())) return -1;
  return static_cast<LRESULT>(s->lines[static_cast<size_t>(line)].start);
}

LRESULT on_line_length(EditState* s, WPARAM wparam) {
  long at = static_cast<long>(static_cast<intptr_t>(wparam));
  // The argument is an offset into the text, not a line number, and the answer leaves out the line
  // break. In a multi-line "ab\r\ncde", offset 5 lies in the second line and gives 3.
  size_t offset = at < 0 ? s->caret : static_cast<size_t>(at);
  const EditLine& l = s->lines[static_cast<size_t>(edit_line_of(s, offset))];
  return static_cast<LRESULT>(l.end - l.start);
}

LRESULT on_get_line(EditState* s, WPARAM wparam, LPARAM lparam) {
  int line = static_cast<int>(wparam);
  char* buf = reinterpret_cast<char*>(lparam);
  if (!buf || line < 0 || line >= static_cast<int>(s->lines.size())) return 0;
  // The buffer's first word holds its size; the line is copied without a zero.
  WORD size = 0;
  // The size must be read before the line is copied, because the text overwrites the same two
  // bytes. Copying it out also avoids reading a WORD from an address that may not be aligned.
  std::memcpy(&size, buf, sizeof size);
  const EditLine& l = s->lines[static_cast<size_t>(line)];
  size_t n = l.end - l.start;
  if (n > size) n = size;
  std::memcpy(buf, s->text.data() + l.start, n);
  return static_cast<LRESULT>(n);
}

LRESULT on_line_scroll(EditState* s, LPARAM lines) {
  if (!s->multiline) return FALSE;
  // Relative to the present top line, positive counts moving down. The caret is not moved and may
  // end up out of view.
  int top = s->top_line + static_cast<int>(lines);
  int max_top = static_cast<int>(s->lines.size()) - edit_visible_lines(s);
  if (top > max_top) top = max_top;
  if (top < 0) top = 0;
  s->top_line = top;
  InvalidateRect(s->hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT on_set_read_only(EditState* s, WPARAM on) {
  s->read_only = on != 0;
  // The handlers test the flag; the style bit is changed along with it so that code reading the
  // window's style sees the same answer.
  DWORD style = static_cast<DWORD>(GetWindowLong(s->hwnd, GWL_STYLE));
  DWORD now = on ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY));
  if (now != style) SetWindowLong(s->hwnd, GWL_STYLE, static_cast<LONG>(now));
  InvalidateRect(s->hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT on_set_font(EditState* s, WPARAM font, LPARAM redraw) {
  s->font = reinterpret_cast<HFONT>(font);
  // The order matters: the font gives the line height, which decides whether the bar is shown and
  // so how wide the lines may be, and the caret can be scrolled into view only once those lines
  // exist.
  edit_measure(s);
  edit_relayout(s);
  edit_scroll_to_caret(s);
  if (redraw) InvalidateRect(s->hwnd, nullptr, TRUE);
  return 0;
}

LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Handled ahead of the lookup because this message creates the state. Whatever arrives without a
  // state, before this or after WM_NCDESTROY, goes to DefWindowProc.
  if (msg == WM_NCCREATE) return on_nc_create(hwnd, wparam, lparam);
  EditState* s = edit_state(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wparam, lparam);
  switch (msg) {
    case WM_CREATE: return on_create(s, lparam);
    case WM_NCDESTROY: return on_nc_destroy(hwnd, wparam, lparam);
    case WM_PAINT: return on_paint(s);
    // Reports the background as erased, since paint_edit fills it on each paint and a separate
    // erase would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
      // A new width can change both the wrapping and the need for the bar, so the lines are
      // rebuilt before the caret is brought into view.
      edit_relayout(s);
      edit_scroll_to_caret(s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETTEXT: return on_set_text(s, lparam);
    case WM_GETTEXT: return on_get_text(s, wparam, lparam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->text.size());
    case WM_SETFOCUS: return on_set_focus(s);
    case WM_KILLFOCUS: return on_kill_focus(s);
    case WM_LBUTTONDOWN: return on_lbutton_down(s, lparam, false);
    case WM_LBUTTONDBLCLK: return on_lbutton_down(s, lparam, true);
    case WM_MOUSEMOVE: return on_mouse_move(s, lparam);
    case WM_LBUTTONUP: return on_lbutton_up(s);
    case WM_TIMER: return on_timer(s, wparam);
    case WM_VSCROLL: return on_vscroll(s, wparam);
    case WM_KEYDOWN: return on_key_down(s, wparam);
    case WM_CHAR: return on_char(s, wparam);
    case WM_GETDLGCODE: return on_get_dlg_code(s, lparam);
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFONT: return on_set_font(s, wparam, lparam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_CLEAR: edit_delete_selection(s, true); return 0;
    case WM_CUT: case WM_COPY: case WM_PASTE: case WM_UNDO: return 0;
    case EM_GETSEL: return on_get_sel(s, wparam, lparam);
    case EM_SETSEL:
      edit_set_sel(s, static_cast<long>(static_cast<intptr_t>(wparam)), static_cast<long>(lparam));
      return 0;
    case EM_REPLACESEL: {
      const char* t = reinterpret_cast<const char*>(lparam);
      edit_insert(s, t ? t : "", false);
      return 0;
    }
    case EM_LIMITTEXT:
      // Zero asks for the largest limit, not for an edit that accepts nothing.
      s->limit = wparam ? static_cast<size_t>(wparam) : 0x7FFFFFFE;
      return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(s->limit);
    case EM_SETREADONLY: return on_set_read_only(s, wparam);
    case EM_GETLINECOUNT: return static_cast<LRESULT>(s->lines.size());
    case EM_LINEINDEX: return on_line_index(s, wparam);
    case EM_LINELENGTH: return on_line_length(s, wparam);
    case EM_LINEFROMCHAR: {
      long at = static_cast<long>(static_cast<intptr_t>(wparam));
      // A negative offset stands for the caret, as in on_line_length.
      return edit_line_of(s, at < 0 ? s->caret : static_cast<size_t>(at));
    }
    case EM_GETLINE: return on_get_line(s, wparam, lparam);
    case EM_LINESCROLL: return on_line_scroll(s, lparam);
    case EM_SCROLLCARET:
      edit_scroll_to_caret(s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case EM_GETFIRSTVISIBLELINE: return s->multiline ? s->top_line : 0;
    case EM_GETMODIFY: return s->modified;
    case EM_SETMODIFY: s->modified = wparam != 0; return 0;
    case EM_SETPASSWORDCHAR:
      // A zero here turns masking off, because edit_shown then returns the text itself.
      s->password_char = static_cast<char>(wparam);
      edit_changed(s, false);
      return 0;
    // Going through unsigned char keeps a mask character above 0x7F from being returned as a
    // negative number.
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(s->password_char);
    case EM_GETRECT:
      // This is the area for text, inside the frame and beside the bar; in a single-line edit it
      // is one line high when the field is taller than that.
      if (lparam) *reinterpret_cast<RECT*>(lparam) = edit_format_rect(s);
      return 0;
    case EM_CANUNDO: case EM_UNDO: return FALSE;
    case EM_EMPTYUNDOBUFFER: return 0;
    default: return DefWindowProc(hwnd, msg, wparam, lparam);
  }
}

}  // namespace

// Null until WM_NCCREATE has been handled and again after WM_NCDESTROY, so callers have to be
// ready for it.
EditState* edit_state(HWND hwnd) { return state_of<EditState>(hwnd); }

// The procedure itself is local to this source, so its address is handed out here.
WNDPROC edit_window_proc() { return edit_proc; }

}  // namespace plat::user::ctl
