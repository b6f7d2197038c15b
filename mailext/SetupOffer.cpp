// The Setup dialog as the start-up check of the mail activation offers it.
#include "dialogs/CSetupDlg.h"
#include "mailext/MailActivation.h"

namespace {

int run_setup_dialog() {
  CSetupDlg dlg;
  return dlg.DoModal();
}

}  // namespace

int (*pfnRunSetupDialog)() = run_setup_dialog;
