/*
 * Binds C++ objects to window handles and turns window messages into calls on those objects. A
 * handle map leads from AfxWndProc to the object, then CallWndProc, WindowProc and OnWndMsg look
 * for a handler in the message map, and what is not handled falls to DefWindowProc. CreateEx
 * leaves the object in g_pWndInit so that the window's first message can attach it, or subclasses
 * the window afterwards. WM_NCDESTROY ends the binding and calls PostNcDestroy, where an object
 * may delete itself. The map, g_pWndInit and g_current are plain globals without locks, so the
 * code expects to run on one thread.
 */
#include "CWnd.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "AfxGlobals.h"
#include "CDC.h"
#include "CFrameWnd.h"
#include "CMenu.h"
#include "CWinApp.h"
#include "TempHandleMap.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

namespace {

// Windows with an object of their own.
std::unordered_map<HWND, CWnd*>& permanent_map() {
  // Allocated once and not freed, so the map still exists when destructors of static CWnd objects
  // look themselves up at program exit.
  static auto* m = new std::unordered_map<HWND, CWnd*>;
  return *m;
}

// Objects FromHandle made for windows without one; deleted at idle time.
TempHandleMap<HWND, CWnd>& temp_map() {
  static auto* m = new TempHandleMap<HWND, CWnd>;
  return *m;
}

// The object whose CreateEx is running: the first message of an unknown
// window with our procedure attaches it.
CWnd* g_pWndInit = nullptr;

// The message being handled, for Default().
struct CurrentMessage {
  CWnd* pWnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
CurrentMessage g_current;

}  // namespace

// Reads both layouts of the colour message. WM_CTLCOLOR packs the control in the low word and the
// type in the high word; the separate messages carry the whole handle in lParam and give the type
// by their number, so WM_CTLCOLORMSGBOX + 1, the edit message, gives type 1.
void pb_decode_ctlcolor(UINT message, LPARAM lParam, HWND* pCtl, UINT* pType) {
  if (message == WM_CTLCOLOR) {
    *pCtl = reinterpret_cast<HWND>(static_cast<uintptr_t>(LOWORD(lParam)));
    *pType = HIWORD(lParam);
  } else {
    *pCtl = reinterpret_cast<HWND>(lParam);
    *pType = message - WM_CTLCOLORMSGBOX;
  }
}

CWnd::CWnd() = default;

// Only an object listed in the permanent map owns its window. Temporaries and the wndTop group are
// not listed, so their destructors leave the handle alone.
CWnd::~CWnd() {
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    // The object goes first: its window goes with it. Our PostNcDestroy
    // override no longer exists here, so nothing deletes this twice.
    DestroyWindow();
  }
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) Detach();
}

// ---------------------------------------------------------------------------
// The handle map

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  if (!hWnd) return nullptr;
  auto it = permanent_map().find(hWnd);
  return it == permanent_map().end() ? nullptr : it->second;
}

// A permanent object wins over a temporary one. The result may be a temporary that OnIdle deletes
// through DeleteTempMap, so callers must not keep the pointer beyond the current message.
CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (CWnd* p = FromHandlePermanent(hWnd)) return p;
  return temp_map().find_or_make(hWnd, [](HWND h) {
    auto p = std::make_unique<CWnd>();
    p->m_hWnd = h;
    p->m_bTemporary = TRUE;
    return p;
  });
}

void CWnd::DeleteTempMap() {
  auto temps = temp_map().take_all();
  for (auto& [h, p] : temps) p->m_hWnd = nullptr;  // a temporary never destroys its window
}

BOOL CWnd::Attach(HWND hWndNew) {
  if (!hWndNew || m_hWnd) return FALSE;
  if (FromHandlePermanent(hWndNew)) return FALSE;  // one object per window
  m_hWnd = hWndNew;
  permanent_map()[hWndNew] = this;
  // A temporary made earlier for this window would now shadow nothing but
  // still hold the handle; let it go at idle time as usual.
  return TRUE;
}

