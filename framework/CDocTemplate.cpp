/*
 * Builds a document with its frame and view from run-time classes, and drives loading, first
 * update, saving and closing. CreateDocumentAndFrame makes the document first, then the frame,
 * whose creation context carries the document and the view class. LoadOrStartDocument and
 * InitialUpdateFrame are the separate steps that fill the document and show it. The list of
 * documents is left to derived classes, which are walked through GetFirstDocPosition and
 * GetNextDoc.
 */
#include "CDocTemplate.h"

#include "CCreateContext.h"
#include "CFrameWnd.h"
#include "CView.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {
  m_strDocStrings.LoadString(nIDResource);
}

CDocTemplate::~CDocTemplate() = default;

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
  rString.Empty();
  int start = 0;
  // Each pass steps over one separator. For field 2 of "a\nb\nc", Find gives 1 and start becomes
  // 2, then Find gives 3 and start becomes 4, where "c" begins.
  for (int i = 0; i < static_cast<int>(index); ++i) {
    start = m_strDocStrings.Find('\n', start);
    if (start < 0) return FALSE;
    ++start;
  }
  int end = m_strDocStrings.Find('\n', start);
  rString = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
  // A field that is present but empty gives FALSE too, just like a missing one.
  return !rString.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = nullptr; }

CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  CObject* obj = m_pDocClass->CreateObject();
  if (!obj) return nullptr;
  // The class is only known at run time, so this check is what makes the cast below valid.
  if (!obj->IsKindOf(RUNTIME_CLASS(CDocument))) {
    delete obj;
    return nullptr;
  }
  auto* doc = static_cast<CDocument*>(obj);
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  if (!m_pFrameClass) return nullptr;
  CObject* obj = m_pFrameClass->CreateObject();
  if (!obj) return nullptr;
  if (!obj->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
    delete obj;
    return nullptr;
  }
  auto* frame = static_cast<CFrameWnd*>(obj);
  CCreateContext ctx;
  // The frame creates its view from this class while its own window is being created; a null class
  // gives a frame without a view.
  ctx.m_pNewViewClass = m_pViewClass;
  ctx.m_pCurrentDoc = pDoc;
  ctx.m_pNewDocTemplate = this;
  ctx.m_pCurrentFrame = pOther;
  // A frame that fails to load has deleted itself (PostNcDestroy).
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx)) return nullptr;
  return frame;
}

CDocument* CDocTemplate::CreateDocumentAndFrame(CFrameWnd** ppFrame) {
  *ppFrame = nullptr;
  CDocument* doc = CreateNewDocument();
  if (!doc) return nullptr;
  // The frame's creation may show messages and run loops; the document
  // must not close when a view comes and goes meanwhile.
  BOOL auto_delete = doc->m_bAutoDelete;
  doc->m_bAutoDelete = FALSE;
  CFrameWnd* frame = CreateNewFrame(doc, nullptr);
  doc->m_bAutoDelete = auto_delete;
  if (!frame) {
    // The document's destructor takes it off this template again.
    delete doc;
    return nullptr;
  }
  *ppFrame = frame;
  return doc;
}

BOOL CDocTemplate::LoadOrStartDocument(CDocument* pDoc, LPCSTR lpszPathName) {
  if (lpszPathName) {
    // The path is set only after the document has accepted the file, so a refused file leaves path
    // and title as they were.
    if (!pDoc->OnOpenDocument(lpszPathName)) return FALSE;
    pDoc->SetPathName(lpszPathName);
    return TRUE;
  }
  SetDefaultTitle(pDoc);
  OnDefaultTitleSet();
  return pDoc->OnNewDocument();
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  if (pFrame) pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  // Each close removes the document from the list (and may close others).
  for (int guard = 0; guard < 10000; ++guard) {
    // Starts again from the front each time, since a position kept across a close could point at a
    // document that is gone.
    POSITION pos = GetFirstDocPosition();
    if (!pos) return;
    CDocument* doc = GetNextDoc(pos);
    if (!doc) return;
    // A document that does not delete itself would come back forever;
    // one that does is gone after the call.
    BOOL auto_delete = doc->m_bAutoDelete;
    doc->OnCloseDocument();
    if (!auto_delete) RemoveDocument(doc);
  }
}

BOOL CDocTemplate::SaveAllModified() {
  POSITION pos = GetFirstDocPosition();
  while (pos) {
    CDocument* doc = GetNextDoc(pos);
    // The first refusal ends the walk; documents asked before it stay saved.
    if (doc && !doc->SaveModified()) return FALSE;
  }
  return TRUE;
}
