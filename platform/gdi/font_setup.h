// The one font configuration every drawing uses: a private fontconfig
// setup that knows only the Liberation fonts and none of the user's rules,
// at 96 dpi, in two looks (crisp for DC text, smooth for the window core's
// own text), so that the same drawing gives the same pixels in every run,
// on every machine with those fonts. Pango's default font map, which would
// load the machine's whole font configuration, is never used.
#pragma once

#include <pango/pango.h>

#include <string>

namespace plat::gdi {

// How glyphs are drawn. Both looks use the same fonts.
enum class TextLook {
  Crisp,   // no antialiasing, full hinting: text drawn through a DC
  Smooth,  // grey antialiasing, slight hinting: the window core's captions,
           // menus and icon titles
};

// Pango context for measuring and drawing in a look, made at first use;
// every context comes from one font map over the private configuration.
PangoContext* FontContext(TextLook look = TextLook::Crisp);

// The family that stands in for a face name of the original platform
// ("MS Sans Serif" -> "Liberation Sans"); pitch_and_family decides for
// names we do not know.
std::string FamilyForFace(const char* face_name, int pitch_and_family);

}  // namespace plat::gdi
