/*
 * Stops Space from pressing the button by returning before CButton::OnKeyDown; other keys pass on.
 */
#include "alerts/CPopupButton.h"

BEGIN_MESSAGE_MAP(CPopupButton, CButton)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

void CPopupButton::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_SPACE) {
    MessageBeep(0);
    return;
  }
  CButton::OnKeyDown(nChar, nRepCnt, nFlags);
}
