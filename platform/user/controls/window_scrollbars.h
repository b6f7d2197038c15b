// The scroll bars of windows with WS_HSCROLL / WS_VSCROLL, for the window
// manager's non-client code. The ranges and positions are kept here (set
// by SetScrollRange / SetScrollPos); the non-client code leaves room for
// each bar (SM_CXVSCROLL wide, SM_CYHSCROLL high, at the right and bottom
// of the client area) and calls these to draw and work it.
#pragma once

#include "win/winuser.h"

namespace plat::user {

// Draws bar SB_HORZ or SB_VERT of `hwnd` filling `rc` of `dc` (any DC
// whose coordinates `rc` is given in, typically the window DC).
void PaintWindowScrollBar(HWND hwnd, int bar, HDC dc, const RECT& rc);

// A left-button press at `pt` on that bar (same coordinates as `rc`, both
// relative to the window's top-left corner): sends the window WM_VSCROLL /
// WM_HSCROLL the way a scroll-bar control would (arrows: line, trough:
// page, repeated while held; thumb: SB_THUMBTRACK while dragged, then
// SB_THUMBPOSITION), then SB_ENDSCROLL, in a loop of its own with the mouse
// captured. Returns when the button is released.
void TrackWindowScrollBar(HWND hwnd, int bar, const RECT& rc, POINT pt);

// Forgets the bars of a window being destroyed.
void ForgetWindowScrollBars(HWND hwnd);

}  // namespace plat::user
