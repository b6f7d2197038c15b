// CMultiDocTemplate: any number of documents, each in a top-level frame
// of its own (the read windows). New documents are titled with the
// document name and a running number that starts at 1 and never goes
// back, even when earlier documents have closed (Postbell1, Postbell2...).
#pragma once

#include <vector>

#include "CDocTemplate.h"

class CMultiDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CMultiDocTemplate)

 public:
  CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                    CRuntimeClass* pViewClass);
  ~CMultiDocTemplate() override;

  POSITION GetFirstDocPosition() const override;
  CDocument* GetNextDoc(POSITION& rPos) const override;
  void AddDocument(CDocument* pDoc) override;
  void RemoveDocument(CDocument* pDoc) override;
  void SetDefaultTitle(CDocument* pDocument) override;
  CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) override;

  UINT m_nUntitledCount = 0;  // documents titled so far

 protected:
  void OnDefaultTitleSet() override;

  std::vector<CDocument*> m_docList;
};
