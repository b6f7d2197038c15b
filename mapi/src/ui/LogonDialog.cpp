// The logon dialog of MAPILogon with MAPI_LOGON_UI.
#include <algorithm>

#include "mapi.h"
#include "ui/DialogText.h"
#include "ui/Dialogs.h"
#include "ui/ModalDialog.h"

namespace pbmapi {

namespace {

// Asks for a profile and a password and passes them to the caller's attempt function until it
// accepts them or the user cancels. run_logon_dialog keeps the initial fields and a pointer to
// attempt in a LogonState on its stack, and logon_proc reaches it through a window property. Each
// attempt runs while the dialog is open, so a refusal only shows a message and waits for new
// input. The Profiles button opens the account editor on top and takes over the name it returns.
enum : int { kProfile = 101, kPassword = 102, kProfiles = 103 };
const char kStateProp[] = "PbMapiLogon";

struct LogonState {
  LogonFields initial;
  // Borrowed from the caller of run_logon_dialog, and valid for as long as the modal run lasts.
  const std::function<uint32_t(const LogonFields&)>* attempt;
};

plat::res::DialogTemplate logon_template() {
  plat::res::DialogTemplate t = plat::res::modal_dialog_template("Mail Sign In", 0, 0, 200, 62);
  t.items.push_back(dialog_item(-1, WC_STATIC, "Pro&file:", SS_LEFT, 6, 8, 44, 10));
  t.items.push_back(
      dialog_item(kProfile, WC_EDIT, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 52, 6, 86, 12));
  t.items.push_back(dialog_item(-1, WC_STATIC, "Pass&word:", SS_LEFT, 6, 26, 44, 10));
  t.items.push_back(dialog_item(kPassword, WC_EDIT, "",
                                WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 52, 24, 86,
                                12));
  t.items.push_back(
      dialog_item(IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 144, 6, 50, 14));
  t.items.push_back(
      dialog_item(IDCANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 144, 24, 50, 14));
  t.items.push_back(dialog_item(kProfiles, WC_BUTTON, "&Profiles...",
                                BS_PUSHBUTTON | WS_TABSTOP, 144, 42, 50, 14));
  return t;
}

BOOL CALLBACK logon_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* st = modal_state<LogonState>(dlg, msg, lparam, kStateProp);
  switch (msg) {
    case WM_INITDIALOG: {
      SetDlgItemText(dlg, kProfile, st->initial.profile.c_str());
      // With a profile known, only the password is left to type. Returning TRUE here would let the
      // dialog manager move the focus back to the first field.
      if (!st->initial.profile.empty()) {
        SetFocus(GetDlgItem(dlg, kPassword));
        return FALSE;  // the focus is set
      }
      return TRUE;
    }
    case WM_COMMAND: {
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
          // The profile name stays, so after a refusal only the password has to be typed again.
          SetDlgItemText(dlg, kPassword, "");
        }
        return TRUE;
      }
      if (id == kProfiles) {
        // A profile made or edited there is the one to sign in with.
        std::string chosen = run_profiles_dialog(dlg);
        // An empty name means that nothing was made or edited there, and the profile already typed
        // is left alone.
        if (!chosen.empty()) {
          SetDlgItemText(dlg, kProfile, chosen.c_str());
          SetFocus(GetDlgItem(dlg, kPassword));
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
  }
  return FALSE;
}

}  // namespace

bool show_sign_in_notice(HWND owner, const std::string& text) {
  // MessageBox gives 0 when the box could not be made, otherwise the number of the button pressed.
  return MessageBox(owner, text.c_str(), "Mail Sign In", MB_OK | MB_ICONEXCLAMATION) != 0;
}

uint32_t run_logon_dialog(HWND owner, const LogonFields& initial,
                          const std::function<uint32_t(const LogonFields&)>& attempt) {
  LogonState st{initial, &attempt};
  plat::res::DialogTemplate t = logon_template();
  int r = run_modal(owner, t, logon_proc, &st);
  if (r == IDOK) return SUCCESS_SUCCESS;
  // Other results, such as the -1 of a dialog that could not be created, are reported as a failed
  // logon, so that the caller can tell them from Cancel.
  return r == IDCANCEL ? MAPI_E_USER_ABORT : MAPI_E_LOGIN_FAILURE;
}

}  // namespace pbmapi
