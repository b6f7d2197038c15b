// Dialog data exchange: DoDataExchange lists the DDX_ calls that move
// values between member variables and the dialog's controls. With
// m_bSaveAndValidate FALSE (UpdateData(FALSE), run by OnInitDialog) they
// fill the controls; with TRUE (UpdateData(), run by OnOK) they read them
// back. A value that does not convert or fails a DDV_ check tells the
// user, puts the focus on the control and makes UpdateData return FALSE,
// so OnOK keeps the dialog open.
#pragma once

#include "CString.h"
#include "win/windows.h"

class CWnd;

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

  BOOL m_bSaveAndValidate;  // TRUE: controls to members
  CWnd* m_pDlgWnd;

  // The control's handle, remembered for Fail(); null when the dialog has
  // no such control.
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  // Aborts the exchange: focus back to the last prepared control.
  [[noreturn]] void Fail();
  HWND LastControl() const { return m_hWndLastControl; }

 protected:
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;
};

// The exchange stops at the first failure: UpdateData catches this.
struct CDataExchangeFailure {};

// Attaches (subclasses) a control wrapper to the control nIDC, once.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// A number; a text that is not one fails with "Please enter an integer.".
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// value = the index of the checked radio button in the group that starts
// at nIDC (-1 for none).
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
// Fails with "Please enter an integer between %d and %d." outside the range.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
