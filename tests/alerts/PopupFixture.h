// The pop-up tests' desktop: a fresh headless desktop on the virtual clock,
// an application object, a main window, the settings at their defaults,
// the screen metrics as main-window creation takes them, and the fake
// store behind MapiFns (with a delete). Pop-ups are opened by the real
// check cycle. Every test ends with no pop-up left and every envelope
// freed exactly once.
#pragma once

#include <string>

#include "AfxGlobals.h"
#include "CWinApp.h"
#include "FakeStore.h"
#include "alerts/CPopupDlg.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "headless_control.h"
#include "headless_fixture.h"
#include "mail/CheckCycle.h"
#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "mail/MsgTable.h"
#include "user/core/user_internal.h"

class PopupFixture : public pb::test::HeadlessFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One full scan of the store, then the queue.
  static void Scan();
  // Dispatches what is queued, with the dialog keys of modeless dialogs.
  static void Pump();
  // The pop-up window of record i, or null.
  static HWND Popup(int i);
  static std::string Text(HWND dlg, int id);
  static bool Shown(HWND dlg, int id);
  static void Click(HWND dlg, int id);
  static plat::drv::WinId Id(HWND hwnd) { return plat::user::IdFromWindow(hwnd); }
  static int Beeps();
  static bool IsTopmost(HWND hwnd) { return (GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

  static inline std::vector<std::string> deleted_;  // ids MAPIDeleteMail was given
};