// Breaks the link without destroying the window, and returns the handle to the caller. The entry
// is erased only if it names this object, so a temporary cannot remove the permanent object of the
// same window.
HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) {
    auto it = permanent_map().find(h);
    if (it != permanent_map().end() && it->second == this) permanent_map().erase(it);
  }
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  // The map entry must exist before the procedure changes, because AfxWndProc finds the object
  // through it as soon as messages arrive.
  if (!Attach(hWnd)) return FALSE;
  auto old = reinterpret_cast<WNDPROC>(::SetWindowLong(hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  // A window that already runs AfxWndProc gets no super procedure; otherwise DefWindowProc would
  // call AfxWndProc again and recurse without end.
  m_pfnSuper = (old == &AfxWndProc) ? nullptr : old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (!pParent) return FALSE;
  HWND hCtl = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
  return hCtl ? SubclassWindow(hCtl) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  // The old procedure goes back while m_hWnd is still set, since Detach clears it.
  if (m_pfnSuper) ::SetWindowLong(m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

// ---------------------------------------------------------------------------
// Creation and destruction

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (cs.lpszClass == nullptr) {
    AfxRegisterStandardClasses();
    cs.lpszClass = kAfxWnd;
  }
  return TRUE;
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void* pContext) {
  // CreateWindowEx takes a size, not corners: left 10 and right 110 give width 100. For a child
  // window the menu argument carries the control ID.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, AfxSafeHwnd(pParentWnd),
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)), pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  CREATESTRUCT cs{};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = static_cast<LONG>(dwStyle);
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = lpParam;
  // An override may change any field of cs, and the changed values are the ones used below. On
  // refusal PostNcDestroy may delete this object, so no member is touched after it.
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }

  // Creations can nest, for instance when one starts before the outer window's first message, so
  // the outer pointer is kept and put back.
  CWnd* outer = g_pWndInit;
  g_pWndInit = this;
  HWND h = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x,
                            cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance,
                            cs.lpCreateParams);
  // AfxWndProc clears g_pWndInit when it attaches the object. If it still names this object, the
  // window's messages went to another procedure.
  bool attached_by_hook = g_pWndInit != this;
  g_pWndInit = outer;

  if (!h) {
    // When the window got as far as its first message, its WM_NCDESTROY has
    // already run PostNcDestroy (a frame may be gone now); otherwise run it
    // here, so a failed creation always ends the same way.
    if (!attached_by_hook) PostNcDestroy();
    return FALSE;
  }
  if (!attached_by_hook) {
    // A class with a procedure of its own (BUTTON, EDIT...): route it
    // through our map from now on.
    SubclassWindow(h);
  }
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  HWND h = m_hWnd;
  BOOL ok = ::DestroyWindow(h);
  // This object may be gone now (frames and views delete themselves at
  // WM_NCDESTROY): only the map says whether it still exists. A window
  // attached without our procedure never saw WM_NCDESTROY here.
  if (FromHandlePermanent(h) == this) Detach();
  return ok;
}

// By default the object outlives its window, which suits objects on the stack or inside others.
// Classes made with new override this to delete themselves, as CView does.
void CWnd::PostNcDestroy() {}

// ---------------------------------------------------------------------------
// Message processing

LRESULT CALLBACK CWnd::AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* pWnd = FromHandlePermanent(hWnd);
  if (!pWnd) {
    // An unknown window is adopted only while a creation is pending and its object has no window
    // yet. Other messages get the system's default processing.
    if (!g_pWndInit || g_pWndInit->m_hWnd) return ::DefWindowProc(hWnd, message, wParam, lParam);
    pWnd = g_pWndInit;
    g_pWndInit = nullptr;
    // Attaching precedes dispatch because handlers and DefWindowProc use m_hWnd even for this
    // first message.
    pWnd->Attach(hWnd);
    pWnd->m_pfnSuper = nullptr;  // the class's own procedure is this one
  }
  return CallWndProc(pWnd, hWnd, message, wParam, lParam);
}

