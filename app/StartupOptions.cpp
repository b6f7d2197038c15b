#include "app/StartupOptions.h"

#include <cstdlib>
#include <cstring>

#include "app/AppGlobals.h"
#include "mail/MsgTable.h"

int16_t bIconPosFixed = 0;
RECT rcIconPos = {0, 0, 0, 0};

namespace {

int g_argc = 0;
char** g_argv = nullptr;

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
  }
  rc->top = v[0];
  rc->left = v[1];
  rc->bottom = v[2];
  rc->right = v[3];
}

void RememberProcessArguments(int argc, char** argv) {
  g_argc = argc;
  g_argv = argv;
}

void HideLogonPassword() { HideLogonPassword(g_argc, g_argv); }

void HideLogonPassword(int argc, char** argv) {
  if (!argv) return;
  // The joined command line holds the arguments in order, so the first
  // option there is the first one here.
  for (const char* option : {"-p", "-P"}) {
    for (int i = 1; i < argc; ++i) {
      if (!argv[i]) continue;
      char* p = std::strstr(argv[i], option);
      if (!p) continue;
      char* end = p + 2;
      while (*end && *end != ' ') ++end;
      std::memset(p + 2, 0, static_cast<size_t>(end - (p + 2)));
      return;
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
