// The main window's document. It holds nothing: the program's state is its
// global data, and the framework's single-document template needs one.
#pragma once

#include "CDocument.h"
#include "alerts/CPbellView.h"

class CPbellDoc : public CDocument {
  DECLARE_DYNCREATE(CPbellDoc)

 public:
  CPbellDoc() = default;
};
