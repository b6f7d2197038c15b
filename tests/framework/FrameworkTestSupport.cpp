/*
 * Holds the state that the framework tests share: the one application object, the handler log and
 * the message maps that route commands to the test classes. SetUp empties the log and the
 * destroyed count before it initialises the framework, so each test starts from zero. TearDown
 * closes the documents first, then pumps what is still queued, then runs idle work.
 */
#include "FrameworkTestSupport.h"

std::vector<std::string>& HandlerLog() {
  static std::vector<std::string> log;
  return log;
}

CTestApp theTestApp;

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  ON_COMMAND(ID_CMD_APP, OnAppCommand)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
int CTestDoc::destroyed = 0;

BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
  ON_COMMAND(ID_CMD_DOC, OnDocCommand)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CTestView, CScrollView)

BEGIN_MESSAGE_MAP(CTestView, CScrollView)
  ON_COMMAND(ID_CMD_BOTH, OnBoth)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_COMMAND(ID_CMD_HANDLED, OnHandled)
  ON_COMMAND(ID_CMD_BOTH, OnBoth)
  ON_COMMAND(ID_CMD_ACCEL, OnAccel)
  ON_COMMAND(ID_CMD_CHECKED, OnChecked)
  ON_UPDATE_COMMAND_UI(ID_CMD_CHECKED, OnUpdateChecked)
END_MESSAGE_MAP()

int CTestFrame::OnCreate(LPCREATESTRUCT lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
  if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 4)) return -1;
  return 0;
}

void PumpPending() {
  MSG msg;
  // The cap of 10000 ends the loop even if handlers keep posting new messages.
  for (int guard = 0; guard < 10000 && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
    if (msg.message == WM_QUIT) break;
    if (!theTestApp.PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
}

void FrameworkTest::SetUp() {
  HandlerLog().clear();
  CTestDoc::destroyed = 0;
  static char empty_cmd[] = "";
  ASSERT_TRUE(AfxWinInit(::GetModuleHandle(nullptr), nullptr, empty_cmd, SW_SHOWNORMAL));
  // The application object outlives each test, so a window pointer from an earlier one must not
  // stay.
  theTestApp.m_pMainWnd = nullptr;
}

void FrameworkTest::TearDown() {
  theTestApp.CloseAllDocuments(TRUE);
  PumpPending();
  theTestApp.OnIdle(1);  // the temporaries go, as at idle time
}
