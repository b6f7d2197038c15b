// The one font configuration every drawing uses: a private fontconfig
// setup that draws from the Liberation fonts and follows none of the
// machine's or the user's rules, at 96 dpi, in two looks (crisp for DC
// text, smooth for the window core's own text), so that the same drawing
// gives the same pixels in every run, on every machine with those fonts.
// Pango's default font map, which would load the machine's whole font
// configuration, is never used.
//
// A character no Liberation font has (CJK, Thai, emoji, many symbols) is
// drawn from the machine's installed fonts (its system font folders, never
// a user's own), which are added the first time a text needs one; until
// then they cost nothing. They never stand in for a character a Liberation
// font has.
#pragma once

#include <pango/pango.h>

#include <string>
#include <string_view>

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

// Called with every text before Pango lays it out: adds the machine's
// fonts to the font map if the text (UTF-8) has a character that no
// Liberation font has. Cheap for every other text.
void EnsureGlyphs(std::string_view text);

// Whether the machine's fonts have been added.
bool MachineFontsAdded();

// The family that stands in for a face name of the original platform
// ("MS Sans Serif" -> "Liberation Sans"); pitch_and_family decides for
// names we do not know.
std::string FamilyForFace(const char* face_name, int pitch_and_family);

}  // namespace plat::gdi
