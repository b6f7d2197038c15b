/*
 * Draws a row of text panes and keeps the key indicators among them current. SetIndicators builds
 * m_panes and measures the texts, CalcPanes turns the panes into rectangles for both painting and
 * invalidation, and SetPaneText changes a text and marks its rectangle for repaint. Window-text
 * messages are redirected to pane 0. Constructors and destructors maintain a shared list of bars,
 * through which one static call refreshes the indicators of each bar that has a window.
 */
#include "CStatusBar.h"

#include <algorithm>

#include "AfxGlobals.h"
#include "CDC.h"
#include "CFrameWnd.h"
#include "CPaintDC.h"
#include "gdi/look3d.h"

IMPLEMENT_DYNAMIC(CStatusBar, CWnd)

BEGIN_MESSAGE_MAP(CStatusBar, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_MESSAGE(WM_SETTEXT, OnSetText)
  ON_MESSAGE(WM_GETTEXT, OnGetText)
  ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
END_MESSAGE_MAP()

namespace {

// Every status bar that exists, for the idle-time indicator update.
std::vector<CStatusBar*>& live_bars() {
  // The vector is allocated once and not freed, so a bar destroyed during program exit can still
  // take itself off the list.
  static auto* bars = new std::vector<CStatusBar*>;
  return *bars;
}

// Layout in pixels: the bar's margin, the gap between panes, and the
// room around a pane's text inside its sunken edge.
constexpr int kMargin = 2;
constexpr int kGap = 3;
constexpr int kTextPad = 3;

// The key whose toggle state an indicator shows; 0 for none.
int indicator_key(UINT id) {
  // Panes whose id maps to 0 are left alone by UpdateIndicators.
  switch (id) {
    case ID_INDICATOR_CAPS: return VK_CAPITAL;
    case ID_INDICATOR_NUM: return VK_NUMLOCK;
    case ID_INDICATOR_SCRL: return VK_SCROLL;
    default: return 0;
  }
}

}  // namespace

CStatusBar::CStatusBar() { live_bars().push_back(this); }

CStatusBar::~CStatusBar() {
  auto& bars = live_bars();
  // A pointer left in the list would be dereferenced by the next UpdateAllIndicators.
  bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
  if (m_hFont) ::DeleteObject(m_hFont);
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  AfxRegisterStandardClasses();
  if (!m_hFont) {
    m_hFont = ::CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  }
  // The alignment flags belong to the bar and are not passed on as window style bits; WS_CHILD is
  // forced even if the caller leaves it out.
  DWORD style = (dwStyle & ~(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) | WS_CHILD;
  if (!CreateEx(0, kAfxControlBar, nullptr, style, 0, 0, 0, 0, AfxSafeHwnd(pParentWnd),
                reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)))) {
    return FALSE;
  }
  // The window is created with zero size, so a parent frame is asked to lay it out at once.
  if (pParentWnd && pParentWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
    static_cast<CFrameWnd*>(pParentWnd)->RecalcLayout();
  }
  return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  if (nIDCount < 0) return FALSE;
  // Old panes and their texts are discarded, even when the new list is shorter or empty.
  m_panes.assign(static_cast<size_t>(nIDCount), Pane{});
  BOOL ok = TRUE;
  HDC dc = ::GetDC(m_hWnd);
  // Measuring uses the same font as OnPaint; otherwise the texts would not fit their panes.
  HGDIOBJ old = m_hFont ? ::SelectObject(dc, m_hFont) : nullptr;
  for (int i = 0; i < nIDCount; ++i) {
    Pane& p = m_panes[static_cast<size_t>(i)];
    p.nID = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
    if (p.nID == ID_SEPARATOR) continue;
    // A missing string makes the result FALSE, but the remaining panes are still set up.
    if (!p.strFull.LoadString(p.nID)) ok = FALSE;
    SIZE ext{0, 0};
    ::GetTextExtentPoint(dc, p.strFull, p.strFull.GetLength(), &ext);
    // The width of the full text is kept, so a pane does not shrink when its indicator goes blank.
    p.cxText = ext.cx;
    p.strText = p.strFull;
  }
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  // The message pane starts with the idle prompt.
  if (!m_panes.empty() && m_panes[0].nID == ID_SEPARATOR) m_panes[0].strText.LoadString(AFX_IDS_IDLEMESSAGE);
  // Each text starts as shown; this call blanks the indicators whose key is off.
  UpdateIndicators();
  Invalidate(TRUE);
  return ok;
}

UINT CStatusBar::GetItemID(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return 0;
  return m_panes[static_cast<size_t>(nIndex)].nID;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (m_panes[static_cast<size_t>(i)].nID == nIDFind) return i;
  }
  return -1;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate) {
  if (nIndex < 0 || nIndex >= GetCount()) return FALSE;
  Pane& p = m_panes[static_cast<size_t>(nIndex)];
  CString text(lpszNewText);
  // Unchanged text returns early, which avoids flicker when the same text is set repeatedly.
  if (p.strText == text) return TRUE;
  p.strText = text;
  if (bUpdate && m_hWnd) {
    RECT r;
    GetItemRect(nIndex, &r);
    ::InvalidateRect(m_hWnd, &r, TRUE);
  }
  return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return CString();
  return m_panes[static_cast<size_t>(nIndex)].strText;
}

