// The seam between the windowing core and the drawing code: device
// contexts over a window's Cairo surface, and the font facts the core and
// the dialog manager need (average character size, the font setup).
#pragma once

#include <cairo.h>

#include "win/windef.h"

namespace plat::gdi {

// A DC that draws into target (a CAIRO_FORMAT_RGB24 image surface) with its
// logical (0,0) at (origin_x, origin_y) of the surface, for a window's client
// area inside its top-level surface. clip is in the DC's own coordinates and
// is further cut to the surface. The DC starts in the defaults of a new
// window DC: black pen, white brush, system font, black text on an opaque
// white background, TA_LEFT | TA_TOP, MM_TEXT, position (0,0).
// The surface must outlive the DC; the DC holds a reference to it.
HDC CreateSurfaceDC(cairo_surface_t* target, int origin_x, int origin_y, const RECT& clip);
// Ends a DC made by CreateSurfaceDC; the objects selected into it stay
// valid (they belong to whoever created them).
void DeleteSurfaceDC(HDC hdc);

// The average character size of a font as the dialog manager uses it:
// cx = width of "A".."Z" "a".."z" / 52 rounded, cy = ascent + descent.
// "MS Sans Serif" 8 pt gives 6 x 13. False for an unknown font.
bool AverageCharSize(HFONT font, int* cx, int* cy);

// The font of a dialog template: face name and point size as the template
// gives them (8, "MS Sans Serif"), at 96 dpi, normal weight. The caller
// owns the font and deletes it with DeleteObject.
HFONT CreateDialogFont(const char* face_name, int point_size);

}  // namespace plat::gdi
