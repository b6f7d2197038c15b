// The classic 3-D look. Everything is drawn as one-pixel rows and columns
// in the system colours, so that it lands on the same pixels everywhere.
#include "gdi/look3d.h"

#include <algorithm>

#include "gdi/gdi_internal.h"

namespace plat::gdi {
namespace {

// Takes logical, half-open coordinates: r and b lie one past the last pixel painted. An empty or
// inside-out rectangle, or an unknown DC, paints nothing, so the callers below can pass shrunken
// rectangles without testing them first.
void Fill(HDC hdc, int l, int t, int r, int b, COLORREF c) {
  Dc* dc = FindDc(hdc);
  if (!dc || r <= l || b <= t) return;
  FillSurfaceColor(*dc, SurfaceRect(*dc, RECT{l, t, r, b}), c);
}

void Pixel(HDC hdc, int x, int y, COLORREF c) { Fill(hdc, x, y, x + 1, y + 1, c); }

// One ring of pixels: top-left colour on the top row and left column, the
// other on the bottom row and right column (which own the two far corners).
RECT Bevel(HDC hdc, const RECT& r, COLORREF tl, COLORREF br) {
  // Too small for a ring: nothing is drawn and r comes back unshrunk. A 1 x 1 rectangle still gets
  // its one pixel, in br, and the result is then inside out, which stops a second nested ring
  // here.
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return r;
  Fill(hdc, r.left, r.top, r.right - 1, r.top + 1, tl);
  Fill(hdc, r.left, r.top + 1, r.left + 1, r.bottom - 1, tl);
  Fill(hdc, r.right - 1, r.top, r.right, r.bottom, br);
  Fill(hdc, r.left, r.bottom - 1, r.right - 1, r.bottom, br);
  return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

void Frame(HDC hdc, const RECT& r, COLORREF c) { Bevel(hdc, r, c, c); }

// Does no size check: a width of 5 inset by 3 gives left 3, right 2. Fill and Bevel both treat
// such a rectangle as nothing to draw.
RECT Inset(const RECT& r, int d) { return RECT{r.left + d, r.top + d, r.right - d, r.bottom - d}; }

// These colours are looked up at each call instead of being kept, so the next paint follows a
// change of the system colours.
COLORREF Face() { return GetSysColor(COLOR_BTNFACE); }
COLORREF Shadow() { return GetSysColor(COLOR_BTNSHADOW); }
COLORREF Light() { return GetSysColor(COLOR_BTNHIGHLIGHT); }
COLORREF Dark() { return GetSysColor(COLOR_3DDKSHADOW); }
COLORREF Light3d() { return GetSysColor(COLOR_3DLIGHT); }

// The radio button's rings: 'O' outer ring, 'I' inner ring, 'W' inside.
constexpr const char* kRadio[kRadioGlyphSize] = {
    "....OOOO....", "..OOIIIIOO..", ".OIIWWWWIIO.", ".OIWWWWWWIO.",
    "OIWWWWWWWWIO", "OIWWWWWWWWIO", "OIWWWWWWWWIO", "OIWWWWWWWWIO",
    ".OIWWWWWWIO.", ".OIIWWWWIIO.", "..OOIIIIOO..", "....OOOO....",
};
constexpr const char* kRadioDot[4] = {".XX.", "XXXX", "XXXX", ".XX."};

// The tick of a check box, 7 x 7.
constexpr const char* kTick[7] = {
    "......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X....",
};

}  // namespace

// Returns what is left inside the edge: one pixel less on each side for Raised and Sunken, two for
// the others. In the nested cases the inner call runs first and draws the outer ring, and the
// rectangle it returns holds the second ring.
RECT DrawEdge3d(HDC hdc, const RECT& r, Edge edge) {
  switch (edge) {
    case Edge::Raised: return Bevel(hdc, r, Light(), Shadow());
    case Edge::Sunken: return Bevel(hdc, r, Shadow(), Light());
    case Edge::RaisedOuter: return Bevel(hdc, Bevel(hdc, r, Light3d(), Dark()), Light(), Shadow());
    case Edge::SunkenOuter: return Bevel(hdc, Bevel(hdc, r, Shadow(), Light()), Dark(), Light3d());
    case Edge::Etched: return Bevel(hdc, Bevel(hdc, r, Shadow(), Light()), Light(), Shadow());
  }
  return r;
}

// Returns the area for the button's content. For a 75 x 23 button at (0,0) that is 2,2,73,21 when
// raised, 3,3,74,22 when pressed and 3,3,72,20 when default: pressing moves the content by one
// pixel but keeps its size.
RECT DrawButtonFace(HDC hdc, const RECT& r, unsigned look) {
  RECT inner = r;
  if (look & kLookDefault) {
    Frame(hdc, inner, Dark());
    inner = Inset(inner, 1);
  }
  if (look & kLookPressed) {
    // Pressed buttons look flat: one shadow ring, the face inside.
    Frame(hdc, inner, Shadow());
    inner = Inset(inner, 1);
    // The fill comes before the second inset, so the face reaches right up to the shadow ring
    // although the content area starts one pixel further in.
    Fill(hdc, inner.left, inner.top, inner.right, inner.bottom, Face());
    inner = Inset(inner, 1);
    OffsetRect(&inner, 1, 1);
  } else {
    inner = DrawEdge3d(hdc, inner, Edge::RaisedOuter);
    Fill(hdc, inner.left, inner.top, inner.right, inner.bottom, Face());
  }
  if (look & kLookFocused) {
    // Measured from r, not from inner, to land one pixel inside the unpressed content area: 3
    // against its 2, or 4 against 3 with the default ring. The pressed shift therefore has to be
    // applied again here.
    RECT focus = Inset(r, (look & kLookDefault) ? 4 : 3);
    if (look & kLookPressed) OffsetRect(&focus, 1, 1);
    DrawFocusRect(hdc, &focus);
  }
  return inner;
}

void DrawCheckGlyph(HDC hdc, int x, int y, unsigned look) {
  RECT box{x, y, x + kCheckGlyphSize, y + kCheckGlyphSize};
  RECT inside = DrawEdge3d(hdc, box, Edge::SunkenOuter);
  // Pressed and disabled share the grey field, but only disabled greys the mark as well.
  bool grey = look & (kLookPressed | kLookDisabled);
  Fill(hdc, inside.left, inside.top, inside.right, inside.bottom, grey ? Face() : GetSysColor(COLOR_WINDOW));
  if (!(look & kLookChecked)) return;
  COLORREF mark = (look & kLookDisabled) ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_WINDOWTEXT);
  // The edge takes two pixels, so an offset of 3 leaves one clear row and column above and left of
  // the tick.
  for (int row = 0; row < 7; ++row)
    for (int col = 0; col < 7; ++col)
      if (kTick[row][col] == 'X') Pixel(hdc, x + 3 + col, y + 3 + row, mark);
}

void DrawRadioGlyph(HDC hdc, int x, int y, unsigned look) {
  bool grey = look & (kLookPressed | kLookDisabled);
  COLORREF inside = grey ? Face() : GetSysColor(COLOR_WINDOW);
  for (int row = 0; row < kRadioGlyphSize; ++row) {
    for (int col = 0; col < kRadioGlyphSize; ++col) {
      // The upper-left half of each ring is in shadow, the rest lit.
      bool upper_left = row + col <= 11;
      switch (kRadio[row][col]) {
        case 'O': Pixel(hdc, x + col, y + row, upper_left ? Shadow() : Light()); break;
        case 'I': Pixel(hdc, x + col, y + row, upper_left ? Dark() : Light3d()); break;
        // The inside is painted every time, which also wipes an earlier dot. The '.' corners are
        // left alone and keep whatever background the caller drew.
        case 'W': Pixel(hdc, x + col, y + row, inside); break;
        default: break;
      }
    }
  }
  if (!(look & kLookChecked)) return;
  COLORREF dot = (look & kLookDisabled) ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_WINDOWTEXT);
  // The 4 x 4 dot starts at 4 because that centres it in the 12-pixel pattern.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      if (kRadioDot[row][col] == 'X') Pixel(hdc, x + 4 + col, y + 4 + row, dot);
}

