// Reading and clicking a dialog's items as a user sees them, for tests
// that drive real dialogs of the window core in process.
#pragma once

#include <string>

#include "win/windows.h"

namespace pb::test {

// The item's text; id 0 is the dialog's own caption.
inline std::string DlgText(HWND dlg, int id) {
  char buf[2048] = "";
  if (id == 0)
    GetWindowText(dlg, buf, sizeof buf);
  else
    GetDlgItemText(dlg, id, buf, sizeof buf);
  return buf;
}

// The item exists and shows.
inline bool DlgItemShown(HWND dlg, int id) {
  HWND h = GetDlgItem(dlg, id);
  return h && IsWindowVisible(h);
}

// Posts the button's click as the button itself sends it; the caller
// pumps the queue.
inline void PostClick(HWND dlg, int id) {
  PostMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
}

}  // namespace pb::test
