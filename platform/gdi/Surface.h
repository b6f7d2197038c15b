// The pixels of one top-level window (or desktop icon tile): an RGB image
// that the window core draws into through DCs and hands to the driver.
#pragma once

#include <memory>

#include "win/windef.h"

typedef struct _cairo_surface cairo_surface_t;

namespace plat::gdi {

class Surface {
 public:
  // Null when the image cannot be made (no memory for that size).
  static std::unique_ptr<Surface> Create(int width, int height);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int width() const { return m_width; }
  int height() const { return m_height; }

  // The pixels with all drawing done so far, rows of stride bytes, each
  // pixel 0x00RRGGBB in native byte order; valid until the next drawing.
  const unsigned char* pixels(int* stride);

  // A DC over this surface, as CreateSurfaceDC; delete it with
  // DeleteSurfaceDC before the surface goes.
  HDC create_dc(int origin_x, int origin_y, const RECT& clip);

 private:
  Surface(cairo_surface_t* image, int width, int height);
  cairo_surface_t* m_image;
  int m_width, m_height;
};

}  // namespace plat::gdi
