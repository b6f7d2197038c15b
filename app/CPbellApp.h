// The application object: the start-up sequence from the single-instance
// rule to the main window, and the commands that open documents.
#pragma once

#include <cstdint>

#include "CWinApp.h"

class CPbellApp : public CWinApp {
 public:
  CPbellApp();
  ~CPbellApp() override;

  BOOL InitApplication() override;
  BOOL InitInstance() override;
  int ExitInstance() override;

  // ID_FILE_NEW: the first call opens the main window, every later one a
  // read window.
  void OpenNewDocument();

 private:
  // Takes this desktop's claim to be the running copy, or finds the running
  // copy's main window, waiting a while for either. may_start is true when
  // this copy may become the running one: it owns the claim, or there is no
  // claim to own.
  HWND ClaimOrFindPrevious(int quiet, bool* may_start);

  // The framework's own help-path and profile-file pointers, put back
  // before the framework's destructor runs.
  LPCSTR m_pszSavedHelpPath = nullptr;
  LPCSTR m_pszSavedProfile = nullptr;
  uint16_t m_atomClass = 0;  // the main window class, 0 = not registered by this copy
  bool m_bOpenedMain = false;
  HANDLE m_hInstanceClaim = nullptr;  // the named mutex the running copy owns for its whole run

  DECLARE_MESSAGE_MAP()
};

// The main window of a running copy, or null. Unless quiet, it is restored,
// brought to the top, and its last active pop-up on top of it.
HWND FindPreviousInstance(int quiet);

// Points the framework's help path at the help file beside the program,
// or at the bare "postbell.hlp" when it is not there.
void SetHelpFilePath();

// "You have disabled all notification!" when beep, sound file, pop-up and
// always-on-top are all off. Returns 0.
int WarnIfNoNotification();
