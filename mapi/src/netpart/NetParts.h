// The provider's parts that speak to servers (IMAP, SMTP, TLS and the
// connection test) or read HTML, with the libraries they need (libetpan,
// GnuTLS, libxml2 and theirs), are built into a module of their own,
// libpbmapi_net.so, which MAPI.DLL loads the first time one of them is
// called: a session on a Maildir that sends through a local command
// never maps those libraries.
//
// Inside MAPI.DLL the four functions below (declared in their own
// headers) forward to the module; the tests of the internals link the
// parts themselves. The module has its own copy of what the parts use
// from the rest of the provider (the MIME reader, the link budget); all
// of the state those copies keep (the servers' retry delays) belongs to
// the parts. The module stays loaded until the process ends: its stores
// live in sessions, and their code must not go before them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ConnectionTest.h"
#include "net/SmtpClient.h"
#include "store/ImapStore.h"

namespace pbmapi {

struct NetParts {
  uint32_t (*open_imap_store)(ImapStore::Options options, bool walk_once, std::unique_ptr<Store>* out);
  uint32_t (*smtp_send)(const SmtpJob& job);
  TestOutcome (*test_connection)(const ProfileForm& form, const std::string& password, int timeout_ms);
  std::string (*html_to_text)(const std::string& html);
};

}  // namespace pbmapi

// The one name the module exports.
extern "C" const pbmapi::NetParts* pbmapi_net_parts();

// The module's file name, looked for beside MAPI.DLL, then through its run
// path.
#define PBMAPI_NET_MODULE "libpbmapi_net.so"
