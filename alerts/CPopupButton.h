// An action button of the new-mail pop-up. It cannot be pressed with the
// Space bar: Space is swallowed with a beep, so that typing into another
// program cannot act on a pop-up that has just taken the focus. Every
// other key is the button's own.
#pragma once

#include "CButton.h"

class CPopupButton : public CButton {
 public:
  CPopupButton() = default;

  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

  DECLARE_MESSAGE_MAP()
};
