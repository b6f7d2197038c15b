#include "AfxGlobals.h"

#include <cstdio>
#include <list>
#include <string>

#include "CString.h"
#include "CWinApp.h"
#include "CWnd.h"

const char* const kAfxWnd = "AfxWnd";
const char* const kAfxFrameOrView = "AfxFrameOrView";
const char* const kAfxControlBar = "AfxControlBar";

namespace {

CWinApp* g_app = nullptr;

}  // namespace

void pb_set_app(CWinApp* app) { g_app = app; }

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

HINSTANCE AfxGetInstanceHandle() {
  if (g_app && g_app->m_hInstance) return g_app->m_hInstance;
  return ::GetModuleHandle(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

const char* AfxGetAppName() { return (g_app && g_app->m_pszAppName) ? g_app->m_pszAppName : ""; }

int AfxMessageBox(const char* lpszText, UINT nType, UINT) {
  // The box belongs to whatever the user is working in: the main window's
  // last active pop-up (a dialog, a read window), else the active window.
  HWND owner = nullptr;
  if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) owner = ::GetLastActivePopup(main->m_hWnd);
  if (!owner) owner = ::GetActiveWindow();
  return ::MessageBox(owner, lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString text;
  text.LoadString(nIDPrompt);
  return AfxMessageBox(text, nType, nIDHelp == (UINT)-1 ? nIDPrompt : nIDHelp);
}

namespace {

// Registers `name` with AfxWndProc unless it exists already.
BOOL register_class(const char* name, UINT style, HCURSOR cursor, HBRUSH background, HICON icon) {
  HINSTANCE inst = AfxGetInstanceHandle();
  WNDCLASS wc{};
  if (::GetClassInfo(inst, name, &wc)) return TRUE;
  wc.style = style;
  wc.lpfnWndProc = &CWnd::AfxWndProc;
  wc.hInstance = inst;
  wc.hIcon = icon;
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return ::RegisterClass(&wc) != 0;
}

HBRUSH sys_color_brush(int index) { return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(index + 1)); }

}  // namespace

const char* AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  // The names live as long as the program: window classes refer to them.
  static std::list<std::string> names;
  char buf[128];
  std::snprintf(buf, sizeof buf, "Afx:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
                static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
  for (const std::string& n : names) {
    if (n == buf) {
      register_class(n.c_str(), nClassStyle, hCursor, hbrBackground, hIcon);
      return n.c_str();
    }
  }
  names.emplace_back(buf);
  register_class(names.back().c_str(), nClassStyle, hCursor, hbrBackground, hIcon);
  return names.back().c_str();
}

BOOL AfxRegisterStandardClasses() {
  HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
  BOOL ok = register_class(kAfxWnd, CS_DBLCLKS, arrow, nullptr, nullptr);
  ok &= register_class(kAfxFrameOrView, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, arrow,
                       sys_color_brush(COLOR_WINDOW), ::LoadIcon(nullptr, IDI_APPLICATION));
  ok &= register_class(kAfxControlBar, CS_DBLCLKS, arrow, sys_color_brush(COLOR_BTNFACE), nullptr);
  return ok;
}

std::string AfxJoinCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i] ? argv[i] : "";
    if (i > 1) line += ' ';
    bool has_blank = arg.find_first_of(" \t") != std::string::npos;
    bool has_quote = arg.find('"') != std::string::npos;
    if (arg.empty()) {
      line += "\"\"";
    } else if (has_blank && !has_quote && arg.size() > 2 && arg[0] == '-' && (arg[1] == 'u' || arg[1] == 'U') &&
               arg[2] != ' ' && arg[2] != '\t') {
      // A profile with a blank came from -u"My Profile": the quotes go back
      // around the name, where the profile option's syntax wants them.
      line += arg.substr(0, 2) + '"' + arg.substr(2) + '"';
    } else {
      // Everything else stands as it came: a quote added here would become
      // part of a password or split "-d NewMail" given as one argument.
      line += arg;
    }
  }
  return line;
}
