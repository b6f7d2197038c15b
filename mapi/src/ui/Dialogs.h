// The provider's own windows: the logon dialog (profile and password) and
// the compose window (To, Cc, Bcc, Subject, the text, Send and Cancel).
// Both are modal dialogs of our platform, owned by the caller's window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "win/windef.h"

namespace pbmapi {

bool dialogs_available();

struct LogonFields {
  std::string profile;
  std::string password;
};

// Shows the logon dialog until `attempt` accepts what the user typed
// (SUCCESS_SUCCESS) or the user cancels (MAPI_E_USER_ABORT). A refused
// attempt says so and lets the user try again.
uint32_t run_logon_dialog(HWND owner, const LogonFields& initial,
                          const std::function<uint32_t(const LogonFields&)>& attempt);

// Tells the user something at sign-in (a message box over owner); false
// when it could not be shown.
bool show_sign_in_notice(HWND owner, const std::string& text);

// The account editor over owner: the profiles of the profiles file, each
// made, edited, deleted or tested. The name of the profile last made or
// edited, or empty.
std::string run_profiles_dialog(HWND owner);

struct ComposeFields {
  std::string to, cc, bcc;  // address lists as typed: "Name <addr>, addr"
  std::string subject;
  std::string body;
};

// Shows the compose window until `send` delivers (SUCCESS_SUCCESS) or the
// user cancels (MAPI_USER_ABORT). A failed send says why and keeps the
// window and everything typed in it.
uint32_t run_compose_dialog(HWND owner, const ComposeFields& initial,
                            const std::function<uint32_t(const ComposeFields&)>& send);

}  // namespace pbmapi