// The gap for the caption is given in the same logical x coordinates as r, not as offsets from it,
// and interrupts only the top line. With both gap values equal to r.left the top line is unbroken.
void DrawGroupFrame(HDC hdc, const RECT& r, int gap_left, int gap_right) {
  // A groove: a shadow ring with a white ring one pixel right and down.
  RECT dark{r.left, r.top, r.right - 1, r.bottom - 1};
  RECT lit{r.left + 1, r.top + 1, r.right, r.bottom};
  auto ring = [&](const RECT& q, COLORREF c) {
    Fill(hdc, q.left, q.top, std::min<LONG>(gap_left, q.right), q.top + 1, c);
    Fill(hdc, std::max<LONG>(gap_right, q.left), q.top, q.right, q.top + 1, c);
    Fill(hdc, q.left, q.bottom - 1, q.right, q.bottom, c);
    Fill(hdc, q.left, q.top + 1, q.left + 1, q.bottom - 1, c);
    Fill(hdc, q.right - 1, q.top + 1, q.right, q.bottom - 1, c);
  };
  // The light ring goes first because the rings cross at two pixels, near the top-right and
  // bottom-left corners, and the shadow must win there.
  ring(lit, Light());
  ring(dark, Shadow());
}

RECT DrawFieldFrame(HDC hdc, const RECT& r) { return DrawEdge3d(hdc, r, Edge::SunkenOuter); }

