// The system's own icons as pixels, which the window core draws once per
// process and keeps: an application window, a stop sign, balloons
// with a question mark or an "i", a warning triangle.
#include <pango/pangocairo.h>

#include <algorithm>

#include "gdi/font_setup.h"
#include "gdi/gdi_internal.h"
#include "gdi/painter.h"

namespace plat::gdi {
namespace {

void rgb(cairo_t* cr, int r, int g, int b) { SetSourceColor(cr, RGB(r, g, b)); }

// A bold serif glyph centred on cx with its baseline at the given height.
void glyph(cairo_t* cr, const char* text, int size, double cx, double baseline) {
  PangoLayout* layout = pango_layout_new(FontContext(TextLook::Smooth));
  PangoFontDescription* fd = pango_font_description_from_string("Liberation Serif Bold");
  pango_font_description_set_absolute_size(fd, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, fd);
  pango_font_description_free(fd);
  pango_layout_set_text(layout, text, -1);
  PangoRectangle ink;
  pango_layout_get_pixel_extents(layout, &ink, nullptr);
  double base = pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE);
  cairo_move_to(cr, cx - ink.width / 2.0 - ink.x, baseline - base);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

// A round speech balloon with its tail at the lower left: the question and
// information icons.
void balloon(cairo_t* cr) {
  cairo_new_path(cr);
  cairo_arc(cr, 16.5, 14.5, 13.0, 0, 2 * G_PI);
  cairo_close_path(cr);
  cairo_move_to(cr, 8.5, 24.0);
  cairo_line_to(cr, 5.5, 30.5);
  cairo_line_to(cr, 14.5, 26.5);
  cairo_close_path(cr);
  rgb(cr, 255, 255, 255);
  cairo_fill_preserve(cr);
  rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  // Cover the seam between the circle and the tail.
  cairo_move_to(cr, 9.0, 24.5);
  cairo_line_to(cr, 14.0, 26.0);
  rgb(cr, 255, 255, 255);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
}

}  // namespace

void RenderSystemIcon(int which, uint32_t* pixels) {
  std::fill(pixels, pixels + kSystemIconSize * kSystemIconSize, 0u);
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                           CAIRO_FORMAT_ARGB32, 32, 32, 32 * 4);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  cairo_set_line_width(cr, 1);
  switch (which) {
    case 0:  // a window: frame, navy caption, white client
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_rectangle(cr, 2, 4, 28, 24);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_rectangle(cr, 3, 10, 26, 17);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0, 0, 0.5);
      cairo_rectangle(cr, 3, 5, 26, 5);
      cairo_fill(cr);
      break;
    case 1:  // a red stop sign with a white cross
      cairo_arc(cr, 16, 16, 14.5, 0, 2 * G_PI);
      rgb(cr, 255, 0, 0);
      cairo_fill_preserve(cr);
      rgb(cr, 128, 0, 0);
      cairo_stroke(cr);
      rgb(cr, 255, 255, 255);
      cairo_set_line_width(cr, 3.5);
      cairo_move_to(cr, 10, 10);
      cairo_line_to(cr, 22, 22);
      cairo_move_to(cr, 22, 10);
      cairo_line_to(cr, 10, 22);
      cairo_stroke(cr);
      break;
    case 2:  // a white balloon with a blue question mark
      balloon(cr);
      rgb(cr, 0, 0, 255);
      glyph(cr, "?", 22, 16.5, 22.5);
      break;
    case 3:  // a yellow triangle with a black exclamation mark
      cairo_move_to(cr, 16.0, 2.5);
      cairo_line_to(cr, 30.5, 29.5);
      cairo_line_to(cr, 1.5, 29.5);
      cairo_close_path(cr);
      rgb(cr, 255, 255, 0);
      cairo_fill_preserve(cr);
      rgb(cr, 0, 0, 0);
      cairo_stroke(cr);
      cairo_rectangle(cr, 14.5, 10, 3, 12);
      cairo_fill(cr);
      cairo_rectangle(cr, 14.5, 24, 3, 3);
      cairo_fill(cr);
      break;
    default:  // a white balloon with a blue "i"
      balloon(cr);
      rgb(cr, 0, 0, 255);
      glyph(cr, "i", 20, 16.5, 22);
      break;
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

}  // namespace plat::gdi
