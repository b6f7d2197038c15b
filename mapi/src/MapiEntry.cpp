// The twelve Simple MAPI entry points of MAPI.DLL. Each one only checks
// its session and hands over to the session; every exception is caught
// here, since none may cross into the caller, and becomes MAPI_E_FAILURE
// (MAPI_E_INSUFFICIENT_MEMORY for a failed allocation).
//
// MAPI_LOGON_UI shows the provider's logon dialog when the profile or the
// password is refused, and MAPI_DIALOG its compose window (ui/Dialogs.h).
// Built without the platform's dialog manager, a logon that would need the
// dialog fails like a refused one and MAPISendMail with MAPI_DIALOG
// returns MAPI_E_NOT_SUPPORTED.
#define PB_MAPI_PROVIDER
#include <mutex>
#include <new>

#include "BufferRegistry.h"
#include "MimeReader.h"
#include "Profile.h"
#include "Session.h"
#include "mapi.h"
#include "ui/Dialogs.h"

namespace {

// One call at a time. The lock is recursive because a dialog's nested
// message loop may run the caller's timer, which calls us again.
std::recursive_mutex& call_lock() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

template <typename F>
ULONG guarded(F&& f) noexcept {
  try {
    std::lock_guard<std::recursive_mutex> g(call_lock());
    return f();
  } catch (const std::bad_alloc&) {
    return MAPI_E_INSUFFICIENT_MEMORY;
  } catch (...) {
    return MAPI_E_FAILURE;
  }
}

template <typename F>
ULONG with_session(LHANDLE h, F&& f) noexcept {
  return guarded([&]() -> ULONG {
    std::shared_ptr<pbmapi::Session> s = pbmapi::find_session(h);
    if (s == nullptr) return MAPI_E_INVALID_SESSION;
    return f(*s);
  });
}

}  // namespace

extern "C" {

ULONG MAPILogon(ULONG_PTR ulUIParam, char* lpszProfileName, char* lpszPassword, FLAGS flFlags,
                ULONG, LPLHANDLE lplhSession) {
  return guarded([&]() -> ULONG {
    if (lplhSession == nullptr) return MAPI_E_FAILURE;
    *lplhSession = 0;
    pbmapi::mime_init();
    // The password is used for this session only and never written down.
    auto attempt = [&](const std::string& name, const std::string& password) -> ULONG {
      pbmapi::Profile profile;
      if (!pbmapi::load_profile(name, &profile)) return MAPI_E_LOGIN_FAILURE;
      std::unique_ptr<pbmapi::Session> session;
      ULONG rc = pbmapi::Session::open(profile, password, flFlags, &session);
      if (rc != SUCCESS_SUCCESS) return rc;
      std::string notice = pbmapi::failed_stores_text(session->failed_stores());
      *lplhSession = pbmapi::add_session(std::move(session));
      // The session reads the other stores; the user learns which did not open.
      if (!notice.empty() && (flFlags & MAPI_LOGON_UI) && pbmapi::dialogs_available())
        pbmapi::show_sign_in_notice(reinterpret_cast<HWND>(ulUIParam), notice);
      return rc;
    };
    std::string name = lpszProfileName ? lpszProfileName : "";
    ULONG rc = attempt(name, lpszPassword ? lpszPassword : "");
    // An unknown profile or a refused password: the user may give others.
    if (rc == MAPI_E_LOGIN_FAILURE && (flFlags & (MAPI_LOGON_UI | MAPI_PASSWORD_UI)) &&
        pbmapi::dialogs_available()) {
      rc = pbmapi::run_logon_dialog(
          reinterpret_cast<HWND>(ulUIParam), {name, ""},
          [&](const pbmapi::LogonFields& f) -> uint32_t { return attempt(f.profile, f.password); });
    }
    return rc;
  });
}

ULONG MAPILogoff(LHANDLE lhSession, ULONG_PTR, FLAGS, ULONG) {
  return guarded([&]() -> ULONG {
    return pbmapi::remove_session(lhSession) ? SUCCESS_SUCCESS : MAPI_E_INVALID_SESSION;
  });
}

ULONG MAPISendMail(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiMessage lpMessage,
                   FLAGS flFlags, ULONG) {
  return with_session(lhSession, [&](pbmapi::Session& s) -> ULONG {
    return s.send(lpMessage, flFlags, reinterpret_cast<HWND>(ulUIParam));
  });
}

ULONG MAPISendDocuments(ULONG_PTR, char*, char*, char*, ULONG) { return MAPI_E_NOT_SUPPORTED; }

ULONG MAPIFindNext(LHANDLE lhSession, ULONG_PTR, char* lpszMessageType, char* lpszSeedMessageID,
                   FLAGS flFlags, ULONG, char* lpszMessageID) {
  return with_session(lhSession, [&](pbmapi::Session& s) -> ULONG {
    return s.find_next(lpszMessageType, lpszSeedMessageID, flFlags, lpszMessageID);
  });
}

ULONG MAPIReadMail(LHANDLE lhSession, ULONG_PTR, char* lpszMessageID, FLAGS flFlags, ULONG,
                   lpMapiMessage* lppMessage) {
  if (lppMessage != nullptr) *lppMessage = nullptr;
  return with_session(lhSession, [&](pbmapi::Session& s) -> ULONG {
    return s.read(lpszMessageID, flFlags, lppMessage);
  });
}

ULONG MAPISaveMail(LHANDLE lhSession, ULONG_PTR, lpMapiMessage lpMessage, FLAGS, ULONG,
                   char* lpszMessageID) {
  return with_session(lhSession,
                      [&](pbmapi::Session& s) -> ULONG { return s.save(lpMessage, lpszMessageID); });
}

ULONG MAPIDeleteMail(LHANDLE lhSession, ULONG_PTR, char* lpszMessageID, FLAGS, ULONG) {
  return with_session(lhSession,
                      [&](pbmapi::Session& s) -> ULONG { return s.remove(lpszMessageID); });
}

ULONG MAPIFreeBuffer(void* pv) {
  return guarded([&]() -> ULONG { return pbmapi::free_buffer(pv); });
}

ULONG MAPIAddress(LHANDLE, ULONG_PTR, char*, ULONG, char*, ULONG, lpMapiRecipDesc, FLAGS, ULONG,
                  LPULONG, lpMapiRecipDesc*) {
  return MAPI_E_NOT_SUPPORTED;
}

ULONG MAPIDetails(LHANDLE, ULONG_PTR, lpMapiRecipDesc, FLAGS, ULONG) {
  return MAPI_E_NOT_SUPPORTED;
}

ULONG MAPIResolveName(LHANDLE, ULONG_PTR, char*, FLAGS, ULONG, lpMapiRecipDesc*) {
  return MAPI_E_NOT_SUPPORTED;
}

}  // extern "C"
