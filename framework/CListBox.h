// CListBox: a list box control.
#pragma once

#include "CString.h"
#include "CWnd.h"

class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)

 public:
  CListBox() = default;
  ~CListBox() override;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCount() const { return (int)::SendMessage(m_hWnd, LB_GETCOUNT, 0, 0); }
  // LB_ERR (-1) in a single-selection list means that nothing is selected.
  int GetCurSel() const { return (int)::SendMessage(m_hWnd, LB_GETCURSEL, 0, 0); }
  // Passing -1 clears the selection, and the result is then LB_ERR although nothing failed.
  int SetCurSel(int nSelect) { return (int)::SendMessage(m_hWnd, LB_SETCURSEL, (WPARAM)nSelect, 0); }
  // With LBS_SORT the item lands at its sorted place, so use the returned index rather than
  // assuming the end.
  int AddString(LPCSTR lpszItem) { return (int)::SendMessage(m_hWnd, LB_ADDSTRING, 0, (LPARAM)lpszItem); }
  // Index -1 appends; unlike AddString, this does not sort, even with LBS_SORT.
  int InsertString(int nIndex, LPCSTR lpszItem) {
    return (int)::SendMessage(m_hWnd, LB_INSERTSTRING, (WPARAM)nIndex, (LPARAM)lpszItem);
  }
  // Later items move down by one index; the result is the number of items left.
  int DeleteString(UINT nIndex) { return (int)::SendMessage(m_hWnd, LB_DELETESTRING, nIndex, 0); }
  void ResetContent() { ::SendMessage(m_hWnd, LB_RESETCONTENT, 0, 0); }
  // The buffer must hold GetTextLen(nIndex) + 1 characters, since the terminator is written too.
  int GetText(int nIndex, LPSTR lpszBuffer) const {
    return (int)::SendMessage(m_hWnd, LB_GETTEXT, (WPARAM)nIndex, (LPARAM)lpszBuffer);
  }
  void GetText(int nIndex, CString& rString) const;
  int GetTextLen(int nIndex) const { return (int)::SendMessage(m_hWnd, LB_GETTEXTLEN, (WPARAM)nIndex, 0); }
  // Matches a prefix, ignoring case. The search starts after nStartAfter and wraps round; -1
  // searches from the top.
  int FindString(int nStartAfter, LPCSTR lpszItem) const {
    return (int)::SendMessage(m_hWnd, LB_FINDSTRING, (WPARAM)nStartAfter, (LPARAM)lpszItem);
  }
  int FindStringExact(int nStartAfter, LPCSTR lpszItem) const {
    return (int)::SendMessage(m_hWnd, LB_FINDSTRINGEXACT, (WPARAM)nStartAfter, (LPARAM)lpszItem);
  }
  int SelectString(int nStartAfter, LPCSTR lpszItem) {
    return (int)::SendMessage(m_hWnd, LB_SELECTSTRING, (WPARAM)nStartAfter, (LPARAM)lpszItem);
  }
};
