// The few drawing calls the window manager needs from gdi: ending device
// contexts over a surface, system colours, filling with a brush, the system
// font's average character size.
#include "gdi/surface_dc.h"
#include "user/core/wm_state.h"
#include "win/wingdi.h"

namespace plat::user::detail {

COLORREF sys_color(int index) { return ::GetSysColor(index); }

void free_dc(HDC dc) { plat::gdi::DeleteSurfaceDC(dc); }

void fill_with_brush(HDC dc, const RECT& r, HBRUSH brush) {
  uintptr_t value = reinterpret_cast<uintptr_t>(brush);
  // COLOR_xxx + 1 stands for that system colour.
  if (value > 0 && value <= 31) brush = ::GetSysColorBrush(static_cast<int>(value - 1));
  if (dc && brush) ::FillRect(dc, &r, brush);
}

// Dialog base units are those of the dialog font, "MS Sans Serif" 8 pt,
// which our fonts make 6 x 13, rather than of the bold system font.
void average_char_size(int* cx, int* cy) {
  static int known_cx = 0, known_cy = 0;
  if (!known_cx) {
    known_cx = 6;
    known_cy = 13;
    HFONT font = plat::gdi::CreateDialogFont("MS Sans Serif", 8);
    int x = 0, y = 0;
    if (font && plat::gdi::AverageCharSize(font, &x, &y) && x > 0 && y > 0) {
      known_cx = x;
      known_cy = y;
    }
    if (font) DeleteObject(font);
  }
  *cx = known_cx;
  *cy = known_cy;
}

}  // namespace plat::user::detail