LRESULT CWnd::CallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handlers can send messages that re-enter this function. Restoring the saved copy afterwards
  // lets the outer handler's Default() still see its own message.
  CurrentMessage saved = g_current;
  g_current = CurrentMessage{pWnd, message, wParam, lParam};
  LRESULT result = pWnd->WindowProc(message, wParam, lParam);
  // WM_NCDESTROY is the last message a window gets. The handle test skips the clean-up when a
  // handler has already detached the object. The old procedure is restored only if ours is still
  // installed, so a later subclass is not overwritten.
  if (message == WM_NCDESTROY && pWnd->m_hWnd == hWnd) {
    if (pWnd->m_pfnSuper &&
        ::GetWindowLong(hWnd, GWL_WNDPROC) == reinterpret_cast<LONG_PTR>(&AfxWndProc)) {
      ::SetWindowLong(hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(pWnd->m_pfnSuper));
    }
    pWnd->m_pfnSuper = nullptr;
    pWnd->Detach();
    // The program ends with its main window.
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == pWnd) {
      app->m_pMainWnd = nullptr;
      ::PostQuitMessage(0);
    }
    // This must stay the last use of pWnd, which may be deleted by the call; the lines after it
    // use only locals and globals.
    pWnd->PostNcDestroy();
  }
  g_current = saved;
  return result;
}

CWnd* CWnd::GetCurrentMessageWnd() { return g_current.pWnd; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND) {
    // An unhandled command returns FALSE and so still reaches DefWindowProc, and through it a
    // subclassed control's own procedure.
    if (!OnCommand(wParam, lParam)) return FALSE;
    *pResult = 0;
    return TRUE;
  }
  UINT row_message = message;
  // The separate colour messages share the one WM_CTLCOLOR row in message maps. The call below
  // still passes the original number, from which the control type is worked out.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) row_message = WM_CTLCOLOR;
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(row_message, 0, 0);
  if (!e) return FALSE;
  *pResult = e->pfn(this, PbMsgCall{message, wParam, lParam, nullptr});
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  // An accelerator has 1 in the high word and a menu item 0; with lParam 0 both become CN_COMMAND,
  // so one map row serves them. A control keeps its notification code.
  int nCode = HIWORD(wParam);
  // Menus and accelerators (no control) route as plain commands.
  if (lParam == 0) nCode = CN_COMMAND;
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

