#include "read/CReadDoc.h"

IMPLEMENT_DYNCREATE(CReadDoc, CDocument)
IMPLEMENT_DYNCREATE(CReadMsg, CFrameWnd)
IMPLEMENT_DYNCREATE(CReadView, CView)

void CReadView::OnDraw(CDC*) {}
