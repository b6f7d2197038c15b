#include "mail/MapiBinding.h"

#include <memory>

#include "app/AppGlobals.h"
#include "mail/CVersion.h"

MapiFunctions MapiFns = {};
HINSTANCE hMapiLib = 0;

namespace {

// The product major version of a measured file, -1 when it has no
// readable version resource.
int product_major(const CVersion& v) { return v.m_bValid ? v.m_nProductMajor : -1; }

template <typename T>
void resolve(T* slot, const char* name) {
  // Through void (*)(): the generic function pointer type, which the
  // compiler accepts as a go-between for any other.
  *slot = reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(hMapiLib, name)));
}

}  // namespace

int BindMapi() {
  MapiFns = MapiFunctions{};
  // Bare names: the version library looks for them where LoadLibrary would.
  auto mapi = std::make_unique<CVersion>("MAPI.DLL");
  auto mapi32 = std::make_unique<CVersion>("MAPI32.DLL");
  bool newer = product_major(*mapi) >= 4 || product_major(*mapi32) >= 4;
  AppEnv.bNewMapi = newer ? 1 : 0;
  AppEnv.bOldMapi = newer ? 0 : 1;

  SetErrorMode(SEM_NOOPENFILEERRORBOX);
  hMapiLib = LoadLibrary("MAPI.DLL");
  SetErrorMode(0);
  if (reinterpret_cast<uintptr_t>(hMapiLib) <= 32) {
    hMapiLib = 0;
    return 2;
  }
  // A name the library does not export leaves its entry null.
  resolve(&MapiFns.MAPILogon, "MAPILogon");
  resolve(&MapiFns.MAPILogoff, "MAPILogoff");
  resolve(&MapiFns.MAPISendMail, "MAPISendMail");
  resolve(&MapiFns.MAPISendDocuments, "MAPISendDocuments");
  resolve(&MapiFns.MAPIFindNext, "MAPIFindNext");
  resolve(&MapiFns.MAPIReadMail, "MAPIReadMail");
  resolve(&MapiFns.MAPISaveMail, "MAPISaveMail");
  resolve(&MapiFns.MAPIDeleteMail, "MAPIDeleteMail");
  resolve(&MapiFns.MAPIFreeBuffer, "MAPIFreeBuffer");
  resolve(&MapiFns.MAPIAddress, "MAPIAddress");
  resolve(&MapiFns.MAPIDetails, "MAPIDetails");
  resolve(&MapiFns.MAPIResolveName, "MAPIResolveName");
  return 0;
}

void ReleaseMapi() {
  MapiFns = MapiFunctions{};
  if (hMapiLib != 0) {
    FreeLibrary(hMapiLib);
    hMapiLib = 0;
  }
}
