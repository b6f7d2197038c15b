// CDocument, the data behind one or more views. Its template makes it,
// titles it, and shows it in a frame; it keeps the list of its views and
// the modified flag, and closes its frames when it closes.
#pragma once

#include <vector>

#include "CCmdTarget.h"
#include "CString.h"

class CView;
class CDocTemplate;
class CFrameWnd;

// A place in a list walked with GetFirstXxxPosition / GetNextXxx; null
// after the last element.
struct __POSITION {};
typedef __POSITION* POSITION;

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)

 public:
  CDocument();
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  // Sets the title and the captions of the document's frames.
  virtual void SetTitle(LPCSTR lpszTitle);
  const CString& GetPathName() const { return m_strPathName; }
  virtual void SetPathName(LPCSTR lpszPathName);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  BOOL IsModified() const { return m_bModified; }
  void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

  // The views, in the order they were added.
  void AddView(CView* pView);
  void RemoveView(CView* pView);
  POSITION GetFirstViewPosition() const;
  CView* GetNextView(POSITION& rPosition) const;
  // Calls OnUpdate of every view but pSender.
  void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(LPCSTR lpszPathName);
  virtual BOOL OnSaveDocument(LPCSTR lpszPathName);
  // Destroys the document's frames (and so its views) and deletes the
  // document when it is auto-deleting.
  virtual void OnCloseDocument();
  virtual void DeleteContents();
  // Asks whether to save a modified document; FALSE when the user cancels.
  virtual BOOL SaveModified();
  virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
  // Called when a view comes or goes; without views, an auto-deleting
  // document closes.
  virtual void OnChangedViewList();
  void UpdateFrameCounts();

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  BOOL m_bAutoDelete = TRUE;  // deleted when its last view goes

 protected:
  void OnFileClose();
  void OnFileSave();

  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  std::vector<CView*> m_viewList;
  BOOL m_bModified = FALSE;

  friend class CDocTemplate;

  DECLARE_MESSAGE_MAP()
};
