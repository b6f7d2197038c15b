// The header band of a read window: From, Time, To, Copy and Subject, a
// modeless dialog (template 115) that lives in the frame's client area.
#pragma once

#include "CComboBox.h"
#include "CDialog.h"
#include "CEdit.h"
#include "CStatic.h"

class CReadMsg;

class CReadHeaderForm : public CDialog {
 public:
  CReadHeaderForm() = default;

  CEdit m_editSubject;     // 102
  CComboBox m_comboCopy;   // 1017
  CComboBox m_comboTo;     // 1016
  CStatic m_staticTime;    // 104
  CStatic m_staticFrom;    // 1015
  CReadMsg* m_pFrame = nullptr;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void PostNcDestroy() override;  // the object goes with its window
  BOOL OnInitDialog() override;   // shown only once the frame has laid it out
  // The form is no dialog box of its own: Enter and Escape must not end
  // it, only the read window closes it.
  void OnOK() override {}
  void OnCancel() override {}
};