void DrawArrowGlyph(HDC hdc, const RECT& r, Arrow arrow, COLORREF color) {
  int w = r.right - r.left, h = r.bottom - r.top;
  bool vertical = arrow == Arrow::Up || arrow == Arrow::Down;
  int across = vertical ? w : h;
  int along = vertical ? h : w;
  // An odd base about 7/16 of the button, at least three pixels.
  int base = std::max(3, (std::min(across, along * 2) * 7 / 16) | 1);
  int depth = (base + 1) / 2;
  int cx = r.left + (w - (vertical ? base : depth)) / 2;
  int cy = r.top + (h - (vertical ? depth : base)) / 2;
  for (int i = 0; i < depth; ++i) {
    int len = base - 2 * i;  // row i from the base towards the tip
    switch (arrow) {
      case Arrow::Down: Fill(hdc, cx + i, cy + i, cx + i + len, cy + i + 1, color); break;
      // Up and Left count back from the far end, so that the base (i = 0) lies at the bottom or
      // right and the tip at the top or left.
      case Arrow::Up: Fill(hdc, cx + i, cy + depth - 1 - i, cx + i + len, cy + depth - i, color); break;
      case Arrow::Right: Fill(hdc, cx + i, cy + i, cx + i + 1, cy + i + len, color); break;
      case Arrow::Left: Fill(hdc, cx + depth - 1 - i, cy + i, cx + depth - i, cy + i + len, color); break;
    }
  }
}

void DrawArrowButton(HDC hdc, const RECT& r, Arrow arrow, unsigned look) {
  // Only the pressed bit is passed on, so these buttons never show a default ring or focus
  // rectangle.
  DrawButtonFace(hdc, r, look & kLookPressed);
  RECT glyph = r;
  if (look & kLookPressed) OffsetRect(&glyph, 1, 1);
  if (look & kLookDisabled) {
    RECT lit = glyph;
    OffsetRect(&lit, 1, 1);
    // The light copy must come first: the shadow arrow then covers all but its lower-right rim,
    // which gives the engraved look.
    DrawArrowGlyph(hdc, lit, arrow, Light());
    DrawArrowGlyph(hdc, glyph, arrow, Shadow());
  } else {
    DrawArrowGlyph(hdc, glyph, arrow, GetSysColor(COLOR_BTNTEXT));
  }
}

