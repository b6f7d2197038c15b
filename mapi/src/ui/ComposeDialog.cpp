// The compose window of MAPISendMail with MAPI_DIALOG.
#include <cstring>

#include "LineEnds.h"
#include "mapi.h"
#include "ui/DialogText.h"
#include "ui/Dialogs.h"
#include "ui/ModalDialog.h"

namespace pbmapi {

namespace {

// Builds the Send Note window in memory, runs it modally and hands what was typed to the caller's
// send function. run_compose_dialog puts the initial fields and a pointer to send into a
// ComposeState on its stack, which compose_proc finds again through a window property. Send is
// called while the window is still open, so a failure leaves the typed text in place for another
// try; success or Cancel ends the dialog, and its result becomes a MAPI code.
enum : int { kTo = 101, kCc = 102, kBcc = 103, kSubject = 104, kBody = 105 };
const char kStateProp[] = "PbMapiCompose";

struct ComposeState {
  ComposeFields initial;
  // Points at the caller's function instead of copying it, which holds because run_compose_dialog
  // does not return before the dialog has ended.
  const std::function<uint32_t(const ComposeFields&)>* send;
};

plat::res::DialogTemplate compose_template() {
  plat::res::DialogTemplate t = plat::res::modal_dialog_template("Send Note", 0, 0, 320, 220);
  const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  const char* labels[] = {"&To:", "&Cc:", "&Bcc:", "&Subject:"};
  const int ids[] = {kTo, kCc, kBcc, kSubject};
  // Rows are 16 units apart: the last one, Subject with i = 3, has its edit from y = 54 to 66,
  // just above the body at 72. Each label comes right before its edit, so that the label's Alt key
  // leads there.
  for (int i = 0; i < 4; ++i) {
    t.items.push_back(dialog_item(-1, WC_STATIC, labels[i], SS_LEFT, 6, 8 + 16 * i, 40, 10));
    t.items.push_back(dialog_item(ids[i], WC_EDIT, "", edit, 48, 6 + 16 * i, 206, 12));
  }
  t.items.push_back(dialog_item(
      kBody, WC_EDIT, "",
      WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 6, 72,
      308, 142));
  t.items.push_back(
      dialog_item(IDOK, WC_BUTTON, "S&end", BS_DEFPUSHBUTTON | WS_TABSTOP, 262, 6, 52, 14));
  t.items.push_back(
      dialog_item(IDCANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 262, 24, 52, 14));
  return t;
}

const char* failure_text(uint32_t rc) {
  switch (rc) {
    case MAPI_E_INVALID_RECIPS:
    case MAPI_E_UNKNOWN_RECIPIENT:
      return "Please give every recipient an address.";
    case MAPI_E_NETWORK_FAILURE:
      return "The mail server could not be reached. The message was not sent.";
    case MAPI_E_LOGIN_FAILURE:
      return "The mail server refused the logon. The message was not sent.";
    default:
      return "The message could not be sent.";
  }
}

BOOL CALLBACK compose_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* st = modal_state<ComposeState>(dlg, msg, lparam, kStateProp);
  switch (msg) {
    case WM_INITDIALOG: {
      SetDlgItemText(dlg, kTo, st->initial.to.c_str());
      SetDlgItemText(dlg, kCc, st->initial.cc.c_str());
      SetDlgItemText(dlg, kBcc, st->initial.bcc.c_str());
      SetDlgItemText(dlg, kSubject, st->initial.subject.c_str());
      // Multi-line edits hold CR LF line ends.
      SetDlgItemText(dlg, kBody, to_crlf(st->initial.body).c_str());
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wparam);
      if (id == IDOK && st != nullptr) {
        ComposeFields f;
        f.to = dialog_text(dlg, kTo);
        f.cc = dialog_text(dlg, kCc);
        f.bcc = dialog_text(dlg, kBcc);
        f.subject = dialog_text(dlg, kSubject);
        // Undoes the conversion made when the window was filled, so that send gets LF line ends.
        f.body = to_lf(dialog_text(dlg, kBody));
        uint32_t rc = (*st->send)(f);
        if (rc == SUCCESS_SUCCESS)
          EndDialog(dlg, IDOK);
        else
          MessageBox(dlg, failure_text(rc), "Send Note", MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

}  // namespace

bool dialogs_available() { return true; }

uint32_t run_compose_dialog(HWND owner, const ComposeFields& initial,
                            const std::function<uint32_t(const ComposeFields&)>& send) {
  ComposeState st{initial, &send};
  plat::res::DialogTemplate t = compose_template();
  int r = run_modal(owner, t, compose_proc, &st);
  if (r == IDOK) return SUCCESS_SUCCESS;
  // A result that is neither button, such as the -1 of a dialog that could not be created, counts
  // as a failure and not as the user's choice.
  return r == IDCANCEL ? MAPI_USER_ABORT : MAPI_E_FAILURE;
}

}  // namespace pbmapi
