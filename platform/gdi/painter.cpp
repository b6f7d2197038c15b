#include "gdi/painter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <unordered_map>

#include "gdi/font_setup.h"
#include "gdi/gdi_internal.h"

namespace plat::gdi {
namespace {

// The DC's painter context in Cairo's defaults (grey antialiasing, unlike
// the DC's own context), user space the DC's logical space, clipped to the
// DC's clip, both set anew at every call as the DC's origins and clip may
// have moved. Every call sets the source and line width it draws with.
// Null for an unknown DC.
cairo_t* open(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (!dc || !dc->surface) return nullptr;
  if (!dc->painter_cr) dc->painter_cr = cairo_create(dc->surface);
  cairo_t* cr = dc->painter_cr;
  cairo_identity_matrix(cr);
  cairo_reset_clip(cr);
  cairo_new_path(cr);
  const RECT& c = dc->st.clip;
  cairo_rectangle(cr, c.left, c.top, c.right - c.left, c.bottom - c.top);
  cairo_clip(cr);
  cairo_translate(cr, SurfaceX(*dc, 0), SurfaceY(*dc, 0));
  return cr;
}

void path(cairo_t* cr, const POINT* points, int count) {
  cairo_move_to(cr, points[0].x, points[0].y);
  for (int i = 1; i < count; ++i) cairo_line_to(cr, points[i].x, points[i].y);
}

// The layouts of the window core's text, one for the plain and one for the
// bold system font, made once in the smooth look and reused by every call
// (the window core draws from one thread). Each use sets everything a
// previous one may have changed: text, attributes, width and alignment.
PangoLayout* ui_layout(unsigned style) {
  static PangoLayout* layouts[2] = {nullptr, nullptr};
  bool bold = style & kUiTextBold;
  PangoLayout*& layout = layouts[bold ? 1 : 0];
  if (!layout) {
    layout = pango_layout_new(FontContext(TextLook::Smooth));
    PangoFontDescription* fd = pango_font_description_from_string(UiFontDescription());
    if (bold) pango_font_description_set_weight(fd, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, fd);
    pango_font_description_free(fd);
  }
  pango_layout_set_attributes(layout, nullptr);
  pango_layout_set_width(layout, -1);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
  return layout;
}

// '&' marks the next character as the mnemonic (underlined); "&&" is '&'.
void set_text(PangoLayout* layout, const std::string& text, unsigned style) {
  EnsureGlyphs(text);
  if (!(style & kUiTextMnemonic)) {
    pango_layout_set_text(layout, text.c_str(), -1);
    return;
  }
  std::string plain;
  int underline_at = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && underline_at < 0) underline_at = static_cast<int>(plain.size());
    }
    plain += text[i];
  }
  pango_layout_set_text(layout, plain.c_str(), -1);
  if (underline_at >= 0) {
    PangoAttrList* attrs = pango_attr_list_new();
    PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    u->start_index = static_cast<guint>(underline_at);
    u->end_index = static_cast<guint>(underline_at + 1);
    pango_attr_list_insert(attrs, u);
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
}

}  // namespace

const char* UiFontDescription() { return "Liberation Sans 8"; }

// Fills go through Cairo rather than FillSurfaceColor: Cairo sets the
// unused top byte of the pixels it writes, and the window core's fills have
// always handed the driver such pixels.
void PaintFill(HDC dc, const RECT& r, COLORREF color) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  cairo_t* cr = open(dc);
  if (!cr) return;
  SetSourceColor(cr, color);
  cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_fill(cr);
}

void PaintFrame(HDC dc, const RECT& r, COLORREF color) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  cairo_t* cr = open(dc);
  if (!cr) return;
  SetSourceColor(cr, color);
  cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.right - r.left - 1, r.bottom - r.top - 1);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

RECT PaintBevel(HDC dc, const RECT& r, COLORREF top_left, COLORREF bottom_right) {
  int w = r.right - r.left, h = r.bottom - r.top;
  PaintFill(dc, {r.left, r.top, r.right, r.top + 1}, top_left);
  PaintFill(dc, {r.left, r.top, r.left + 1, r.bottom}, top_left);
  PaintFill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
  PaintFill(dc, {r.right - 1, r.top, r.right, r.bottom}, bottom_right);
  if (w < 2 || h < 2) return {r.left, r.top, r.left, r.top};
  return {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

void PaintPolyline(HDC dc, const POINT* points, int count, int width, COLORREF color) {
  if (!points || count < 2) return;
  cairo_t* cr = open(dc);
  if (!cr) return;
  SetSourceColor(cr, color);
  cairo_set_line_width(cr, width);
  path(cr, points, count);
  cairo_stroke(cr);
}

void PaintPolygon(HDC dc, const POINT* points, int count, COLORREF color) {
  if (!points || count < 3) return;
  cairo_t* cr = open(dc);
  if (!cr) return;
  SetSourceColor(cr, color);
  path(cr, points, count);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void PaintUiText(HDC dc, const std::string& text, const RECT& r, COLORREF color, unsigned style) {
  cairo_t* cr = open(dc);
  if (!cr) return;
  bool wrap = style & kUiTextWrap, centre = style & kUiTextCentre;
  int width = r.right - r.left, height = r.bottom - r.top;
  PangoLayout* layout = ui_layout(style);
  set_text(layout, text, style);
  if (wrap) {
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  if (centre) pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  int tw = 0, th = 0;
  pango_layout_get_pixel_size(layout, &tw, &th);
  int x = r.left, y = r.top + (wrap ? 0 : (height - th) / 2);
  if (centre && !wrap) x = r.left + std::max(0, (width - tw) / 2);
  cairo_rectangle(cr, r.left, r.top, width, height);
  cairo_clip(cr);
  SetSourceColor(cr, color);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
}

int UiTextWidth(const std::string& text, unsigned style) {
  // Menu bars are measured whenever a client area is placed: remember the
  // widths, they depend on nothing else.
  static std::unordered_map<std::string, int> known;
  std::string key = std::string(style & kUiTextBold ? "b" : "n") + (style & kUiTextMnemonic ? "m" : "p") + text;
  if (auto it = known.find(key); it != known.end()) return it->second;
  if (known.size() > 4096) known.clear();
  PangoLayout* layout = ui_layout(style);
  set_text(layout, text, style);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  known[key] = w;
  return w;
}

int UiTextHeight(const std::string& text, int width, unsigned style) {
  PangoLayout* layout = ui_layout(style);
  set_text(layout, text.empty() ? " " : text, style & ~kUiTextMnemonic);
  pango_layout_set_width(layout, width * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  return h;
}

bool PaintImage(HDC dc, const uint32_t* pixels, int width, int height, int x, int y, int dest_width,
                int dest_height) {
  if (!pixels || width <= 0 || height <= 0 || dest_width <= 0 || dest_height <= 0) return false;
  cairo_t* cr = open(dc);
  if (!cr) return false;
  // Cairo only reads the pixels here.
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)), CAIRO_FORMAT_ARGB32, width, height,
      width * 4);
  cairo_translate(cr, x, y);
  if (width != dest_width || height != dest_height)
    cairo_scale(cr, static_cast<double>(dest_width) / width, static_cast<double>(dest_height) / height);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_paint(cr);
  // The context outlives this call: let it forget the caller's pixels.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_surface_destroy(s);
  return true;
}

}  // namespace plat::gdi
