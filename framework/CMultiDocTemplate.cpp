/*
 * Opens each document in a new frame and keeps a list of the documents that belong to the
 * template. Opening creates the document and frame, then loads or starts the document, and shows
 * the frame only if that succeeded. The list holds plain pointers, filled and emptied through
 * AddDocument and RemoveDocument.
 */
#include "CMultiDocTemplate.h"

#include <algorithm>

#include "CFrameWnd.h"
#include "ListPosition.h"

IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CMultiDocTemplate::~CMultiDocTemplate() {
  // Iterates over a copy, because RemoveDocument erases from m_docList and would invalidate the
  // loop's iterators.
  std::vector<CDocument*> docs = m_docList;
  for (CDocument* d : docs) RemoveDocument(d);
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const { return first_position(m_docList); }

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const { return next_at(m_docList, rPos); }

void CMultiDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_docList.push_back(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  auto it = std::find(m_docList.begin(), m_docList.end(), pDoc);
  if (it != m_docList.end()) m_docList.erase(it);
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString name;
  if (!GetDocString(name, docName)) name = "Untitled";
  CString title;
  // The count is only read here: after two titled documents, "Untitled" gives Untitled3, and gives
  // it again until OnDefaultTitleSet runs.
  title.Format("%s%u", name.GetString(), m_nUntitledCount + 1);
  pDocument->SetTitle(title);
}

// The number is used up once the document has its title, so the next
// window never repeats it, whatever happens to this one.
void CMultiDocTemplate::OnDefaultTitleSet() { ++m_nUntitledCount; }

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible) {
  CFrameWnd* frame = nullptr;
  CDocument* doc = CreateDocumentAndFrame(&frame);
  if (!doc) return nullptr;
  if (!LoadOrStartDocument(doc, lpszPathName)) {
    // doc must not be used after this; the caller just gets null.
    frame->DestroyWindow();
    return nullptr;
  }
  InitialUpdateFrame(frame, doc, bMakeVisible);
  return doc;
}
