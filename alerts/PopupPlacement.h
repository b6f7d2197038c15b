// Where a new-mail pop-up stands: in one of the four screen corners
// (PopLocn), all on one spot or shifted diagonally by their stagger slot
// (PopStagger), for the screen metrics taken when the main window was
// created. The metrics are not refreshed when the display changes.
#pragma once

#include "win/windows.h"

class CWnd;

struct PopupPlaceInput {
  int screen_w, screen_h;  // nScreenWidth, nScreenHeight
  int caption_h;           // nCaptionHeight
  int size_box_w;          // nSizeBoxWidth
  int popup_w, popup_h;    // the pop-up's window size
  int pop_count;           // PopCount: the number of stagger slots
  int slot;                // the pop-up's stagger slot
  int locn;                // PopLocn: right side for 1 and 3, bottom for 2 and 3
  int stagger;             // PopStagger: 0 = stacked
};

// The top-left corner of the pop-up's window, in signed 16-bit arithmetic.
POINT PopupOrigin(const PopupPlaceInput& in);

// Moves the pop-up to its place for the slot of the hand-over (nPopSlot),
// keeping its size, without repainting.
void PlacePopup(CWnd* popup);
