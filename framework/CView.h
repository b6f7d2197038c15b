// CView, a child window of a frame that shows a document. WM_PAINT runs
// OnDraw with a paint DC prepared by OnPrepareDC; the document's
// UpdateAllViews calls OnUpdate, which repaints by default. Views delete
// themselves when their window goes.
#pragma once

#include "CWnd.h"

class CDocument;
class CDC;
struct CCreateContext;

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  CView();
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }

  virtual void OnDraw(CDC* pDC) = 0;
  virtual void OnPrepareDC(CDC* pDC);
  virtual void OnInitialUpdate();  // calls OnUpdate(nullptr, 0, nullptr)
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
  virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;
  // Commands go to the view, then to its document.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnPaint();
  void OnSetFocus(CWnd* pOldWnd);
  void OnDestroy();

 protected:
  CDocument* m_pDocument = nullptr;
  friend class CDocument;

  DECLARE_MESSAGE_MAP()
};
