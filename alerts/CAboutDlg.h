// The About dialog (template IDD_ABOUT): the product name and the version
// text from the string table above an OK button, centred over the main
// window, or over the screen when there is none to be seen.
#pragma once

#include "CDialog.h"

class CAboutDlg : public CDialog {
 public:
  explicit CAboutDlg(CWnd* pParent = nullptr);
  BOOL OnInitDialog() override;
};
