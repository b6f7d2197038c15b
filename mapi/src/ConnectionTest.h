// The account editor's Test: connects with a profile form's settings and
// says in plain words what happened, step by step: the server's name not
// resolved, the connection refused or not answered, the certificate not
// trusted (with its SHA-256 fingerprint, so that the user can compare it
// with what the provider publishes), the sign-in refused, or success.
//
// The IMAP store is tried as a session would use it (connect, TLS, log
// in, select the folder). The SMTP server is reached and its certificate
// checked (no mail is sent and no login tried).
#pragma once

#include <string>

#include "ProfileFile.h"

namespace pbmapi {

struct TestOutcome {
  bool ok = false;
  std::string text;  // one or more sentences for the user
};

// password: the one typed for the test, or empty (then the form's
// password command gives it). Waits at most timeout_ms per step.
TestOutcome test_connection(const ProfileForm& form, const std::string& password,
                            int timeout_ms = 5000);

}  // namespace pbmapi
