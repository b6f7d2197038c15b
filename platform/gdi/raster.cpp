// Pixels, lines, fills and blits. One-pixel work is done on the surface's
// pixels directly, so that lines land on the pixels the original platform
// would pick and the raster operations (invert, XOR) are exact; only
// ellipses and polygon interiors go through Cairo paths.
#include <algorithm>
#include <cstdlib>

#include "gdi/gdi_internal.h"

namespace plat::gdi {
namespace {

// Turns drawing calls into changes on a DC's surface. The entry points look up the DC, convert
// logical to surface coordinates and pass rectangles to FillSurfaceRect or lines to
// DrawSurfaceLine, which apply the clip and the DC's drawing state. Pixel writes are bracketed by
// a PixelAccess, so Cairo must not draw on that surface while one is alive. Ellipses and polygon
// interiors go through the DC's Cairo context and FillPath, with the outline drawn afterwards on
// top. The clip is in surface coordinates and is the bound the pixel loops rely on, so it must lie
// within the surface.
RECT Clipped(const Dc& dc, RECT r) {
  const RECT& c = dc.st.clip;
  r.left = std::max(r.left, c.left);
  r.top = std::max(r.top, c.top);
  r.right = std::min(r.right, c.right);
  r.bottom = std::min(r.bottom, c.bottom);
  return r;
}

// An inverted rectangle counts as empty too. Clipped yields one when the areas do not meet:
// 120..150 against a clip of 0..100 gives left 120, right 100.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// 8 x 8 hatch patterns, aligned to the DC's origin.
bool HatchBit(LONG hatch, int x, int y) {
  // The mask also works left of and above the origin: -1 & 7 is 7, so the pattern runs on without
  // a seam.
  x &= 7;
  y &= 7;
  switch (hatch) {
    case HS_HORIZONTAL: return y == 7;
    case HS_VERTICAL: return x == 7;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x == 7 - y;
    case HS_CROSS: return x == 7 || y == 7;
    case HS_DIAGCROSS: return x == y || x == 7 - y;
    default: return false;
  }
}

// Works on pixels of 24 colour bits. Inverting would set the unused top byte, so those results are
// masked. XOR with the same pen twice gives back the old pixel. Modes not listed, as well as
// R2_COPYPEN, simply write the pen.
uint32_t ApplyRop2(int rop2, uint32_t dst, uint32_t pen) {
  switch (rop2) {
    case R2_BLACK: return 0;
    case R2_WHITE: return 0xffffff;
    case R2_NOT: return ~dst & 0xffffff;
    case R2_XORPEN: return (dst ^ pen) & 0xffffff;
    case R2_NOTXORPEN: return ~(dst ^ pen) & 0xffffff;
    case R2_NOP: return dst;
    default: return pen;
  }
}

// Dash patterns of styled one-pixel pens, in pixels on and off.
struct DashPattern {
  // Must be even: DashWalker takes even segments as on and odd ones as off, so an odd count would
  // join two dashes at the wrap.
  int count;
  int lengths[6];
};
// Indexed directly by pen style, so the rows must stay in the order of the PS_ values.
constexpr DashPattern kDashes[] = {
    {0, {}},                   // PS_SOLID
    {2, {18, 6}},              // PS_DASH
    {2, {3, 3}},               // PS_DOT
    {4, {9, 6, 3, 6}},         // PS_DASHDOT
    {6, {9, 3, 3, 3, 3, 3}},   // PS_DASHDOTDOT
};

// Walks the dash pattern along a line: true for pixels the pen draws.
struct DashWalker {
  // Null for a solid line, which keeps next() from ever dividing by the zero count of the PS_SOLID
  // row.
  const DashPattern* pattern = nullptr;
  int segment = 0, left = 0;
  explicit DashWalker(UINT style) {
    if (style >= PS_DASH && style <= PS_DASHDOTDOT) {
      pattern = &kDashes[style];
      left = pattern->lengths[0];
    }
  }
  // Call once for each pixel of the line, clipped or not, or the dashes shift. The answer is taken
  // before the step: with PS_DOT, calls 1 to 3 give true, the third also moves to the gap, and
  // calls 4 to 6 give false.
  bool next() {
    if (!pattern) return true;
    bool on = (segment % 2) == 0;
    if (--left == 0) {
      segment = (segment + 1) % pattern->count;
      left = pattern->lengths[segment];
    }
    return on;
  }
};

}  // namespace

PixelAccess::PixelAccess(Dc& d) : dc(d) {
  // Cairo may hold drawing back, so it is flushed before the pixels are touched directly.
  cairo_surface_flush(dc.surface);
  data = cairo_image_surface_get_data(dc.surface);
  stride = cairo_image_surface_get_stride(dc.surface);
  width = cairo_image_surface_get_width(dc.surface);
  height = cairo_image_surface_get_height(dc.surface);
}

// Tells Cairo that the pixels changed behind its back, so that it drops anything it had cached of
// them.
PixelAccess::~PixelAccess() { cairo_surface_mark_dirty(dc.surface); }

// r is in surface coordinates. Operations other than the five in the switch leave the pixels
// alone, so callers check rop themselves.
void FillSurfaceRect(Dc& dc, RECT r, const GdiObject* brush, DWORD rop) {
  r = Clipped(dc, r);
  if (Empty(r)) return;
  bool null_brush = !brush || brush->brush.lbStyle == BS_NULL;
  // Only the two pattern operations need a brush. Inverting, blackness and whiteness go on without
  // one, which is how InvertRect can pass null.
  if (null_brush && (rop == PATCOPY || rop == PATINVERT)) return;
  uint32_t color = brush ? PixelOf(BrushColor(*brush)) : 0;
  bool hatched = brush && brush->brush.lbStyle == BS_HATCHED;
  uint32_t back = PixelOf(dc.st.bk_color);
  bool opaque_back = dc.st.bk_mode == OPAQUE;
  PixelAccess px(dc);
  for (int y = r.top; y < r.bottom; ++y) {
    uint32_t* row = px.row(y);
    for (int x = r.left; x < r.right; ++x) {
      uint32_t pat = color;
      // Counted from the DC's origin, not from r, so the hatches of neighbouring fills join up.
      if (hatched && !HatchBit(brush->brush.lbHatch, x - dc.origin_x, y - dc.origin_y)) {
        // In transparent mode the gaps between hatch lines keep what was there; in opaque mode
        // they take the background colour.
        if (!opaque_back && (rop == PATCOPY || rop == PATINVERT)) continue;
        pat = back;
      }
      uint32_t& d = row[x];
      switch (rop) {
        case PATCOPY: d = pat; break;
        case PATINVERT: d = (d ^ pat) & 0xffffff; break;
        case DSTINVERT: d = ~d & 0xffffff; break;
        case BLACKNESS: d = 0; break;
        case WHITENESS: d = 0xffffff; break;
        default: break;
      }
    }
  }
}

void FillSurfaceColor(Dc& dc, RECT r, COLORREF color) {
  r = Clipped(dc, r);
  if (Empty(r)) return;
  uint32_t p = PixelOf(color);
  PixelAccess px(dc);
  for (int y = r.top; y < r.bottom; ++y) std::fill(px.row(y) + r.left, px.row(y) + r.right, p);
}

// Takes surface coordinates and draws with the DC's selected pen, background mode and raster
// operation. Each call starts the dash pattern afresh.
void DrawSurfaceLine(Dc& dc, int x0, int y0, int x1, int y1) {
  GdiObject* pen = FindObject(dc.st.pen);
  if (!pen || pen->pen.lopnStyle == PS_NULL) return;
  uint32_t color = PixelOf(pen->pen.lopnColor);
  uint32_t back = PixelOf(dc.st.bk_color);
  bool opaque_back = dc.st.bk_mode == OPAQUE;
  int width = std::max<LONG>(1, pen->pen.lopnWidth.x);
  // Integer division puts the extra pixel of an even width to the right and below: width 3 gives
  // -1..1, width 2 gives 0..1, width 4 gives -1..2.
  int lo = -(width - 1) / 2, hi = width / 2;  // a wide pen's square around each pixel
  DashWalker dash(pen->pen.lopnStyle);
  const RECT& c = dc.st.clip;
  PixelAccess px(dc);
  // Clips each pixel by itself, so a line may start or end far outside the surface while its
  // dashes and slope stay as they would be unclipped.
  auto plot = [&](int x, int y, uint32_t p) {
    for (int yy = y + lo; yy <= y + hi; ++yy) {
      if (yy < c.top || yy >= c.bottom) continue;
      uint32_t* row = px.row(yy);
      for (int xx = x + lo; xx <= x + hi; ++xx)
        if (xx >= c.left && xx < c.right) row[xx] = ApplyRop2(dc.st.rop2, row[xx], p);
    }
  };
  // Bresenham from the first point; the last point is not drawn, so that
  // joined lines do not draw their corners twice (which matters for XOR).
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // err weighs the x distance against the negated y distance. For (0,0) to (3,1), dx is 3, dy -1
  // and err 2; the loop plots (0,0), (1,0) and (2,1), and stops at (3,1).
  int err = dx + dy;
  int x = x0, y = y0;
  // A line whose two ends are equal draws nothing.
  while (x != x1 || y != y1) {
    if (dash.next())
      plot(x, y, color);
    else if (opaque_back)
      plot(x, y, back);
    // Kept from before either step: both tests must see the same value, and when both hold the
    // step is diagonal.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

}  // namespace plat::gdi

using namespace plat::gdi;

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Dc* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  int sx = SurfaceX(*dc, x), sy = SurfaceY(*dc, y);
  const RECT& c = dc->st.clip;
  // Tested before any access, because the write below goes straight into the pixel buffer.
  if (sx < c.left || sx >= c.right || sy < c.top || sy >= c.bottom) return CLR_INVALID;
  PixelAccess px(*dc);
  px.row(sy)[sx] = PixelOf(color);
  // Returns the colour without its top byte, so success cannot be mistaken for CLR_INVALID.
  return color & 0xffffff;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  Dc* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  int sx = SurfaceX(*dc, x), sy = SurfaceY(*dc, y);
  const RECT& c = dc->st.clip;
  if (sx < c.left || sx >= c.right || sy < c.top || sy >= c.bottom) return CLR_INVALID;
  // Reading needs the flush but no dirty mark, so no PixelAccess is made here.
  cairo_surface_flush(dc->surface);
  const unsigned char* data = cairo_image_surface_get_data(dc->surface);
  int stride = cairo_image_surface_get_stride(dc->surface);
  return ColorOf(reinterpret_cast<const uint32_t*>(data + sy * stride)[sx]);
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  // FillSurfaceRect would pass over an unknown operation silently; checking here lets the caller
  // see the failure.
  if (rop != PATCOPY && rop != PATINVERT && rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS)
    return FALSE;
  // Negative sizes count from the other edge, as on the original.
  RECT r{x, y, x + width, y + height};
  // With x = 10 and width = -4 the edges are 10 and 6; swapped, pixels 6 to 9 are filled.
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  FillSurfaceRect(*dc, SurfaceRect(*dc, r), FindObject(dc->st.brush), rop);
  return TRUE;
}

int WINAPI FillRect(HDC hdc, const RECT* r, HBRUSH brush) {
  Dc* dc = FindDc(hdc);
  GdiObject* b = FindObject(brush);
  // Pens, fonts and bitmaps share the handle table with brushes, so finding the object is not
  // enough; its kind must match.
  if (!dc || !r || !b || b->kind != ObjKind::Brush) return FALSE;
  FillSurfaceRect(*dc, SurfaceRect(*dc, *r), b, PATCOPY);
  return TRUE;
}

int WINAPI FrameRect(HDC hdc, const RECT* r, HBRUSH brush) {
  Dc* dc = FindDc(hdc);
  GdiObject* b = FindObject(brush);
  if (!dc || !r || !b || b->kind != ObjKind::Brush) return FALSE;
  RECT s = SurfaceRect(*dc, *r);
  if (s.right <= s.left || s.bottom <= s.top) return TRUE;
  FillSurfaceRect(*dc, RECT{s.left, s.top, s.right, s.top + 1}, b, PATCOPY);
  FillSurfaceRect(*dc, RECT{s.left, s.bottom - 1, s.right, s.bottom}, b, PATCOPY);
  // The side columns leave out the corners, which the top and bottom rows have filled. In a frame
  // one or two rows high they are empty and draw nothing.
  FillSurfaceRect(*dc, RECT{s.left, s.top + 1, s.left + 1, s.bottom - 1}, b, PATCOPY);
  FillSurfaceRect(*dc, RECT{s.right - 1, s.top + 1, s.right, s.bottom - 1}, b, PATCOPY);
  return TRUE;
}

BOOL WINAPI InvertRect(HDC hdc, const RECT* r) {
  Dc* dc = FindDc(hdc);
  if (!dc || !r) return FALSE;
  // Inverting twice restores the pixels, so the same call both shows and removes a highlight.
  FillSurfaceRect(*dc, SurfaceRect(*dc, *r), nullptr, DSTINVERT);
  return TRUE;
}

void WINAPI DrawFocusRect(HDC hdc, const RECT* r) {
  Dc* dc = FindDc(hdc);
  if (!dc || !r) return;
  RECT s = SurfaceRect(*dc, *r);
  if (s.right <= s.left || s.bottom <= s.top) return;
  const RECT& c = dc->st.clip;
  PixelAccess px(*dc);
  // Every other pixel of the border, counted from the top-left corner,
  // inverted; the pattern is the same whichever way the edges are walked.
  auto flip = [&](int x, int y) {
    // Pixels at an even distance from the corner are flipped: a 3 x 3 rectangle inverts just its
    // four corners. A second call with the same rectangle removes the frame again.
    if (((x - s.left) + (y - s.top)) % 2 != 0) return;
    if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) return;
    uint32_t& p = px.row(y)[x];
    p = ~p & 0xffffff;
  };
  for (int x = s.left; x < s.right; ++x) {
    flip(x, s.top);
    // In a rectangle one row high the top and bottom are the same pixels, and a second flip would
    // undo the first.
    if (s.bottom - 1 > s.top) flip(x, s.bottom - 1);
  }
  // The corner rows are done already; including them would flip the corners back.
  for (int y = s.top + 1; y < s.bottom - 1; ++y) {
    flip(s.left, y);
    if (s.right - 1 > s.left) flip(s.right - 1, y);
  }
}

