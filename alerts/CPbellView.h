// The main window's view: a light grey area with the product name in an
// engraved box and two lines that point the user at the Options menu.
#pragma once

#include "CBrush.h"
#include "CView.h"

class CPbellView : public CView {
  DECLARE_DYNCREATE(CPbellView)

 public:
  CPbellView();
  void OnDraw(CDC* pDC) override;
  BOOL OnEraseBkgnd(CDC* pDC);

 protected:
  CBrush m_brGrey;  // the background, RGB(192, 192, 192), released with the view

  DECLARE_MESSAGE_MAP()
};
