// The main window's document and view. The document holds nothing: the
// program's state is its global data.
//
// Not built yet: the view's drawing of the product name and the two lines
// pointing at the Options menu.
#pragma once

#include "CDocument.h"
#include "CView.h"

class CPbellDoc : public CDocument {
  DECLARE_DYNCREATE(CPbellDoc)

 public:
  CPbellDoc() = default;
};

class CPbellView : public CView {
  DECLARE_DYNCREATE(CPbellView)

 public:
  CPbellView() = default;
  void OnDraw(CDC* pDC) override;
};
