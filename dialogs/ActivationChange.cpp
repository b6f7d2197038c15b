/*
 * Calls the change once and lets its result pick the message box, which the user must dismiss
 * before the dialog is ended or the caller goes on.
 */
#include "dialogs/ActivationChange.h"

#include "CString.h"
#include "app/AppGlobals.h"
#include "resources/resource.h"

bool ApplyActivationChange(CDialog& dlg, BOOL (*change)(), UINT done_text) {
  if (!change()) {
    CString text;
    text.LoadString(IDS_MAILINI_NOT_WRITTEN);
    ::MessageBox(dlg.m_hWnd, text, szAppTitle, MB_OK | MB_ICONWARNING);
    dlg.EndDialog(IDCANCEL);
    return false;
  }
  CString text, caption;
  text.LoadString(done_text);
  caption.LoadString(IDS_UNINSTALL_CAPTION);
  ::MessageBox(dlg.m_hWnd, text, caption, MB_ICONINFORMATION);
  return true;
}
