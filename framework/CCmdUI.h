// CCmdUI: one menu item's state while its update handler runs
// (ON_UPDATE_COMMAND_UI rows). The frame makes one per item before a menu
// opens; an item whose command nobody handles is greyed.
#pragma once

#include "win/windows.h"

class CMenu;
class CCmdTarget;

class CCmdUI {
 public:
  UINT m_nID = 0;         // the item's command id
  UINT m_nIndex = 0;      // its position in the menu
  CMenu* m_pMenu = nullptr;
  UINT m_nIndexMax = 0;   // the number of items in the menu
  BOOL m_bEnableChanged = FALSE;  // a handler called Enable
  BOOL m_bContinueRouting = FALSE;

  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);  // 0 clear, 1 checked
  virtual void SetRadio(BOOL bOn = TRUE) { SetCheck(bOn ? 1 : 0); }
  virtual void SetText(LPCSTR lpszText);
  void ContinueRouting() { m_bContinueRouting = TRUE; }

  // Asks pTarget's command route for the state; without any update
  // handler, bDisableIfNoHandler greys an item with no command handler.
  void DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);
};
