// The read window: its document, frame and view, opened by the second
// document template.
//
// Not built yet: loading and showing a message, replies, attachments. The
// window opens empty.
#pragma once

#include "CDocument.h"
#include "CFrameWnd.h"
#include "CView.h"

class CReadDoc : public CDocument {
  DECLARE_DYNCREATE(CReadDoc)

 public:
  CReadDoc() = default;
};

class CReadMsg : public CFrameWnd {
  DECLARE_DYNCREATE(CReadMsg)

 public:
  CReadMsg() = default;
  int m_bReplying = 0;  // a reply dialog is open: the program must not close
};

class CReadView : public CView {
  DECLARE_DYNCREATE(CReadView)

 public:
  CReadView() = default;
  void OnDraw(CDC* pDC) override;
};
