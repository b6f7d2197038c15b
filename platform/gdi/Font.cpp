/*
 * Turns a LOGFONT into a Pango font description and one reusable layout, then measures and draws
 * text with them. The constructor settles family, weight and style, and set_size applies an em
 * size, empties the width cache and recomputes the metrics. width() adds up cached word widths and
 * a fixed blank width, going to Pango only for words it has not met. Measuring and drawing share
 * the one layout, so each sets its own text first and none may count on what an earlier call left
 * there.
 */
#include "gdi/Font.h"

#include <pango/pangocairo.h>
#include <strings.h>

#include <algorithm>
#include <cmath>

#include "gdi/font_setup.h"

namespace plat::gdi {
namespace {

// Word widths are cached per font; a body of many distinct words must not
// grow the cache without bound.
constexpr size_t kWidthCacheLimit = 20000;

// 52 letters, the count compute_metrics divides by for the average width.
constexpr const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace

Font::Font(const LOGFONT& logfont) : m_logfont(logfont) {
  // The caller's array may be full with no terminator, and the name is read as a C string from
  // here on.
  m_logfont.lfFaceName[LF_FACESIZE - 1] = 0;
  m_family = FamilyForFace(m_logfont.lfFaceName, m_logfont.lfPitchAndFamily);
  m_desc = pango_font_description_new();
  pango_font_description_set_family(m_desc, m_family.c_str());
  int weight = m_logfont.lfWeight == FW_DONTCARE ? FW_NORMAL : int(m_logfont.lfWeight);
  // The original system font is a bold face at every size.
  if (strcasecmp(m_logfont.lfFaceName, "System") == 0) weight = std::max(weight, FW_BOLD);
  // Stored back so that logfont() and tmWeight report the weight settled on, not FW_DONTCARE.
  m_logfont.lfWeight = weight;
  pango_font_description_set_weight(m_desc, weight >= 600 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(m_desc, m_logfont.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);

  m_layout = pango_layout_new(FontContext());
  PangoAttrList* attrs = pango_attr_list_new();
  // The list takes over the attribute and the layout holds its own reference to the list, so only
  // the list is released here.
  pango_attr_list_insert(attrs, pango_attr_font_features_new("kern 0, liga 0, clig 0"));
  pango_layout_set_attributes(m_layout, attrs);
  pango_attr_list_unref(attrs);
  pango_layout_set_single_paragraph_mode(m_layout, TRUE);

  // A negative height is the em height; a positive one the cell height,
  // which a first measurement at that em size converts.
  int h = int(std::clamp<LONG>(m_logfont.lfHeight, -1000, 1000));
  if (h < 0) {
    set_size(-h);
  } else if (h > 0) {
    set_size(h);
    int cell = m_metrics.tmHeight;
    // Scales the em by wanted over measured height: for h = 16 and a cell of 19, 16 * 16 / 19 =
    // 13.5 gives 13. There is one correction only, so rounding may leave the cell slightly off h.
    if (cell > 0 && cell != h) set_size(std::max(1, int(std::lround(double(h) * h / cell))));
  } else {
    set_size(11);  // the dialog size, 8 pt at 96 dpi
  }
}

Font::~Font() {
  if (m_layout) g_object_unref(m_layout);
  if (m_desc) pango_font_description_free(m_desc);
}

void Font::set_size(int em_px) {
  // Sizes beyond any screen's use would only make Pango work hard.
  em_px = std::clamp(em_px, 1, 1000);
  m_em_px = em_px;
  pango_font_description_set_absolute_size(m_desc, double(em_px) * PANGO_SCALE);
  // The layout keeps a copy of the description, so a new size must be set on it again before
  // anything is measured.
  pango_layout_set_font_description(m_layout, m_desc);
  m_widths.clear();
  compute_metrics();
}

int Font::measure(std::string_view text) {
  EnsureGlyphs(text);
  pango_layout_set_text(m_layout, text.data(), int(text.size()));
  PangoRectangle logical;
  pango_layout_get_pixel_extents(m_layout, nullptr, &logical);
  // The logical width, unlike the ink width, counts blanks and side bearings.
  return logical.width;
}

void Font::compute_metrics() {
  TEXTMETRIC& tm = m_metrics;
  tm = TEXTMETRIC{};
  pango_layout_set_text(m_layout, kLetters, -1);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(m_layout, nullptr, &logical);
  int letters_width = logical.width;
  // Height and baseline are read while the letters are still in the layout; the measure() calls
  // below replace its text.
  tm.tmHeight = logical.height;
  tm.tmAscent = PANGO_PIXELS(pango_layout_get_baseline(m_layout));
  // Taken as the remainder, so ascent and descent add up to the height whatever the rounding.
  tm.tmDescent = tm.tmHeight - tm.tmAscent;
  tm.tmInternalLeading = std::max(0, int(tm.tmHeight) - m_em_px);
  PangoFontMetrics* fm = pango_context_get_metrics(FontContext(), m_desc, nullptr);
  tm.tmExternalLeading = std::max(0, PANGO_PIXELS(pango_font_metrics_get_height(fm)) - int(tm.tmHeight));
  pango_font_metrics_unref(fm);
  // Adding half of 52 rounds to the nearest pixel: 340 gives 366 / 52 = 7.
  tm.tmAveCharWidth = (letters_width + 26) / 52;
  int widest = 0;
  for (char c = ' '; c <= '~'; ++c) widest = std::max(widest, measure(std::string_view(&c, 1)));
  tm.tmMaxCharWidth = widest;
  tm.tmWeight = m_logfont.lfWeight;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xff;
  tm.tmDefaultChar = '?';
  tm.tmBreakChar = ' ';
  tm.tmItalic = m_logfont.lfItalic;
  tm.tmUnderlined = m_logfont.lfUnderline;
  tm.tmStruckOut = m_logfont.lfStrikeOut;
  // The original sets the low bit for variable-pitch fonts (sic) and marks
  // TrueType outlines.
  bool fixed = m_family == "Liberation Mono";
  tm.tmPitchAndFamily = BYTE((fixed ? 0 : 1) | 0x04 | (fixed ? FF_MODERN : FF_SWISS));
  tm.tmCharSet = ANSI_CHARSET;
  m_space_width = measure(" ");
}

int Font::width(std::string_view text) {
  int total = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t blank = text.find(' ', start);
    size_t end = blank == std::string_view::npos ? text.size() : blank;
    // Skips the empty word between neighbouring blanks; each blank still adds its own width below.
    if (end > start) {
      std::string word(text.substr(start, end - start));
      auto it = m_widths.find(word);
      if (it == m_widths.end()) {
        // Emptied before the insertion, so the iterator taken from emplace stays good.
        if (m_widths.size() >= kWidthCacheLimit) m_widths.clear();
        it = m_widths.emplace(std::move(word), measure(text.substr(start, end - start))).first;
      }
      total += it->second;
    }
    if (blank == std::string_view::npos) break;
    total += m_space_width;
    start = blank + 1;
  }
  return total;
}

void Font::draw(cairo_t* cr, int x, int y, std::string_view text) {
  if (text.empty()) return;
  EnsureGlyphs(text);
  pango_layout_set_text(m_layout, text.data(), int(text.size()));
  // Pango puts the layout's top-left corner, not its baseline, at the current point; the colour is
  // the context's current source.
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, m_layout);
}

}  // namespace plat::gdi
