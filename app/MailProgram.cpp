#include "app/MailProgram.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <string>

#include "app/AppGlobals.h"
#include "app/NestedLoop.h"
#include "app/settings/AppSettings.h"
#include "platform/kernel/win_exec.h"
#include "platform/user/core/message_loop.h"
#include "resources/resource.h"
#include "win/commdlg.h"
#include "win/winres.h"

namespace {

// The mail program's folder, where it is started when it is not on the
// path, so that a program that expects its files beside it finds them.
// Only the started program changes folder: the notifier's own relative
// paths (the Windows directory, the mail store) must keep their meaning.
// Empty when the program is named without a folder.
std::string program_folder() {
  std::string path = AppSettings.MailPgmName;
  size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) return "";
  return path.substr(0, cut + 1);
}

// Starts the mail program, in its folder when the settings say it is not
// on the path.
int start_mail_program(UINT show) {
  std::string folder = AppSettings.MailNotOnPath ? program_folder() : "";
  return static_cast<int>(plat::kernel::WinExecInFolder(AppSettings.MailPgmName, show, folder.c_str()));
}

void find_mail_window(HWND* hwndMail) { EnumWindows(FindMailWindow, reinterpret_cast<LPARAM>(hwndMail)); }

// Waits on timer 2 for the mail program's window, dispatching every
// message meanwhile. A close asked for meanwhile ends the wait and is
// carried out after it; a quit ends it and stays queued.
void wait_for_mail_window(HWND* hwndMail) {
  NestedLoop guard(LoopKind::Wait);
  if (!SetTimer(hMainWnd, kWaitTimerId, kWaitTimerMs, nullptr)) return;
  bWaitExpired = 0;
  nWaitTicks = 0;
  *hwndMail = nullptr;
  plat::user::MessageLoop loop(hMainWnd);
  loop.SetPollInterval(kWindowPollMs);
  loop.Run([hwndMail] {
    if (bWaitExpired || NestedLoop::ClosePending()) return true;
    find_mail_window(hwndMail);
    return *hwndMail != nullptr;
  });
}

// The open-file dialog for the mail program; true with its path in
// MailPgmName when the user chose one.
bool locate_mail_program() {
  MessageBox(GetFocus(), LoadAppString(IDS_LOCATE_MAIL).c_str(), nullptr, MB_ICONEXCLAMATION);
  if (szDlgInitialDir[0] == '\0') GetWindowsDirectory(szDlgInitialDir, sizeof szDlgInitialDir);
  const char* name = AppEnv.bOutlook ? "Outlook.exe"
                     : AppEnv.bExchange ? "Exchng.exe"
                     : AppEnv.bMail32   ? "MSMail32.EXE"
                                        : "MSMail.EXE";
  lstrcpyn(szDlgFileName, name, sizeof szDlgFileName);
  static const char kFilter[] = "Pgm Files (*.exe)\0*.exe\0All Files (*.*)\0*.*\0";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = szDlgFileName;
  ofn.nMaxFile = sizeof szDlgFileName;
  ofn.lpstrInitialDir = szDlgInitialDir;
  ofn.lpstrTitle = "Please locate your mail program";
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  ofn.lpstrDefExt = "exe";
  // The dialog leaves the process in the folder the user chose from; the
  // notifier's relative paths must keep pointing where they did.
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  BOOL chosen = GetOpenFileName(&ofn);
  if (!ec) std::filesystem::current_path(here, ec);
  if (!chosen) return false;
  CopySettingText(AppSettings.MailPgmName, sizeof AppSettings.MailPgmName, szDlgFileName);
  AppProfile().WriteProfileString(szSettingsSection, "MailPgmName", AppSettings.MailPgmName);
  AppProfile().WriteProfileInt(szSettingsSection, "MailNotOnPath", 1);
  AppSettings.MailNotOnPath = 1;
  return true;
}

}  // namespace

BOOL CALLBACK FindMailWindow(HWND hwnd, LPARAM lParam) {
  HWND* target = reinterpret_cast<HWND*>(lParam);
  *target = nullptr;
  char cls[260];
  if (GetClassName(hwnd, cls, sizeof cls) <= 0 || lstrcmpi(cls, szMailWndClass) != 0) return TRUE;
  char title[260];
  if (GetWindowText(hwnd, title, sizeof title) > 0 && IsWindowVisible(hwnd)) {
    *target = hwnd;
    return FALSE;
  }
  return TRUE;
}

int RunMailProgram(HWND, HWND* hwndMail, int* bDoubleStart) {
  *bDoubleStart = 0;
  int result = 33;
  *hwndMail = nullptr;
  find_mail_window(hwndMail);
  if (*hwndMail && !AppSettings.bMailSecurity) return result;

  for (;;) {
    if (AppSettings.bMailSecurity) {
      result = start_mail_program(SW_SHOWMINNOACTIVE);
      if (result > 32) {
        *bDoubleStart = 1;
        result = start_mail_program(SW_SHOWNORMAL);
      }
      if (!*hwndMail) find_mail_window(hwndMail);
    } else {
      result = start_mail_program(SW_SHOWNORMAL);
      if (result > 32) wait_for_mail_window(hwndMail);
      if (!*hwndMail) find_mail_window(hwndMail);
    }
    if (*hwndMail && result > 32) return result;
    if (result != 2 && result != 3) break;
    if (!locate_mail_program()) return result;
  }

  std::string text = LoadAppString(IDS_COULD_NOT_RUN);
  text += AppSettings.MailPgmName;
  text += LoadAppString(IDS_WAIT_LONGER);
  if (MessageBox(GetFocus(), text.c_str(), szAppTitle, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    ++AppSettings.RunWaitTime;
    AppProfile().WriteProfileInt(szSettingsSection, "RunWaitTime", AppSettings.RunWaitTime);
  }
  return result;
}
