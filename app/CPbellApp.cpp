#include "app/CPbellApp.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "AfxGlobals.h"
#include "CMultiDocTemplate.h"
#include "CSingleDocTemplate.h"
#include "afxres.h"
#include "alerts/CMainFrame.h"
#include "alerts/CPbellDoc.h"
#include "app/AppGlobals.h"
#include "app/StartupOptions.h"
#include "app/StoreWatcher.h"
#include "app/settings/AppSettings.h"
#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "mailext/MailActivation.h"
#include "read/CReadDoc.h"
#include "read/CReadMsg.h"
#include "read/CReadView.h"
#include "resources/resource.h"
#include "win/ctl3d.h"
#include "win/winreg.h"
#include "win/winres.h"

BEGIN_MESSAGE_MAP(CPbellApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, OpenNewDocument)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
END_MESSAGE_MAP()

namespace {

// How long a copy waits for the running one to answer the desktop (it may
// be busy in a slow call, or stopped) before it gives up.
constexpr auto kPreviousInstanceWait = std::chrono::seconds(30);

bool contains(const char* text, const char* part) { return text && std::strstr(text, part) != nullptr; }

// The registered open command of ".msg" files names the Exchange client.
bool msg_files_open_with_exchange() {
  HKEY key = nullptr;
  if (RegOpenKey(HKEY_CLASSES_ROOT, "msgfile\\shell\\open", &key) != ERROR_SUCCESS) return false;
  char buf[kPathSize] = "";
  LONG size = sizeof buf;
  bool exchange = false;
  if (RegQueryValue(key, "command", buf, &size) == ERROR_SUCCESS && buf[0]) {
    AnsiLower(buf);
    exchange = std::strstr(buf, "exchng.exe") != nullptr;
  }
  RegCloseKey(key);
  return exchange;
}

// On Windows 95 or NT with the old MAPI, the 16-bit program cannot tell
// which Microsoft Mail client is in use: it asks once and remembers.
void ask_mail32(ProfileAccess& profile) {
  std::string mail32 = profile.GetProfileString(szSettingsSection, "Mail32", "");
  if (mail32.empty()) {
    std::string text = LoadAppString(IDS_ASK_MAIL32);
    bool yes = MessageBox(GetFocus(), text.c_str(), nullptr, MB_YESNO | MB_ICONINFORMATION) == IDYES;
    AppEnv.bMail32 = yes ? 1 : 0;
    profile.WriteProfileString(szSettingsSection, "Mail32", yes ? "1" : "0");
  } else {
    AppEnv.bMail32 = mail32 == "1" ? 1 : 0;
  }
}

void load_multimedia() {
  SetErrorMode(SEM_NOOPENFILEERRORBOX);
  HINSTANCE lib = LoadLibrary("mmsystem.dll");
  SetErrorMode(0);
  if (reinterpret_cast<uintptr_t>(lib) < 32) lib = nullptr;
  hMmsystem = lib;
  if (!lib) return;
  pfnWaveOutGetNumDevs = reinterpret_cast<WAVEOUTGETNUMDEVSPROC>(GetProcAddress(lib, "waveOutGetNumDevs"));
  pfnSndPlaySound = reinterpret_cast<SNDPLAYSOUNDPROC>(GetProcAddress(lib, "sndPlaySound"));
}

}  // namespace

CPbellApp::CPbellApp() = default;

CPbellApp::~CPbellApp() {
  m_pszHelpFilePath = m_pszSavedHelpPath;
  m_pszProfileName = m_pszSavedProfile;
}

BOOL CPbellApp::InitApplication() {
  if (!CWinApp::InitApplication()) return FALSE;
  WNDCLASS wc{};
  if (!GetClassInfo(m_hInstance, kAfxFrameOrView, &wc)) return FALSE;
  wc.lpszClassName = m_pszAppName;
  m_atomClass = RegisterClass(&wc);
  return m_atomClass != 0;
}

