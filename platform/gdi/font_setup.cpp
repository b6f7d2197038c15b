#include "gdi/font_setup.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <strings.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "win/wingdi.h"

namespace plat::gdi {
namespace {

// Added as application fonts: the fonts every text is drawn from first.
constexpr const char* kFontDir = "/usr/share/fonts/truetype/liberation2";

// The fonts come from the system's fonts-liberation2 package. Only they and
// the rules below are loaded, so a user's extra fonts or fonts.conf rules
// never change what we draw; FONTCONFIG_FILE is not read because we never
// load the default configuration.
//
// Both looks share this configuration. A crisp context asks for no
// antialiasing, which Cairo writes into the pattern, and the font edits
// below apply only to such patterns; a smooth context's patterns keep what
// its font options asked for (grey antialiasing, slight hinting).
//
// Every pattern ends with the three Liberation families, so that when the
// machine's fonts are added as stand-ins (below) the Liberation fonts still
// come before all of them in every sorted list: a character some Liberation
// font has is always drawn from that font, as it was before they came. Other
// copies of the Liberation families (fonts-liberation's older ones, a copy
// under /usr/local) are never taken, since their glyphs differ from ours.
constexpr const char* kFontConfig = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <selectfont>
    <acceptfont><glob>/usr/share/fonts/truetype/liberation2/*</glob></acceptfont>
    <rejectfont>
      <glob>*/LiberationSans-*</glob>
      <glob>*/LiberationSerif-*</glob>
      <glob>*/LiberationMono-*</glob>
    </rejectfont>
  </selectfont>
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
    <edit name="family" mode="append_last"><string>Liberation Serif</string></edit>
    <edit name="family" mode="append_last"><string>Liberation Mono</string></edit>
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

// The machine's installed fonts, added to the configuration above the first
// time a text needs a character that no Liberation font has (CJK, Thai,
// emoji, many symbols), so that it shows that glyph instead of a box. Only
// these folders: a user's own font folders and the machine's conf.d rules
// stay out. Fontconfig reads their caches (the machine's, or ours from an
// earlier run); only a folder without a current cache is scanned.
constexpr const char* kMachineFontConfig = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
</fontconfig>
)";

enum class FontSet { LiberationOnly, WithMachineFonts };

// A new configuration of the rules above over the Liberation fonts and, if
// asked, the machine's fonts. The Liberation-only one is used even when it
// failed (text then shows nothing, told on stderr, but drawing goes on);
// a failed one with the machine's fonts is null.
FcConfig* MakeConfig(FontSet set) {
  FcConfig* config = FcConfigCreate();
  bool loaded = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontConfig), FcTrue);
  if (set == FontSet::WithMachineFonts) {
    loaded = loaded &&
             FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kMachineFontConfig), FcTrue) &&
             FcConfigBuildFonts(config);
  }
  loaded = loaded && FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(kFontDir));
  if (loaded) return config;
  if (set == FontSet::WithMachineFonts) {
    std::fprintf(stderr, "postbell: the machine's fonts could not be added; some characters show as boxes\n");
    FcConfigDestroy(config);
    return nullptr;
  }
  std::fprintf(stderr, "postbell: the private font configuration did not load\n");
  return config;
}

// Every character some Liberation font has, to tell whether a text needs
// the machine's fonts. Made with the font map.
FcCharSet* g_liberation_chars = nullptr;
// Set once the machine's fonts are in the font map, and once that was tried.
std::atomic<bool> g_machine_fonts{false};
std::atomic<bool> g_machine_fonts_tried{false};

// The one font map both looks draw from: the private configuration above,
// at 96 dpi. Made at first use and kept for the process.
PangoFontMap* FontMap() {
  static std::once_flag once;
  static PangoFontMap* map = nullptr;
  std::call_once(once, [] {
    FcConfig* config = MakeConfig(FontSet::LiberationOnly);
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication);
    if (!fonts || fonts->nfont == 0)
      std::fprintf(stderr, "postbell: no Liberation fonts found; text will not show\n");
    g_liberation_chars = FcCharSetCreate();
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
      FcCharSet* chars = nullptr;
      if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &chars) == FcResultMatch)
        FcCharSetMerge(g_liberation_chars, chars, nullptr);
    }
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

// Puts the machine's fonts into the font map, once; tried once, so that a
// failure costs nothing more later (the Liberation-only configuration then
// stays). A new configuration takes the old one's place rather than the old
// one growing: Pango's matching threads hold the configuration they started
// with, so none of them reads one while it changes. Pango then lays every
// layout out anew; what the Liberation fonts have still comes from them.
void AddMachineFonts() {
  static std::once_flag once;
  std::call_once(once, [] {
    PangoFontMap* map = FontMap();
    if (FcConfig* config = MakeConfig(FontSet::WithMachineFonts)) {
      if (!FcConfigSetCurrent(config))
        std::fprintf(stderr, "postbell: the private font configuration could not be made current\n");
      pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
      FcConfigDestroy(config);  // the font map and the current pointer keep theirs
      g_machine_fonts.store(true, std::memory_order_release);
    }
    g_machine_fonts_tried.store(true, std::memory_order_release);
  });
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

void EnsureGlyphs(std::string_view text) {
  if (g_machine_fonts_tried.load(std::memory_order_acquire)) return;
  // Most texts are plain ASCII, which every Liberation font has.
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  if (i == text.size()) return;
  FontMap();  // makes g_liberation_chars
  const char* p = text.data() + i;
  const char* end = text.data() + text.size();
  while (p < end) {
    gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == gunichar(-1) || c == gunichar(-2)) {
      ++p;  // not UTF-8: Pango shows the byte as a box of its own
      continue;
    }
    if (c >= 0x80 && !FcCharSetHasChar(g_liberation_chars, c)) {
      AddMachineFonts();
      return;
    }
    p = g_utf8_next_char(p);
  }
}

bool MachineFontsAdded() { return g_machine_fonts.load(std::memory_order_acquire); }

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
