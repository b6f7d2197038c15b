// The binding to Simple MAPI: MAPI.DLL is loaded by name at start-up and
// its twelve entry points resolved into MapiFns; every Simple MAPI call of
// the program goes through that table. A null entry (library missing, or
// a name it does not export) counts as a failed call: call through
// MapiCall, which gives MAPI_E_FAILURE for a null entry instead of
// calling it.
#pragma once

#include <cstdint>

#include "mapi/include/mapi.h"
#include "win/windows.h"

// The twelve entry points, in binding order; null until resolved and null
// again after the library is freed.
struct MapiFunctions {
  LPMAPILOGON MAPILogon;
  LPMAPILOGOFF MAPILogoff;
  LPMAPISENDMAIL MAPISendMail;
  LPMAPISENDDOCUMENTS MAPISendDocuments;
  LPMAPIFINDNEXT MAPIFindNext;
  LPMAPIREADMAIL MAPIReadMail;
  LPMAPISAVEMAIL MAPISaveMail;
  LPMAPIDELETEMAIL MAPIDeleteMail;
  LPMAPIFREEBUFFER MAPIFreeBuffer;
  LPMAPIADDRESS MAPIAddress;
  LPMAPIDETAILS MAPIDetails;
  LPMAPIRESOLVENAME MAPIResolveName;
};

extern MapiFunctions MapiFns;
extern HINSTANCE hMapiLib;  // 0 when MAPI.DLL is not loaded

// Measures MAPI.DLL and MAPI32.DLL (setting exactly one of AppEnv's
// bOldMapi and bNewMapi), loads MAPI.DLL and resolves its entry points.
// 0 when MAPI.DLL was loaded, 2 when it was not.
int BindMapi();

// Forgets every entry point, then frees the library when it is loaded
// (the main frame's destructor).
void ReleaseMapi();

// Calls a Simple MAPI entry point, or gives MAPI_E_FAILURE when it is null.
template <typename Fn, typename... Args>
ULONG MapiCall(Fn fn, Args... args) {
  if (fn == nullptr) return MAPI_E_FAILURE;
  return fn(args...);
}
