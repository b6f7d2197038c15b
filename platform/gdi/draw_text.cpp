// DrawText: prefix characters, line breaks, word wrapping, tab expansion,
// alignment and the DT_CALCRECT measurement, all from one line layout so
// that what is measured is what is drawn.
//
// Wrapping breaks at blanks (spaces and tabs), as the original platform
// does; the blanks at a break are dropped, so wrapped lines do not start
// with them. A word longer than the line is broken at the last character
// that fits, and at least one character goes on each line.
#include <glib.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "gdi/Font.h"
#include "gdi/gdi_internal.h"

namespace plat::gdi {
namespace {

// The text as shown, with the characters to underline ('&' prefixes).
struct ShownText {
  std::string text;
  std::vector<size_t> underlined;  // byte offsets into text, ascending
};

ShownText StripPrefixes(const std::string& in, bool prefixes, bool single_line) {
  ShownText out;
  out.text.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (single_line && (c == '\r' || c == '\n')) continue;
    if (prefixes && c == '&') {
      if (i + 1 < in.size() && in[i + 1] == '&') {
        out.text += '&';  // "&&" shows one '&'
        ++i;
        continue;
      }
      if (i + 1 < in.size()) out.underlined.push_back(out.text.size());
      continue;  // a lone '&' at the end shows nothing
    }
    out.text += c;
  }
  return out;
}

// One laid-out line: bytes [begin, end) of the shown text, and its width.
struct Line {
  size_t begin, end;
  int width;
};

class LineMeasure {
 public:
  LineMeasure(Font& font, int tab_width, bool expand_tabs)
      : m_font(font), m_tab(std::max(1, tab_width)), m_expand(expand_tabs) {}

  // x after the bytes [b, e) placed from x; text contains no line breaks.
  int advance(int x, std::string_view text) const {
    size_t start = 0;
    while (start <= text.size()) {
      size_t tab = text.find('\t', start);
      size_t end = tab == std::string_view::npos ? text.size() : tab;
      if (end > start) x += width_of(text.substr(start, end - start));
      if (tab == std::string_view::npos) break;
      x = m_expand ? (x / m_tab + 1) * m_tab : x + m_font.width(" ");
      start = tab + 1;
    }
    return x;
  }

  int width_of(std::string_view piece) const {
    // Other control characters take no room (and are not drawn).
    bool plain = std::none_of(piece.begin(), piece.end(), [](char c) { return (unsigned char)c < 0x20; });
    if (plain) return m_font.width(piece);
    std::string s;
    for (char c : piece)
      if ((unsigned char)c >= 0x20) s += c;
    return m_font.width(s);
  }

  bool expand() const { return m_expand; }
  int tab() const { return m_tab; }

 private:
  Font& m_font;
  int m_tab;
  bool m_expand;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t NextChar(const std::string& s, size_t i) {
  return size_t(g_utf8_next_char(s.data() + i) - s.data());
}

// Lays out one paragraph (no line breaks inside), bytes [b, e) of s.
void WrapParagraph(const std::string& s, size_t b, size_t e, int limit, const LineMeasure& m,
                   std::vector<Line>& lines) {
  if (b == e) {
    lines.push_back({b, b, 0});
    return;
  }
  auto part = [&](size_t from, size_t to) { return std::string_view(s).substr(from, to - from); };
  size_t pos = b;
  bool first = true;
  while (pos < e) {
    // Blanks at the start of a wrapped line are dropped; the first line of
    // a paragraph keeps its indentation.
    if (!first) {
      while (pos < e && IsBlank(s[pos])) ++pos;
      if (pos >= e) return;
    }
    size_t line_begin = pos, fit_end = pos, i = pos;
    int x = 0;
    while (i < e) {
      size_t word_begin = i;
      while (word_begin < e && IsBlank(s[word_begin])) ++word_begin;
      size_t word_end = word_begin;
      while (word_end < e && !IsBlank(s[word_end])) ++word_end;
      int nx = m.advance(x, part(i, word_end));
      if (word_begin == word_end) {
        // Blanks that end the paragraph count only where they fit.
        if (nx <= limit) {
          x = nx;
          fit_end = e;
        }
        i = e;
        break;
      }
      if (nx <= limit) {
        x = nx;
        fit_end = word_end;
        i = word_end;
        continue;
      }
      if (fit_end != line_begin) break;  // the word goes to the next line
      // The line's first word is wider than the line: break it after the
      // last character that fits, keeping at least one.
      int cx = m.advance(x, part(i, word_begin));
      size_t cut = word_begin;
      do {
        size_t next = NextChar(s, cut);
        int w = m.advance(cx, part(cut, next));
        if (w > limit && cut > word_begin) break;
        cx = w;
        cut = next;
      } while (cut < word_end);
      x = cx;
      fit_end = cut;
      i = cut;
      break;
    }
    lines.push_back({line_begin, fit_end, x});
    if (i >= e) return;
    pos = fit_end;
    first = false;
  }
}

}  // namespace
}  // namespace plat::gdi

using namespace plat::gdi;

