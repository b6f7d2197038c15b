// The painter of the window core's own parts (frames, captions, menus, the
// desktop icons): plain colour fills and outlines, the few antialiased
// shapes of menu marks, the system-font text of captions and menus, and
// images such as icons. Everything draws through a DC, in the DC's logical
// coordinates and inside its clip; none of it uses the DC's pen, brush,
// font, colours or raster op, which stay as they were.
//
// The text here is not DrawText's: it comes from the same private fonts
// (font_setup.h) in their smooth look, grey antialiasing and slight hinting,
// wraps at word or character boundaries and underlines the mnemonic
// itself, as the window core has always shown captions, menus and icon
// titles.
#pragma once

#include <cstdint>
#include <string>

#include "win/windef.h"

namespace plat::gdi {

// The font of captions, menus and icon titles (and of dialogs that name
// none), as a Pango font description.
const char* UiFontDescription();

// Fills r with a plain colour.
void PaintFill(HDC dc, const RECT& r, COLORREF color);
// A one-pixel outline just inside r.
void PaintFrame(HDC dc, const RECT& r, COLORREF color);
// A raised ring of one pixel just inside r: top_left on the top row and
// left column, bottom_right on the bottom row and right column, which own
// the two far corners. Returns the rectangle inside it. Unlike look3d's
// edges the colours are the caller's, for parts (menus) whose edge colours
// are not those of buttons.
RECT PaintBevel(HDC dc, const RECT& r, COLORREF top_left, COLORREF bottom_right);
// An antialiased line through count points, width pixels wide, its ends
// cut square at the points.
void PaintPolyline(HDC dc, const POINT* points, int count, int width, COLORREF color);
// An antialiased filled polygon through count points.
void PaintPolygon(HDC dc, const POINT* points, int count, COLORREF color);

// Ways of the window core's text, combined with |.
enum UiTextStyle : unsigned {
  kUiTextCentre = 1,    // centred across r (a wrapped text centres each line)
  kUiTextBold = 2,      // the bold system font, for captions
  kUiTextWrap = 4,      // wrapped to r's width from r's top; else one line centred vertically
  kUiTextMnemonic = 8,  // '&' underlines the next character, "&&" is one '&'
};
// Draws text (UTF-8) inside r, clipped to r, in color.
void PaintUiText(HDC dc, const std::string& text, const RECT& r, COLORREF color, unsigned style);
// The width of text on one line (kUiTextBold and kUiTextMnemonic count).
int UiTextWidth(const std::string& text, unsigned style);
// The height of text wrapped to width; an empty text is one line high.
int UiTextHeight(const std::string& text, int width, unsigned style);

// Paints an image of premultiplied ARGB pixels (row-major, width * height)
// with its top-left at (x, y), scaled to dest_width x dest_height. False
// for an unknown DC or an empty image.
bool PaintImage(HDC dc, const uint32_t* pixels, int width, int height, int x, int y, int dest_width,
                int dest_height);

// The system's own icons, drawn into 32 x 32 premultiplied ARGB pixels
// (cleared first): which is 0 application, 1 hand, 2 question,
// 3 exclamation, 4 asterisk.
constexpr int kSystemIconSize = 32;
void RenderSystemIcon(int which, uint32_t* pixels);

}  // namespace plat::gdi
