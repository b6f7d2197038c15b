// Icons (from resources, and the system's own drawn here), cursors as state,
// system metrics, the dialog base units and the beep.
#include <pango/pangocairo.h>

#include <map>
#include <memory>
#include <vector>

#include "gdi/surface_dc.h"
#include "res/restypes.h"
#include "user/core/user_internal.h"
#include "user/core/wm_state.h"

namespace plat::user::detail {
namespace {

struct IconData {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // premultiplied ARGB32, row-major
};

std::vector<std::unique_ptr<IconData>>& icons() {
  static auto* v = new std::vector<std::unique_ptr<IconData>>;
  return *v;
}

constexpr uintptr_t kIconBase = 0x100;

HICON add_icon(std::unique_ptr<IconData> d) {
  icons().push_back(std::move(d));
  return reinterpret_cast<HICON>(kIconBase + icons().size() - 1);
}

IconData* icon_data(HICON h) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  if (v < kIconBase || v - kIconBase >= icons().size()) return nullptr;
  return icons()[v - kIconBase].get();
}

void rgb(cairo_t* cr, int r, int g, int b) { cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0); }

// A bold serif glyph centred on cx with its baseline at the given height.
void glyph(cairo_t* cr, const char* text, int size, double cx, double baseline) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_cairo_context_set_resolution(pango_layout_get_context(layout), 96);
  pango_layout_context_changed(layout);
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

// The system's icons, drawn once: 0 application, 1 hand, 2 question,
// 3 exclamation, 4 asterisk. Message boxes show these too.
HICON system_icon(int which) {
  static std::map<int, HICON> made;
  if (auto it = made.find(which); it != made.end()) return it->second;
  auto d = std::make_unique<IconData>();
  d->width = d->height = 32;
  d->pixels.assign(32 * 32, 0);
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(d->pixels.data()),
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
  HICON h = add_icon(std::move(d));
  made[which] = h;
  return h;
}

}  // namespace

HICON class_or_window_icon(const Window* w) {
  if (w->icon) return w->icon;
  if (w->cls && w->cls->wc.hIcon) return w->cls->wc.hIcon;
  return system_icon(0);
}

void draw_icon_image(cairo_t* cr, HICON icon, int x, int y) {
  IconData* d = icon_data(icon);
  if (!d || d->width <= 0 || d->height <= 0) return;
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(d->pixels.data()),
                                                           CAIRO_FORMAT_ARGB32, d->width, d->height, d->width * 4);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  if (d->width != kIconSize || d->height != kIconSize)
    cairo_scale(cr, static_cast<double>(kIconSize) / d->width, static_cast<double>(kIconSize) / d->height);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(s);
}

}  // namespace plat::user::detail

using namespace plat::user::detail;

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  int number = plat::res::ResourceNumber(name);
  if (number < 0) return nullptr;
  uintptr_t id = static_cast<uintptr_t>(number);
  if (!instance) {
    switch (id) {
      case 32512: return system_icon(0);
      case 32513: return system_icon(1);
      case 32514: return system_icon(2);
      case 32515: return system_icon(3);
      case 32516: return system_icon(4);
    }
    // A null instance also means the program's own module.
  }
  static std::map<std::pair<HINSTANCE, uintptr_t>, HICON> loaded;
  if (auto it = loaded.find({instance, id}); it != loaded.end()) return it->second;
  const plat::res::IconImage* img = plat::res::FindIcon(instance, static_cast<int>(id));
  if (!img || img->width <= 0 || img->height <= 0 ||
      img->pixels.size() < static_cast<size_t>(img->width) * static_cast<size_t>(img->height))
    return nullptr;
  auto d = std::make_unique<IconData>();
  d->width = img->width;
  d->height = img->height;
  d->pixels = img->pixels;
  HICON h = add_icon(std::move(d));
  loaded[{instance, id}] = h;
  return h;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  if (!icon_data(icon)) return FALSE;
  cairo_t* cr = plat::gdi::DcCairo(dc);
  if (!cr) return FALSE;
  cairo_save(cr);
  draw_icon_image(cr, icon, x, y);
  cairo_restore(cr);
  return TRUE;
}

BOOL DestroyIcon(HICON icon) { return icon_data(icon) ? TRUE : FALSE; }  // icons live with the process

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  if (instance || !IS_INTRESOURCE(name)) return nullptr;  // no cursor resources in our modules
  uintptr_t id = reinterpret_cast<uintptr_t>(name);
  if (id < 32512 || id > 32660) return nullptr;
  return reinterpret_cast<HCURSOR>(id);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = S().cursor_shape;
  S().cursor_shape = cursor;
  return old;
}

HCURSOR GetCursor() { return S().cursor_shape; }

int ShowCursor(BOOL show) {
  static int count = 0;
  count += show ? 1 : -1;
  return count;
}

int GetSystemMetrics(int index) {
  int sw = 640, sh = 480;
  plat::drv::Driver().ScreenSize(&sw, &sh);
  switch (index) {
    case SM_CXSCREEN: return sw;
    case SM_CYSCREEN: return sh;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL:
    case SM_CYVTHUMB: case SM_CXHTHUMB: return kScrollBarSize;
    case SM_CYCAPTION: return kCaptionHeight;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return kDlgFrameWidth;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return kIconSize;
    case SM_CYMENU: return kMenuHeight;
    case SM_CXFULLSCREEN: return sw;
    case SM_CYFULLSCREEN: return sh - kCaptionHeight;
    case SM_MOUSEPRESENT: return 1;
    case SM_CXMIN: case SM_CXMINTRACK: return 100;
    case SM_CYMIN: case SM_CYMINTRACK: return kCaptionHeight + 2 * kFrameWidth;
    case SM_CXSIZE: case SM_CYSIZE: return kCaptionButton;
    case SM_CXFRAME: case SM_CYFRAME: return kFrameWidth;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return kIconSpacing;
    case SM_CMOUSEBUTTONS: return 3;
  }
  return 0;
}

LONG GetDialogBaseUnits() {
  int cx = 6, cy = 13;
  average_char_size(&cx, &cy);
  return MAKELONG(cx, cy);
}

BOOL MessageBeep(UINT) {
  plat::drv::Driver().Beep();
  return TRUE;
}

UINT GetDoubleClickTime() { return 500; }
