#include "mailext/MailActivation.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "resources/resource.h"

namespace {

constexpr const char* kMailIni = "MSMAIL.INI";
constexpr const char* kSection = "Custom Commands";
constexpr const char* kKey = "Postbell";
constexpr const char* kDllName = "PBELL.DLL";

void lower_ascii(char* s) {
  for (; *s; ++s)
    if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s - 'A' + 'a');
}

// The DLL beside the running program.
std::string dll_path() {
  char dir[kPathSize];
  SplitPath(dir, nullptr, szModulePath);
  return std::string(dir) + kDllName;
}

HWND frame() { return hMainWnd; }

}  // namespace

void SplitPath(char* dir, char* name, const char* path) {
  if (!path) path = "";
  const char* slash = nullptr;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') slash = p;
  if (slash) {
    if (dir) lstrcpyn(dir, path, static_cast<int>(std::min<size_t>(slash - path + 2, kPathSize)));
    if (name) lstrcpyn(name, slash + 1, kPathSize);
  } else {
    if (dir) dir[0] = '\0';
    if (name) lstrcpyn(name, path, kPathSize);
  }
}

BOOL InstallMailActivation() {
  char dir[kPathSize];
  SplitPath(dir, nullptr, szModulePath);
  std::string program = szModulePath;
  if (program.find_first_of(" \t") != std::string::npos) program = "\"" + program + "\"";
  std::string value = std::string("3.0;;;;") + dir + kDllName + ";" + program + ";0110000000000000;;";
  // A cut value would name a program or DLL that is not there.
  if (value.size() >= kPathSize) return FALSE;
  return WritePrivateProfileString(kSection, kKey, value.c_str(), kMailIni);
}

BOOL RemoveMailActivation() { return WritePrivateProfileString(kSection, kKey, nullptr, kMailIni); }

BOOL FileCanBeOpened(const char* path) {
  char buf[kPathSize];
  lstrcpyn(buf, path ? path : "", sizeof buf);
  if (!buf[0]) return FALSE;
  // Opening for reading takes no lock here: nothing stops others from
  // sharing the file.
  int fd = ::open(buf, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FALSE;
  ::close(fd);
  return TRUE;
}

void CheckMailActivation() {
  AppEnv.bMailActivation = 0;
  // The 32-bit mail client cannot load the DLL.
  if (AppEnv.bMail32) {
    if (HMENU menu = hMainWnd ? GetMenu(hMainWnd) : nullptr) {
      DeleteMenu(menu, ID_OPTIONS_SETUP, MF_BYCOMMAND);
      DrawMenuBar(hMainWnd);
    }
    return;
  }

  char entry[kPathSize] = "";
  GetPrivateProfileString(kSection, kKey, "", entry, sizeof entry, kMailIni);
  ProfileAccess& profile = AppProfile();
  if (!entry[0]) {
    if (profile.GetProfileString(szSettingsSection, "Setup", "").empty()) {
      pfnRunSetupDialog();  // its Yes installs the entry; its No leaves everything alone
      profile.WriteProfileString(szSettingsSection, "Setup", "1");
    }
    return;
  }

  // The entry names this program anywhere in it, in any letter case.
  char program[kPathSize];
  lstrcpyn(program, szModulePath, sizeof program);
  lower_ascii(program);
  lower_ascii(entry);
  if (!std::strstr(entry, program)) {
    if (InstallMailActivation()) {
      ::MessageBox(frame(),
                   LoadAppString(IDS_PROGRAM_MOVED).c_str(),
                   szAppTitle, MB_ICONINFORMATION);
    } else {
      // The new place does not fit the entry: the old one names a program
      // that is no longer there, so it goes, and the notifier checks by
      // itself.
      RemoveMailActivation();
      AppSettings.AlwaysLogged = 1;
      return;
    }
  }

  std::string dll = dll_path();
  if (FileCanBeOpened(dll.c_str())) {
    AppEnv.bMailActivation = 1;
    AppSettings.AlwaysLogged = static_cast<int>(profile.GetProfileInt(szSettingsSection, "AlwaysLogged", 0));
    return;
  }
  std::string format = LoadAppString(IDS_DLL_MISSING);
  std::string text;
  size_t at = format.find("%s");
  text = at == std::string::npos ? format : format.substr(0, at) + dll + format.substr(at + 2);
  ::MessageBox(frame(), text.c_str(), szAppTitle, MB_ICONINFORMATION);
  RemoveMailActivation();
  AppSettings.AlwaysLogged = 1;  // for this run only: the settings file keeps its value
}

void CutMessageIds(char* line) {
  if (!line) return;
  for (char* p = line; (p = std::strstr(p, "-ID:")) != nullptr; ++p) {
    if (p == line || p[-1] == ' ' || p[-1] == '\t') {
      // The blank before the identifier goes too.
      while (p > line && (p[-1] == ' ' || p[-1] == '\t')) --p;
      *p = '\0';
      return;
    }
  }
}
