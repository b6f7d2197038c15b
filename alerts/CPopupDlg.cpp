#include "alerts/CPopupDlg.h"

#include <new>

#include "app/AppGlobals.h"
#include "mail/MsgTable.h"

char szPopKey[kPopTextSize] = "";
char szPopFrom[kPopTextSize] = "";
char szPopSubject[kPopTextSize] = "";
char szPopTo[kPopTextSize] = "";
uint16_t wPopMsgFlags = 0;
uint16_t nPopAttachments = 0;
int16_t bPopDeletable = 0;
int16_t nPopSlot = 0;
HWND hwndPopPrevFocus = nullptr;
int16_t nNextPopSlot = 1;

namespace {

int g_live = 0;

CPopupDlg* new_popup(HWND parent) { return new (std::nothrow) CPopupDlg(parent); }

}  // namespace

CPopupDlg* (*pfnNewPopupDlg)(HWND parent) = new_popup;

CPopupDlg::CPopupDlg(HWND parent)
    : m_parent(parent),
      m_flags(wPopMsgFlags),
      m_attachments(nPopAttachments),
      m_deletable(bPopDeletable),
      m_slot(nPopSlot) {
  SetMessageKey(szPopKey);
  CopyTextCut(m_from, sizeof m_from, szPopFrom);
  CopyTextCut(m_subject, sizeof m_subject, szPopSubject);
  CopyTextCut(m_to, sizeof m_to, szPopTo);
  ++g_live;
}

CPopupDlg::~CPopupDlg() { --g_live; }

int CPopupDlg::LiveCount() { return g_live; }

void CPopupDlg::SetMessageKey(const char* text) { CopyTextCut(m_key, sizeof m_key, text); }

void CPopupDlg::GetMessageKey(char* buffer, int size) const { CopyTextCut(buffer, size, m_key); }

bool CPopupDlg::WindowExists() const { return m_hWnd == nullptr || IsWindow(m_hWnd); }

void CPopupDlg::ClosePopup(const char*) {
  OnDestroy();
  delete this;  // what the window's final destruction does
}

void CPopupDlg::OnDestroy() {
  // The record may have moved since the pop-up opened: find it again by key.
  char key[kPopKeyReadSize];
  GetMessageKey(key, sizeof key);
  int i = FindMsgRecord(key);
  if (i < 0) return;
  MsgRecord* rec = MsgRecordAt(i);
  if (rec->hwndPrevFocus && IsWindow(rec->hwndPrevFocus)) SetFocus(rec->hwndPrevFocus);
  rec->pPopup = nullptr;
}

HWND DismissAllPopups(int except) {
  HWND result = nullptr;
  for (int i = 0; i < nMsgCount; ++i) {
    if (i == except) continue;
    MsgRecord* rec = MsgRecordAt(i);
    if (rec->bPopupOpen) {
      if (rec->pPopup && rec->pPopup->WindowExists()) {
        char key[kMsgKeySize];
        CopyTextCut(key, sizeof key, rec->szKey);
        rec->pPopup->ClosePopup(key);
        rec = MsgRecordAt(i);
      }
      rec->bPopupOpen = 0;
      rec->bSuppressed = 1;
      rec->nRemindTicks = 0;
      if (rec->hwndPrevFocus && IsWindow(rec->hwndPrevFocus) && !IsChild(hMainWnd, rec->hwndPrevFocus))
        result = rec->hwndPrevFocus;
    } else if (rec->nRemindTicks == 0) {
      rec->bSuppressed = 1;
    }
  }
  return result;
}
