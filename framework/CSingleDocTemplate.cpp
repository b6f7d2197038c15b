/*
 * Manages a template that holds at most one document, tracked by m_pOnlyDoc. AddDocument and
 * RemoveDocument keep that pointer in step with the base class. OpenDocumentFile chooses by it: an
 * existing document is reloaded in its present frame, otherwise a document and frame are created
 * together.
 */
#include "CSingleDocTemplate.h"

#include "AfxGlobals.h"
#include "CFrameWnd.h"
#include "CView.h"
#include "CWinApp.h"

IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  // The application ends: a document still open goes without its frames.
  if (m_pOnlyDoc) {
    CDocument* doc = m_pOnlyDoc;
    // RemoveDocument clears m_pOnlyDoc, so the pointer is copied first.
    RemoveDocument(doc);
  }
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const {
  // The value 1 is a mere marker for "one document left"; GetNextDoc tests it for null and does
  // not dereference it.
  return m_pOnlyDoc ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(1)) : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
  CDocument* doc = rPos ? m_pOnlyDoc : nullptr;
  rPos = nullptr;
  return doc;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  // Removing some other document leaves the current one in place.
  if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString name;
  if (!GetDocString(name, docName)) name = "Untitled";
  pDocument->SetTitle(name);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible) {
  if (m_pOnlyDoc) {
    // The one document is reused: it starts over.
    CDocument* doc = m_pOnlyDoc;
    // A refusal here leaves the document untouched and cancels the open.
    if (!doc->SaveModified()) return nullptr;
    if (!LoadOrStartDocument(doc, lpszPathName)) return nullptr;
    POSITION pos = doc->GetFirstViewPosition();
    if (CView* v = doc->GetNextView(pos)) {
      if (CFrameWnd* f = v->GetParentFrame()) InitialUpdateFrame(f, doc, bMakeVisible);
    }
    return doc;
  }

  CFrameWnd* frame = nullptr;
  CDocument* doc = CreateDocumentAndFrame(&frame);
  if (!doc) return nullptr;
  CWinApp* app = AfxGetApp();
  // The first frame becomes the main window before loading starts.
  if (app && !app->m_pMainWnd) app->m_pMainWnd = frame;
  if (!LoadOrStartDocument(doc, lpszPathName)) {
    // A failed load takes the new frame down before it has been through InitialUpdateFrame.
    frame->DestroyWindow();
    return nullptr;
  }
  InitialUpdateFrame(frame, doc, bMakeVisible);
  return doc;
}
