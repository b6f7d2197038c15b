// The read window's body: the message text word-wrapped to the view's
// width, scrolled by the view's bars and the frame's keys.
#pragma once

#include "CScrollView.h"

class CCmdUI;
class CReadDoc;

class CReadView : public CScrollView {
  DECLARE_DYNCREATE(CReadView)

 public:
  CReadView() = default;

  // Measures the wrapped body for the view's width and sets the scroll
  // sizes from it: the total, a page of whole lines, and a line.
  void UpdateScrollSizes();
  CReadDoc* GetReadDoc() const;

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;

  void OnSize(UINT nType, int cx, int cy);
  void OnReplySender();
  void OnReplyAll();
  void OnUpdateReply(CCmdUI* pCmdUI);

  int m_bTitleSet = 0;  // the frame's caption was set from the subject
  RECT m_rcText{};      // where the body is laid out and drawn

 private:
  void MeasureAndSetSizes();
  BOOL m_bMeasuring = FALSE;     // inside UpdateScrollSizes
  BOOL m_bMeasureAgain = FALSE;  // the view was resized meanwhile

 public:
  DECLARE_MESSAGE_MAP()
};
