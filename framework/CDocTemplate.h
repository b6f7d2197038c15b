// CDocTemplate: how one kind of document is shown. Built from a resource
// id (its menu, accelerators, icon and template string) and the run-time
// classes of the document, its frame and its view; OpenDocumentFile makes
// the three and shows them.
//
// The template string has seven fields separated by '\n': window title,
// document name, new-file name, filter name, filter extension, registry
// type id, registry type name ("Postbell\nPostbell\nRead Document\n\n\n
// Read.Document\nRead Document").
#pragma once

#include "CCmdTarget.h"
#include "CDocument.h"
#include "CString.h"

class CFrameWnd;
struct CRuntimeClass;

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)

 public:
  enum DocStringIndex {
    windowTitle,
    docName,
    fileNewName,
    filterName,
    filterExt,
    regFileTypeId,
    regFileTypeName,
  };

  ~CDocTemplate() override;

  UINT m_nIDResource;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;  // the whole template string

  // Field `index` of the template string; FALSE (and empty) when missing.
  BOOL GetDocString(CString& rString, DocStringIndex index) const;

  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
  virtual void AddDocument(CDocument* pDoc);
  virtual void RemoveDocument(CDocument* pDoc);

  CDocument* CreateNewDocument();
  // A frame (with its view) for pDoc, not yet shown; null when it cannot be
  // made (the frame has deleted itself then).
  CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
  virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
  virtual void SetDefaultTitle(CDocument* pDocument) = 0;
  // A new document (lpszPathName null) or one opened from a file, shown
  // in a frame when bMakeVisible; null on failure.
  virtual CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
  virtual void CloseAllDocuments(BOOL bEndSession);
  virtual BOOL SaveAllModified();

 protected:
  CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
               CRuntimeClass* pViewClass);

  // The steps both kinds of template take in OpenDocumentFile.
  // A new document in a new frame (with its view), not yet shown, its
  // frame in *ppFrame; null when either cannot be made (nothing is left).
  CDocument* CreateDocumentAndFrame(CFrameWnd** ppFrame);
  // Reads pDoc from lpszPathName, which becomes its path; without a path
  // titles it (SetDefaultTitle, then OnDefaultTitleSet) and starts it
  // empty. FALSE when the document refuses.
  BOOL LoadOrStartDocument(CDocument* pDoc, LPCSTR lpszPathName);
  // An untitled document has just been given its default title.
  virtual void OnDefaultTitleSet() {}
};
