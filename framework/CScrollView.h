// CScrollView, a view larger than its window, scrolled with the window's
// own scroll bars: SetScrollSizes gives the total size, the page and the
// line; WM_VSCROLL / WM_HSCROLL (from the bars, the keys or a frame that
// forwards them) move by a line, a page, to an end or to the thumb.
// OnPrepareDC moves the viewport origin, so OnDraw draws in document
// coordinates. Only MM_TEXT (pixels) is supported.
#pragma once

#include "CView.h"

class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)

 public:
  CScrollView();
  ~CScrollView() override;

  // A page of zero means a tenth of the total, a line of zero a tenth of
  // the page, as the original framework defaults them.
  static const CSize sizeDefault;
  void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                      const SIZE& sizeLine = sizeDefault);
  CPoint GetScrollPosition() const;  // the document point at the window's top-left
  void ScrollToPosition(POINT pt);
  CSize GetTotalSize() const { return m_totalDev; }
  void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;

  void OnPrepareDC(CDC* pDC) override;

  void OnSize(UINT nType, int cx, int cy);
  void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

  // One scroll step on bar SB_VERT or SB_HORZ; TRUE when the position moved.
  BOOL OnScroll(int nBar, UINT nSBCode, UINT nPos);

 protected:
  // Shows or hides the bars for the current client size and clamps the
  // position into the new range.
  void UpdateBars();

  int m_nMapMode = 0;  // 0 until SetScrollSizes
  CSize m_totalDev;
  CSize m_pageDev;
  CSize m_lineDev;
  CPoint m_pos;        // the scroll position, kept here so a hidden bar keeps 0
  CPoint m_maxPos;     // the largest position on each bar; 0 when the bar is hidden
  BOOL m_bInUpdateBars = FALSE;  // showing a bar resizes the view, which updates the bars

  DECLARE_MESSAGE_MAP()
};
