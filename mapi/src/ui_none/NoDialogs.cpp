// Stands in while the platform's dialog manager is not part of the build:
// a logon that needs the dialog fails like a refused one, and a send with
// a dialog is not supported.
#include "mapi.h"
#include "ui/Dialogs.h"

namespace pbmapi {

bool dialogs_available() { return false; }

uint32_t run_logon_dialog(HWND, const LogonFields&,
                          const std::function<uint32_t(const LogonFields&)>&) {
  return MAPI_E_LOGIN_FAILURE;
}

bool show_sign_in_notice(HWND, const std::string&) { return false; }

std::string run_profiles_dialog(HWND) { return ""; }

uint32_t run_compose_dialog(HWND, const ComposeFields&,
                            const std::function<uint32_t(const ComposeFields&)>&) {
  return MAPI_E_NOT_SUPPORTED;
}

}  // namespace pbmapi
