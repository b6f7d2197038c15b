// The framework's global helpers: the one application object, its
// instance and main window, message boxes with the application title, and
// window-class registration.
#pragma once

#include <string>

#include "win/windef.h"

class CWinApp;
class CWnd;

CWinApp* AfxGetApp();
// The application's main window (its m_pMainWnd); null before it exists.
CWnd* AfxGetMainWnd();
// The program's module; resources are looked up there. Without an
// application object (tests), the executable's own module.
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// The application title (m_pszAppName), or "" without an application.
const char* AfxGetAppName();

// A message box owned by the main window (or the active window), with the
// application title as caption.
int AfxMessageBox(const char* lpszText, UINT nType = 0x0000 /* MB_OK */, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = 0x0000 /* MB_OK */, UINT nIDHelp = (UINT)-1);

// Registers (once) a window class with these attributes and AfxWndProc as
// its procedure, and returns its name, which stays valid for the run.
const char* AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                                HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);

// The framework's standard window classes, registered by AfxWinInit:
//   "AfxWnd"          child windows
//   "AfxFrameOrView"  frames and views (programs copy it for their own
//                     main-window class)
//   "AfxControlBar"   the status bar
BOOL AfxRegisterStandardClasses();
extern const char* const kAfxWnd;
extern const char* const kAfxFrameOrView;
extern const char* const kAfxControlBar;

// Keeps the application object's instance and command line; runs before
// InitApplication (AfxWinMain calls it).
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, char* lpCmdLine, int nCmdShow);

// The command line of the original platform: the arguments after the
// program name, joined by single blanks, each as it came. Two exceptions:
// an empty argument is written "", and a profile option with a blank in its
// name ("-uMy Profile") gets its quotes back (-u"My Profile").

std::string AfxJoinCommandLine(int argc, char** argv);

// The program's entry: AfxWinInit, InitApplication, InitInstance, Run
// (which ends with ExitInstance) or ExitInstance alone when InitInstance
// fails. Returns the exit code.
int AfxWinMain(int argc, char** argv);