int WINAPI DrawText(HDC hdc, LPCSTR text, int count, LPRECT r, UINT format) {
  Dc* dc = FindDc(hdc);
  if (!dc || !r) return 0;
  Font& font = DcFont(*dc);
  const TEXTMETRIC& tm = font.metrics();

  int tab_chars = 8;
  if (format & DT_TABSTOP) {
    // The high byte then counts characters per tab, instead of flags.
    tab_chars = int((format >> 8) & 0xff);
    if (tab_chars == 0) tab_chars = 8;
    format &= ~UINT(0xff00);
  }
  const bool single = format & DT_SINGLELINE;
  const bool wrap = (format & DT_WORDBREAK) && !single;
  ShownText shown = StripPrefixes(CleanUtf8(text, count), !(format & DT_NOPREFIX), single);
  const std::string& s = shown.text;
  LineMeasure measure(font, tab_chars * tm.tmAveCharWidth, (format & DT_EXPANDTABS) != 0);
  int limit = r->right - r->left;

  std::vector<Line> lines;
  size_t start = 0;
  while (start <= s.size() && !s.empty()) {
    size_t brk = single ? std::string::npos : s.find_first_of("\r\n", start);
    size_t end = brk == std::string::npos ? s.size() : brk;
    if (wrap) {
      WrapParagraph(s, start, end, limit, measure, lines);
    } else {
      lines.push_back({start, end, measure.advance(0, std::string_view(s).substr(start, end - start))});
    }
    if (brk == std::string::npos) break;
    start = brk + 1;
    if (s[brk] == '\r' && start < s.size() && s[start] == '\n') ++start;  // CR LF is one break
    if (start == s.size()) break;  // a final line break opens no empty line
  }

  int line_height = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  int height = int(lines.size()) * line_height;
  int widest = 0;
  for (const Line& l : lines) widest = std::max(widest, l.width);

  if (format & DT_CALCRECT) {
    r->right = r->left + widest;
    r->bottom = r->top + height;
    return height;
  }

  int y = r->top;
  if (single && (format & DT_VCENTER))
    y = r->top + (r->bottom - r->top - line_height) / 2;
  else if (single && (format & DT_BOTTOM))
    y = r->bottom - line_height;

  RECT clip{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
  if (!(format & DT_NOCLIP)) clip = SurfaceRect(*dc, *r);
  size_t next_underline = 0;
  int line_y = y;
  // Only lines that reach the visible part are drawn: a long body repaints
  // its few visible lines, not all of them.
  RECT visible = dc->st.clip;
  visible.top = std::max(visible.top, clip.top);
  visible.bottom = std::min(visible.bottom, clip.bottom);
  for (const Line& line : lines) {
    int sy = SurfaceY(*dc, line_y);
    if (sy >= visible.bottom || sy + line_height <= visible.top) {
      line_y += line_height;
      continue;
    }
    std::string_view body = std::string_view(s).substr(line.begin, line.end - line.begin);
    std::string ellipsized;
    int width = line.width;
    if ((format & DT_END_ELLIPSIS) && width > limit && body.find('\t') == std::string_view::npos) {
      // Cut characters until the text and "..." fit.
      size_t cut = body.size();
      int dots = font.width("...");
      while (cut > 0) {
        cut = size_t(g_utf8_find_prev_char(body.data(), body.data() + cut) - body.data());
        if (measure.width_of(body.substr(0, cut)) + dots <= limit) break;
      }
      ellipsized = std::string(body.substr(0, cut)) + "...";
      body = ellipsized;
      width = measure.width_of(body);
    }
    int x = r->left;
    if (format & DT_CENTER)
      x = r->left + (limit - width) / 2;
    else if (format & DT_RIGHT)
      x = r->right - width;

    if (dc->st.bk_mode == OPAQUE && width > 0) {
      RECT cell = SurfaceRect(*dc, RECT{x, line_y, x + width, line_y + tm.tmHeight});
      cell = RECT{std::max(cell.left, clip.left), std::max(cell.top, clip.top),
                  std::min(cell.right, clip.right), std::min(cell.bottom, clip.bottom)};
      FillSurfaceColor(*dc, cell, dc->st.bk_color);
    }
    // Pieces between tabs, each at its own place.
    int px = 0;
    size_t seg = 0;
    while (seg <= body.size()) {
      size_t tab = body.find('\t', seg);
      size_t seg_end = tab == std::string_view::npos ? body.size() : tab;
      if (seg_end > seg) {
        std::string piece;
        for (char c : body.substr(seg, seg_end - seg))
          if ((unsigned char)c >= 0x20) piece += c;
        DrawTextRun(*dc, font, SurfaceX(*dc, x + px), SurfaceY(*dc, line_y), piece, clip);
      }
      if (tab == std::string_view::npos) break;
      px = measure.advance(px, body.substr(seg, tab + 1 - seg));
      seg = tab + 1;
    }
    // Mnemonic underlines under their characters.
    while (next_underline < shown.underlined.size() && shown.underlined[next_underline] < line.begin)
      ++next_underline;
    while (next_underline < shown.underlined.size() && shown.underlined[next_underline] < line.end &&
           ellipsized.empty()) {
      size_t at = shown.underlined[next_underline++];
      size_t after = NextChar(s, at);
      int ux = measure.advance(0, std::string_view(s).substr(line.begin, at - line.begin));
      int uw = measure.advance(ux, std::string_view(s).substr(at, after - at)) - ux;
      RECT u = SurfaceRect(*dc, RECT{x + ux, line_y + tm.tmAscent + 1, x + ux + uw, line_y + tm.tmAscent + 2});
      u = RECT{std::max(u.left, clip.left), std::max(u.top, clip.top), std::min(u.right, clip.right),
               std::min(u.bottom, clip.bottom)};
      FillSurfaceColor(*dc, u, dc->st.text_color);
    }
    line_y += line_height;
  }
  return (y - r->top) + height;
}
