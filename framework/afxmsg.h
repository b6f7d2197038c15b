// The window-message rows of message maps: ON_WM_xxx() names the handler
// the framework declares for that message (OnCreate, OnTimer, ...), with
// the argument list given beside each row. A class lists only the
// messages it handles; the CWnd versions of the handlers run the default
// processing (Default()), so a handler calls its base class's version to
// keep it. Included by CWnd.h; the rows expand where the framework's
// classes are complete.
#pragma once

#include "CCmdTarget.h"

#define PB_WM_ROW(msg, ...) PB_MAP_ROW(msg, 0, 0, 0, __VA_ARGS__)

// int OnCreate(LPCREATESTRUCT): 0 to go on, -1 to fail the creation
#define ON_WM_CREATE() \
  PB_WM_ROW(WM_CREATE, return (LRESULT)pThis->OnCreate(reinterpret_cast<LPCREATESTRUCT>(pbCall.lParam));)
// void OnDestroy()
#define ON_WM_DESTROY() PB_WM_ROW(WM_DESTROY, pThis->OnDestroy(); return 0;)
// void OnNcDestroy()
#define ON_WM_NCDESTROY() PB_WM_ROW(WM_NCDESTROY, pThis->OnNcDestroy(); return 0;)
// void OnTimer(UINT nIDEvent)
#define ON_WM_TIMER() PB_WM_ROW(WM_TIMER, pThis->OnTimer((UINT)pbCall.wParam); return 0;)
// void OnClose()
#define ON_WM_CLOSE() PB_WM_ROW(WM_CLOSE, pThis->OnClose(); return 0;)
// void OnPaint()
#define ON_WM_PAINT() PB_WM_ROW(WM_PAINT, pThis->OnPaint(); return 0;)
// BOOL OnEraseBkgnd(CDC*)
#define ON_WM_ERASEBKGND() \
  PB_WM_ROW(WM_ERASEBKGND, return (LRESULT)pThis->OnEraseBkgnd(CDC::FromHandle((HDC)pbCall.wParam));)
// void OnSize(UINT nType, int cx, int cy)
#define ON_WM_SIZE() \
  PB_WM_ROW(WM_SIZE, pThis->OnSize((UINT)pbCall.wParam, (short)LOWORD(pbCall.lParam), (short)HIWORD(pbCall.lParam)); return 0;)
// void OnMove(int x, int y)
#define ON_WM_MOVE() \
  PB_WM_ROW(WM_MOVE, pThis->OnMove((short)LOWORD(pbCall.lParam), (short)HIWORD(pbCall.lParam)); return 0;)
// void OnSysCommand(UINT nID, LPARAM lParam)
#define ON_WM_SYSCOMMAND() \
  PB_WM_ROW(WM_SYSCOMMAND, pThis->OnSysCommand((UINT)pbCall.wParam, pbCall.lParam); return 0;)
// BOOL OnQueryEndSession()
#define ON_WM_QUERYENDSESSION() PB_WM_ROW(WM_QUERYENDSESSION, return (LRESULT)pThis->OnQueryEndSession();)
// void OnEndSession(BOOL bEnding)
#define ON_WM_ENDSESSION() PB_WM_ROW(WM_ENDSESSION, pThis->OnEndSession((BOOL)pbCall.wParam); return 0;)
// void OnSysColorChange()
#define ON_WM_SYSCOLORCHANGE() PB_WM_ROW(WM_SYSCOLORCHANGE, pThis->OnSysColorChange(); return 0;)
// BOOL OnQueryOpen(): FALSE keeps an icon iconic
#define ON_WM_QUERYOPEN() PB_WM_ROW(WM_QUERYOPEN, return (LRESULT)pThis->OnQueryOpen();)
// void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
#define ON_WM_INITMENUPOPUP()                                                                   \
  PB_WM_ROW(WM_INITMENUPOPUP,                                                                   \
            pThis->OnInitMenuPopup(CMenu::FromHandle((HMENU)pbCall.wParam), LOWORD(pbCall.lParam), \
                                   (BOOL)HIWORD(pbCall.lParam));                                \
            return 0;)
// void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hMenu)
#define ON_WM_MENUSELECT()                                                                     \
  PB_WM_ROW(WM_MENUSELECT, pThis->OnMenuSelect(LOWORD(pbCall.wParam), HIWORD(pbCall.wParam),  \
                                               (HMENU)pbCall.lParam);                          \
            return 0;)
// HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor); serves every
// WM_CTLCOLORxxx message and the combined WM_CTLCOLOR.
#define ON_WM_CTLCOLOR()                                                                      \
  PB_WM_ROW(WM_CTLCOLOR, {                                                                    \
    HWND pbCtl;                                                                               \
    UINT pbType;                                                                              \
    pb_decode_ctlcolor(pbCall.message, pbCall.lParam, &pbCtl, &pbType);                       \
    return (LRESULT)pThis->OnCtlColor(CDC::FromHandle((HDC)pbCall.wParam), CWnd::FromHandle(pbCtl), pbType); \
  })
// void OnXxx(UINT nFlags, CPoint point) for the mouse buttons and moves
#define PB_MOUSE_ROW(msg, fn) PB_WM_ROW(msg, pThis->fn((UINT)pbCall.wParam, CPoint(pbCall.lParam)); return 0;)
#define ON_WM_LBUTTONDOWN() PB_MOUSE_ROW(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() PB_MOUSE_ROW(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() PB_MOUSE_ROW(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() PB_MOUSE_ROW(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() PB_MOUSE_ROW(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MOUSEMOVE() PB_MOUSE_ROW(WM_MOUSEMOVE, OnMouseMove)
// void OnXxx(UINT nChar, UINT nRepCnt, UINT nFlags) for keys
#define PB_KEY_ROW(msg, fn) \
  PB_WM_ROW(msg, pThis->fn((UINT)pbCall.wParam, LOWORD(pbCall.lParam), HIWORD(pbCall.lParam)); return 0;)
#define ON_WM_KEYDOWN() PB_KEY_ROW(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() PB_KEY_ROW(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() PB_KEY_ROW(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() PB_KEY_ROW(WM_SYSKEYDOWN, OnSysKeyDown)
// void OnSetFocus(CWnd* pOldWnd), void OnKillFocus(CWnd* pNewWnd)
#define ON_WM_SETFOCUS() PB_WM_ROW(WM_SETFOCUS, pThis->OnSetFocus(CWnd::FromHandle((HWND)pbCall.wParam)); return 0;)
#define ON_WM_KILLFOCUS() PB_WM_ROW(WM_KILLFOCUS, pThis->OnKillFocus(CWnd::FromHandle((HWND)pbCall.wParam)); return 0;)
// void OnVScroll / OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
#define ON_WM_VSCROLL()                                                                     \
  PB_WM_ROW(WM_VSCROLL, pThis->OnVScroll(LOWORD(pbCall.wParam), (short)HIWORD(pbCall.wParam), \
                                         (CScrollBar*)CWnd::FromHandle((HWND)pbCall.lParam)); \
            return 0;)
#define ON_WM_HSCROLL()                                                                     \
  PB_WM_ROW(WM_HSCROLL, pThis->OnHScroll(LOWORD(pbCall.wParam), (short)HIWORD(pbCall.wParam), \
                                         (CScrollBar*)CWnd::FromHandle((HWND)pbCall.lParam)); \
            return 0;)
// void OnShowWindow(BOOL bShow, UINT nStatus)
#define ON_WM_SHOWWINDOW() \
  PB_WM_ROW(WM_SHOWWINDOW, pThis->OnShowWindow((BOOL)pbCall.wParam, (UINT)pbCall.lParam); return 0;)
// void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
#define ON_WM_ACTIVATE()                                                                      \
  PB_WM_ROW(WM_ACTIVATE, pThis->OnActivate(LOWORD(pbCall.wParam), CWnd::FromHandle((HWND)pbCall.lParam), \
                                           (BOOL)HIWORD(pbCall.wParam));                       \
            return 0;)
// void OnGetMinMaxInfo(MINMAXINFO*)
#define ON_WM_GETMINMAXINFO() \
  PB_WM_ROW(WM_GETMINMAXINFO, pThis->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(pbCall.lParam)); return 0;)
// UINT OnGetDlgCode()
#define ON_WM_GETDLGCODE() PB_WM_ROW(WM_GETDLGCODE, return (LRESULT)pThis->OnGetDlgCode();)
// BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
#define ON_WM_SETCURSOR()                                                                      \
  PB_WM_ROW(WM_SETCURSOR, return (LRESULT)pThis->OnSetCursor(CWnd::FromHandle((HWND)pbCall.wParam), \
                                                             LOWORD(pbCall.lParam), HIWORD(pbCall.lParam));)

// Splits the parameters of WM_CTLCOLORxxx (lParam = the control, the type
// from the message) and of the combined WM_CTLCOLOR (type in the high
// word of lParam, the control's handle in the low word).
void pb_decode_ctlcolor(UINT message, LPARAM lParam, HWND* pCtl, UINT* pType);
