/*
 * Defines the program-wide values in their state before start-up, and gives access to the settings
 * file and the string table.
 */
#include "app/AppGlobals.h"

#include "win/winres.h"

AppEnvRecord AppEnv = {};

HWND hMainWnd = nullptr;
CMainFrame* pMainFrame = nullptr;
char szAppTitle[kPathSize] = "";
char szModulePath[kPathSize] = "";
char szHelpPath[kPathSize] = "";
char szMailWndClass[kClassNameSize] = "";
char szSpoolWndClass[kClassNameSize] = "";

char szLogonProfile[kLogonTextSize] = "";
char szLogonPassword[kLogonTextSize] = "";
char* pszLogonProfile = nullptr;
char* pszLogonPassword = nullptr;

int nCaptionHeight = 0;
int nSizeBoxWidth = 0;
int nScreenWidth = 0;
int nScreenHeight = 0;

HINSTANCE hMmsystem = nullptr;
WAVEOUTGETNUMDEVSPROC pfnWaveOutGetNumDevs = nullptr;
SNDPLAYSOUNDPROC pfnSndPlaySound = nullptr;

int16_t bCtl3dRegistered = 0;
int16_t bExitNoConfirm = 0;

int16_t bWaitExpired = 0;
int16_t nWaitTicks = 0;

char szDlgFileName[kPathSize] = "";
char szDlgInitialDir[kPathSize] = "";

namespace {

PrivateProfile& app_profile() {
  // Made on first use and never deleted, so it remains usable by code that runs during program
  // exit.
  static PrivateProfile* p = new PrivateProfile("POSTBELL.INI");
  return *p;
}

}  // namespace

ProfileAccess& AppProfile() { return app_profile(); }

// Assigns into the one existing object, so references handed out earlier by AppProfile stay valid
// and see the new name.
void SetAppProfileName(const char* name) { app_profile() = PrivateProfile(name ? name : "POSTBELL.INI"); }

std::string LoadAppString(UINT id) {
  // A string longer than 511 characters is cut to fit.
  char buf[512];
  if (LoadString(GetModuleHandle(nullptr), id, buf, sizeof buf) > 0) return buf;
  return "";
}
