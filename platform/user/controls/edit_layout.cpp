// Measuring and line breaking of edits.
#include "user/controls/edit_state.h"

namespace plat::user::ctl {

void edit_measure(EditState* s) {
  s->line_height = font_line_height(s->hwnd, s->font, s->line_height);
}

static RECT inner_rect(EditState* s) {
  RECT rc;
  GetClientRect(s->hwnd, &rc);
  if (s->border) InflateRect(&rc, -2, -2);
  return rc;
}

RECT edit_bar_rect(EditState* s) {
  RECT r;
  SetRectEmpty(&r);
  if (!s->multiline || !s->want_vscroll) return r;
  RECT in = inner_rect(s);
  int visible = (in.bottom - in.top) / (s->line_height > 0 ? s->line_height : 1);
  if (static_cast<int>(s->lines.size()) <= visible) return r;
  r = in;
  r.left = in.right - scroll_bar_width();
  return r;
}

RECT edit_format_rect(EditState* s) {
  RECT r = inner_rect(s);
  RECT bar = edit_bar_rect(s);
  if (!IsRectEmpty(&bar)) r.right = bar.left;
  r.left += 1;
  r.right -= 1;
  if (!s->multiline) {
    // One line, centred in the field's height.
    int h = r.bottom - r.top;
    if (h > s->line_height) {
      r.top += (h - s->line_height) / 2;
      r.bottom = r.top + s->line_height;
    }
  }
  if (r.right < r.left) r.right = r.left;
  return r;
}

int edit_visible_lines(EditState* s) {
  RECT r = edit_format_rect(s);
  int n = (r.bottom - r.top) / (s->line_height > 0 ? s->line_height : 1);
  return n > 0 ? n : 1;
}

std::string edit_shown(EditState* s, size_t from, size_t to) {
  if (to > s->text.size()) to = s->text.size();
  if (from >= to) return {};
  if (!s->password_char) return s->text.substr(from, to - from);
  std::string out;
  for (size_t i = from; i < to; i = utf8_next(s->text, i)) out += s->password_char;
  return out;
}

int edit_width(EditState* s, size_t from, size_t to) {
  std::string shown = edit_shown(s, from, to);
  if (shown.empty()) return 0;
  HDC dc = GetDC(s->hwnd);
  if (!dc) return 0;
  HGDIOBJ old = SelectObject(dc, font_or_default(s->font));
  int x = 0;
  if (s->multiline && !s->password_char) {
    // A tab of a multi-line text moves to the next stop; the stops are eight
    // average characters apart, counted from the start of the line (`from`
    // is always a line start here).
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    int stop = 8 * (tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 1);
    size_t piece = 0;
    for (size_t i = 0; i <= shown.size(); ++i) {
      if (i < shown.size() && shown[i] != '\t') continue;
      SIZE sz{0, 0};
      if (i > piece) GetTextExtentPoint32(dc, shown.c_str() + piece, static_cast<int>(i - piece), &sz);
      x += sz.cx;
      if (i < shown.size()) x = (x / stop + 1) * stop;
      piece = i + 1;
    }
  } else {
    SIZE sz{0, 0};
    GetTextExtentPoint32(dc, shown.c_str(), static_cast<int>(shown.size()), &sz);
    x = sz.cx;
  }
  SelectObject(dc, old);
  ReleaseDC(s->hwnd, dc);
  return x;
}

// The lines of a multi-line text broken to `width` pixels (no wrapping
// when the width is 0 or the edit scrolls sideways).
static std::vector<EditLine> break_lines(EditState* s, int width) {
  std::vector<EditLine> lines;
  const std::string& t = s->text;
  bool wrap = !s->auto_hscroll && width > 0;
  size_t pos = 0;
  for (;;) {
    // One paragraph up to the next line break.
    size_t brk = t.find('\n', pos);
    size_t para_end = brk == std::string::npos ? t.size() : brk;
    size_t shown_end = para_end;
    if (shown_end > pos && t[shown_end - 1] == '\r') --shown_end;
    size_t after = brk == std::string::npos ? t.size() : brk + 1;
    size_t line_start = pos;
    while (wrap && edit_width(s, line_start, shown_end) > width) {
      // The longest run that fits, broken after the last blank in it; a
      // single word wider than the field is broken between characters.
      size_t fit = line_start;
      size_t last_blank = std::string::npos;
      for (size_t i = line_start; i < shown_end; i = utf8_next(t, i)) {
        size_t n = utf8_next(t, i);
        if (edit_width(s, line_start, n) > width) break;
        fit = n;
        if (t[i] == ' ' || t[i] == '\t') last_blank = n;
      }
      if (fit == line_start) fit = utf8_next(t, line_start);
      size_t cut = last_blank != std::string::npos && last_blank > line_start ? last_blank : fit;
      size_t end = cut;
      while (end > line_start && (t[end - 1] == ' ' || t[end - 1] == '\t')) --end;
      lines.push_back({line_start, end, cut});
      line_start = cut;
    }
    lines.push_back({line_start, shown_end, after});
    if (brk == std::string::npos) break;
    pos = after;
  }
  return lines;
}

void edit_relayout(EditState* s) {
  s->lines.clear();
  const std::string& t = s->text;
  if (!s->multiline) {
    s->lines.push_back({0, t.size(), t.size()});
    return;
  }
  // Broken first to the whole field; a text that then needs the bar is
  // broken again beside it, so that no line runs under the bar. The narrower
  // lines are at least as many, so the bar stays.
  RECT fr = edit_format_rect(s);
  s->lines = break_lines(s, fr.right - fr.left);
  RECT bar = edit_bar_rect(s);
  if (IsRectEmpty(&bar)) return;
  fr = edit_format_rect(s);
  s->lines = break_lines(s, fr.right - fr.left);
}

int edit_line_of(EditState* s, size_t offset) {
  int found = 0;
  for (size_t i = 0; i < s->lines.size(); ++i)
    if (s->lines[i].start <= offset) found = static_cast<int>(i);
  return found;
}

POINT edit_pos_of(EditState* s, size_t offset) {
  RECT fr = edit_format_rect(s);
  if (s->lines.empty()) edit_relayout(s);
  int line = edit_line_of(s, offset);
  const EditLine& l = s->lines[static_cast<size_t>(line)];
  size_t o = offset < l.end ? offset : l.end;
  int x = fr.left + edit_width(s, l.start, o) - (s->multiline ? 0 : s->scroll_x);
  int y = fr.top + (s->multiline ? (line - s->top_line) * s->line_height : 0);
  return POINT{x, y};
}

size_t edit_offset_at(EditState* s, POINT pt) {
  RECT fr = edit_format_rect(s);
  if (s->lines.empty()) edit_relayout(s);
  int line = 0;
  if (s->multiline) {
    line = s->top_line + (pt.y - fr.top) / (s->line_height > 0 ? s->line_height : 1);
    if (pt.y < fr.top) line = s->top_line - 1;
    if (line < 0) line = 0;
    if (line >= static_cast<int>(s->lines.size())) line = static_cast<int>(s->lines.size()) - 1;
  }
  const EditLine& l = s->lines[static_cast<size_t>(line)];
  int x = pt.x - fr.left + (s->multiline ? 0 : s->scroll_x);
  // The character boundary nearest to x.
  size_t best = l.start;
  int prev_w = 0;
  for (size_t i = l.start; i < l.end;) {
    size_t n = utf8_next(s->text, i);
    int w = edit_width(s, l.start, n);
    if (x < (prev_w + w) / 2) return i;
    best = n;
    prev_w = w;
    i = n;
  }
  return best;
}

void edit_scroll_to_caret(EditState* s) {
  RECT fr = edit_format_rect(s);
  if (s->multiline) {
    int line = edit_line_of(s, s->caret);
    int visible = edit_visible_lines(s);
    if (line < s->top_line) s->top_line = line;
    if (line >= s->top_line + visible) s->top_line = line - visible + 1;
    int max_top = static_cast<int>(s->lines.size()) - visible;
    if (s->top_line > max_top) s->top_line = max_top;
    if (s->top_line < 0) s->top_line = 0;
    return;
  }
  int width = fr.right - fr.left;
  int caret_x = edit_width(s, 0, s->caret);
  if (caret_x - s->scroll_x > width - 1) s->scroll_x = caret_x - width + 1;
  if (caret_x < s->scroll_x) {
    // Moving left shows a good part of what lies before the caret.
    s->scroll_x = caret_x - width / 3;
  }
  int total = edit_width(s, 0, s->text.size());
  if (s->scroll_x > total - width + 1) s->scroll_x = total - width + 1;
  if (s->scroll_x < 0) s->scroll_x = 0;
}

ScrollModel edit_scroll_model(EditState* s) {
  ScrollModel m;
  m.vertical = true;
  int extra = static_cast<int>(s->lines.size()) - edit_visible_lines(s);
  m.max = extra > 0 ? extra : 0;
  m.pos = clamp_scroll_pos(m, s->top_line);
  return m;
}

}  // namespace plat::user::ctl
