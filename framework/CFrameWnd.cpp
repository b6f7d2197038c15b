/*
 * Runs a frame window around a view pane and an optional status bar. LoadFrame or Create makes the
 * window, and OnCreate makes the view from the creation context while that call is still running.
 * InitialUpdateFrame then activates the view, gives it its first update and shows the frame.
 * RecalcLayout finds both children by control id and divides the client area between them. The
 * frame deletes itself in PostNcDestroy, so code that may destroy it returns at once or goes on
 * with a saved window handle.
 */
#include "CFrameWnd.h"

#include <vector>

#include "AfxGlobals.h"
#include "CCmdUI.h"
#include "CCreateContext.h"
#include "CDocument.h"
#include "CMenu.h"
#include "CStatusBar.h"
#include "CView.h"
#include "CWinApp.h"
#include "afxres.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_INITMENUPOPUP()
  ON_WM_MENUSELECT()
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
  ON_WM_QUERYENDSESSION()
  ON_WM_ENDSESSION()
  ON_WM_SYSCOLORCHANGE()
  ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
  ON_MESSAGE(WM_EXITMENULOOP, OnExitMenuLoop)
  ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
  ON_COMMAND(ID_VIEW_STATUS_BAR, OnViewStatusBar)
  ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateViewStatusBar)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() = default;

namespace {

bool is_minimize_command(int show) {
  return show == SW_SHOWMINIMIZED || show == SW_MINIMIZE || show == SW_SHOWMINNOACTIVE;
}

// The text before the first '\n' of a string-table entry.
CString first_field(const CString& s) {
  // "Postbell\nPostbell\nRead Document" gives "Postbell"; a string without a newline is returned
  // whole.
  int nl = s.Find('\n');
  return nl < 0 ? s : s.Left(nl);
}

}  // namespace

// One resource id names the string, menu, accelerators and icon. The members are set before
// CreateEx because creation already uses them: PreCreateWindow picks the window class by
// m_hIconRes, and caption updates read m_strTitle and m_bAddToTitle.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  CString full;
  full.LoadString(nIDResource);
  m_strTitle = first_field(full);
  // FWS_ADDTOTITLE is a framework flag, not a window style. It is remembered here and masked out
  // of the style given to CreateEx.
  m_bAddToTitle = (dwDefaultStyle & FWS_ADDTOTITLE) != 0;

  HINSTANCE inst = AfxGetResourceHandle();
  HMENU menu = ::LoadMenu(inst, MAKEINTRESOURCE(nIDResource));
  m_hAccelTable = ::LoadAccelerators(inst, MAKEINTRESOURCE(nIDResource));
  m_hIconRes = ::LoadIcon(inst, MAKEINTRESOURCE(nIDResource));

  if (!CreateEx(0, nullptr, m_strTitle, dwDefaultStyle & ~FWS_ADDTOTITLE, CW_USEDEFAULT, CW_USEDEFAULT,
                CW_USEDEFAULT, CW_USEDEFAULT, AfxSafeHwnd(pParentWnd), menu, pContext)) {
    // The frame has deleted itself (PostNcDestroy); only the menu of a
    // window that never came to be is left.
    if (menu && ::IsMenu(menu)) ::DestroyMenu(menu);
    return FALSE;
  }
  UseResourceIcon();
  return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
  HMENU menu = lpszMenuName ? ::LoadMenu(AfxGetResourceHandle(), lpszMenuName) : nullptr;
  m_strTitle = lpszWindowName;
  m_bAddToTitle = (dwStyle & FWS_ADDTOTITLE) != 0;
  // The default rectangle means "the platform places and sizes it".
  bool dflt = rect.left == CW_USEDEFAULT;
  // A rectangle from 10 to 110 gives a width of 100. For rectDefault the subtraction would be 0
  // minus CW_USEDEFAULT, which does not fit an int, so CW_USEDEFAULT itself is passed as the size.
  if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle & ~FWS_ADDTOTITLE, rect.left, rect.top,
                dflt ? CW_USEDEFAULT : rect.right - rect.left, dflt ? CW_USEDEFAULT : rect.bottom - rect.top,
                AfxSafeHwnd(pParentWnd), menu, pContext)) {
    // A window that was created and then destroyed has taken its menu with it; IsMenu tells
    // whether the handle is still there to destroy.
    if (menu && ::IsMenu(menu)) ::DestroyMenu(menu);
    return FALSE;
  }
  return TRUE;
}

