// The "Configuration" dialog: the on/off options and the pop-up's default
// response button. OK puts each option into the settings in memory and
// writes its key at once; "Ignore new messages at start up" is written only,
// so that it acts from the next start. The hidden box "Check1" stands for
// UseTray, which is always 0. Cancel changes nothing.
#pragma once

#include "CButton.h"
#include "CDialog.h"

class CConfigDlg : public CDialog {
 public:
  explicit CConfigDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

  CButton m_btnUseTray;  // the hidden "Check1" box, kept disabled
};
