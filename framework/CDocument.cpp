/*
 * Keeps a document's views, title, path and modified flag, and ties its life to its views. AddView
 * and RemoveView keep the list and each view's back pointer in step, then report through
 * OnChangedViewList. That refreshes the frame captions or, when an auto-deleting document has lost
 * its last view, closes the document. OnCloseDocument works from the other end and destroys frames
 * until the list is empty. Commands the document does not handle go on to its template.
 */
#include "CDocument.h"

#include <algorithm>

#include "AfxGlobals.h"
#include "CDocTemplate.h"
#include "CFrameWnd.h"
#include "CView.h"
#include "ListPosition.h"
#include "afxres.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument() {
  // Views that outlive their document (a failed creation) must not call back.
  for (CView* v : m_viewList) v->m_pDocument = nullptr;
  m_viewList.clear();
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR lpszTitle) {
  m_strTitle = lpszTitle;
  UpdateFrameCounts();
}

void CDocument::SetPathName(LPCSTR lpszPathName) {
  m_strPathName = lpszPathName;
  CString title = m_strPathName;
  // ReverseFind gives -1 when there is no match. In "C:\docs\a.txt" the last separator is at 7, so
  // the title starts at 8, "a.txt"; with no separator it starts at 0 and is the whole name.
  int sep = std::max(title.ReverseFind('/'), title.ReverseFind('\\'));
  SetTitle(title.Mid(sep + 1));
}

void CDocument::AddView(CView* pView) {
  if (!pView || std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end()) return;
  m_viewList.push_back(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
  auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
  if (it == m_viewList.end()) return;
  m_viewList.erase(it);
  pView->m_pDocument = nullptr;
  // Comes last because it may delete this document; the view's back pointer has to be cleared
  // before that.
  OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const { return first_position(m_viewList); }

CView* CDocument::GetNextView(POSITION& rPosition) const { return next_at(m_viewList, rPosition); }

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  // A view's update may add or remove views; walk a copy.
  std::vector<CView*> views = m_viewList;
  for (CView* v : views) {
    // The second search skips a view that an earlier update has removed and perhaps deleted. Views
    // added meanwhile are not updated in this round.
    if (v != pSender && std::find(m_viewList.begin(), m_viewList.end(), v) != m_viewList.end()) {
      v->OnUpdate(pSender, lHint, pHint);
    }
  }
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  // Cleared after DeleteContents, so an override that marks the document modified while emptying
  // it has no lasting effect.
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR) {
  // Our documents have no file form: the document comes up empty.
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR) {
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument() {
  // Destroying the frames removes the views; that must not close (and
  // delete) the document in the middle of this.
  BOOL auto_delete = m_bAutoDelete;
  m_bAutoDelete = FALSE;
  while (!m_viewList.empty()) {
    CView* v = m_viewList.front();
    size_t before = m_viewList.size();
    CFrameWnd* frame = v->GetParentFrame();
    if (frame) {
      frame->DestroyWindow();
    } else {
      v->DestroyWindow();
    }
    // Without this the loop would never end on a view whose destruction leaves the list unchanged.
    if (m_viewList.size() == before && m_viewList.front() == v) RemoveView(v);  // a view without a window
  }
  m_bAutoDelete = auto_delete;
  DeleteContents();
  // Nothing may touch the object after this, in here or in a caller.
  if (m_bAutoDelete) delete this;
}

void CDocument::DeleteContents() {}

BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  CString prompt;
  prompt.Format("Save changes to %s?", m_strTitle.GetString());
  switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL:
      return FALSE;
    case IDYES:
      // A failed save returns FALSE and so stops the closing, just as Cancel does.
      return OnSaveDocument(m_strPathName);
    default:
      return TRUE;
  }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame) {
  // Another frame still shows the document: closing this one loses nothing.
  for (CView* v : m_viewList) {
    // One view in another frame is enough to skip the question.
    if (v->GetParentFrame() != pFrame) return TRUE;
  }
  return SaveModified();
}

void CDocument::OnChangedViewList() {
  if (m_viewList.empty() && m_bAutoDelete) {
    OnCloseDocument();
    // The document may be deleted by now, so no member is touched after the call.
    return;
  }
  UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts() {
  std::vector<CFrameWnd*> frames;
  for (CView* v : m_viewList) {
    CFrameWnd* f = v->GetParentFrame();
    // A frame with several views of the document is listed once and gets one caption update.
    if (f && std::find(frames.begin(), frames.end(), f) == frames.end()) frames.push_back(f);
  }
  for (CFrameWnd* f : frames) f->OnUpdateFrameTitle(TRUE);
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocTemplate ? m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

void CDocument::OnFileClose() {
  if (SaveModified()) OnCloseDocument();
}

void CDocument::OnFileSave() { OnSaveDocument(m_strPathName); }
