// CWinApp, the application: the one object a program derives and
// constructs statically. The framework keeps its instance and command
// line, loads its title (string 57344), runs InitApplication,
// InitInstance, the message loop and ExitInstance (see AfxWinMain), owns
// the document templates, and reads and writes the program's own INI file.
#pragma once

#include <string>
#include <vector>

#include "CCmdTarget.h"
#include "CDocument.h"
#include "CString.h"
#include "win/windows.h"

class CWnd;
class CDocTemplate;
class CDocument;

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)

 public:
  // Registers this object as the application (AfxGetApp). lpszAppName,
  // when given, is the title; otherwise string 57344 gives it at start-up.
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  ~CWinApp() override;

  // The application title: string AFX_IDS_APP_TITLE, else the program
  // file's base name.
  LPCSTR m_pszAppName = nullptr;
  HINSTANCE m_hInstance = nullptr;
  HINSTANCE m_hPrevInstance = nullptr;  // always null: every copy starts fresh here
  LPSTR m_lpCmdLine = nullptr;          // the arguments, see AfxJoinCommandLine
  int m_nCmdShow = SW_SHOWNORMAL;       // how the first frame shows; -1 once used
  CWnd* m_pMainWnd = nullptr;
  // The program file's base name without extension ("postbell").
  LPCSTR m_pszExeName = nullptr;
  // The program's path with its extension replaced by (or, without one,
  // followed by) ".HLP".
  LPCSTR m_pszHelpFilePath = nullptr;
  // The program's base name + ".INI"; a name without a folder lives in the
  // Windows directory.
  LPCSTR m_pszProfileName = nullptr;

  // Start-up and end. InitApplication runs for the first copy only (here:
  // always); FALSE from InitInstance ends the program after ExitInstance.
  virtual BOOL InitApplication();
  virtual BOOL InitInstance();
  virtual int ExitInstance();  // the exit code
  virtual int Run();           // the message loop; ends with ExitInstance
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Idle-time work: command-state updates, then the temporary objects
  // go. TRUE asks for another call before waiting for a message.
  virtual BOOL OnIdle(LONG lCount);
  // One message from the queue through PreTranslateMessage and dispatch;
  // FALSE on WM_QUIT.
  BOOL PumpMessage();
  int m_nExitCode = 0;

  // The four profile functions on m_pszProfileName.
  UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
  CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
  BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
  BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);

  // Document templates, in the order they were added; the application owns them.
  void AddDocTemplate(CDocTemplate* pTemplate);
  int GetDocTemplateCount() const { return static_cast<int>(m_templates.size()); }
  CDocTemplate* GetDocTemplate(int nIndex) const;
  // The same list walked by position, in the order the templates were added.
  POSITION GetFirstDocTemplatePosition() const;
  CDocTemplate* GetNextDocTemplate(POSITION& rPosition) const;
  // Opens a new document of the first template (the ID_FILE_NEW command).
  void OnFileNew();
  // The file-open command: asks for a file and opens it with the first
  // template (documents have no file form of their own, so the document
  // comes up empty, titled with the file's name).
  void OnFileOpen();
  void OnAppExit();
  void CloseAllDocuments(BOOL bEndSession);
  BOOL SaveAllModified();

  HICON LoadIcon(UINT nIDResource) const;
  HICON LoadIcon(LPCSTR lpszResourceName) const;
  HICON LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIcon(nullptr, lpszIconName); }
  HCURSOR LoadCursor(UINT nIDResource) const;
  HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursor(nullptr, lpszCursorName); }

  // The help engine on m_pszHelpFilePath, owned by the main window; dwData
  // holds the keyword's address for HELP_KEY. When the help program cannot
  // be started the user is told "Failed to launch help.".
  virtual void WinHelp(uintptr_t dwData, UINT nCmd = HELP_CONTEXT);
  void OnHelpIndex();

  // Filled by AfxWinInit: handles, title, file names.
  void SetCurrentHandles();

 protected:
  std::vector<CDocTemplate*> m_templates;
  // Owned copies behind the m_psz members above; a program may point
  // those members elsewhere, so the framework frees only these.
  std::string m_strAppName, m_strExeName, m_strHelpPath, m_strProfileName, m_strCmdLine;

  DECLARE_MESSAGE_MAP()
};