void DrawScrollTrack(HDC hdc, const RECT& r) {
  Dc* dc = FindDc(hdc);
  if (!dc) return;
  uint32_t a = PixelOf(Light()), b = PixelOf(GetSysColor(COLOR_SCROLLBAR));
  RECT s = SurfaceRect(*dc, r);
  // Pixels are written directly here, not through Fill, so the loops below have to keep to the
  // clip themselves.
  const RECT& c = dc->st.clip;
  int ox = SurfaceX(*dc, 0), oy = SurfaceY(*dc, 0);
  PixelAccess px(*dc);
  // The checkerboard is anchored to logical (0,0), so a track repainted in
  // parts keeps one pattern.
  for (int y = std::max(s.top, c.top); y < std::min(s.bottom, c.bottom); ++y) {
    uint32_t* row = px.row(y);
    for (int x = std::max(s.left, c.left); x < std::min(s.right, c.right); ++x)
      row[x] = ((x - ox + y - oy) & 1) ? b : a;
  }
}

void DrawSysMenuBox(HDC hdc, const RECT& r) {
  Fill(hdc, r.left, r.top, r.right, r.bottom, Face());
  int w = r.right - r.left, h = r.bottom - r.top;
  int bar_w = std::max(3, w - 2 * std::max(2, w / 4));
  // Three rows is the least that leaves a white row between the outlines. An 18 x 18 box gets a 10
  // x 3 bar at offset (4, 7).
  int bar_h = std::max(3, h / 6);
  int x = r.left + (w - bar_w) / 2, y = r.top + (h - bar_h) / 2;
  // A white bar with a black outline and a grey shadow under and right of
  // it: the classic "space bar" of the system menu.
  Fill(hdc, x + 1, y + 1, x + bar_w + 1, y + bar_h + 1, Shadow());
  // Outline and white inside cover the shadow except for one column on the right and one row
  // below.
  Frame(hdc, RECT{x, y, x + bar_w, y + bar_h}, Dark());
  Fill(hdc, x + 1, y + 1, x + bar_w - 1, y + bar_h - 1, Light());
}

void DrawCaptionButton(HDC hdc, const RECT& r, CaptionButton kind, unsigned look) {
  DrawButtonFace(hdc, r, look & kLookPressed);
  RECT g = r;
  if (look & kLookPressed) OffsetRect(&g, 1, 1);
  COLORREF c = GetSysColor(COLOR_BTNTEXT);
  int h = r.bottom - r.top;
  switch (kind) {
    case CaptionButton::Minimize: DrawArrowGlyph(hdc, g, Arrow::Down, c); break;
    case CaptionButton::Maximize: DrawArrowGlyph(hdc, g, Arrow::Up, c); break;
    case CaptionButton::Restore: {
      RECT top = g, bottom = g;
      // With an 18-pixel height the upper arrow gets rows 2 to 9 and the lower one rows 9 to 15.
      // Each is centred in its own part, so the arrows themselves stay apart.
      top.bottom = g.top + h / 2 + 1;
      top.top += h / 8;
      bottom.top = g.top + h / 2;
      bottom.bottom -= h / 8;
      DrawArrowGlyph(hdc, top, Arrow::Up, c);
      DrawArrowGlyph(hdc, bottom, Arrow::Down, c);
      break;
    }
  }
}

int DrawDisabledText(HDC hdc, const char* text, int count, RECT* r, UINT format) {
  if (!r) return 0;
  COLORREF old_color = GetTextColor(hdc);
  // The second text is drawn over the first, so an opaque background would wipe out the light
  // copy.
  int old_mode = SetBkMode(hdc, TRANSPARENT);
  RECT lit = *r;
  OffsetRect(&lit, 1, 1);
  SetTextColor(hdc, Light());
  DrawText(hdc, text, count, &lit, format & ~UINT(DT_CALCRECT));
  SetTextColor(hdc, Shadow());
  // Only this call gets the caller's own rectangle and format, and its height is the one returned.
  int height = DrawText(hdc, text, count, r, format);
  SetTextColor(hdc, old_color);
  SetBkMode(hdc, old_mode);
  return height;
}

}  // namespace plat::gdi
