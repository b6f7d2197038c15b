// CFrameWnd, a top-level window with a menu, accelerators, an optional
// status bar and one view filling the rest of its client area.
//
// It routes commands to its active view (and the view's document) first,
// then handles them itself, then passes them to the application. Before a
// menu opens it asks the command route for each item's state; an item
// nobody handles is greyed. While a menu item is selected the status bar
// shows the item's prompt: the string with the command's id, up to its
// first '\n'; "Ready" (string AFX_IDS_IDLEMESSAGE) when no menu is open.
// Scroll messages that do not come from a scroll-bar control go to the
// active view.
#pragma once

#include <string>

#include "CString.h"
#include "CWnd.h"

class CView;
class CDocument;
class CStatusBar;
struct CCreateContext;

// The frame's title gets the document's title ("app - document").
#define FWS_ADDTOTITLE 0x00008000L

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)

 public:
  CFrameWnd();
  ~CFrameWnd() override;

  static const CRect rectDefault;  // CW_USEDEFAULT everywhere

  // Creates the frame with menu, accelerators, icon and title of resource
  // nIDResource (the title is the template string's first field).
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
              DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  CWnd* CreateView(CCreateContext* pContext, UINT nID);

  // Shows the frame: nCmdShow -1 means restore if iconic, else show
  // normally; the application's start-up show command applies to its
  // first frame.
  virtual void ActivateFrame(int nCmdShow = -1);
  void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
  // Puts the status bar at the bottom and the view in the rest.
  virtual void RecalcLayout(BOOL bNotify = TRUE);

  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
  virtual CDocument* GetActiveDocument();

  virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
  void UpdateFrameTitleForDocument(LPCSTR lpszDocName);
  const CString& GetTitle() const { return m_strTitle; }
  void SetTitle(LPCSTR lpszTitle) { m_strTitle = lpszTitle; }

  // The status-bar message pane (pane 0).
  void SetMessageText(LPCSTR lpszText);
  void SetMessageText(UINT nID);
  CStatusBar* GetStatusBar() const;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void PostNcDestroy() override;

  HACCEL m_hAccelTable = nullptr;
  BOOL m_bAutoMenuEnable = TRUE;  // grey menu items that have no handler
  UINT m_nIDHelp = 0;

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnDestroy();
  void OnClose();
  void OnSize(UINT nType, int cx, int cy);
  void OnSetFocus(CWnd* pOldWnd);
  void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  BOOL OnQueryEndSession();
  void OnEndSession(BOOL bEnding);
  void OnSysColorChange();
  LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  LRESULT OnExitMenuLoop(WPARAM wParam, LPARAM lParam);
  void OnFileClose();
  void OnViewStatusBar();
  void OnUpdateViewStatusBar(CCmdUI* pCmdUI);

 protected:
  CString m_strTitle;         // the template string's window title
  CView* m_pViewActive = nullptr;
  BOOL m_bAddToTitle = TRUE;  // FWS_ADDTOTITLE was asked for
  UINT m_nIDTracking = 0;     // the prompt now shown
  BOOL m_bInRecalcLayout = FALSE;
  HICON m_hIconRes = nullptr;  // the resource's icon, when it has one

  // Gives a program-registered window class the frame's icon.
  void UseResourceIcon();

  DECLARE_MESSAGE_MAP()
};

// The frame's private message that sets the status-bar prompt: wParam =
// a string id, or 0 with lParam = the text.
#define WM_SETMESSAGESTRING 0x0362
