/*
 * Each pop-up lives on the heap: pfnNewPopupDlg makes it, and ClosePopup deletes it, so a pointer
 * to it must not be used after that call. The constructor copies the hand-over globals into
 * members, so a later hand-over cannot change an open pop-up.
 */
#include "FakePopup.h"

#include <new>

#include "FakeUser.h"
#include "mail/MsgTable.h"

namespace {

int g_live = 0;

CPopupDlg* new_popup(HWND parent) { return new (std::nothrow) CPopupDlg(parent); }

}  // namespace

CPopupDlg* (*pfnNewPopupDlg)(HWND parent) = new_popup;

HWND PopupWindow(const CPopupDlg* popup) {
  return popup && IsWindow(popup->Window()) ? popup->Window() : nullptr;
}

void ClosePopupOf(CPopupDlg* popup, const char* key) {
  if (PopupWindow(popup)) popup->ClosePopup(key);
}

CPopupDlg::CPopupDlg(HWND parent)
    : m_hWnd(fake::AddWindow("#32770", "You Have Mail", true, nullptr)),
      m_deletable(bPopDeletable),
      m_slot(nPopSlot) {
  (void)parent;
  CopyTextCut(m_key, sizeof m_key, szPopKey);
  CopyTextCut(m_from, sizeof m_from, szPopFrom);
  CopyTextCut(m_subject, sizeof m_subject, szPopSubject);
  CopyTextCut(m_to, sizeof m_to, szPopTo);
  ++g_live;
}

CPopupDlg::~CPopupDlg() { --g_live; }

int CPopupDlg::LiveCount() { return g_live; }

void CPopupDlg::GetMessageKey(char* buffer, int size) const { CopyTextCut(buffer, size, m_key); }

void CPopupDlg::ClosePopup(const char*) {
  // The record may have moved since the pop-up opened: find it again by key.
  int i = FindMsgRecord(m_key);
  if (i >= 0) {
    MsgRecord* rec = MsgRecordAt(i);
    // Comes before the window is removed: SetFocus runs the test's focus hook, which still finds
    // the pop-up's window and the record's pointer in place.
    if (rec->hwndPrevFocus && IsWindow(rec->hwndPrevFocus)) SetFocus(rec->hwndPrevFocus);
    rec->pPopup = nullptr;
  }
  fake::RemoveWindow(m_hWnd);
  // Must stay last, since the line above still reads a member.
  delete this;
}