DWORD WINAPI MoveTo(HDC hdc, int x, int y) {
  POINT old{0, 0};
  MoveToEx(hdc, x, y, &old);
  // Each coordinate is cut to 16 bits, x in the low word. Use MoveToEx where positions can be
  // larger. An unknown DC gives 0.
  return DWORD(MAKELONG(old.x, old.y));
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->st.position;
  // Kept in logical coordinates and converted only when a line is drawn, so a later change of
  // origin moves the start point too.
  dc->st.position = POINT{x, y};
  return TRUE;
}

BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT out) {
  Dc* dc = FindDc(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->st.position;
  return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  const POINT& p = dc->st.position;
  // The end pixel is left out, and the next LineTo draws it as its own start. The position is
  // updated only after this call, as p refers to it.
  DrawSurfaceLine(*dc, SurfaceX(*dc, p.x), SurfaceY(*dc, p.y), SurfaceX(*dc, x), SurfaceY(*dc, y));
  dc->st.position = POINT{x, y};
  return TRUE;
}

BOOL WINAPI Polyline(HDC hdc, const POINT* points, int count) {
  Dc* dc = FindDc(hdc);
  if (!dc || !points || count < 2) return FALSE;
  // The DC's current position is neither used nor moved.
  for (int i = 1; i < count; ++i)
    DrawSurfaceLine(*dc, SurfaceX(*dc, points[i - 1].x), SurfaceY(*dc, points[i - 1].y),
                    SurfaceX(*dc, points[i].x), SurfaceY(*dc, points[i].y));
  return TRUE;
}

namespace {

// Fills a Cairo path (already built, surface coordinates) with the DC's
// brush colour, clipped; hatched brushes fill with their colour.
void FillPath(Dc& dc, cairo_fill_rule_t rule) {
  GdiObject* brush = FindObject(dc.st.brush);
  cairo_t* cr = dc.cr;
  if (!brush || brush->brush.lbStyle == BS_NULL) {
    // The path must be dropped even when nothing is filled, or it would become part of the next
    // shape.
    cairo_new_path(cr);
    return;
  }
  COLORREF c = BrushColor(*brush);
  cairo_save(cr);
  // Comes before the path is copied, so that the copy and the clip rectangle are both in surface
  // coordinates.
  cairo_identity_matrix(cr);
  // Whole pixels only, so no blended colours appear along the edge.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, rule);
  SetSourceColor(cr, c);
  // The path is set aside because the context holds only one, and building the clip below needs it
  // and uses it up.
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_new_path(cr);
  cairo_reset_clip(cr);
  const RECT& k = dc.st.clip;
  cairo_rectangle(cr, k.left, k.top, k.right - k.left, k.bottom - k.top);
  cairo_clip(cr);
  cairo_append_path(cr, path);
  cairo_path_destroy(path);
  cairo_fill(cr);
  // Brings back the context's own matrix, clip and source; the path is already gone, as cairo_fill
  // consumed it.
  cairo_restore(cr);
}

}  // namespace

BOOL WINAPI Polygon(HDC hdc, const POINT* points, int count) {
  Dc* dc = FindDc(hdc);
  if (!dc || !points || count < 2) return FALSE;
  cairo_t* cr = dc->cr;
  // With no current point left over, the first cairo_line_to below acts as a move and starts the
  // shape.
  cairo_new_path(cr);
  // Pixel centres, so the interior matches the outline drawn on them.
  for (int i = 0; i < count; ++i)
    cairo_line_to(cr, SurfaceX(*dc, points[i].x) + 0.5, SurfaceY(*dc, points[i].y) + 0.5);
  cairo_close_path(cr);
  FillPath(*dc, CAIRO_FILL_RULE_EVEN_ODD);
  for (int i = 0; i < count; ++i) {
    const POINT& a = points[i];
    // The modulo closes the figure from the last point to the first. Each edge omits its end,
    // which the next edge draws as its start, so a vertex is not drawn twice.
    const POINT& b = points[(i + 1) % count];
    DrawSurfaceLine(*dc, SurfaceX(*dc, a.x), SurfaceY(*dc, a.y), SurfaceX(*dc, b.x), SurfaceY(*dc, b.y));
  }
  return TRUE;
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  RECT s = SurfaceRect(*dc, RECT{left, top, right, bottom});
  // Corners may come in any order; the inset arithmetic below needs left <= right and top <=
  // bottom.
  if (s.right < s.left) std::swap(s.left, s.right);
  if (s.bottom < s.top) std::swap(s.top, s.bottom);
  GdiObject* pen = FindObject(dc->st.pen);
  GdiObject* brush = FindObject(dc->st.brush);
  bool no_pen = !pen || pen->pen.lopnStyle == PS_NULL;
  if (no_pen) {
    // Without a pen the filled area is one pixel smaller each way.
    FillSurfaceRect(*dc, RECT{s.left, s.top, s.right - 1, s.bottom - 1}, brush, PATCOPY);
    return TRUE;
  }
  int w = std::max<LONG>(1, pen->pen.lopnWidth.x);
  FillSurfaceRect(*dc, RECT{s.left + w, s.top + w, s.right - w, s.bottom - w}, brush, PATCOPY);
  if (w == 1) {
    // The four lines run round in a circle, each leaving its last corner to the next, so every
    // border pixel is drawn once: a 4 x 3 rectangle takes 3 + 2 + 3 + 2 = 10 pixels.
    DrawSurfaceLine(*dc, s.left, s.top, s.right - 1, s.top);
    DrawSurfaceLine(*dc, s.right - 1, s.top, s.right - 1, s.bottom - 1);
    DrawSurfaceLine(*dc, s.right - 1, s.bottom - 1, s.left, s.bottom - 1);
    DrawSurfaceLine(*dc, s.left, s.bottom - 1, s.left, s.top);
  } else {
    // Wide pens stay inside the rectangle.
    COLORREF c = pen->pen.lopnColor;
    // Plain fills are enough here, since CreatePenIndirect makes dashed pens wider than one pixel
    // solid. The top and bottom strips take the corners.
    FillSurfaceColor(*dc, RECT{s.left, s.top, s.right, s.top + w}, c);
    FillSurfaceColor(*dc, RECT{s.left, s.bottom - w, s.right, s.bottom}, c);
    FillSurfaceColor(*dc, RECT{s.left, s.top + w, s.left + w, s.bottom - w}, c);
    FillSurfaceColor(*dc, RECT{s.right - w, s.top + w, s.right, s.bottom - w}, c);
  }
  return TRUE;
}

BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  RECT s = SurfaceRect(*dc, RECT{left, top, right, bottom});
  // Measured between the centres of the outer pixels: for 0..11, w is 10, so the centre is 5.5 and
  // the curve runs from 0.5 to 10.5.
  double w = s.right - s.left - 1, h = s.bottom - s.top - 1;
  if (w <= 0 || h <= 0) return TRUE;
  cairo_t* cr = dc->cr;
  // A function because the path is built twice: filling uses it up, and so does setting the clip
  // for the outline.
  auto path = [&] {
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, s.left + 0.5 + w / 2, s.top + 0.5 + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * 3.14159265358979323846);
    // Undoes the scaling before anything is stroked; otherwise the pen would be stretched with the
    // ellipse.
    cairo_restore(cr);
  };
  path();
  FillPath(*dc, CAIRO_FILL_RULE_WINDING);
  GdiObject* pen = FindObject(dc->st.pen);
  if (pen && pen->pen.lopnStyle != PS_NULL) {
    COLORREF c = pen->pen.lopnColor;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_reset_clip(cr);
    const RECT& k = dc->st.clip;
    cairo_rectangle(cr, k.left, k.top, k.right - k.left, k.bottom - k.top);
    cairo_clip(cr);
    path();
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, std::max<LONG>(1, pen->pen.lopnWidth.x));
    SetSourceColor(cr, c);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  return TRUE;
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                   DWORD rop) {
  Dc* d = FindDc(dest);
  if (!d) return FALSE;
  // These operations read no source, so src may be null or unknown.
  if (rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT || rop == BLACKNESS || rop == WHITENESS)
    return PatBlt(dest, x, y, width, height, rop);
  Dc* s = FindDc(src);
  // Unlike in PatBlt, negative sizes are refused here.
  if (!s || width <= 0 || height <= 0) return FALSE;
  if (rop != SRCCOPY && rop != SRCPAINT && rop != SRCAND && rop != SRCINVERT) return FALSE;
  int dx0 = SurfaceX(*d, x), dy0 = SurfaceY(*d, y);
  int sx0 = SurfaceX(*s, src_x), sy0 = SurfaceY(*s, src_y);
  int sw = cairo_image_surface_get_width(s->surface), sh = cairo_image_surface_get_height(s->surface);
  // Copy the source rows first: source and destination may be one surface.
  std::vector<uint32_t> rows(size_t(width) * size_t(height), 0);
  {
    cairo_surface_flush(s->surface);
    const unsigned char* data = cairo_image_surface_get_data(s->surface);
    int stride = cairo_image_surface_get_stride(s->surface);
    for (int j = 0; j < height; ++j) {
      int yy = sy0 + j;
      // Parts outside the source surface keep the zero the buffer was made with and so count as
      // black. The source DC's clip is not consulted.
      if (yy < 0 || yy >= sh) continue;
      const uint32_t* row = reinterpret_cast<const uint32_t*>(data + yy * stride);
      for (int i = 0; i < width; ++i) {
        int xx = sx0 + i;
        if (xx >= 0 && xx < sw) rows[size_t(j) * width + i] = row[xx] & 0xffffff;
      }
    }
  }
  RECT target{dx0, dy0, dx0 + width, dy0 + height};
  const RECT& c = d->st.clip;
  target.left = std::max(target.left, c.left);
  target.top = std::max(target.top, c.top);
  target.right = std::min(target.right, c.right);
  target.bottom = std::min(target.bottom, c.bottom);
  if (target.right <= target.left || target.bottom <= target.top) return TRUE;
  PixelAccess px(*d);
  for (int yy = target.top; yy < target.bottom; ++yy) {
    uint32_t* row = px.row(yy);
    for (int xx = target.left; xx < target.right; ++xx) {
      // Indexed from the unclipped corner, so clipping does not shift the image: with dx0 = -5 and
      // a clip starting at 0, the first pixel drawn comes from column 5.
      uint32_t v = rows[size_t(yy - dy0) * width + (xx - dx0)];
      uint32_t& p = row[xx];
      switch (rop) {
        case SRCCOPY: p = v; break;
        case SRCPAINT: p = (p | v) & 0xffffff; break;
        case SRCAND: p = (p & v) & 0xffffff; break;
        case SRCINVERT: p = (p ^ v) & 0xffffff; break;
        default: break;
      }
    }
  }
  return TRUE;
}