void CFrameWnd::UseResourceIcon() {
  if (!m_hIconRes || !m_hWnd) return;
  // A class of the program's own (the main window's) shows the frame's
  // icon; the framework's shared classes got theirs in PreCreateWindow.
  char cls[80] = "";
  ::GetClassName(m_hWnd, cls, sizeof cls);
  // A prefix test: rfind from position 0 can only match at the start. The icon belongs to the
  // class, so setting it on a shared "Afx" class would change it for the other windows of that
  // class.
  if (std::string(cls).rfind("Afx", 0) == 0) return;
  if (reinterpret_cast<HICON>(::GetClassLong(m_hWnd, GCL_HICON)) != m_hIconRes) {
    ::SetClassLong(m_hWnd, GCL_HICON, reinterpret_cast<LONG_PTR>(m_hIconRes));
  }
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (cs.lpszClass == nullptr) {
    // The shared classes have to be registered before kAfxFrameOrView can be used as a class name.
    AfxRegisterStandardClasses();
    // Icons belong to classes: a frame with an icon of its own gets a class
    // that shows it.
    cs.lpszClass = m_hIconRes ? AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                                    ::LoadCursor(nullptr, IDC_ARROW),
                                                    reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1)),
                                                    m_hIconRes)
                              : kAfxFrameOrView;
  }
  // The program's first frame starts iconic when the program was started
  // minimised, so its creation already sees an icon.
  CWinApp* app = AfxGetApp();
  // No main window yet marks this as the first frame. Child windows are left out, since the show
  // command is meant for the program's own window.
  if (app && !app->m_pMainWnd && !(cs.style & WS_CHILD) && is_minimize_command(app->m_nCmdShow)) {
    cs.style |= WS_MINIMIZE;
  }
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
  // Returning -1 from WM_CREATE makes the platform destroy the window, so the creating call fails
  // and the frame is deleted through PostNcDestroy.
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // This is the pContext that was given to CreateEx; it may be null.
  auto* ctx = static_cast<CCreateContext*>(lpcs->lpCreateParams);
  if (!OnCreateClient(lpcs, ctx)) return -1;
  // The view was created with an empty rectangle and gets its real size here.
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  // Having no context or no view class is not an error: the frame simply comes up without a view.
  if (pContext && pContext->m_pNewViewClass) {
    if (!CreateView(pContext, AFX_IDW_PANE_FIRST)) return FALSE;
  }
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  CObject* obj = pContext->m_pNewViewClass->CreateObject();
  if (!obj) return nullptr;
  // The pane may be any CWnd, not only a CView, so code that needs a CView checks the pane's class
  // before casting.
  if (!obj->IsKindOf(RUNTIME_CLASS(CWnd))) {
    delete obj;
    return nullptr;
  }
  auto* view = static_cast<CWnd*>(obj);
  // A view that cannot be created deletes itself (PostNcDestroy).
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, nID,
                    pContext)) {
    return nullptr;
  }
  return view;
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
  // -1 lets the frame choose: a hidden one is shown, an iconic one restored. A frame that is
  // already open keeps -1, so ShowWindow is skipped and it is only brought to the top.
  if (nCmdShow == -1) {
    if (!IsWindowVisible()) {
      nCmdShow = SW_SHOWNORMAL;
    } else if (IsIconic()) {
      nCmdShow = SW_RESTORE;
    }
  }
  bool activates = nCmdShow != SW_HIDE && !is_minimize_command(nCmdShow) && nCmdShow != SW_SHOWNA &&
                   nCmdShow != SW_SHOWNOACTIVATE;
  if (nCmdShow != -1) ShowWindow(nCmdShow);
  if (activates) BringWindowToTop();
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  CView* view = GetActiveView();
  if (!view) {
    CWnd* pane = CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST));
    if (pane && pane->IsKindOf(RUNTIME_CLASS(CView))) {
      view = static_cast<CView*>(pane);
      // No notification yet: the view is told of its activation below, after its first update and
      // once the frame is shown.
      SetActiveView(view, FALSE);
    }
  }
  if (bMakeVisible) {
    if (pDoc) {
      std::vector<CView*> views;
      POSITION pos = pDoc->GetFirstViewPosition();
      while (pos) {
        CView* v = pDoc->GetNextView(pos);
        // Views in other frames are passed over. The rest are collected first, so an
        // OnInitialUpdate that changes the document's view list does not disturb the walk.
        if (v && v->GetParentFrame() == this) views.push_back(v);
      }
      for (CView* v : views) v->OnInitialUpdate();
    }
    int nCmdShow = -1;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
      nCmdShow = app->m_nCmdShow;  // the start-up show command, once
      app->m_nCmdShow = -1;
    }
    ActivateFrame(nCmdShow);
    // Asks again because the updates and the showing may have made another view active.
    if (view && GetActiveView() == view) view->OnActivateView(TRUE, view, view);
  }
  if (pDoc) pDoc->UpdateFrameCounts();
  // Covers the cases UpdateFrameCounts misses, such as no document or a frame holding none of its
  // views.
  OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::RecalcLayout(BOOL) {
  // Moving the children can lead back here through size messages; the flag stops that recursion.
  if (m_bInRecalcLayout || !m_hWnd) return;
  m_bInRecalcLayout = TRUE;
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  // The style bit, not IsWindowVisible: the frame itself may still be hidden.
  HWND bar = ::GetDlgItem(m_hWnd, AFX_IDW_STATUS_BAR);
  if (bar && (::GetWindowLong(bar, GWL_STYLE) & WS_VISIBLE)) {
    CWnd* barWnd = CWnd::FromHandlePermanent(bar);
    int h;
    if (barWnd && barWnd->IsKindOf(RUNTIME_CLASS(CStatusBar))) {
      // A CStatusBar works out its own height; any other window with this id keeps the height it
      // has.
      h = static_cast<CStatusBar*>(barWnd)->CalcFixedHeight();
    } else {
      RECT br;
      ::GetWindowRect(bar, &br);
      h = br.bottom - br.top;
    }
    ::MoveWindow(bar, 0, rc.bottom - h, rc.right, h, TRUE);
    // In a client area of 400 by 300, a bar 20 high sits at y 280 and leaves 400 by 280 for the
    // view.
    rc.bottom -= h;
  }
  HWND view = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
  // A frame shorter than its bar would give a negative height, so the view gets 0 instead.
  if (view) ::MoveWindow(view, 0, 0, rc.right, rc.bottom > 0 ? rc.bottom : 0, TRUE);
  m_bInRecalcLayout = FALSE;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* old = m_pViewActive;
  if (old == pViewNew) return;
  // Stored before the calls, so a handler that asks for the active view gets the new one. The old
  // view is told first, then the new one.
  m_pViewActive = pViewNew;
  if (!bNotify) return;
  if (old) old->OnActivateView(FALSE, pViewNew, old);
  if (pViewNew) pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!m_bAddToTitle) return;  // the program keeps its own caption
  CDocument* doc = GetActiveDocument();
  if (!doc) {
    // The pane may already hold a view that has not been made active, as before
    // InitialUpdateFrame; its document gives the title then.
    CWnd* pane = CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST));
    if (pane && pane->IsKindOf(RUNTIME_CLASS(CView))) doc = static_cast<CView*>(pane)->GetDocument();
  }
  UpdateFrameTitleForDocument(bAddToTitle && doc ? doc->GetTitle().GetString() : nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCSTR lpszDocName) {
  CString title = m_strTitle;
  // With the frame title "Postbell" and a document called "Letter" the caption is "Postbell -
  // Letter"; a null or empty name leaves "Postbell".
  if (lpszDocName && *lpszDocName) {
    title += " - ";
    title += lpszDocName;
  }
  CString now;
  GetWindowText(now);
  // An unchanged caption is not set again, which spares a repaint, as this runs on each change of
  // title or views.
  if (now != title) SetWindowText(title);
}

