// CDC, a thin wrapper of a device context with the drawing calls the
// program uses. FromHandle gives a temporary object (gone at idle time);
// CPaintDC and CClientDC own theirs for one scope.
#pragma once

#include "CBrush.h"
#include "CFont.h"
#include "CGdiObject.h"
#include "CPen.h"
#include "CPoint.h"
#include "CRect.h"
#include "win/windows.h"

// The drawing calls pass m_hDC to the GDI function of the same name. Colours, modes and selected
// objects are therefore state of the device context, shared by every wrapper of the same handle.
class CDC : public CObject {
  DECLARE_DYNCREATE(CDC)

 public:
  CDC() = default;
  ~CDC() override;

  HDC m_hDC = nullptr;
  // Lets a CDC object stand wherever GDI expects an HDC.
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }

  // Null for a null handle. The shared map owns the result, so the caller must not delete it.
  static CDC* FromHandle(HDC hDC);
  static void DeleteTempMap();
  BOOL Attach(HDC hDC);
  // Hands the handle to the caller, who must see to its release.
  HDC Detach();

  // Objects: the previous one of the same kind, as a temporary wrapper.
  CGdiObject* SelectObject(CGdiObject* pObject);
  // The cast to CGdiObject* picks the general overload; without it the call would choose this one
  // again and recurse without end. Select the previous pen back before the new one is destroyed.
  CPen* SelectObject(CPen* pPen) { return static_cast<CPen*>(SelectObject(static_cast<CGdiObject*>(pPen))); }
  CBrush* SelectObject(CBrush* pBrush) {
    return static_cast<CBrush*>(SelectObject(static_cast<CGdiObject*>(pBrush)));
  }
  CFont* SelectObject(CFont* pFont) { return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(pFont))); }
  CGdiObject* SelectStockObject(int nIndex);
  // Works on raw handles, so no wrapper is made for the previous object.
  HGDIOBJ SelectObject(HGDIOBJ h) { return ::SelectObject(m_hDC, h); }

  // Colours and modes.
  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  // Also fills the gaps behind text and broken lines while the background mode is OPAQUE.
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
  int GetBkMode() const { return ::GetBkMode(m_hDC); }
  int SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
  int GetMapMode() const { return ::GetMapMode(m_hDC); }
  CPoint SetViewportOrg(int x, int y);
  CPoint GetViewportOrg() const;
  CPoint SetWindowOrg(int x, int y);
  // Returns the number of the saved state, or 0 on failure; pass it to RestoreDC, where -1 means
  // the latest save.
  int SaveDC() { return ::SaveDC(m_hDC); }
  BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
  int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }
  // Returns the kind of region (NULLREGION when nothing is visible), not a plain success flag.
  int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
  // Converts the points in place, overwriting the caller's array.
  void DPtoLP(LPPOINT lpPoints, int nCount = 1) const { ::DPtoLP(m_hDC, lpPoints, nCount); }
  void LPtoDP(LPPOINT lpPoints, int nCount = 1) const { ::LPtoDP(m_hDC, lpPoints, nCount); }

  // Text.
  BOOL TextOut(int x, int y, LPCSTR lpszString, int nCount) { return ::TextOut(m_hDC, x, y, lpszString, nCount); }
  BOOL TextOut(int x, int y, LPCSTR lpszString);
  // An nCount of -1 takes text up to its terminator. With DT_CALCRECT nothing is drawn and lpRect
  // is resized to fit.
  int DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    return ::DrawText(m_hDC, lpszString, nCount, lpRect, nFormat);
  }
  BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetrics(m_hDC, lpMetrics); }
  CSize GetTextExtent(LPCSTR lpszString, int nCount) const;

  // Lines and areas.
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  // Draws from the current position up to, but not including, (x, y), which becomes the new
  // position.
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
  BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
  BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
  // The right and bottom edges are left out: in MM_TEXT, (0, 0, 10, 5) fills 10 by 5 pixels.
  void FillRect(LPCRECT lpRect, CBrush* pBrush) { ::FillRect(m_hDC, lpRect, pBrush ? pBrush->m_hObject : nullptr); }
  void FillRect(LPCRECT lpRect, HBRUSH hBrush) { ::FillRect(m_hDC, lpRect, hBrush); }
  void FrameRect(LPCRECT lpRect, CBrush* pBrush) { ::FrameRect(m_hDC, lpRect, pBrush ? pBrush->m_hObject : nullptr); }
  BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) {
    return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
  }
  // Drawn by XOR, so a second call with the same rectangle erases it.
  void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
  BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }

 protected:
  BOOL m_bTemporary = FALSE;
};
