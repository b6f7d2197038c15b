// The logon dialog of MAPILogon with MAPI_LOGON_UI.
#include <algorithm>

#include "kernel/module.h"
#include "mapi.h"
#include "ui/DialogText.h"
#include "ui/Dialogs.h"

namespace pbmapi {

namespace {

enum : int { kProfile = 101, kPassword = 102 };
const char kStateProp[] = "PbMapiLogon";

struct LogonState {
  LogonFields initial;
  const std::function<uint32_t(const LogonFields&)>* attempt;
};

plat::res::DialogTemplate logon_template() {
  plat::res::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
  t.cx = 200;
  t.cy = 62;
  t.caption = "Mail Sign In";
  t.font_name = "MS Sans Serif";
  t.point_size = 8;
  t.items.push_back(item(-1, WC_STATIC, "&Profile:", SS_LEFT, 6, 8, 44, 10));
  t.items.push_back(item(kProfile, WC_EDIT, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 52, 6,
                         86, 12));
  t.items.push_back(item(-1, WC_STATIC, "Pass&word:", SS_LEFT, 6, 26, 44, 10));
  t.items.push_back(item(kPassword, WC_EDIT, "",
                         WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 52, 24, 86, 12));
  t.items.push_back(item(IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 144, 6, 50, 14));
  t.items.push_back(item(IDCANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 144, 24, 50,
                         14));
  return t;
}

BOOL CALLBACK logon_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_INITDIALOG: {
      auto* st = reinterpret_cast<LogonState*>(lparam);
      SetProp(dlg, kStateProp, reinterpret_cast<HANDLE>(st));
      SetDlgItemText(dlg, kProfile, st->initial.profile.c_str());
      if (!st->initial.profile.empty()) {
        SetFocus(GetDlgItem(dlg, kPassword));
        return FALSE;  // the focus is set
      }
      return TRUE;
    }
    case WM_COMMAND: {
      auto* st = reinterpret_cast<LogonState*>(GetProp(dlg, kStateProp));
      int id = LOWORD(wparam);
      if (id == IDOK && st != nullptr) {
        LogonFields f{dialog_text(dlg, kProfile), dialog_text(dlg, kPassword)};
        uint32_t rc = (*st->attempt)(f);
        // The typed password is not kept anywhere once tried.
        std::fill(f.password.begin(), f.password.end(), '\0');
        if (rc == SUCCESS_SUCCESS) {
          SetDlgItemText(dlg, kPassword, "");
          EndDialog(dlg, IDOK);
        } else {
          MessageBox(dlg,
                     rc == MAPI_E_NETWORK_FAILURE
                         ? "The mail server could not be reached."
                         : "The profile or the password was not accepted.",
                     "Mail Sign In", MB_OK | MB_ICONEXCLAMATION);
          SetDlgItemText(dlg, kPassword, "");
        }
        return TRUE;
      }
      if (id == IDCANCEL) {
        SetDlgItemText(dlg, kPassword, "");
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      break;
    }
    case WM_DESTROY:
      RemoveProp(dlg, kStateProp);
      break;
  }
  return FALSE;
}

}  // namespace

uint32_t run_logon_dialog(HWND owner, const LogonFields& initial,
                          const std::function<uint32_t(const LogonFields&)>& attempt) {
  LogonState st{initial, &attempt};
  plat::res::DialogTemplate t = logon_template();
  HINSTANCE self = plat::kernel::ModuleFromAddress(reinterpret_cast<const void*>(&logon_proc));
  int r = DialogBoxIndirectParam(self, &t, owner, logon_proc, reinterpret_cast<LPARAM>(&st));
  if (r == IDOK) return SUCCESS_SUCCESS;
  return r == IDCANCEL ? MAPI_E_USER_ABORT : MAPI_E_LOGIN_FAILURE;
}

}  // namespace pbmapi
