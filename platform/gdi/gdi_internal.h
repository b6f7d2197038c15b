// What the drawing code shares between its files: the object table (pens,
// brushes, fonts, bitmaps), device-context state, and the raster helpers
// that work on surface pixels.
//
// Coordinates: "logical" are the DC's own (what the caller passes);
// "surface" are pixels of the Cairo image. surface = logical - window origin
// + viewport origin + the DC's origin in the surface. The clip is kept as one
// rectangle in surface coordinates.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "win/windows.h"

namespace plat::gdi {

class Font;

enum class ObjKind { Pen = OBJ_PEN, Brush = OBJ_BRUSH, Font = OBJ_FONT, Bitmap = OBJ_BITMAP };

struct GdiObject {
  ObjKind kind = ObjKind::Pen;
  bool stock = false;       // never deleted
  int selected = 0;         // how many DC states (current and saved) hold it
  LOGPEN pen{};             // Pen
  LOGBRUSH brush{};         // Brush
  int sys_color = -1;       // Brush of GetSysColorBrush: follows SetSysColors
  std::shared_ptr<Font> font;           // Font
  cairo_surface_t* bitmap = nullptr;    // Bitmap, owned
};

// Looks an object up; null for a stale or foreign handle.
GdiObject* FindObject(HGDIOBJ handle);
// The colour a brush paints with now (system-colour brushes follow changes).
COLORREF BrushColor(const GdiObject& brush);

struct DcState {
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  COLORREF text_color = RGB(0, 0, 0);
  COLORREF bk_color = RGB(255, 255, 255);
  int bk_mode = OPAQUE;
  UINT text_align = TA_LEFT | TA_TOP;
  int rop2 = R2_COPYPEN;
  int map_mode = MM_TEXT;
  POINT viewport_org{0, 0};
  POINT window_org{0, 0};
  POINT position{0, 0};       // logical
  RECT clip{0, 0, 0, 0};      // surface coordinates
};

struct Dc {
  cairo_surface_t* surface = nullptr;  // referenced while the DC lives
  cairo_t* cr = nullptr;
  cairo_t* painter_cr = nullptr;       // the painter's, antialiased; made at its first use
  int origin_x = 0, origin_y = 0;      // logical (0,0) in the surface, before the origins
  bool memory = false;
  HGDIOBJ bitmap = nullptr;            // memory DC: the selected bitmap
  HGDIOBJ own_bitmap = nullptr;        // memory DC: its first 1 x 1 bitmap, deleted with it
  DcState st;
  std::vector<DcState> saved;
};

Dc* FindDc(HDC hdc);

// Logical to surface coordinates.
inline int SurfaceX(const Dc& dc, int x) {
  return x - dc.st.window_org.x + dc.st.viewport_org.x + dc.origin_x;
}
inline int SurfaceY(const Dc& dc, int y) {
  return y - dc.st.window_org.y + dc.st.viewport_org.y + dc.origin_y;
}
RECT SurfaceRect(const Dc& dc, const RECT& logical);

// The font selected into a DC (the system font when none is).
Font& DcFont(const Dc& dc);

// --- Raster helpers, surface coordinates, clipped to the DC's clip ---

// A Windows COLORREF as a pixel of an RGB24 surface.
inline uint32_t PixelOf(COLORREF c) {
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF ColorOf(uint32_t p) {
  return RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
}
// A COLORREF as Cairo's source colour, opaque.
inline void SetSourceColor(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Direct access to the surface's pixels; Begin flushes Cairo's pending
// drawing, End marks what changed.
struct PixelAccess {
  explicit PixelAccess(Dc& dc);
  ~PixelAccess();
  uint32_t* row(int y) { return reinterpret_cast<uint32_t*>(data + y * stride); }
  Dc& dc;
  unsigned char* data;
  int stride, width, height;
};

// Fills r (surface coordinates) with a brush under a PatBlt raster op.
void FillSurfaceRect(Dc& dc, RECT r, const GdiObject* brush, DWORD rop);
// Fills r with a plain colour.
void FillSurfaceColor(Dc& dc, RECT r, COLORREF color);
// One line in surface coordinates with the DC's pen, last pixel left out.
void DrawSurfaceLine(Dc& dc, int x0, int y0, int x1, int y1);

// --- Fonts and text ---
// The system font's handle (a stock object), made on first use.
HFONT SystemFontHandle();

// Draws one line of text (no tabs, no line breaks) with its top-left at
// surface (x, y), clipped to clip (surface), in the DC's text colour.
void DrawTextRun(Dc& dc, Font& font, int x, int y, const std::string& text, const RECT& clip);

// Replaces bytes that are not UTF-8 so that measuring and drawing agree.
std::string CleanUtf8(const char* text, int count);

}  // namespace plat::gdi