// Repeats the message with the parameters it arrived with, so changes a handler makes to its
// arguments have no effect here. It is meaningful only while this object is handling a message.
LRESULT CWnd::Default() {
  return DefWindowProc(g_current.message, g_current.wParam, g_current.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// ---------------------------------------------------------------------------
// Queries and small operations

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD style = GetStyle();
  // Removal comes first, so a bit named in both masks ends up set. If nothing changes, the result
  // is FALSE and nFlags is not applied.
  DWORD next = (style & ~dwRemove) | dwAdd;
  if (next == style) return FALSE;
  ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(next));
  if (nFlags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent) { return FromHandle(::SetParent(m_hWnd, AfxSafeHwnd(pWndNewParent))); }

CWnd* CWnd::GetTopLevelParent() const {
  HWND h = m_hWnd;
  while (h && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
  return FromHandle(h);
}

CFrameWnd* CWnd::GetParentFrame() const {
  // The search starts at the parent, so a frame does not find itself. Only permanent objects
  // count, because a temporary is a plain CWnd whatever its window is.
  for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
    CWnd* p = FromHandlePermanent(h);
    if (p && p->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(p);
  }
  return nullptr;
}

// Stand for the special insert-after handles of SetWindowPos. They are not real windows and must
// not be used for other calls.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd(HWND hSpecial) : m_hWnd(hSpecial) {}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  return ::SetWindowPos(m_hWnd, AfxSafeHwnd(pWndInsertAfter), x, y, cx, cy, nFlags);
}

// Maps the two corners separately: with the client area's origin at 100,50 on the screen, the
// rectangle 0,0,20,10 becomes 100,50,120,60.
void CWnd::ClientToScreen(LPRECT r) const {
  POINT a{r->left, r->top}, b{r->right, r->bottom};
  ::ClientToScreen(m_hWnd, &a);
  ::ClientToScreen(m_hWnd, &b);
  *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(LPRECT r) const {
  POINT a{r->left, r->top}, b{r->right, r->bottom};
  ::ScreenToClient(m_hWnd, &a);
  ::ScreenToClient(m_hWnd, &b);
  *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  RECT rc;
  ::GetWindowRect(m_hWnd, &rc);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  bool child = (GetStyle() & WS_CHILD) != 0;

  RECT area;  // where to centre, in the coordinates MoveWindow takes
  RECT limit;  // what to stay inside
  if (child) {
    HWND parent = ::GetParent(m_hWnd);
    ::GetClientRect(parent, &area);
    limit = area;
  } else {
    limit = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    // The caller's choice comes first, then the window's owner, then its parent; without a visible
    // one the screen serves as the area.
    HWND owner = AfxSafeHwnd(pAlternateOwner);
    if (!owner) owner = ::GetWindow(m_hWnd, GW_OWNER);
    if (!owner) owner = ::GetParent(m_hWnd);
    // An owner that cannot be seen is no place to centre on.
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
      ::GetWindowRect(owner, &area);
    } else {
      area = limit;
    }
  }
  // With an area from 0 to 800 and a width of 300, x is 400 - 150 = 250.
  int x = (area.left + area.right) / 2 - w / 2;
  int y = (area.top + area.bottom) / 2 - h / 2;
  // The left and top limits are applied last, so an oversized window keeps its top left corner in
  // view: width 700 in 0 to 640 gives -30, then -60, then 0.
  x = std::max(std::min(x, static_cast<int>(limit.right) - w), static_cast<int>(limit.left));
  y = std::max(std::min(y, static_cast<int>(limit.bottom) - h), static_cast<int>(limit.top));
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::GetWindowText(CString& rString) const {
  // The length leaves out the terminating null, hence the extra byte. It can exceed the real
  // length, so ReleaseBuffer measures the text itself.
  int n = ::GetWindowTextLength(m_hWnd);
  char* buf = rString.GetBuffer(n + 1);
  ::GetWindowText(m_hWnd, buf, n + 1);
  rString.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
  HWND h = ::GetDlgItem(m_hWnd, nID);
  if (!h) {
    rString.Empty();
    return 0;
  }
  FromHandle(h)->GetWindowText(rString);
  return rString.GetLength();
}

int CWnd::GetCheckedRadioButton(int nIDFirst, int nIDLast) const {
  // The lowest checked ID wins; 0 means none is checked or the range is empty.
  for (int id = nIDFirst; id <= nIDLast; ++id) {
    if (::IsDlgButtonChecked(m_hWnd, id)) return id;
  }
  return 0;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
  // The handles are collected first because a receiver may destroy or reorder siblings, which
  // would break a walk in progress. Each one is tested again before use, and once more before
  // descending into it.
  std::vector<HWND> children;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND c : children) {
    if (!::IsWindow(c)) continue;
    ::SendMessage(c, message, wParam, lParam);
    if (bDeep && ::IsWindow(c)) FromHandle(c)->SendMessageToDescendants(message, wParam, lParam, TRUE);
  }
}

// Pair each call with ReleaseDC on the same window.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }

BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr); }

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
  if (!lpszCaption) lpszCaption = AfxGetAppName();
  return ::MessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

void CWnd::DoDataExchange(CDataExchange*) {}

// ---------------------------------------------------------------------------
// Default handlers: the message's default processing.

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// These handlers ignore their arguments, since Default() takes the message from g_current. CWnd's
// own map has no rows, so they run when a derived class maps the message to them or calls them
// from its own handler.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnTimer(UINT) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
// Handlers with a result must hand back what Default() returns, because the system acts on it.
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
BOOL CWnd::OnQueryEndSession() { return static_cast<BOOL>(Default()); }
void CWnd::OnEndSession(BOOL) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
BOOL CWnd::OnQueryOpen() { return static_cast<BOOL>(Default()); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
