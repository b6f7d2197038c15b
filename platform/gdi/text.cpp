// Text output and text measurement: TextOut, ExtTextOut, extents and
// metrics. DrawText, which lays out lines, is in draw_text.cpp.
#include <glib.h>

#include <algorithm>
#include <cstring>

#include "gdi/Font.h"
#include "gdi/gdi_internal.h"

namespace plat::gdi {
namespace {

// Control characters have no glyph here; they neither draw nor take room.
std::string WithoutControls(std::string s) {
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative, pass the <
  // 0x20 test and be erased.
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7f; }),
          s.end());
  return s;
}

// Unlike IntersectRect, this doesn't normalise: rectangles that don't meet give inverted edges,
// which DrawTextRun tests for.
RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

}  // namespace

// The count is in bytes, and a negative one means the text is NUL-terminated. Null text gives an
// empty string.
std::string CleanUtf8(const char* text, int count) {
  if (!text) return {};
  size_t n = count < 0 ? std::strlen(text) : size_t(count);
  // A NUL inside the count ends the text, as a C string would.
  n = std::find(text, text + n, '\0') - text;
  if (g_utf8_validate(text, gssize(n), nullptr)) return std::string(text, n);
  // Invalid bytes, including a character cut off by the count, become U+FFFD, so the result can be
  // longer than the input. GLib allocates it, hence the g_free.
  gchar* valid = g_utf8_make_valid(text, gssize(n));
  std::string out(valid);
  g_free(valid);
  return out;
}

// Takes x, y and clip in surface pixels, with y at the top of the character cell rather than the
// baseline. The callers paint any background first.
void DrawTextRun(Dc& dc, Font& font, int x, int y, const std::string& text, const RECT& clip) {
  RECT c = Intersect(dc.st.clip, clip);
  if (c.right <= c.left || c.bottom <= c.top || text.empty()) return;
  cairo_t* cr = dc.cr;
  cairo_save(cr);
  // Drops whatever transform and clip the context carries, so that c alone limits the drawing;
  // cairo_restore brings them back.
  cairo_identity_matrix(cr);
  cairo_reset_clip(cr);
  cairo_rectangle(cr, c.left, c.top, c.right - c.left, c.bottom - c.top);
  cairo_clip(cr);
  COLORREF col = dc.st.text_color;
  SetSourceColor(cr, col);
  font.draw(cr, x, y, text);
  const TEXTMETRIC& tm = font.metrics();
  if (tm.tmUnderlined || tm.tmStruckOut) {
    int w = font.width(text);
    if (tm.tmUnderlined) cairo_rectangle(cr, x, y + tm.tmAscent + 1, w, 1);
    // The line sits a third of the way up from the baseline to the top of the letters: ascent 11
    // and internal leading 2 give y + 11 - 3 = y + 8.
    if (tm.tmStruckOut) cairo_rectangle(cr, x, y + tm.tmAscent - (tm.tmAscent - tm.tmInternalLeading) / 3, w, 1);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

}  // namespace plat::gdi

using namespace plat::gdi;

// Measures the text first, then places it by the alignment flags, fills the background and draws
// the pieces last so that no fill covers a glyph. Null text becomes an empty string, so a call
// with ETO_OPAQUE and a rectangle just fills it.
BOOL WINAPI ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* r, LPCSTR text, UINT count,
                       const int* dx) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  Font& font = DcFont(*dc);
  const TEXTMETRIC& tm = font.metrics();
  std::string s = WithoutControls(CleanUtf8(text, text ? int(count) : 0));

  // With explicit advances each character stands at its own place.
  std::vector<std::pair<int, std::string>> pieces;
  int width = 0;
  if (dx) {
    size_t i = 0;
    int k = 0;
    while (i < s.size()) {
      // Steps by whole UTF-8 characters, so a two-byte letter uses one dx entry. Advances of 7, 5
      // and 8 put the pieces at 0, 7 and 12 with a width of 20.
      size_t n = size_t(g_utf8_next_char(s.data() + i) - (s.data() + i));
      pieces.emplace_back(width, s.substr(i, n));
      width += dx[k++];
      i += n;
    }
  } else {
    width = font.width(s);
    pieces.emplace_back(0, s);
  }

  bool update_cp = (dc->st.text_align & TA_UPDATECP) != 0;
  if (update_cp) {
    x = dc->st.position.x;
    y = dc->st.position.y;
  }
  // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit, so the masked values
  // are compared whole; a single-bit test would take centred text for right-aligned.
  UINT horizontal = dc->st.text_align & (TA_CENTER | TA_RIGHT);
  UINT vertical = dc->st.text_align & TA_BASELINE;
  int left = x;
  if (horizontal == TA_CENTER)
    left = x - width / 2;
  else if (horizontal == TA_RIGHT)
    left = x - width;
  int top = y;
  if (vertical == TA_BASELINE)
    top = y - tm.tmAscent;
  else if (vertical == TA_BOTTOM)
    top = y - tm.tmHeight;

  // Stands for no clipping. The limits are halved so that right - left still fits in an int.
  RECT clip{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
  if (r && (options & ETO_CLIPPED)) clip = SurfaceRect(*dc, *r);
  // This fill ignores bk_mode and replaces the cell fill, so text reaching outside r gets no
  // background there.
  if (r && (options & ETO_OPAQUE)) {
    FillSurfaceColor(*dc, SurfaceRect(*dc, *r), dc->st.bk_color);
  } else if (dc->st.bk_mode == OPAQUE && width > 0) {
    RECT cell = SurfaceRect(*dc, RECT{left, top, left + width, top + tm.tmHeight});
    FillSurfaceColor(*dc, Intersect(cell, clip), dc->st.bk_color);
  }
  for (const auto& [offset, piece] : pieces)
    DrawTextRun(*dc, font, SurfaceX(*dc, left + offset), SurfaceY(*dc, top), piece, clip);

  // Centred text leaves the position where it was, and y doesn't change for any alignment.
  if (update_cp) {
    if (horizontal == TA_RIGHT)
      dc->st.position.x = x - width;
    else if (horizontal == TA_LEFT)
      dc->st.position.x = x + width;
  }
  return TRUE;
}

