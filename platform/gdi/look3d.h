// The classic grey 3-D look, in small pieces that the window frames and the
// controls draw with. Every helper takes its colours from GetSysColor, so a
// colour change repaints in the new scheme, and draws only inside the
// rectangle it is given (right and bottom exclusive, as everywhere).
//
// Edges of two pixels, from outside in:
//   raised: light and black, then white and shadow (top-left, bottom-right)
//   sunken: shadow and white, then black and light
#pragma once

#include "win/windef.h"

namespace plat::gdi {

enum class Edge {
  Raised,       // one pixel: white top-left, shadow bottom-right
  Sunken,       // one pixel: shadow top-left, white bottom-right
  RaisedOuter,  // two pixels, a button or a window frame
  SunkenOuter,  // two pixels, an edit or list field
  Etched,       // a groove: shadow line then white line, for group boxes
};

// Draws the edge inside r and returns the rectangle inside it.
RECT DrawEdge3d(HDC hdc, const RECT& r, Edge edge);

// Look bits of buttons and glyphs.
enum ButtonLook : unsigned {
  kLookPressed = 1,   // held down by the mouse or the space bar
  kLookDefault = 2,   // the dialog's default button: an extra black frame
  kLookFocused = 4,   // has the keyboard focus: the dotted focus frame
  kLookDisabled = 8,  // greyed
  kLookChecked = 16,  // check box or radio button ticked
};

// A push button's frame and face in r. Returns the rectangle for its text,
// already moved one pixel right and down when pressed. With kLookFocused the
// focus frame is drawn inside the face.
RECT DrawButtonFace(HDC hdc, const RECT& r, unsigned look);

// Check box and radio button glyphs: squares of this size, top-left at (x, y).
constexpr int kCheckGlyphSize = 13;
constexpr int kRadioGlyphSize = 12;
void DrawCheckGlyph(HDC hdc, int x, int y, unsigned look);
void DrawRadioGlyph(HDC hdc, int x, int y, unsigned look);

// A group box's etched frame in r, with the top line left open between
// gap_left and gap_right (where the caller draws the title). r.top is the
// middle of the title's line.
void DrawGroupFrame(HDC hdc, const RECT& r, int gap_left, int gap_right);

// The sunken frame of an edit or list field, two pixels; returns the inside.
RECT DrawFieldFrame(HDC hdc, const RECT& r);

enum class Arrow { Up, Down, Left, Right };

// A scroll-bar (or combo box) arrow button: a raised face with a black
// triangle (grey, embossed when disabled); pressed draws it flat.
void DrawArrowButton(HDC hdc, const RECT& r, Arrow arrow, unsigned look);
// The track of a scroll bar between its arrows: a fine grey-white pattern.
void DrawScrollTrack(HDC hdc, const RECT& r);
// A filled triangle pointing in the arrow's direction, centred in r, of the
// given colour; the shared piece of arrows and caption buttons.
void DrawArrowGlyph(HDC hdc, const RECT& r, Arrow arrow, COLORREF color);

enum class CaptionButton { Minimize, Maximize, Restore };

// The system-menu box at the left of a caption: a grey box with a white bar
// and its shadow, as the classic look has it.
void DrawSysMenuBox(HDC hdc, const RECT& r);
// Minimise, maximise and restore boxes: a raised face with one or two
// triangles.
void DrawCaptionButton(HDC hdc, const RECT& r, CaptionButton kind, unsigned look);

// Text the way disabled controls show it: white one pixel right and down,
// then the shadow colour on top, so that it looks engraved. Arguments as
// DrawText; the DC's text colour and background mode are left as found.
int DrawDisabledText(HDC hdc, const char* text, int count, RECT* r, UINT format);

}  // namespace plat::gdi
