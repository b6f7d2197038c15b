#include "alerts/CPbellView.h"

#include "CDC.h"
#include "CString.h"
#include "afxmsg.h"
#include "app/AppGlobals.h"
#include "resources/resource.h"

IMPLEMENT_DYNCREATE(CPbellView, CView)

BEGIN_MESSAGE_MAP(CPbellView, CView)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

CString load(UINT id) { return CString(LoadAppString(id).c_str()); }

// Draws `text` centred on cx at y, never closer than 4 to the left edge;
// returns its x.
int centred_line(CDC* dc, int cx, int y, const CString& text) {
  CSize size = dc->GetTextExtent(text, text.GetLength());
  int x = cx - size.cx / 2;
  if (x < 4) x = 4;
  dc->TextOut(x, y, text, text.GetLength());
  return x;
}

}  // namespace

CPbellView::CPbellView() : m_brGrey(RGB(192, 192, 192)) {}

BOOL CPbellView::OnEraseBkgnd(CDC* pDC) {
  CBrush* old = pDC->SelectObject(&m_brGrey);
  RECT clip;
  pDC->GetClipBox(&clip);
  pDC->PatBlt(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, PATCOPY);
  if (old) pDC->SelectObject(old);
  return TRUE;
}

void CPbellView::OnDraw(CDC* pDC) {
  pDC->SetBkMode(TRANSPARENT);
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  int line = tm.tmHeight + tm.tmExternalLeading;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  int cx = (client.right - client.left) / 2;

  COLORREF old_colour = pDC->SetTextColor(RGB(0, 0, 255));
  int x0 = centred_line(pDC, cx, 10, load(IDS_PRODUCT_NAME));
  pDC->SetTextColor(RGB(0, 0, 0));

  // The box: dark top and left in the current pen, white right and
  // bottom, so that it looks engraved into the grey.
  int x1 = x0 - 2, y1 = 7 * line + 11, x2 = 2 * cx - x1;
  pDC->MoveTo(x1, y1);
  pDC->LineTo(x1, 9);
  pDC->LineTo(x2, 9);
  CGdiObject* old_pen = pDC->SelectStockObject(WHITE_PEN);
  pDC->LineTo(x2, y1);
  pDC->LineTo(x1, y1);
  if (old_pen) pDC->SelectObject(old_pen);

  centred_line(pDC, cx, 8 * line + 11, load(IDS_VIEW_LINE1));
  centred_line(pDC, cx, 9 * line + 11, load(IDS_VIEW_LINE2));
  pDC->SetTextColor(old_colour);
}