BOOL WINAPI TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
  if (count < 0) count = text ? int(std::strlen(text)) : 0;
  return ExtTextOut(hdc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

// Cleans the text the way ExtTextOut does, so the width matches what is drawn without dx. The
// height is that of the font, even for empty text.
BOOL WINAPI GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE out) {
  Dc* dc = FindDc(hdc);
  if (!dc || !out) return FALSE;
  Font& font = DcFont(*dc);
  out->cx = font.width(WithoutControls(CleanUtf8(text, count)));
  out->cy = font.metrics().tmHeight;
  return TRUE;
}

BOOL WINAPI GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, LPSIZE out) {
  return GetTextExtentPoint(hdc, text, count, out);
}

// Packs the width into the low word and the height into the high word; 0 means failure.
DWORD WINAPI GetTextExtent(HDC hdc, LPCSTR text, int count) {
  SIZE size{0, 0};
  if (!GetTextExtentPoint(hdc, text, count, &size)) return 0;
  return DWORD(MAKELONG(size.cx, size.cy));
}

BOOL WINAPI GetTextMetrics(HDC hdc, LPTEXTMETRIC out) {
  Dc* dc = FindDc(hdc);
  if (!dc || !out) return FALSE;
  *out = DcFont(*dc).metrics();
  return TRUE;
}

int WINAPI GetTextFace(HDC hdc, int size, LPSTR out) {
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  const char* face = DcFont(*dc).logfont().lfFaceName;
  int len = int(std::strlen(face));
  // Asking without a buffer counts the ending NUL, while a copy doesn't: "Arial" gives 6 here, and
  // with size 4 it stores "Ari" and returns 3.
  if (!out) return len + 1;
  if (size <= 0) return 0;
  int n = std::min(len, size - 1);
  std::memcpy(out, face, size_t(n));
  out[n] = 0;
  return n;
}
