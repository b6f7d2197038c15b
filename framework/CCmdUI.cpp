/*
 * Sends an update request along the command route and, if nothing called Enable, can probe for a
 * command handler and enable or grey the item by the answer. The setters address the menu item by
 * position.
 */
#include "CCmdUI.h"

#include "CCmdTarget.h"
#include "CMenu.h"

void CCmdUI::Enable(BOOL bOn) {
  if (m_pMenu) {
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  }
  // Set even without a menu, so DoUpdate still sees that a handler decided.
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
  if (m_pMenu) m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(LPCSTR lpszText) {
  if (!m_pMenu || !lpszText) return;
  // ModifyMenu replaces the item's flags, so its grey and check bits are read first and passed
  // back.
  UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
  m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
}

void CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler) {
  if (!pTarget) return;
  m_bEnableChanged = FALSE;
  m_bContinueRouting = FALSE;
  pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
  if (bDisableIfNoHandler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info{nullptr};
    BOOL has_handler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
    Enable(has_handler);
  }
}
