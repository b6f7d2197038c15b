/*
 * Draws the message box pictures as cairo paths in a 32 x 32 coordinate space. The entry point
 * shifts the origin to the wanted place, picks a picture by the MB_ICON bits and restores the
 * context afterwards, so the pictures may change color, line width and font freely. Question and
 * information share one balloon and differ in the letter set on it.
 */
#include "user/dialog/msgbox_icons.h"

#include <cairo.h>

#include "gdi/surface_dc.h"

namespace plat::user::dlg {
namespace {

void rgb(cairo_t* cr, int r, int g, int b) { cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0); }

// A round speech balloon with its tail at the lower left: the question and
// information icons.
void balloon(cairo_t* cr) {
  // cairo_save does not cover the current path, so a path left over in the DC's context has to be
  // dropped before a picture starts its own.
  cairo_new_path(cr);
  cairo_arc(cr, 16.5, 14.5, 13.0, 0, 2 * 3.14159265358979);
  cairo_close_path(cr);
  cairo_move_to(cr, 8.5, 24.0);
  cairo_line_to(cr, 5.5, 30.5);
  cairo_line_to(cr, 14.5, 26.5);
  cairo_close_path(cr);
  rgb(cr, 255, 255, 255);
  // The preserving fill keeps the path, so the stroke can outline the same shape.
  cairo_fill_preserve(cr);
  rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  // Cover the seam between the circle and the tail.
  cairo_move_to(cr, 9.0, 24.5);
  cairo_line_to(cr, 14.0, 26.0);
  rgb(cr, 255, 255, 255);
  // Wider than the 1.0 outline, so the white line hides the black one beneath it.
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
}

void glyph(cairo_t* cr, const char* text, double size, double cx, double baseline) {
  cairo_select_font_face(cr, "Liberation Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  // Centers the ink rather than the advance width: with a width of 10 and a bearing of 1, cx =
  // 16.5 puts the origin at 10.5 and the ink from 11.5 to 21.5.
  cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, baseline);
  cairo_show_text(cr, text);
}

void question(cairo_t* cr) {
  balloon(cr);
  rgb(cr, 0, 0, 255);
  glyph(cr, "?", 22, 16.5, 22.5);
}

void information(cairo_t* cr) {
  balloon(cr);
  rgb(cr, 0, 0, 255);
  glyph(cr, "i", 20, 16.5, 22);
}

void exclamation(cairo_t* cr) {
  cairo_new_path(cr);
  cairo_move_to(cr, 16.0, 2.5);
  cairo_line_to(cr, 30.5, 29.5);
  cairo_line_to(cr, 1.5, 29.5);
  cairo_close_path(cr);
  rgb(cr, 255, 255, 0);
  cairo_fill_preserve(cr);
  rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  rgb(cr, 0, 0, 0);
  // Bar and dot are 3 wide from 14.5, which centers both on x = 16 below the tip of the triangle.
  cairo_rectangle(cr, 14.5, 10, 3, 12);
  cairo_fill(cr);
  cairo_rectangle(cr, 14.5, 24, 3, 3);
  cairo_fill(cr);
}

void stop(cairo_t* cr) {
  cairo_new_path(cr);
  // The radius plus half of the outline is 15, so the disc spans 1 to 31 and stays inside the
  // picture.
  cairo_arc(cr, 16, 16, 14.5, 0, 2 * 3.14159265358979);
  rgb(cr, 255, 0, 0);
  cairo_fill_preserve(cr);
  rgb(cr, 128, 0, 0);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  rgb(cr, 255, 255, 255);
  cairo_set_line_width(cr, 3.5);
  cairo_move_to(cr, 10, 10);
  cairo_line_to(cr, 22, 22);
  cairo_move_to(cr, 22, 10);
  cairo_line_to(cr, 10, 22);
  cairo_stroke(cr);
}

}  // namespace

void draw_msgbox_icon(HDC dc, int x, int y, UINT icon) {
  // A DC that yields no cairo context is left undrawn.
  cairo_t* cr = plat::gdi::DcCairo(dc);
  if (!cr) return;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  switch (icon & MB_ICONMASK) {
    case MB_ICONHAND: stop(cr); break;
    case MB_ICONQUESTION: question(cr); break;
    case MB_ICONEXCLAMATION: exclamation(cr); break;
    case MB_ICONASTERISK: information(cr); break;
    default: break;
  }
  cairo_restore(cr);
}

}  // namespace plat::user::dlg
