/*
 * Keeps a scroll position and its upper limits, and turns bar messages, keys and direct requests
 * into changes of that position. SetScrollSizes stores the extents, UpdateBars derives the limits
 * from them and the client size, and OnScroll and ScrollToPosition clamp against those limits. A
 * changed position invalidates the view, and OnPrepareDC then applies it as a viewport offset for
 * drawing. Until SetScrollSizes has run, UpdateBars and OnPrepareDC leave the view alone.
 */
#include "CScrollView.h"

#include <algorithm>

#include "CDC.h"

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

const CSize CScrollView::sizeDefault(0, 0);

CScrollView::CScrollView() = default;
CScrollView::~CScrollView() = default;

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine) {
  // Only pixels: every other mapping mode is taken as MM_TEXT.
  m_nMapMode = nMapMode == MM_TEXT ? nMapMode : MM_TEXT;
  // Negative totals become 0, so the limits derived later cannot come from a negative extent.
  m_totalDev = CSize(std::max<LONG>(sizeTotal.cx, 0), std::max<LONG>(sizeTotal.cy, 0));
  m_pageDev = sizePage;
  // Page must be settled before line, because the line default is derived from it: a total of 1000
  // gives a page of 100 and a line of 10.
  if (m_pageDev.cx <= 0) m_pageDev.cx = m_totalDev.cx / 10;
  if (m_pageDev.cy <= 0) m_pageDev.cy = m_totalDev.cy / 10;
  m_lineDev = sizeLine;
  if (m_lineDev.cx <= 0) m_lineDev.cx = m_pageDev.cx / 10;
  if (m_lineDev.cy <= 0) m_lineDev.cy = m_pageDev.cy / 10;
  // Without a window the sizes are just stored; the first OnSize applies them.
  if (m_hWnd) UpdateBars();
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const {
  nMapMode = m_nMapMode;
  sizeTotal = m_totalDev;
  sizePage = m_pageDev;
  sizeLine = m_lineDev;
}

CPoint CScrollView::GetScrollPosition() const { return m_pos; }

void CScrollView::UpdateBars() {
  // Changing a range below can show or hide a bar, which resizes the client area and re-enters
  // through OnSize. The flag stops that inner call while the limits are being applied.
  if (m_nMapMode == 0 || m_bInUpdateBars || !m_hWnd) return;
  m_bInUpdateBars = TRUE;

  // The client size without any bar, then which bars the total needs:
  // a vertical bar narrows the width and may make a horizontal one needed.
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  DWORD style = GetStyle();
  int cxBar = ::GetSystemMetrics(SM_CXVSCROLL), cyBar = ::GetSystemMetrics(SM_CYHSCROLL);
  // GetClientRect leaves out visible bars, so their thickness is added back. The decision then
  // does not depend on which bars happen to be showing.
  int cx = rc.right + ((style & WS_VSCROLL) ? cxBar : 0);
  int cy = rc.bottom + ((style & WS_HSCROLL) ? cyBar : 0);
  bool needV = m_totalDev.cy > cy;
  bool needH = m_totalDev.cx > cx - (needV ? cxBar : 0);
  // A horizontal bar takes height, so the vertical need is tested again. With 17-pixel bars, a
  // 490x300 total in 480x310 needs a horizontal bar; that leaves 293 rows, so a vertical one is
  // needed too.
  if (needH && !needV) needV = m_totalDev.cy > cy - cyBar;
  int viewCx = cx - (needV ? cxBar : 0);
  int viewCy = cy - (needH ? cyBar : 0);

  // In that example the view is 463x293, so the limits are 27 and 7.
  m_maxPos.x = needH ? std::max<LONG>(m_totalDev.cx - viewCx, 0) : 0;
  m_maxPos.y = needV ? std::max<LONG>(m_totalDev.cy - viewCy, 0) : 0;
  CPoint pos(std::clamp<LONG>(m_pos.x, 0, m_maxPos.x), std::clamp<LONG>(m_pos.y, 0, m_maxPos.y));

  // A range of 0..0 hides the bar.
  ::SetScrollRange(m_hWnd, SB_HORZ, 0, m_maxPos.x, TRUE);
  ::SetScrollRange(m_hWnd, SB_VERT, 0, m_maxPos.y, TRUE);
  ::SetScrollPos(m_hWnd, SB_HORZ, pos.x, TRUE);
  ::SetScrollPos(m_hWnd, SB_VERT, pos.y, TRUE);
  // Repaints when clamping moved the position, for instance after the window grew.
  if (pos != m_pos) {
    m_pos = pos;
    Invalidate(TRUE);
  }
  m_bInUpdateBars = FALSE;
}

// Shared by bar messages and keys. The horizontal SB_LINELEFT, SB_LEFT and similar codes have the
// same values as the vertical names used here, so one switch serves both bars.
BOOL CScrollView::OnScroll(int nBar, UINT nSBCode, UINT nPos) {
  bool vert = nBar == SB_VERT;
  LONG cur = vert ? m_pos.y : m_pos.x;
  LONG max = vert ? m_maxPos.y : m_maxPos.x;
  LONG line = vert ? m_lineDev.cy : m_lineDev.cx;
  LONG page = vert ? m_pageDev.cy : m_pageDev.cx;
  LONG next = cur;
  switch (nSBCode) {
    case SB_LINEUP: next = cur - line; break;
    case SB_LINEDOWN: next = cur + line; break;
    case SB_PAGEUP: next = cur - page; break;
    case SB_PAGEDOWN: next = cur + page; break;
    case SB_TOP: next = 0; break;
    case SB_BOTTOM: next = max; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: next = static_cast<LONG>(nPos); break;
    // Codes that carry no movement, such as SB_ENDSCROLL, end here.
    default: return FALSE;
  }
  next = std::clamp<LONG>(next, 0, max);
  // At either end a further step changes nothing, so no repaint is caused.
  if (next == cur) return FALSE;
  if (vert) {
    m_pos.y = next;
  } else {
    m_pos.x = next;
  }
  ::SetScrollPos(m_hWnd, nBar, next, TRUE);
  Invalidate(TRUE);
  return TRUE;
}

void CScrollView::ScrollToPosition(POINT pt) {
  CPoint pos(std::clamp<LONG>(pt.x, 0, m_maxPos.x), std::clamp<LONG>(pt.y, 0, m_maxPos.y));
  if (pos == m_pos) return;
  m_pos = pos;
  ::SetScrollPos(m_hWnd, SB_HORZ, pos.x, TRUE);
  ::SetScrollPos(m_hWnd, SB_VERT, pos.y, TRUE);
  Invalidate(TRUE);
}

void CScrollView::OnPrepareDC(CDC* pDC) {
  CView::OnPrepareDC(pDC);
  if (m_nMapMode == 0 || !pDC) return;
  pDC->SetMapMode(MM_TEXT);
  // The negative origin shifts drawing up and left: at position y 40, document row 40 lands on
  // window row 0.
  pDC->SetViewportOrg(-m_pos.x, -m_pos.y);
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  UpdateBars();
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) { OnScroll(SB_VERT, nSBCode, nPos); }

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) { OnScroll(SB_HORZ, nSBCode, nPos); }

void CScrollView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // The high bit of GetKeyState means the key is down; Ctrl switches Home and End from the
  // horizontal to the vertical bar.
  bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  switch (nChar) {
    case VK_UP: OnScroll(SB_VERT, SB_LINEUP, 0); return;
    case VK_DOWN: OnScroll(SB_VERT, SB_LINEDOWN, 0); return;
    case VK_PRIOR: OnScroll(SB_VERT, SB_PAGEUP, 0); return;
    case VK_NEXT: OnScroll(SB_VERT, SB_PAGEDOWN, 0); return;
    case VK_HOME: OnScroll(ctrl ? SB_VERT : SB_HORZ, SB_TOP, 0); return;
    case VK_END: OnScroll(ctrl ? SB_VERT : SB_HORZ, SB_BOTTOM, 0); return;
    case VK_LEFT: OnScroll(SB_HORZ, SB_LINELEFT, 0); return;
    case VK_RIGHT: OnScroll(SB_HORZ, SB_LINERIGHT, 0); return;
    default: CView::OnKeyDown(nChar, nRepCnt, nFlags);
  }
}
