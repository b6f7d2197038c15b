// The few drawing calls the window manager needs from gdi: device contexts
// over a surface, system colours, filling with a brush, the system font's
// average character size. They are bound weakly so that the window manager
// also runs (and its tests pass) in a build whose drawing library lacks
// them; then backgrounds are filled here directly and no DC is handed out.
#include <cairo.h>

#include "gdi/surface_dc.h"
#include "user/core/wm_state.h"
#include "win/wingdi.h"

// Weak references: null when the drawing library does not define them.
namespace plat::gdi {
HDC CreateSurfaceDC(cairo_surface_t* target, int origin_x, int origin_y, const RECT& clip) __attribute__((weak));
void DeleteSurfaceDC(HDC hdc) __attribute__((weak));
bool AverageCharSize(HFONT font, int* cx, int* cy) __attribute__((weak));
}  // namespace plat::gdi
COLORREF WINAPI GetSysColor(int index) __attribute__((weak));
HBRUSH WINAPI GetSysColorBrush(int index) __attribute__((weak));
int WINAPI FillRect(HDC hdc, const RECT* r, HBRUSH brush) __attribute__((weak));
HGDIOBJ WINAPI GetStockObject(int index) __attribute__((weak));

namespace plat::user::detail {

COLORREF sys_color(int index) {
  if (&::GetSysColor) return ::GetSysColor(index);
  // The classic grey 3-D scheme.
  static const COLORREF table[] = {
      RGB(192, 192, 192),  // scroll bar
      RGB(0, 128, 128),    // background
      RGB(0, 0, 128),      // active caption
      RGB(128, 128, 128),  // inactive caption
      RGB(192, 192, 192),  // menu
      RGB(255, 255, 255),  // window
      RGB(0, 0, 0),        // window frame
      RGB(0, 0, 0),        // menu text
      RGB(0, 0, 0),        // window text
      RGB(255, 255, 255),  // caption text
      RGB(192, 192, 192),  // active border
      RGB(192, 192, 192),  // inactive border
      RGB(128, 128, 128),  // application workspace
      RGB(0, 0, 128),      // highlight
      RGB(255, 255, 255),  // highlight text
      RGB(192, 192, 192),  // button face
      RGB(128, 128, 128),  // button shadow
      RGB(128, 128, 128),  // grey text
      RGB(0, 0, 0),        // button text
      RGB(192, 192, 192),  // inactive caption text
      RGB(255, 255, 255),  // button highlight
  };
  if (index < 0 || index >= static_cast<int>(sizeof table / sizeof table[0])) return 0;
  return table[index];
}

HDC make_dc(cairo_surface_t* surface, int ox, int oy, const RECT& clip) {
  if (&plat::gdi::CreateSurfaceDC) return plat::gdi::CreateSurfaceDC(surface, ox, oy, clip);
  // Without the drawing library a DC is only a token for our own erase.
  static uintptr_t next = 0x7F000000;
  return reinterpret_cast<HDC>(next++);
}

void free_dc(HDC dc) {
  if (&plat::gdi::DeleteSurfaceDC && &plat::gdi::CreateSurfaceDC) plat::gdi::DeleteSurfaceDC(dc);
}

void fill_with_brush(HDC dc, cairo_surface_t* surface, int ox, int oy, const RECT& clip, const RECT& r,
                     HBRUSH brush) {
  uintptr_t value = reinterpret_cast<uintptr_t>(brush);
  bool system_colour = value > 0 && value <= 31;  // COLOR_xxx + 1
  if (&::FillRect && &plat::gdi::CreateSurfaceDC && dc) {
    HBRUSH b = brush;
    if (system_colour && &::GetSysColorBrush) b = ::GetSysColorBrush(static_cast<int>(value - 1));
    ::FillRect(dc, &r, b);
    return;
  }
  if (!surface) return;
  COLORREF c = system_colour ? sys_color(static_cast<int>(value - 1)) : RGB(255, 255, 255);
  cairo_t* cr = cairo_create(surface);
  cairo_rectangle(cr, ox + clip.left, oy + clip.top, rect_w(clip), rect_h(clip));
  cairo_clip(cr);
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
  cairo_rectangle(cr, ox + r.left, oy + r.top, rect_w(r), rect_h(r));
  cairo_fill(cr);
  cairo_destroy(cr);
}

void average_char_size(int* cx, int* cy) {
  *cx = 6;
  *cy = 13;
  if (&plat::gdi::AverageCharSize && &::GetStockObject) {
    int x = 0, y = 0;
    if (plat::gdi::AverageCharSize(static_cast<HFONT>(::GetStockObject(SYSTEM_FONT)), &x, &y) && x > 0 && y > 0) {
      *cx = x;
      *cy = y;
    }
  }
}

}  // namespace plat::user::detail