BOOL CPbellApp::InitInstance() {
  m_pszSavedHelpPath = m_pszHelpFilePath;
  m_pszSavedProfile = m_pszProfileName;
  SetAppProfileName(m_pszProfileName);
  ProfileAccess& profile = AppProfile();

  // The message identifier the New-Mail DLL may append comes from the mail
  // client: nothing in it is an option of ours.
  CutMessageIds(m_lpCmdLine);

  // A second copy hands its command to the first and ends; a copy started
  // by the New-Mail DLL ("-d ") does not bring the first one forward.
  const char* cmd = m_lpCmdLine ? m_lpCmdLine : "";
  lstrcpyn(szAppTitle, m_pszAppName ? m_pszAppName : "Postbell", sizeof szAppTitle);
  bool may_start = false;
  HWND prev = ClaimOrFindPrevious(contains(cmd, "-d ") ? 1 : 0, &may_start);
  if (!prev && !may_start) {
    // A copy runs but never answered: starting a second notifier beside it
    // would check, chime and write the settings twice.
    std::fprintf(stderr, "%s: the running copy did not answer; this one ends without starting\n", szAppTitle);
    m_nExitCode = 1;
    return FALSE;
  }
  if (contains(cmd, "-d Exit")) {
    if (prev && profile.GetProfileInt(szSettingsSection, "MailExit", 0) != 0) PostMessage(prev, WM_CLOSE, 0, 0);
    return FALSE;
  }
  if (prev) {
    if (contains(cmd, "-d NewMail")) PostMessage(prev, WM_COMMAND, ID_CHECK_NOW, 0);
    return FALSE;
  }

  SetWindowsFacts(GetVersion(), GetWinFlags());
  BindMapi();  // sets bOldMapi or bNewMapi; a missing library shows as a failed logon
  if (msg_files_open_with_exchange()) AppEnv.bExchange = 1;
  if (AppEnv.bOldMapi && (AppEnv.bWinNT || AppEnv.bWin95)) ask_mail32(profile);
  if (AppEnv.bNewMapi) AppEnv.bExchange = 1;

  GetModuleFileName(m_hInstance, szModulePath, sizeof szModulePath);
  SetHelpFilePath();

  CopySettingText(szMailWndClass, sizeof szMailWndClass, profile.GetProfileString(szSettingsSection, "MailWndClass", ""));
  CopySettingText(szSpoolWndClass, sizeof szSpoolWndClass,
                  profile.GetProfileString(szSettingsSection, "SpoolWndClass", ""));
  AppEnv.bOutlook = profile.GetProfileString(szSettingsSection, "UseOutlook", "") == "Y" ? 1 : 0;
  ChooseMailWindowClasses();

  load_multimedia();
  LoadSettings(profile, AppEnv.bExchange);

  bCtl3dRegistered = Ctl3dRegister(m_hInstance) ? 1 : 0;
  if (bCtl3dRegistered && AppEnv.bWin31) Ctl3dAutoSubclass(m_hInstance);

  AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CPbellDoc), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CPbellView)));
  AddDocTemplate(new CMultiDocTemplate(IDR_READTYPE, RUNTIME_CLASS(CReadDoc), RUNTIME_CLASS(CReadMsg),
                                       RUNTIME_CLASS(CReadView)));
  OpenNewDocument();
  // A start that ends here failed: the exit status says so.
  if (!hMainWnd) {  // the main window could not be created
    m_nExitCode = 1;
    return FALSE;
  }
  if (!bLoggedOn) {
    m_nExitCode = 1;
    bExitNoConfirm = 1;
    PostMessage(hMainWnd, WM_CLOSE, 0, 0);
    return FALSE;
  }
  if (AppSettings.Hide) ShowWindow(hMainWnd, SW_HIDE);
  StartStoreWatcher();
  return TRUE;
}

int CPbellApp::ExitInstance() {
  StopStoreWatcher();
  if (m_atomClass) UnregisterClass(m_pszAppName, m_hInstance);
  if (m_hInstanceClaim) CloseHandle(m_hInstanceClaim);
  m_hInstanceClaim = nullptr;
  return CWinApp::ExitInstance();
}

void CPbellApp::OpenNewDocument() {
  int index = m_bOpenedMain ? 1 : 0;
  m_bOpenedMain = true;
  if (CDocTemplate* t = GetDocTemplate(index)) t->OpenDocumentFile(nullptr, TRUE);
}

// The claim is a named mutex that the running copy owns from before its
// look-up to the end of its run. Two copies started together therefore
// cannot both find nobody and start, and a running copy that is slow to
// answer the desktop (its window is then not listed) is still known to be
// there: a copy that cannot claim waits for the window, or for the claim
// when the running copy ends, and never starts a second notifier. Without
// a folder for the claim only the look-up is left.
HWND CPbellApp::ClaimOrFindPrevious(int quiet, bool* may_start) {
  *may_start = false;
  m_hInstanceClaim = CreateMutex(nullptr, FALSE, m_pszAppName ? m_pszAppName : "Postbell");
  if (!m_hInstanceClaim) {
    *may_start = true;
    return FindPreviousInstance(quiet);
  }
  auto give_up = std::chrono::steady_clock::now() + kPreviousInstanceWait;
  *may_start = WaitForSingleObject(m_hInstanceClaim, 0) == WAIT_OBJECT_0;
  HWND prev = FindPreviousInstance(quiet);
  // Said once, so that whoever started this copy knows why it has not
  // ended yet (and a script can tell the wait from a hang).
  if (!*may_start && !prev)
    std::fprintf(stderr, "%s: the running copy does not answer yet; waiting for it\n", szAppTitle);
  while (!*may_start && !prev && std::chrono::steady_clock::now() < give_up) {
    *may_start = WaitForSingleObject(m_hInstanceClaim, 200) == WAIT_OBJECT_0;
    prev = FindPreviousInstance(quiet);
  }
  // A window found is the running copy's whatever the claim said (one of
  // an older build, say): this copy forwards and ends, owning nothing.
  if (prev || !*may_start) {
    CloseHandle(m_hInstanceClaim);
    m_hInstanceClaim = nullptr;
  }
  return prev;
}

HWND FindPreviousInstance(int quiet) {
  HWND prev = FindWindow(AfxGetAppName(), nullptr);
  if (prev && !quiet) {
    ShowWindow(prev, SW_SHOWNORMAL);
    BringWindowToTop(prev);
    HWND popup = GetLastActivePopup(prev);
    if (popup && popup != prev) BringWindowToTop(popup);
  }
  return prev;
}

void SetHelpFilePath() {
  CWinApp* app = AfxGetApp();
  std::string path = app && app->m_pszHelpFilePath ? app->m_pszHelpFilePath : "";
  // Our paths use '/', the original's '\': either ends the folder.
  size_t cut = path.find_last_of("/\\");
  if (cut != std::string::npos) path.resize(cut + 1);
  path += szAppTitle;
  path += ".hlp";
  OFSTRUCT of{};
  if (OpenFile(path.c_str(), &of, OF_EXIST) == HFILE_ERROR) path = "postbell.hlp";
  lstrcpyn(szHelpPath, path.c_str(), sizeof szHelpPath);
  if (app) app->m_pszHelpFilePath = szHelpPath;
}

int WarnIfNoNotification() {
  if (!AppSettings.bBeep && !AppSettings.bSoundFile && !AppSettings.bPopup && !AppSettings.AlwaysOnTop)
    MessageBox(GetFocus(), "You have disabled all notification!", szAppTitle, MB_ICONEXCLAMATION);
  return 0;
}
