// The sound-file dialog: the open-file dialog for wave files, centred over
// its owner, that plays a file as soon as it is selected in the list.
#pragma once

#include <cstdint>

#include "CFileDialog.h"
#include "CString.h"

class CSndDlg : public CFileDialog {
  DECLARE_DYNAMIC(CSndDlg)

 public:
  CSndDlg(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags, LPCSTR lpszFilter,
          CWnd* pParentWnd);
  ~CSndDlg() override;

  BOOL OnInitDialog() override;
  // A single selection changed in lst1 or lst2: preview it.
  void OnLBSelChangedNotify(UINT nIDBox, UINT iCurSel, UINT nCode) override;
  // Plays the selected item when it names a wave file and differs from the
  // one played last.
  void PreviewSelection();

  CString strLastPlayed;       // lower-cased name of the file previewed last
  int16_t nPreviewListId = 0;  // the list box whose selection changed last
  int16_t nPreviewListSel = 0; // the index selected in it

 protected:
  DECLARE_MESSAGE_MAP()
};