void CStatusBar::CalcPanes(std::vector<RECT>* rects) const {
  rects->clear();
  RECT rc{0, 0, 0, 0};
  // Without a window the client rectangle stays zero and stretching panes get width 0.
  if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
  int top = rc.top + kMargin + 1, bottom = rc.bottom - kMargin;
  // Fixed panes are as wide as their text; separators share what is left.
  int fixed = 0, stretch = 0;
  for (const Pane& p : m_panes) {
    if (p.nID == ID_SEPARATOR) {
      ++stretch;
    } else {
      fixed += p.cxText + 2 * kTextPad;
    }
  }
  // For a 400-pixel client with a separator and two indicators 24 and 30 wide, fixed is 30 + 36 =
  // 66 and avail is 400 - 4 - 6 - 66 = 324. The panes run 2..326, 329..359 and 362..398, which
  // leaves the right margin of 2.
  int avail = rc.right - 2 * kMargin - kGap * std::max(GetCount() - 1, 0) - fixed;
  // A bar too narrow for its fixed panes gives separators width 0 instead of a negative one.
  int each = stretch ? std::max(avail / stretch, 0) : 0;
  int x = rc.left + kMargin;
  for (const Pane& p : m_panes) {
    int w = p.nID == ID_SEPARATOR ? each : p.cxText + 2 * kTextPad;
    rects->push_back(RECT{x, top, x + w, bottom});
    x += w + kGap;
  }
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  std::vector<RECT> rects;
  CalcPanes(&rects);
  *lpRect = (nIndex >= 0 && nIndex < static_cast<int>(rects.size())) ? rects[static_cast<size_t>(nIndex)]
                                                                     : RECT{0, 0, 0, 0};
}

int CStatusBar::CalcFixedHeight() const {
  TEXTMETRIC tm{};
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = m_hFont ? ::SelectObject(dc, m_hFont) : nullptr;
  ::GetTextMetrics(dc, &tm);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  // The text, the panes' one-pixel edges and their padding, the margins.
  return tm.tmHeight + 2 * kMargin + 2 + 3;
}

void CStatusBar::UpdateIndicators() {
  for (size_t i = 0; i < m_panes.size(); ++i) {
    Pane& p = m_panes[i];
    int vk = indicator_key(p.nID);
    if (!vk) continue;
    // The low bit of GetKeyState is the toggle state, not whether the key is held down.
    BOOL on = (::GetKeyState(vk) & 1) != 0;
    // The text is compared as well as the flag, so an indicator text changed through SetPaneText
    // is put back on the next update.
    if (on != p.bOn || p.strText != (on ? p.strFull : CString())) {
      p.bOn = on;
      SetPaneText(static_cast<int>(i), on ? p.strFull.GetString() : "");
    }
  }
}

void CStatusBar::UpdateAllIndicators() {
  for (CStatusBar* bar : live_bars()) {
    if (bar->m_hWnd) bar->UpdateIndicators();
  }
}

BOOL CStatusBar::OnEraseBkgnd(CDC* pDC) {
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  ::FillRect(pDC->m_hDC, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
  // TRUE reports the background as already erased.
  return TRUE;
}

void CStatusBar::OnPaint() {
  CPaintDC dc(this);
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  ::FillRect(dc.m_hDC, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
  // The classic bar: a highlight line along its top edge, sunken panes.
  RECT top{rc.left, rc.top, rc.right, rc.top + 1};
  ::FillRect(dc.m_hDC, &top, ::GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  HGDIOBJ old = m_hFont ? ::SelectObject(dc.m_hDC, m_hFont) : nullptr;
  ::SetBkMode(dc.m_hDC, TRANSPARENT);
  ::SetTextColor(dc.m_hDC, ::GetSysColor(COLOR_BTNTEXT));
  std::vector<RECT> rects;
  // There is one rectangle per pane in the same order, so i indexes both vectors.
  CalcPanes(&rects);
  for (size_t i = 0; i < rects.size(); ++i) {
    RECT inner = plat::gdi::DrawEdge3d(dc.m_hDC, rects[i], plat::gdi::Edge::Sunken);
    // One pixel of kTextPad is taken up by the edge, so the text moves in by the remaining 2.
    inner.left += kTextPad - 1;
    inner.right -= kTextPad - 1;
    const CString& text = m_panes[i].strText;
    ::DrawText(dc.m_hDC, text, text.GetLength(), &inner, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  }
  if (old) ::SelectObject(dc.m_hDC, old);
}

void CStatusBar::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // Separator widths depend on the client width, so a resize can move each pane after the first
  // separator; the whole bar is repainted.
  Invalidate(TRUE);
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam) {
  // The window text is the message pane's.
  if (!m_panes.empty()) SetPaneText(0, reinterpret_cast<LPCSTR>(lParam));
  return TRUE;
}

LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam) {
  int size = static_cast<int>(wParam);
  char* buf = reinterpret_cast<char*>(lParam);
  if (size <= 0 || !buf) return 0;
  CString text = GetPaneText(0);
  // One byte is reserved for the zero: "Ready" into a buffer of 4 copies "Rea" and returns 3.
  int n = std::min(text.GetLength(), size - 1);
  std::copy(text.GetString(), text.GetString() + n, buf);
  buf[n] = '\0';
  return n;
}

// With no panes GetPaneText gives an empty string, so the length is 0.
LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM) { return GetPaneText(0).GetLength(); }
