#include "app/StartupOptions.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/AppGlobals.h"
#include "mail/MsgTable.h"

int16_t bIconPosFixed = 0;
RECT rcIconPos = {0, 0, 0, 0};

namespace {

const char* find_option(const char* text, const char* lower, const char* upper) {
  const char* p = std::strstr(text, lower);
  return p ? p : std::strstr(text, upper);
}

void cut_at(char* s, char c) {
  if (char* end = std::strchr(s, c)) *end = '\0';
}

}  // namespace

void ParseLogonOptions(const char* cmd_line) {
  if (!cmd_line) return;
  if (const char* p = find_option(cmd_line, "-p", "-P")) {
    CopyTextCut(szLogonPassword, sizeof szLogonPassword, p + 2);
    cut_at(szLogonPassword, ' ');
    pszLogonPassword = szLogonPassword;
  }
  if (const char* u = find_option(cmd_line, "-u", "-U")) {
    const char* name = u + 2;
    if (*name == '"') {
      CopyTextCut(szLogonProfile, sizeof szLogonProfile, name + 1);
      cut_at(szLogonProfile, '"');
    } else {
      CopyTextCut(szLogonProfile, sizeof szLogonProfile, name);
      cut_at(szLogonProfile, ' ');
    }
    pszLogonProfile = szLogonProfile;
  }
}

void ParseIconPosition(const char* text, RECT* rc) {
  long v[4] = {0, 0, 0, 0};
  const char* s = text ? text : "";
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      // The next number starts at the next blank after the last one.
      s = std::strchr(s, ' ');
      if (!s) break;  // fewer than four numbers: the rest stay 0
    }
    char* end = nullptr;
    v[i] = std::strtol(s, &end, 10);
    s = end;
    // A hand-written number beyond what a RECT holds reads as its limit.
    v[i] = std::clamp(v[i], long(INT32_MIN), long(INT32_MAX));
  }
  rc->top = v[0];
  rc->left = v[1];
  rc->bottom = v[2];
  rc->right = v[3];
}

IconPlace IconPlaceOnScreen(const RECT& rc, int screen_w, int screen_h) {
  // In 64 bits: a hand-written position may hold any 32-bit numbers.
  int64_t sw = std::max(screen_w, 0), sh = std::max(screen_h, 0);
  int64_t w = std::clamp<int64_t>(int64_t(rc.right) - rc.left, 0, sw);
  int64_t h = std::clamp<int64_t>(int64_t(rc.bottom) - rc.top, 0, sh);
  int64_t x = std::clamp<int64_t>(rc.left, 0, sw - w);
  int64_t y = std::clamp<int64_t>(rc.top, 0, sh - h);
  return {int(x), int(y), int(w), int(h)};
}

void HideLogonPasswords(int argc, char** argv) {
  if (!argv) return;
  for (int i = 1; i < argc; ++i) {
    char* arg = argv[i];
    if (!arg) continue;
    // The password runs to the next blank, but text after a blank in the
    // same argument was meant as password too ('-ppass word'): the rest of
    // the argument goes, at the first "-p" or "-P" in it.
    char* lower = std::strstr(arg, "-p");
    char* upper = std::strstr(arg, "-P");
    char* p = lower && (!upper || lower < upper) ? lower : upper;
    if (!p) continue;
    size_t rest = std::strlen(p + 2);
    std::memset(p + 2, 0, rest);
    // "-p secret": the option ends its argument and the next one holds what
    // the user meant as the password, even though it is not read as one.
    if (rest == 0 && i + 1 < argc && argv[i + 1]) {
      std::memset(argv[i + 1], 0, std::strlen(argv[i + 1]));
      ++i;
    }
  }
}

void SetWindowsFacts(DWORD version, DWORD win_flags) {
  int major = LOBYTE(LOWORD(version));
  int minor = HIBYTE(LOWORD(version));
  AppEnv.bWin31 = (major == 3 && minor >= 1) || major > 3;
  AppEnv.bWin95 = major >= 4 || (major == 3 && minor >= 95);
  AppEnv.bWinNT = (win_flags & WF_WINNT) ? 1 : 0;
}

void ChooseMailWindowClasses() {
  if (AppEnv.bExchange) {
    if (!szMailWndClass[0]) lstrcpy(szMailWndClass, "Microsoft Exchange 4.0 Viewer");
    szSpoolWndClass[0] = '\0';  // Exchange has no spooler window of its own
  } else if (AppEnv.bMail32) {
    if (!szMailWndClass[0]) lstrcpy(szMailWndClass, "MS Mail32 Appframe");
    if (!szSpoolWndClass[0]) lstrcpy(szSpoolWndClass, "MS Mail32 Spooler");
  } else {
    if (!szMailWndClass[0]) lstrcpy(szMailWndClass, "MS Mail Appframe");
    if (!szSpoolWndClass[0]) lstrcpy(szSpoolWndClass, "MS Mail Spooler");
  }
}
