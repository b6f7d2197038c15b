/*
 * Owns one Cairo RGB image and lends it out as raw pixels or through a DC.
 */
#include "gdi/Surface.h"

#include <cairo.h>

#include "gdi/surface_dc.h"

namespace plat::gdi {

std::unique_ptr<Surface> Surface::Create(int width, int height) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  // Cairo reports failure through an error surface, never a null pointer.
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  // The Surface takes over the image's only reference.
  return std::unique_ptr<Surface>(new Surface(image, width, height));
}

Surface::Surface(cairo_surface_t* image, int width, int height)
    : m_image(image), m_width(width), m_height(height) {}

Surface::~Surface() { cairo_surface_destroy(m_image); }

const unsigned char* Surface::pixels(int* stride) {
  // Completes pending drawing before the memory is read directly.
  cairo_surface_flush(m_image);
  *stride = cairo_image_surface_get_stride(m_image);
  return cairo_image_surface_get_data(m_image);
}

HDC Surface::create_dc(int origin_x, int origin_y, const RECT& clip) {
  return CreateSurfaceDC(m_image, origin_x, origin_y, clip);
}

}  // namespace plat::gdi
