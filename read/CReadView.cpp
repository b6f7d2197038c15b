#include "read/CReadView.h"

#include <algorithm>

#include "CCmdUI.h"
#include "CClientDC.h"
#include "CFrameWnd.h"
#include "afxmsg.h"
#include "read/CReadDoc.h"
#include "read/ComposeReply.h"
#include "resources/resource.h"

IMPLEMENT_DYNCREATE(CReadView, CScrollView)

BEGIN_MESSAGE_MAP(CReadView, CScrollView)
ON_WM_SIZE()
ON_COMMAND(ID_READ_REPLY_SENDER, OnReplySender)
ON_COMMAND(ID_READ_REPLY_ALL, OnReplyAll)
ON_UPDATE_COMMAND_UI(ID_READ_REPLY_SENDER, OnUpdateReply)
ON_UPDATE_COMMAND_UI(ID_READ_REPLY_ALL, OnUpdateReply)
END_MESSAGE_MAP()

namespace {

constexpr UINT kMeasureBody = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
constexpr UINT kMeasureLine = kMeasureBody | DT_SINGLELINE;
constexpr UINT kDrawBody = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;

}  // namespace

CReadDoc* CReadView::GetReadDoc() const { return static_cast<CReadDoc*>(GetDocument()); }

void CReadView::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  UpdateScrollSizes();
}

void CReadView::OnUpdate(CView*, LPARAM, CObject*) {
  CReadDoc* doc = GetReadDoc();
  const MapiMessage* msg = doc ? doc->m_lpMessage : nullptr;
  if (!m_bTitleSet && msg && msg->lpszSubject && *msg->lpszSubject) {
    if (CFrameWnd* frame = GetParentFrame()) {
      m_bTitleSet = 1;
      CString caption = doc->GetTitle();
      caption += " - ";
      caption += msg->lpszSubject;
      frame->SetWindowText(caption);
    }
  }
  UpdateScrollSizes();
}

void CReadView::OnSize(UINT nType, int cx, int cy) {
  CScrollView::OnSize(nType, cx, cy);
  UpdateScrollSizes();
}

// Setting the sizes may show or hide a scroll bar, which changes the
// view's size: the body is then measured again for the new width, until
// the bars stay as they are.
void CReadView::UpdateScrollSizes() {
  if (m_bMeasuring) {
    m_bMeasureAgain = TRUE;
    return;
  }
  m_bMeasuring = TRUE;
  for (int pass = 0; pass < 4; ++pass) {
    m_bMeasureAgain = FALSE;
    MeasureAndSetSizes();
    if (!m_bMeasureAgain) break;
  }
  m_bMeasuring = FALSE;
}

void CReadView::MeasureAndSetSizes() {
  CReadDoc* doc = GetReadDoc();
  if (!doc || !m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  m_rcText = client;
  if (m_rcText.right > 2) m_rcText.right -= 4;
  RECT page = m_rcText, line = m_rcText;
  std::string_view body = doc->BodyText();
  if (doc->m_text.GetSize() > 0) {
    CClientDC dc(this);
    int h = dc.DrawText("Wg", 2, &line, kMeasureLine);
    // A body with more lines than the page, before any wrapping, is sure
    // to bring the vertical bar: it is measured for the width beside the
    // bar at once, rather than once without and once with it.
    int measured_width = client.right;
    bool has_bar = (GetStyle() & WS_VSCROLL) != 0;
    if (!has_bar && h > 0) {
      size_t lines = size_t(std::count(body.begin(), body.end(), '\n')) + 1;
      if (lines > size_t(client.bottom / h)) {
        measured_width = std::max<LONG>(0, client.right - ::GetSystemMetrics(SM_CXVSCROLL));
        m_rcText.right = measured_width > 2 ? measured_width - 4 : measured_width;
        page.right = m_rcText.right;
      }
    }
    dc.DrawText(body.data(), int(body.size()), &m_rcText, kMeasureBody);
    SIZE total{m_rcText.right - m_rcText.left, m_rcText.bottom - m_rcText.top};
    int page_h = page.bottom - page.top;
    SIZE page_size{page.right - page.left, h > 0 ? page_h - page_h % h : 0};
    SIZE line_size{line.right - line.left, h};
    if (total.cx > 0 && total.cy > 0 && page_size.cx > 0 && page_size.cy > 0 && line_size.cx > 0 &&
        line_size.cy > 0) {
      SetScrollSizes(MM_TEXT, total, page_size, line_size);
      // A bar that came or went changed the view's width (the body is
      // measured again) or only its height (the page follows).
      RECT now{};
      ::GetClientRect(m_hWnd, &now);
      if (now.right != measured_width) {
        m_bMeasureAgain = TRUE;
      } else if (now.bottom != client.bottom && h > 0) {
        SIZE new_page{now.right - (now.right > 2 ? 4 : 0), now.bottom - now.bottom % h};
        if (new_page.cx > 0 && new_page.cy > 0) SetScrollSizes(MM_TEXT, total, new_page, line_size);
      }
      return;
    }
  }
  SetScrollSizes(MM_TEXT, SIZE{100, 100});
}

void CReadView::OnDraw(CDC* pDC) {
  CReadDoc* doc = GetReadDoc();
  if (!doc || doc->m_text.GetSize() == 0) return;
  std::string_view body = doc->BodyText();
  RECT r = m_rcText;
  pDC->DrawText(body.data(), int(body.size()), &r, kDrawBody);
}

void CReadView::OnReplySender() { ComposeReply(this, ReplyKind::Sender); }

void CReadView::OnReplyAll() { ComposeReply(this, ReplyKind::All); }

void CReadView::OnUpdateReply(CCmdUI* pCmdUI) { pCmdUI->Enable(ComposeReplyAvailable()); }
