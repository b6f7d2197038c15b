// CFileDialog, the common open / save dialog (GetOpenFileName). The
// platform's dialog is hooked, so a derived class sees its initialisation
// (OnInitDialog), its messages through the message map, and each
// selection change of the file or folder list (OnLBSelChangedNotify, as
// the sound preview needs).
//
// The filter is given in the framework's form, pairs separated by '|'
// and ended by "||" ("Wave Files(*.WAV)|*.WAV||"); m_ofn holds the
// platform's form. Change m_ofn between construction and DoModal to set
// the file buffer, the start folder, the title and so on.
#pragma once

#include <string>
#include <vector>

#include "CDialog.h"
#include "win/commdlg.h"

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)

 public:
  CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
              DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
              CWnd* pParentWnd = nullptr);
  ~CFileDialog() override;

  OPENFILENAME m_ofn;

  // IDOK or IDCANCEL.
  int DoModal() override;
  CString GetPathName() const;  // the whole path chosen
  CString GetFileName() const;  // without its folder
  CString GetFileExt() const;   // without the '.'
  CString GetFileTitle() const; // without folder and extension

  BOOL OnInitDialog() override;
  // A list box's selection changed: nIDBox is lst1 (files) or lst2
  // (folders), nCode CD_LBSELCHANGE for a single selection.
  virtual void OnLBSelChangedNotify(UINT nIDBox, UINT iCurSel, UINT nCode);
  // Files chosen with OK are accepted unless this returns TRUE.
  virtual BOOL OnFileNameOK();
  // The dialog's own OK and Cancel handling stays the platform's.
  void OnOK() override;
  void OnCancel() override;

  static UINT CALLBACK AfxFileHookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  BOOL m_bOpenFileDialog;
  char m_szFileName[260];       // the default buffer behind m_ofn.lpstrFile
  char m_szFileTitle[64];
  std::vector<char> m_filter;   // the platform form of the filter
  std::string m_strDefExt;

  DECLARE_MESSAGE_MAP()
};