CStatusBar* CFrameWnd::GetStatusBar() const {
  CWnd* bar = CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_STATUS_BAR));
  return bar && bar->IsKindOf(RUNTIME_CLASS(CStatusBar)) ? static_cast<CStatusBar*>(bar) : nullptr;
}

void CFrameWnd::SetMessageText(LPCSTR lpszText) {
  // Without a status bar the text is dropped; null clears the pane.
  if (CStatusBar* bar = GetStatusBar()) bar->SetPaneText(0, lpszText ? lpszText : "");
}

void CFrameWnd::SetMessageText(UINT nID) {
  CString s;
  s.LoadString(nID);
  SetMessageText(first_field(s));
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  // A non-zero wParam is a string id; otherwise lParam points to the text itself, and null clears
  // the message.
  if (wParam) {
    SetMessageText(static_cast<UINT>(wParam));
  } else {
    SetMessageText(reinterpret_cast<LPCSTR>(lParam));
  }
  return 0;
}

LRESULT CFrameWnd::OnExitMenuLoop(WPARAM, LPARAM) {
  m_nIDTracking = AFX_IDS_IDLEMESSAGE;
  SetMessageText(AFX_IDS_IDLEMESSAGE);
  return 0;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable) {
    // TRUE means the key was turned into a command and must not be dispatched as well.
    return ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg) != 0;
  }
  return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The active view (and its document) first, then the frame, then the
  // application.
  if (CView* view = GetActiveView(); view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app ? app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

// Runs once the window is gone. A frame must therefore be allocated with new, and nobody may use
// it after its window is destroyed.
void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnDestroy() { CWnd::OnDestroy(); }

void CFrameWnd::OnClose() {
  CWinApp* app = AfxGetApp();
  // Kept in a local because the frame object may be deleted before the handle is needed below.
  HWND self = m_hWnd;
  if (app && app->m_pMainWnd == this) {
    // The main window takes every document with it; closing them may have
    // destroyed (and deleted) this frame already.
    if (!app->SaveAllModified()) return;
    app->CloseAllDocuments(FALSE);
    // The window is still there when no document's closing destroyed it, for example when there
    // was no document. It is looked up by handle, since this may no longer be valid.
    if (::IsWindow(self)) {
      if (CWnd* still = CWnd::FromHandlePermanent(self)) still->DestroyWindow();
    }
    return;
  }
  CDocument* doc = GetActiveDocument();
  // The document asks about unsaved changes only when all its views are in this frame; a refusal
  // leaves the frame open.
  if (doc && !doc->CanCloseFrame(this)) return;
  if (doc) {
    bool only_here = true;
    POSITION pos = doc->GetFirstViewPosition();
    while (pos) {
      CView* v = doc->GetNextView(pos);
      // A view in another frame keeps the document alive, so only this frame is destroyed at the
      // end.
      if (v && v->GetParentFrame() != this) only_here = false;
    }
    if (only_here) {
      doc->OnCloseDocument();  // destroys this frame
      return;
    }
  }
  DestroyWindow();
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // A minimised window has no client area worth dividing; laying it out would shrink the view to
  // nothing.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
  // The focus goes on to the view, so that keystrokes reach it and not the frame.
  if (m_pViewActive && m_pViewActive->m_hWnd) {
    m_pViewActive->SetFocus();
  } else {
    CWnd::OnSetFocus(pOldWnd);
  }
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
  CWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
  // The system menu's items are the platform's and the program's own.
  if (bSysMenu || !pPopupMenu) return;
  // One state object serves the whole popup; only its index and id change from item to item.
  CCmdUI state;
  state.m_pMenu = pPopupMenu;
  state.m_nIndexMax = static_cast<UINT>(pPopupMenu->GetMenuItemCount());
  for (UINT i = 0; i < state.m_nIndexMax; ++i) {
    UINT id = pPopupMenu->GetMenuItemID(static_cast<int>(i));
    if (id == 0 || id == static_cast<UINT>(-1)) continue;  // separators and sub-menus
    state.m_nIndex = i;
    state.m_nID = id;
    // The second argument asks for items without a handler to be disabled. Ids from 0xF000 up are
    // system commands and are exempt, since the program has no handlers for them.
    state.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
  }
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
  // A closed menu comes as flags 0xFFFF with no menu (or, in the 16-bit
  // packing, 0xFFFF in the menu word's place).
  bool closed = (nFlags == 0xFFFF && hSysMenu == nullptr) || reinterpret_cast<uintptr_t>(hSysMenu) == 0xFFFF;
  if (closed) {
    m_nIDTracking = AFX_IDS_IDLEMESSAGE;
  } else if (nFlags & (MF_SEPARATOR | MF_POPUP)) {
    m_nIDTracking = 0;
  } else if (nItemID >= 0xF000) {
    m_nIDTracking = 0;  // the platform's system commands have no prompts here
  } else {
    m_nIDTracking = nItemID;
  }
  // An id of 0 stands for an item without a prompt and clears the pane, so the last item's text
  // does not linger.
  if (m_nIDTracking == 0) {
    SetMessageText("");
  } else {
    SetMessageText(m_nIDTracking);
  }
}

void CFrameWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // A null pScrollBar means the message comes from a window's own scroll bar, and it goes to the
  // active view. Messages from scroll bar controls stay with the frame.
  if (!pScrollBar && m_pViewActive && m_pViewActive->m_hWnd) {
    m_pViewActive->SendMessage(WM_VSCROLL, MAKEWPARAM(nSBCode, nPos), 0);
    return;
  }
  CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CFrameWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // Same rule as for vertical scrolling; the check on m_hWnd keeps the message from a view without
  // a window.
  if (!pScrollBar && m_pViewActive && m_pViewActive->m_hWnd) {
    m_pViewActive->SendMessage(WM_HSCROLL, MAKEWPARAM(nSBCode, nPos), 0);
    return;
  }
  CWnd::OnHScroll(nSBCode, nPos, pScrollBar);
}

