#include "alerts/CSndDlg.h"

#include <cstring>

#include "app/AppGlobals.h"

IMPLEMENT_DYNAMIC(CSndDlg, CFileDialog)

BEGIN_MESSAGE_MAP(CSndDlg, CFileDialog)
END_MESSAGE_MAP()

namespace {
constexpr int kItemTextSize = 256;
}

CSndDlg::CSndDlg(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags, LPCSTR lpszFilter,
                 CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd) {}

CSndDlg::~CSndDlg() = default;

BOOL CSndDlg::OnInitDialog() {
  CenterWindow();
  return CFileDialog::OnInitDialog();
}

void CSndDlg::OnLBSelChangedNotify(UINT nIDBox, UINT iCurSel, UINT nCode) {
  if (nCode != CD_LBSELCHANGE) return;
  nPreviewListId = static_cast<int16_t>(nIDBox);
  nPreviewListSel = static_cast<int16_t>(iCurSel);
  PreviewSelection();
}

void CSndDlg::PreviewSelection() {
  // An item too long for the buffer is no file the dialog lists; it is
  // left alone rather than cut.
  LRESULT len = SendDlgItemMessage(nPreviewListId, LB_GETTEXTLEN, static_cast<WPARAM>(nPreviewListSel), 0);
  if (len < 0 || len >= kItemTextSize) return;
  char text[kItemTextSize] = "";
  SendDlgItemMessage(nPreviewListId, LB_GETTEXT, static_cast<WPARAM>(nPreviewListSel), reinterpret_cast<LPARAM>(text));
  char lower[kItemTextSize];
  lstrcpyn(lower, text, sizeof lower);
  AnsiLower(lower);
  if (strLastPlayed == lower) return;  // the same file is not played twice in a row
  strLastPlayed = lower;
  // Patterns and folder entries are never played. The name is the bare
  // listed one: the dialog keeps the listed folder current while it runs.
  // It is played as listed, not lower-cased, since our file names keep
  // their case.
  if (std::strchr(lower, '*') || !std::strstr(lower, ".wav") || !pfnSndPlaySound) return;
  pfnSndPlaySound(text, SND_ASYNC);
}
