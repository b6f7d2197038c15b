// The "Popup Settings" dialog: the screen corner of the new-mail pop-ups,
// stacked or staggered, how many may be open at once (1-8) and the small
// layout. OK puts the values into the settings in memory and writes them;
// pop-ups created afterwards follow them, open ones stay as they are. A
// quantity that is not 1 to 8 is warned about and set to 8. The two
// hidden radios "Radio1" and "Radio2" have no part in anything.
#pragma once

#include "CButton.h"
#include "CDialog.h"
#include "CEdit.h"

class CPopupSettingsDlg : public CDialog {
 public:
  explicit CPopupSettingsDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

  CButton m_btnRadio1, m_btnRadio2;  // hidden, never selected
  CButton m_btnStacked, m_btnStaggered;
  CButton m_btnSmallPopup;
  CEdit m_editCount;  // "Qty (1-8)"
};
