// The non-client area in the classic 3-D look: frames by style, the caption
// bar with its system-menu box and minimise / maximise boxes, the menu bar;
// the desktop icon of an iconic window; hit testing of all of these. Text
// goes through Pango in the system font.
//
// The 3-D pieces (frame edges, system-menu box, caption buttons) come from
// gdi's look3d helpers through a window DC, so frames match the controls;
// fills and text are drawn with Cairo directly.
#include <pango/pangocairo.h>

#include <algorithm>
#include <unordered_map>

#include "gdi/look3d.h"
#include "user/core/user_internal.h"
#include "user/core/wm_state.h"
#include "win/winctl.h"

namespace plat::user {
const char* SystemFontDescription() { return "Liberation Sans 8"; }
// The scroll bars of windows are the controls' part; bound weakly so the
// frame still draws without them.
void PaintWindowScrollBar(HWND hwnd, int bar, HDC dc, const RECT& rc) __attribute__((weak));
}  // namespace plat::user

namespace plat::user::detail {
namespace {

void set_colour(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

void fill(cairo_t* cr, int x, int y, int w, int h, COLORREF c) {
  if (w <= 0 || h <= 0) return;
  set_colour(cr, c);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

PangoLayout* make_layout(cairo_t* cr, bool bold) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoContext* ctx = pango_layout_get_context(layout);
  pango_cairo_context_set_resolution(ctx, 96);
  cairo_font_options_t* opts = cairo_font_options_create();
  cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(ctx, opts);
  cairo_font_options_destroy(opts);
  pango_layout_context_changed(layout);
  PangoFontDescription* fd = pango_font_description_from_string(plat::user::SystemFontDescription());
  if (bold) pango_font_description_set_weight(fd, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, fd);
  pango_font_description_free(fd);
  return layout;
}

// '&' marks the next character as the mnemonic (underlined); "&&" is '&'.
void set_text(PangoLayout* layout, const std::string& text, bool mnemonic) {
  if (!mnemonic) {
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

cairo_t* measure_cr() {
  static cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  static cairo_t* cr = cairo_create(s);
  return cr;
}

}  // namespace

void draw_text(cairo_t* cr, const std::string& text, const RECT& r, double red, double green, double blue,
               bool centre, bool bold, bool wrap, bool mnemonic) {
  PangoLayout* layout = make_layout(cr, bold);
  set_text(layout, text, mnemonic);
  if (wrap) {
    pango_layout_set_width(layout, rect_w(r) * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  if (centre) pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  int tw = 0, th = 0;
  pango_layout_get_pixel_size(layout, &tw, &th);
  int x = r.left, y = r.top + (wrap ? 0 : (rect_h(r) - th) / 2);
  if (centre && !wrap) x = r.left + std::max(0, (rect_w(r) - tw) / 2);
  cairo_save(cr);
  cairo_rectangle(cr, r.left, r.top, rect_w(r), rect_h(r));
  cairo_clip(cr);
  cairo_set_source_rgb(cr, red, green, blue);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
}

int text_width(const std::string& text, bool bold, bool mnemonic) {
  // Menu bars are measured whenever a client area is placed: remember the
  // widths, they depend on nothing else.
  static std::unordered_map<std::string, int> known;
  std::string key = std::string(bold ? "b" : "n") + (mnemonic ? "m" : "p") + text;
  if (auto it = known.find(key); it != known.end()) return it->second;
  if (known.size() > 4096) known.clear();
  PangoLayout* layout = make_layout(measure_cr(), bold);
  set_text(layout, text, mnemonic);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  g_object_unref(layout);
  known[key] = w;
  return w;
}

int text_height_wrapped(const std::string& text, int width, bool bold) {
  PangoLayout* layout = make_layout(measure_cr(), bold);
  set_text(layout, text.empty() ? " " : text, false);
  pango_layout_set_width(layout, width * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  g_object_unref(layout);
  return h;
}

RECT icon_tile_rect(const Window* w) {
  int x = w->icon_pos.x - (kIconTileWidth - kIconSize) / 2;
  int h = kIconSize + 3 + text_height_wrapped(w->text, kIconTileWidth - 4, false) + 2;
  return {x, w->icon_pos.y, x + kIconTileWidth, w->icon_pos.y + h};
}

void draw_icon_tile(Window* w, cairo_t* cr) {
  int width = cairo_image_surface_get_width(cairo_get_target(cr));
  int height = cairo_image_surface_get_height(cairo_get_target(cr));
  fill(cr, 0, 0, width, height, sys_color(kColorBackground));
  draw_icon_image(cr, class_or_window_icon(w), (kIconTileWidth - kIconSize) / 2, 0);
  bool active = (S().active == w->hwnd) != w->flash_inverted;
  int th = text_height_wrapped(w->text, kIconTileWidth - 4, false);
  RECT tr{2, kIconSize + 3, kIconTileWidth - 2, kIconSize + 3 + th};
  if (active) fill(cr, 0, tr.top - 1, width, th + 2, sys_color(kColorHighlight));
  COLORREF c = active ? sys_color(kColorHighlightText) : RGB(255, 255, 255);
  draw_text(cr, w->text, tr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0, true, false, true,
            false);
}

namespace {

struct CaptionParts {
  RECT bar{}, sys{}, min{}, max{}, text{};
  bool has_sys = false, has_min = false, has_max = false;
};

CaptionParts caption_parts(const Window* w) {
  CaptionParts p;
  Insets in = insets_of(w);
  if (!in.caption) return p;
  int width = rect_w(w->rect);
  p.bar = {in.frame, in.frame, width - in.frame, in.frame + in.caption - 1};
  int bh = rect_h(p.bar);
  RECT rest = p.bar;
  if (w->style & WS_SYSMENU) {
    p.has_sys = true;
    p.sys = {rest.left, rest.top, rest.left + bh, rest.bottom};
    rest.left += bh;
  }
  if (w->style & WS_MAXIMIZEBOX && w->style & WS_SYSMENU) {
    p.has_max = true;
    p.max = {rest.right - kCaptionButton, rest.top, rest.right, rest.bottom};
    rest.right -= kCaptionButton;
  }
  if (w->style & WS_MINIMIZEBOX && w->style & WS_SYSMENU) {
    p.has_min = true;
    p.min = {rest.right - kCaptionButton, rest.top, rest.right, rest.bottom};
    rest.right -= kCaptionButton;
  }
  p.text = rest;
  return p;
}

}  // namespace

void draw_frame_and_caption(Window* w, cairo_t* cr, HDC dc) {
  Insets in = insets_of(w);
  int width = rect_w(w->rect), height = rect_h(w->rect);
  bool active = (S().active == top_level_of(w)->hwnd) != w->flash_inverted;
  if (in.frame == 1) {
    set_colour(cr, sys_color(kColorWindowFrame));
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  } else if (in.frame > 1) {
    RECT inner = plat::gdi::DrawEdge3d(dc, {0, 0, width, height}, plat::gdi::Edge::RaisedOuter);
    int f = in.frame - 2;  // the face between the edge and the inside
    COLORREF face = sys_color(kColorBtnFace);
    fill(cr, inner.left, inner.top, rect_w(inner), f, face);
    fill(cr, inner.left, inner.bottom - f, rect_w(inner), f, face);
    fill(cr, inner.left, inner.top, f, rect_h(inner), face);
    fill(cr, inner.right - f, inner.top, f, rect_h(inner), face);
  }
  if (in.caption) {
    CaptionParts p = caption_parts(w);
    COLORREF bar = sys_color(active ? kColorActiveCaption : kColorInactiveCaption);
    fill(cr, p.bar.left, p.bar.top, rect_w(p.bar), rect_h(p.bar), bar);
    // The line under the caption.
    fill(cr, p.bar.left, p.bar.bottom, rect_w(p.bar), 1, in.frame > 1 ? sys_color(kColorBtnFace)
                                                                        : sys_color(kColorWindowFrame));
    cairo_surface_flush(cairo_get_target(cr));
    if (p.has_sys) plat::gdi::DrawSysMenuBox(dc, p.sys);
    if (p.has_min) plat::gdi::DrawCaptionButton(dc, p.min, plat::gdi::CaptionButton::Minimize, 0);
    if (p.has_max)
      plat::gdi::DrawCaptionButton(dc, p.max, w->zoomed ? plat::gdi::CaptionButton::Restore
                                                        : plat::gdi::CaptionButton::Maximize, 0);
    cairo_surface_mark_dirty(cairo_get_target(cr));
    COLORREF tc = sys_color(active ? kColorCaptionText : kColorInactiveCaptionText);
    draw_text(cr, w->text, p.text, GetRValue(tc) / 255.0, GetGValue(tc) / 255.0, GetBValue(tc) / 255.0, true, true,
              false, false);
  }
  if (in.menu) {
    RECT bar{in.frame, in.frame + in.caption, width - in.frame, in.frame + in.caption + in.menu};
    draw_menu_bar(w, cr, bar, -1);
  }
  if (w->style & (WS_VSCROLL | WS_HSCROLL)) {
    RECT c = client_rect_in_window(w);
    if (w->style & WS_VSCROLL && w->style & WS_HSCROLL)
      fill(cr, c.right, c.bottom, kScrollBarSize, kScrollBarSize, sys_color(kColorBtnFace));
    if (&plat::user::PaintWindowScrollBar) {
      cairo_surface_flush(cairo_get_target(cr));
      if (w->style & WS_VSCROLL)
        plat::user::PaintWindowScrollBar(w->hwnd, SB_VERT, dc, {c.right, c.top, c.right + kScrollBarSize, c.bottom});
      if (w->style & WS_HSCROLL)
        plat::user::PaintWindowScrollBar(w->hwnd, SB_HORZ, dc, {c.left, c.bottom, c.right, c.bottom + kScrollBarSize});
      cairo_surface_mark_dirty(cairo_get_target(cr));
    } else {
      if (w->style & WS_VSCROLL) fill(cr, c.right, c.top, kScrollBarSize, rect_h(c), sys_color(kColorScrollbar));
      if (w->style & WS_HSCROLL) fill(cr, c.left, c.bottom, rect_w(c), kScrollBarSize, sys_color(kColorScrollbar));
    }
  }
}

int hit_test_nc(Window* w, int x, int y) {
  if (w->iconic) return HTCAPTION;
  int width = rect_w(w->rect), height = rect_h(w->rect);
  if (x < 0 || y < 0 || x >= width || y >= height) return HTNOWHERE;
  RECT c = client_rect_in_window(w);
  if (rect_has(c, x, y)) return HTCLIENT;
  Insets in = insets_of(w);
  if (w->style & WS_THICKFRAME && !w->zoomed) {
    int f = in.frame, corner = kCaptionHeight;
    bool l = x < f, r = x >= width - f, t = y < f, b = y >= height - f;
    if (l || r || t || b) {
      bool near_l = x < corner, near_r = x >= width - corner, near_t = y < corner, near_b = y >= height - corner;
      if ((t && near_l) || (l && near_t)) return HTTOPLEFT;
      if ((t && near_r) || (r && near_t)) return HTTOPRIGHT;
      if ((b && near_l) || (l && near_b)) return HTBOTTOMLEFT;
      if ((b && near_r) || (r && near_b)) return HTBOTTOMRIGHT;
      return l ? HTLEFT : r ? HTRIGHT : t ? HTTOP : HTBOTTOM;
    }
  }
  if (in.caption) {
    CaptionParts p = caption_parts(w);
    if (p.has_sys && rect_has(p.sys, x, y)) return HTSYSMENU;
    if (p.has_min && rect_has(p.min, x, y)) return HTMINBUTTON;
    if (p.has_max && rect_has(p.max, x, y)) return HTMAXBUTTON;
    if (rect_has({p.bar.left, p.bar.top, p.bar.right, p.bar.bottom + 1}, x, y)) return HTCAPTION;
  }
  if (in.menu && y >= in.frame + in.caption && y < in.frame + in.caption + in.menu) return HTMENU;
  if (w->style & WS_VSCROLL && x >= c.right && x < c.right + kScrollBarSize && y >= c.top && y < c.bottom)
    return HTVSCROLL;
  if (w->style & WS_HSCROLL && y >= c.bottom && y < c.bottom + kScrollBarSize && x >= c.left && x < c.right)
    return HTHSCROLL;
  return HTBORDER;
}

RECT caption_sys_box_on_screen(Window* w) {
  CaptionParts p = caption_parts(w);
  POINT o = window_origin_on_screen(w);
  return {o.x + p.sys.left, o.y + p.sys.top, o.x + p.sys.right, o.y + p.sys.bottom};
}

}  // namespace plat::user::detail
