// Modal dialogs: a nested message loop that runs until EndDialog, with the
// owner disabled meanwhile. The loop takes every message of the thread, so
// timers and the other windows keep working under the dialog.
#include "user/core/message_loop.h"
#include "user/dialog/dialog_state.h"

using plat::user::dlg::ModalFrame;

int DialogBoxIndirectParam(HINSTANCE instance, const plat::res::DialogTemplate* t, HWND parent,
                           DLGPROC proc, LPARAM param) {
  ModalFrame frame;
  HWND dlg = plat::user::dlg::create_dialog(instance, t, parent, proc, param, &frame);
  if (!dlg) return frame.ended ? frame.result : -1;
  HWND owner = GetWindow(dlg, GW_OWNER);
  if (!owner && parent) owner = plat::user::dlg::top_level_of(parent);
  frame.owner = owner;
  if (owner && IsWindowEnabled(owner) && !frame.ended) {
    EnableWindow(owner, FALSE);
    frame.owner_disabled = true;
  }
  if (!frame.ended) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
  }
  // WM_QUIT ends the dialog and is posted again for the outer loop once
  // the dialog is gone.
  plat::user::MessageLoop loop(dlg);
  loop.Run([&] { return frame.ended; }, [dlg](MSG& m) { return IsDialogMessage(dlg, &m) != FALSE; });
  // The owner is enabled before the dialog goes, so that the activation
  // returns to it rather than to some other window.
  if (frame.owner_disabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  frame.owner_disabled = false;
  if (IsWindow(dlg)) {
    if (plat::user::dlg::DialogState* s = plat::user::dlg::dialog_state(dlg)) s->modal = nullptr;
    if (owner && IsWindow(owner) && GetActiveWindow() == dlg) SetActiveWindow(owner);
    DestroyWindow(dlg);
  }
  return frame.result;
}

BOOL EndDialog(HWND dlg, int result) {
  plat::user::dlg::DialogState* s = plat::user::dlg::dialog_state(dlg);
  if (!s) return FALSE;
  if (s->modal) {
    s->modal->ended = true;
    s->modal->result = result;
    if (s->modal->owner_disabled && IsWindow(s->modal->owner)) {
      EnableWindow(s->modal->owner, TRUE);
      s->modal->owner_disabled = false;
    }
  }
  ShowWindow(dlg, SW_HIDE);
  return TRUE;
}
