// A white RGB24 image with a DC over it, for drawing tests.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "gdi/surface_dc.h"
#include "win/windows.h"

namespace pb::gdi_test {

class Canvas {
 public:
  Canvas(int width, int height, int origin_x = 0, int origin_y = 0)
      : m_surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {
    cairo_t* cr = cairo_create(m_surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    RECT clip{-origin_x, -origin_y, width - origin_x, height - origin_y};
    m_dc = plat::gdi::CreateSurfaceDC(m_surface, origin_x, origin_y, clip);
  }
  ~Canvas() {
    plat::gdi::DeleteSurfaceDC(m_dc);
    cairo_surface_destroy(m_surface);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return m_dc; }
  cairo_surface_t* surface() const { return m_surface; }

  // The surface's pixel at (x, y), as a COLORREF.
  COLORREF at(int x, int y) const {
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
    return RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
  }

  // Pixels of colour c inside [x0, x1) x [y0, y1).
  int count(COLORREF c, int x0, int y0, int x1, int y1) const {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, cairo_image_surface_get_width(m_surface));
    y1 = std::min(y1, cairo_image_surface_get_height(m_surface));
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += at(x, y) == c;
    return n;
  }

  // Writes the image for a person to look at.
  void save(const std::string& name) const {
    std::filesystem::create_directories(PB_RENDER_DIR);
    cairo_surface_write_to_png(m_surface, (std::string(PB_RENDER_DIR) + "/gdi_" + name + ".png").c_str());
  }

 private:
  cairo_surface_t* m_surface;
  HDC m_dc;
};

// A temporary rectangle's address, for calls that take a RECT pointer.
inline const RECT* Rc(const RECT& r) { return &r; }

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kShadow = RGB(128, 128, 128);

}  // namespace pb::gdi_test
