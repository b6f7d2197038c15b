// For test programs that use a display driver alone, without the window
// manager: a top-level window described as the core would publish it, and
// its whole picture handed to the driver. Header only, so that a program
// linked with nothing but the driver interface can use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/driver.h"

namespace pb::test {

// A visible top-level window, as the core publishes it.
inline plat::drv::TopLevelInfo VisibleTopLevel(plat::drv::WinId id, const std::string& class_name,
                                               const std::string& title, int x, int y, int width, int height) {
  plat::drv::TopLevelInfo info;
  info.id = id;
  info.class_name = class_name;
  info.title = title;
  info.x = x;
  info.y = y;
  info.width = width;
  info.height = height;
  info.visible = true;
  return info;
}

// Presents a whole picture of width * height pixels (0x00RRGGBB, rows
// without padding) as the window's contents.
inline void PresentWhole(plat::drv::WinId id, const std::vector<uint32_t>& pixels, int width, int height) {
  plat::drv::Driver().Present(id, reinterpret_cast<const uint8_t*>(pixels.data()), width * 4, width, height, 0, 0,
                              width, height);
}

}  // namespace pb::test
