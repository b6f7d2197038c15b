// CCreateContext: what a template hands a new frame so that the frame's
// creation can make the view and connect it to the document.
#pragma once

struct CRuntimeClass;
class CDocument;
class CDocTemplate;
class CFrameWnd;
class CView;

struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;  // the view to create, or null
  CDocument* m_pCurrentDoc = nullptr;        // the document it shows
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};
