/*
 * Binds the read window's header controls to their members and keeps the form hidden at first.
 */
#include "read/CReadHeaderForm.h"

#include "CDataExchange.h"
#include "resources/resource.h"

void CReadHeaderForm::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RH_SUBJECT, m_editSubject);
  DDX_Control(pDX, IDC_RH_COPY, m_comboCopy);
  DDX_Control(pDX, IDC_RH_TO, m_comboTo);
  DDX_Control(pDX, IDC_RH_TIME, m_staticTime);
  DDX_Control(pDX, IDC_RH_FROM, m_staticFrom);
}

// The form must come from new, and nothing may use it after this.
void CReadHeaderForm::PostNcDestroy() { delete this; }

BOOL CReadHeaderForm::OnInitDialog() {
  CDialog::OnInitDialog();
  ShowWindow(SW_HIDE);
  return TRUE;
}
