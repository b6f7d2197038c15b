#include "alerts/CPbellDoc.h"

IMPLEMENT_DYNCREATE(CPbellDoc, CDocument)
IMPLEMENT_DYNCREATE(CPbellView, CView)

void CPbellView::OnDraw(CDC*) {}
