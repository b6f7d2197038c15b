#include "gdi/font_setup.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <strings.h>

#include <cstdio>
#include <mutex>

#include "win/wingdi.h"

namespace plat::gdi {
namespace {

// Added as application fonts, the only ones the configuration knows.
constexpr const char* kFontDir = "/usr/share/fonts/truetype/liberation2";

// The fonts come from the system's fonts-liberation2 package. Nothing else
// is loaded, so a user's extra fonts or fonts.conf rules never change what
// we draw; FONTCONFIG_FILE is not read because we never load the default
// configuration.
//
// Both looks share this configuration. A crisp context asks for no
// antialiasing, which Cairo writes into the pattern, and the font edits
// below apply only to such patterns; a smooth context's patterns keep what
// its font options asked for (grey antialiasing, slight hinting).
constexpr const char* kFontConfig = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <alias binding="same"><family>MS Sans Serif</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>MS Shell Dlg</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>Helv</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>System</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>Arial</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>Helvetica</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>Courier New</family><prefer><family>Liberation Mono</family></prefer></alias>
  <alias binding="same"><family>Courier</family><prefer><family>Liberation Mono</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>Liberation Mono</family></prefer></alias>
  <alias binding="same"><family>Times New Roman</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias binding="same"><family>Tms Rmn</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>Liberation Serif</family></prefer></alias>
  <match target="pattern">
    <edit name="family" mode="append_last"><string>Liberation Sans</string></edit>
  </match>
  <match target="font">
    <test target="pattern" name="antialias"><bool>false</bool></test>
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcdnone</const></edit>
  </match>
</fontconfig>
)";

// The one font map both looks draw from: the private configuration above,
// at 96 dpi. Made at first use and kept for the process.
PangoFontMap* FontMap() {
  static std::once_flag once;
  static PangoFontMap* map = nullptr;
  std::call_once(once, [] {
    FcConfig* config = FcConfigCreate();
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontConfig), FcTrue) ||
        !FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(kFontDir))) {
      std::fprintf(stderr, "postbell: the private font configuration did not load\n");
    }
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication);
    if (!fonts || fonts->nfont == 0)
      std::fprintf(stderr, "postbell: no Liberation fonts found; text will not show\n");
    // A Pango font map starts FcInit on a thread of its own, which loads the
    // machine's whole configuration (every conf.d rule, every system font)
    // unless a current configuration exists; ours is made current first, so
    // that FcInit finds it and loads nothing, and any other fontconfig user
    // in the process sees only these fonts too.
    if (!FcConfigSetCurrent(config))
      std::fprintf(stderr, "postbell: the private font configuration could not be made current\n");
    map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    FcConfigDestroy(config);  // the font map keeps its own reference
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 96.0);
  });
  return map;
}

PangoContext* MakeContext(TextLook look) {
  PangoContext* context = pango_font_map_create_context(FontMap());
  pango_cairo_context_set_resolution(context, 96.0);
  cairo_font_options_t* options = cairo_font_options_create();
  if (look == TextLook::Crisp) {
    // Crisp, fully hinted glyphs on whole-pixel advances: the look of the
    // original platform's screen fonts, and the same pixels in every run.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  } else {
    // Softer glyphs for the window core's own text, as it has always
    // looked; advances stay whole pixels.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  }
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, TRUE);
  // The language decides some shaping and fallbacks; fixing it keeps the
  // user's locale out of the pixels.
  pango_context_set_language(context, pango_language_from_string("en-us"));
  pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
  return context;
}

struct FaceRow {
  const char* face;
  const char* family;
};

// Face names of the original platform and what draws them here.
constexpr FaceRow kFaces[] = {
    {"MS Sans Serif", "Liberation Sans"}, {"MS Shell Dlg", "Liberation Sans"},
    {"Helv", "Liberation Sans"},          {"System", "Liberation Sans"},
    {"Arial", "Liberation Sans"},         {"Helvetica", "Liberation Sans"},
    {"Small Fonts", "Liberation Sans"},   {"Liberation Sans", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},   {"Courier", "Liberation Mono"},
    {"Fixedsys", "Liberation Mono"},      {"Terminal", "Liberation Mono"},
    {"Liberation Mono", "Liberation Mono"},
    {"Times New Roman", "Liberation Serif"}, {"Tms Rmn", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},     {"Times", "Liberation Serif"},
    {"Liberation Serif", "Liberation Serif"},
};

}  // namespace

PangoContext* FontContext(TextLook look) {
  static std::once_flag once[2];
  static PangoContext* contexts[2] = {nullptr, nullptr};
  int i = look == TextLook::Crisp ? 0 : 1;
  std::call_once(once[i], [&] { contexts[i] = MakeContext(look); });
  return contexts[i];
}

std::string FamilyForFace(const char* face_name, int pitch_and_family) {
  if (face_name && *face_name) {
    for (const FaceRow& row : kFaces)
      if (strcasecmp(face_name, row.face) == 0) return row.family;
  }
  if ((pitch_and_family & 0x03) == FIXED_PITCH || (pitch_and_family & 0xf0) == FF_MODERN)
    return "Liberation Mono";
  if ((pitch_and_family & 0xf0) == FF_ROMAN) return "Liberation Serif";
  return "Liberation Sans";
}

}  // namespace plat::gdi
