// The header band of a read window: From, Time, To, Copy and Subject, a
// modeless dialog (template IDD_READ_HEADER) that lives in the frame's client area.
#pragma once

#include "CComboBox.h"
#include "CDialog.h"
#include "CEdit.h"
#include "CStatic.h"

class CReadMsg;

class CReadHeaderForm : public CDialog {
 public:
  CReadHeaderForm() = default;

  CEdit m_editSubject;     // IDC_RH_SUBJECT
  CComboBox m_comboCopy;   // IDC_RH_COPY
  CComboBox m_comboTo;     // IDC_RH_TO
  CStatic m_staticTime;    // IDC_RH_TIME
  CStatic m_staticFrom;    // IDC_RH_FROM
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
