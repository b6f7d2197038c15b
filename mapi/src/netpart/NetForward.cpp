// MAPI.DLL's side of the network parts: each call loads libpbmapi_net.so
// the first time and goes through its table.
#include <dlfcn.h>

#include <mutex>
#include <string>

#include "HtmlText.h"
#include "mapi.h"
#include "netpart/NetParts.h"

namespace pbmapi {
namespace {

// The module beside this MAPI.DLL's file, else wherever the DLL's run path
// finds it (the tests' copies of the DLL in folders of their own). The
// file beside comes first: a dlopen made through an interposed dlopen (a
// sanitizer's) does not search the DLL's run path.
void* open_module() {
  Dl_info self{};
  if (::dladdr(reinterpret_cast<void*>(&open_module), &self) && self.dli_fname) {
    std::string path = self.dli_fname;
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
      path = path.substr(0, slash + 1) + PBMAPI_NET_MODULE;
      if (void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return lib;
    }
  }
  return ::dlopen(PBMAPI_NET_MODULE, RTLD_NOW | RTLD_LOCAL);
}

const NetParts* parts() {
  static const NetParts* loaded = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    // Never closed: see NetParts.h.
    void* lib = open_module();
    if (!lib) return;
    auto entry = reinterpret_cast<const NetParts* (*)()>(::dlsym(lib, "pbmapi_net_parts"));
    if (entry) loaded = entry();
  });
  return loaded;
}

}  // namespace

uint32_t open_imap_store(ImapStore::Options options, bool walk_once, std::unique_ptr<Store>* out) {
  const NetParts* p = parts();
  if (!p) return MAPI_E_FAILURE;  // no store can be opened; nothing is handed back
  return p->open_imap_store(std::move(options), walk_once, out);
}

uint32_t smtp_send(const SmtpJob& job) {
  const NetParts* p = parts();
  return p ? p->smtp_send(job) : MAPI_E_FAILURE;
}

TestOutcome test_connection(const ProfileForm& form, const std::string& password, int timeout_ms) {
  const NetParts* p = parts();
  if (!p) return {false, "MAPI.DLL could not load " PBMAPI_NET_MODULE ", which it needs to reach a server."};
  return p->test_connection(form, password, timeout_ms);
}

std::string html_to_text(const std::string& html) {
  // Without the module the text stays as the message has it: markup to
  // read rather than nothing.
  const NetParts* p = parts();
  return p ? p->html_to_text(html) : html;
}

}  // namespace pbmapi
