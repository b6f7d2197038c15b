/*
 * Holds the pop-up hand-over values and closes open pop-ups while walking the message table.
 */
#include "alerts/PopupHandover.h"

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

HWND DismissAllPopups(int except) {
  HWND result = nullptr;
  for (int i = 0; i < nMsgCount; ++i) {
    if (i == except) continue;
    MsgRecord* rec = MsgRecordAt(i);
    if (rec->bPopupOpen) {
      if (PopupWindow(rec->pPopup)) {
        char key[kMsgKeySize];
        // The key is copied out first, because closing runs code that changes this record.
        CopyTextCut(key, sizeof key, rec->szKey);
        // Its destruction runs now: it may move the focus and clears the
        // record's reference to it.
        ClosePopupOf(rec->pPopup, key);
        // Fetched again, so the writes below do not rely on a pointer taken before the close.
        rec = MsgRecordAt(i);
      }
      rec->bPopupOpen = 0;
      rec->bSuppressed = 1;
      rec->nRemindTicks = 0;
      // A later match replaces an earlier one; children of the main window do not count.
      if (rec->hwndPrevFocus && IsWindow(rec->hwndPrevFocus) && !IsChild(hMainWnd, rec->hwndPrevFocus))
        result = rec->hwndPrevFocus;
    } else if (rec->nRemindTicks == 0) {
      // A record with no open pop-up but nRemindTicks at 3, say, stays unsuppressed.
      rec->bSuppressed = 1;
    }
  }
  return result;
}
