// Program-wide values of the notifier: the start-up facts (AppEnv), the
// main window, the texts fixed at start-up, the logon options, the screen
// metrics for pop-up placement, the multimedia entry points, and the state
// of the wait timer shared by the mail-program launcher and the logon.
// Plain global data, as the rest of the program expects it: each value is
// set by the one step that owns it and read everywhere else.
#pragma once

#include <cstdint>
#include <string>

#include "app/settings/ProfileAccess.h"
#include "win/windows.h"

class CMainFrame;

// Sizes of the fixed buffers; they are limits of the design.
constexpr int kPathSize = 260;
constexpr int kClassNameSize = 80;
constexpr int kLogonTextSize = 128;

// Facts about the machine, 0 or 1, set once by InitInstance (bMailActivation
// by main-window creation and the Setup dialog).
struct AppEnvRecord {
  int16_t bWin31;
  int16_t bWin95;
  int16_t bWinNT;
  int16_t bOldMapi;
  int16_t bNewMapi;
  int16_t bExchange;
  int16_t bMail32;
  int16_t bOutlook;
  int16_t bMailActivation;
};
extern AppEnvRecord AppEnv;

extern HWND hMainWnd;           // the main frame's window, set first thing in its creation
extern CMainFrame* pMainFrame;  // the main frame object
extern char szAppTitle[kPathSize];
extern char szModulePath[kPathSize];
extern char szHelpPath[kPathSize];
extern char szMailWndClass[kClassNameSize];   // the mail client's main window
extern char szSpoolWndClass[kClassNameSize];  // its spooler window; empty under Exchange

// Logon options: the pointers are what MAPILogon gets, null when no value
// was given. The password is never logged or shown.
extern char szLogonProfile[kLogonTextSize];
extern char szLogonPassword[kLogonTextSize];
extern char* pszLogonProfile;
extern char* pszLogonPassword;

// Screen facts taken when the main window is created, for pop-up placement.
extern int nCaptionHeight;
extern int nSizeBoxWidth;
extern int nScreenWidth;
extern int nScreenHeight;

// The multimedia library, loaded at start-up when present. A null
// pfnSndPlaySound makes the audio alert beep.
typedef UINT(WINAPI* WAVEOUTGETNUMDEVSPROC)();
typedef BOOL(WINAPI* SNDPLAYSOUNDPROC)(LPCSTR sound, UINT flags);
#define SND_ASYNC 0x0001
extern HINSTANCE hMmsystem;
extern WAVEOUTGETNUMDEVSPROC pfnWaveOutGetNumDevs;
extern SNDPLAYSOUNDPROC pfnSndPlaySound;

extern int16_t bCtl3dRegistered;
extern int16_t bExitNoConfirm;  // close without the "Stop Post Bell notification?" question

// The wait for another program's window, bounded by timer 2 of the main
// window: the timer handling counts nWaitTicks and sets bWaitExpired after
// 2 x RunWaitTime ticks.
constexpr UINT kWaitTimerId = 2;
constexpr UINT kWaitTimerMs = 30000;
extern int16_t bWaitExpired;
extern int16_t nWaitTicks;

// The open-file dialog's buffers, shared by the mail-program locate dialog
// and the sound-file dialog so both open where the other left off.
extern char szDlgFileName[kPathSize];
extern char szDlgInitialDir[kPathSize];

// The program's settings file ("POSTBELL.INI": the framework's profile
// name), through which every key is read and written after start-up.
ProfileAccess& AppProfile();
void SetAppProfileName(const char* name);

// A string of the program's string table; empty when the table has none
// by that id.
std::string LoadAppString(UINT id);