BOOL CFrameWnd::OnQueryEndSession() {
  CWinApp* app = AfxGetApp();
  // FALSE refuses the end of the session. Only the main window asks, so the user gets the
  // questions once, however many frames are open.
  if (app && app->m_pMainWnd == this) return app->SaveAllModified();
  return TRUE;
}

void CFrameWnd::OnEndSession(BOOL bEnding) {
  CWinApp* app = AfxGetApp();
  if (bEnding && app && app->m_pMainWnd == this) {
    HWND self = m_hWnd;
    // Nothing is asked here, since the main frame has already answered WM_QUERYENDSESSION through
    // SaveAllModified. As in OnClose, this may delete the frame.
    app->CloseAllDocuments(TRUE);
    if (::IsWindow(self)) {
      if (CWnd* still = CWnd::FromHandlePermanent(self)) still->DestroyWindow();
    }
  }
}

void CFrameWnd::OnSysColorChange() {
  CWnd::OnSysColorChange();
  // The platform sends this message to top-level windows only, so the children learn of new
  // colours through the frame.
  SendMessageToDescendants(WM_SYSCOLORCHANGE, 0, 0, TRUE);
}

// Takes the same way as the window's close box, so OnClose decides about saving and about the
// document.
void CFrameWnd::OnFileClose() { SendMessage(WM_CLOSE); }

void CFrameWnd::OnViewStatusBar() {
  HWND bar = ::GetDlgItem(m_hWnd, AFX_IDW_STATUS_BAR);
  if (!bar) return;
  bool visible = (::GetWindowLong(bar, GWL_STYLE) & WS_VISIBLE) != 0;
  ::ShowWindow(bar, visible ? SW_HIDE : SW_SHOWNA);
  // Gives the strip of a hidden bar to the view, or takes it back for a bar that is shown again.
  RecalcLayout();
}

void CFrameWnd::OnUpdateViewStatusBar(CCmdUI* pCmdUI) {
  HWND bar = ::GetDlgItem(m_hWnd, AFX_IDW_STATUS_BAR);
  // Without a bar there is nothing to toggle, so the item is disabled and unchecked.
  pCmdUI->Enable(bar != nullptr);
  pCmdUI->SetCheck(bar && (::GetWindowLong(bar, GWL_STYLE) & WS_VISIBLE) ? 1 : 0);
}
