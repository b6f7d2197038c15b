// Shared pieces of the framework tests: the application object, a
// document type (document, frame with a status bar, scrolling view) built
// from the fixture resources, a log of which handler ran, and a fixture
// on a fresh headless desktop.
#pragma once

#include <string>
#include <vector>

#include "afxwin.h"
#include "framework_ids.h"
#include "headless_fixture.h"

// Which handlers ran, in order ("frame:100", "doc:102", ...).
std::vector<std::string>& HandlerLog();

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(nullptr) {}
  void OnAppCommand() { HandlerLog().push_back("app:" + std::to_string(ID_CMD_APP)); }
  BOOL InitInstance() override {
    HandlerLog().push_back("InitInstance");
    return init_result;
  }
  int ExitInstance() override {
    HandlerLog().push_back("ExitInstance");
    return CWinApp::ExitInstance();
  }
  BOOL init_result = TRUE;
  DECLARE_MESSAGE_MAP()
};
extern CTestApp theTestApp;

class CTestDoc : public CDocument {
  DECLARE_DYNCREATE(CTestDoc)

 public:
  void OnDocCommand() { HandlerLog().push_back("doc:" + std::to_string(ID_CMD_DOC)); }
  ~CTestDoc() override { ++destroyed; }
  static int destroyed;
  DECLARE_MESSAGE_MAP()
};

class CTestView : public CScrollView {
  DECLARE_DYNCREATE(CTestView)

 public:
  // Draws a black mark at document point (0, 300) when asked to.
  void OnDraw(CDC* pDC) override {
    if (draw_mark) {
      CRect mark(0, 300, 50, 320);
      pDC->FillRect(&mark, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
  }
  bool draw_mark = false;
  void OnInitialUpdate() override {
    ++initial_updates;
    CScrollView::OnInitialUpdate();
  }
  void OnBoth() { HandlerLog().push_back("view:" + std::to_string(ID_CMD_BOTH)); }
  int initial_updates = 0;
  DECLARE_MESSAGE_MAP()
};

class CTestFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CTestFrame)

 public:
  CStatusBar m_wndStatusBar;
  BOOL m_bChecked = TRUE;

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnHandled() { HandlerLog().push_back("frame:" + std::to_string(ID_CMD_HANDLED)); }
  void OnBoth() { HandlerLog().push_back("frame:" + std::to_string(ID_CMD_BOTH)); }
  void OnAccel() { HandlerLog().push_back("frame:" + std::to_string(ID_CMD_ACCEL)); }
  void OnChecked() { m_bChecked = !m_bChecked; }
  void OnUpdateChecked(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bChecked); }
  DECLARE_MESSAGE_MAP()
};

// Dispatches what is queued, without waiting; stops at WM_QUIT.
void PumpPending();

class FrameworkTest : public pb::test::HeadlessFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
};
