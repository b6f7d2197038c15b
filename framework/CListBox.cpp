/*
 * Creates the list box control and copies item text into a CString sized to fit.
 */
#include "CListBox.h"

IMPLEMENT_DYNAMIC(CListBox, CWnd)

CListBox::~CListBox() = default;

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_LISTBOX, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CListBox::GetText(int nIndex, CString& rString) const {
  int n = GetTextLen(nIndex);
  // A bad index makes LB_GETTEXTLEN answer LB_ERR (-1), which yields an empty string.
  if (n < 0) {
    rString.Empty();
    return;
  }
  GetText(nIndex, rString.GetBuffer(n));
  rString.ReleaseBuffer();
}
