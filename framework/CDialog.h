// CDialog, a dialog from a template of the program's resources, modal
// (DoModal: the platform's DialogBoxParam with a nested loop) or modeless
// (Create). The dialog window is routed through the class's message map
// like any other window; what the map leaves goes to the dialog manager.
// OnInitDialog fills the controls through DoDataExchange; OnOK reads them
// back and ends the dialog with IDOK, OnCancel ends it with IDCANCEL.
#pragma once

#include "CWnd.h"

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  CDialog();
  // pParentWnd null: the application's main window.
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // The EndDialog result (IDOK, IDCANCEL...), or -1 when the dialog could
  // not be made.
  virtual int DoModal();
  // Modeless; the window shows when the template says WS_VISIBLE.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  void EndDialog(int nResult);

  // TRUE: the dialog manager puts the focus on the first control.
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  // F1 (WM_HELP): the application's help, at the topic of context
  // HID_BASE_RESOURCE + the template's number. Nothing for a template
  // named by text.
  virtual void OnHelp();
  LRESULT OnHelpMessage(WPARAM wParam, LPARAM lParam);
  // Modeless dialogs take the dialog keys (Tab, Enter, Escape...) here.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  void NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
  void PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
  void GotoDlgCtrl(CWnd* pWndCtrl) { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, (WPARAM)AfxSafeHwnd(pWndCtrl), 1); }
  void SetDefID(UINT nID) { ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0); }

  // The procedure handed to the dialog manager; it connects the dialog's
  // window to its object at WM_INITDIALOG.
  static BOOL CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

  BOOL m_bModal = FALSE;  // inside DoModal

 protected:
  LPCSTR m_lpszTemplateName = nullptr;  // MAKEINTRESOURCE(id) or a name
  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;

  HWND ParentHandle(CWnd* pParentWnd) const;
  // Connects the dialog window (at its WM_INITDIALOG) to this object.
  void AttachDialogWindow(HWND hWnd);

  DECLARE_MESSAGE_MAP()
};
