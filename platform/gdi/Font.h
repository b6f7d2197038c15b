// One logical font: a LOGFONT made real through Pango, with the metrics
// the original platform reports and a cache of word widths.
//
// Widths add up: kerning and ligatures are off (the original platform's
// text output does neither), so a line's width is the sum of its words and
// blanks, which lets DrawText wrap long bodies without shaping every
// candidate line.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "win/windows.h"

namespace plat::gdi {

class Font {
 public:
  explicit Font(const LOGFONT& logfont);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const LOGFONT& logfont() const { return m_logfont; }
  const TEXTMETRIC& metrics() const { return m_metrics; }
  const std::string& family() const { return m_family; }
  int em_pixels() const { return m_em_px; }

  // Width in pixels of text (UTF-8, no line breaks or tabs).
  int width(std::string_view text);
  // Draws text with its cell's top-left at (x, y) of the Cairo context.
  void draw(cairo_t* cr, int x, int y, std::string_view text);

 private:
  void set_size(int em_px);
  int measure(std::string_view text);
  void compute_metrics();

  LOGFONT m_logfont;
  std::string m_family;
  int m_em_px = 11;
  PangoFontDescription* m_desc = nullptr;
  PangoLayout* m_layout = nullptr;  // reused for every measure and draw
  TEXTMETRIC m_metrics{};
  int m_space_width = 0;
  std::unordered_map<std::string, int> m_widths;  // word -> pixels
};

}  // namespace plat::gdi
