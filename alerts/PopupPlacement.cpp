#include "alerts/PopupPlacement.h"

#include <cstdint>

#include "CWnd.h"
#include "alerts/PopupHandover.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"

POINT PopupOrigin(const PopupPlaceInput& in) {
  const int16_t cx = static_cast<int16_t>(in.size_box_w);
  const int16_t cy = static_cast<int16_t>(in.caption_h);
  const int16_t n = static_cast<int16_t>(in.pop_count);
  const int16_t s = static_cast<int16_t>(in.slot);
  const bool staggered = in.stagger != 0;
  int16_t left = static_cast<int16_t>(cx - 1);
  int16_t top = static_cast<int16_t>(cy - 1);
  // The right and bottom margins are twice the left and top ones; a
  // staggered staircase there is moved back by all its steps so that the
  // last slot stands at the corner.
  if (in.locn == 1 || in.locn == 3) {
    left = static_cast<int16_t>(in.screen_w - 2 * (cx - 1) - in.popup_w);
    if (staggered) left = static_cast<int16_t>(left - n * (cx + 1));
  }
  if (in.locn == 2 || in.locn == 3) {
    top = static_cast<int16_t>(in.screen_h - 2 * (cy - 1) - in.popup_h);
    if (staggered) top = static_cast<int16_t>(top - n * (cy + 1));
  }
  if (staggered) {
    left = static_cast<int16_t>(left + s * (cx + 1));
    top = static_cast<int16_t>(top + s * (cy + 1));
  }
  return POINT{left, top};
}

void PlacePopup(CWnd* popup) {
  RECT r{};
  popup->GetWindowRect(&r);
  PopupPlaceInput in{nScreenWidth,         nScreenHeight,        nCaptionHeight,        nSizeBoxWidth,
                     r.right - r.left,     r.bottom - r.top,     AppSettings.PopCount,  nPopSlot,
                     AppSettings.PopLocn,  AppSettings.PopStagger};
  POINT p = PopupOrigin(in);
  popup->MoveWindow(p.x, p.y, r.right - r.left, r.bottom - r.top, FALSE);
}
