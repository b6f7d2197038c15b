// The one font configuration every drawing uses: a private fontconfig
// setup that knows only the Liberation fonts and none of the user's rules,
// with fixed hinting, no antialiasing and 96 dpi, so that the same drawing
// gives the same pixels in every run, on every machine with those fonts.
#pragma once

#include <pango/pango.h>

#include <string>

namespace plat::gdi {

// Pango context for measuring and drawing, made at first use.
PangoContext* FontContext();

// The family that stands in for a face name of the original platform
// ("MS Sans Serif" -> "Liberation Sans"); pitch_and_family decides for
// names we do not know.
std::string FamilyForFace(const char* face_name, int pitch_and_family);

}  // namespace plat::gdi
