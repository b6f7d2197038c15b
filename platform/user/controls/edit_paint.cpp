// Drawing of edits: frame, text with its selection, the caret, the bar.
#include "gdi/look3d.h"
#include "user/controls/edit_state.h"

namespace plat::user::ctl {
namespace {

// The run [from, to) of a line that starts at `line_start` and is drawn
// from x: each piece between tabs stands where the line's layout puts it,
// and a tab itself draws nothing.
void draw_run(HDC dc, EditState* s, int x, int y, size_t line_start, size_t from, size_t to, bool selected) {
  if (from >= to) return;
  COLORREF old = 0;
  if (selected) {
    RECT r{x + edit_width(s, line_start, from), y, x + edit_width(s, line_start, to), y + s->line_height};
    FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    old = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  const bool tabs = s->multiline && !s->password_char;
  size_t piece = from;
  for (size_t i = from; i <= to; ++i) {
    if (i < to && !(tabs && s->text[i] == '\t')) continue;
    if (i > piece) {
      std::string shown = edit_shown(s, piece, i);
      int px = x + (piece == line_start ? 0 : edit_width(s, line_start, piece));
      TextOut(dc, px, y, shown.c_str(), static_cast<int>(shown.size()));
    }
    piece = i + 1;
  }
  if (selected) SetTextColor(dc, old);
}

void draw_line(HDC dc, EditState* s, const EditLine& l, int x, int y, size_t lo, size_t hi) {
  // Before, inside and after the selection, each run where it falls.
  size_t a = l.start, b = l.end;
  size_t s1 = lo < a ? a : (lo > b ? b : lo);
  size_t s2 = hi < a ? a : (hi > b ? b : hi);
  draw_run(dc, s, x, y, a, a, s1, false);
  draw_run(dc, s, x, y, a, s1, s2, true);
  draw_run(dc, s, x, y, a, s2, b, false);
}

}  // namespace

void paint_edit(EditState* s, HDC dc) {
  RECT rc;
  GetClientRect(s->hwnd, &rc);
  if (s->border) plat::gdi::DrawFieldFrame(dc, rc);
  RECT inner = rc;
  if (s->border) InflateRect(&inner, -2, -2);
  bool enabled = IsWindowEnabled(s->hwnd) != FALSE;
  HBRUSH bg = ctl_color(s->hwnd, dc, WM_CTLCOLOREDIT);
  if (!enabled) {
    bg = GetSysColorBrush(COLOR_BTNFACE);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  FillRect(dc, &inner, bg);
  RECT fr = edit_format_rect(s);
  int saved = SaveDC(dc);
  IntersectClipRect(dc, fr.left, inner.top, fr.right, inner.bottom);
  SelectObject(dc, font_or_default(s->font));
  SetBkMode(dc, TRANSPARENT);
  // The selection shows only while the edit has the focus.
  size_t lo = s->focused ? edit_sel_min(s) : 0;
  size_t hi = s->focused ? edit_sel_max(s) : 0;
  if (s->multiline) {
    int visible = edit_visible_lines(s);
    for (int i = 0; i <= visible; ++i) {
      size_t li = static_cast<size_t>(s->top_line + i);
      if (li >= s->lines.size()) break;
      draw_line(dc, s, s->lines[li], fr.left, fr.top + i * s->line_height, lo, hi);
    }
  } else if (!s->lines.empty()) {
    draw_line(dc, s, s->lines[0], fr.left - s->scroll_x, fr.top, lo, hi);
  }
  if (s->focused) {
    // A steady caret: renders stay the same from one run to the next.
    POINT p = edit_pos_of(s, s->caret);
    RECT caret{p.x, p.y, p.x + 1, p.y + s->line_height};
    FillRect(dc, &caret, GetStockObject(BLACK_BRUSH));
  }
  RestoreDC(dc, saved);
  RECT bar = edit_bar_rect(s);
  if (!IsRectEmpty(&bar)) paint_scroll(dc, edit_scroll_model(s), bar, s->bar.pressed());
}

}  // namespace plat::user::ctl
