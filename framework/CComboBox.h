// CComboBox: a combo box control (the program uses drop-down lists).
#pragma once

#include "CString.h"
#include "CWnd.h"

// The inline calls send a CB_ message straight to m_hWnd, so the window must exist first. Indexes
// count from 0; a negative result means an error.
class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)

 public:
  CComboBox() = default;
  ~CComboBox() override;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCount() const { return (int)::SendMessage(m_hWnd, CB_GETCOUNT, 0, 0); }
  int GetCurSel() const { return (int)::SendMessage(m_hWnd, CB_GETCURSEL, 0, 0); }
  // Passing -1 clears the selection, and the control then answers CB_ERR although nothing went
  // wrong.
  int SetCurSel(int nSelect) { return (int)::SendMessage(m_hWnd, CB_SETCURSEL, (WPARAM)nSelect, 0); }
  // With CBS_SORT the item lands at its sorted place, so rely on the returned index; InsertString
  // does not sort.
  int AddString(LPCSTR lpszItem) { return (int)::SendMessage(m_hWnd, CB_ADDSTRING, 0, (LPARAM)lpszItem); }
  int InsertString(int nIndex, LPCSTR lpszItem) {
    return (int)::SendMessage(m_hWnd, CB_INSERTSTRING, (WPARAM)nIndex, (LPARAM)lpszItem);
  }
  int DeleteString(UINT nIndex) { return (int)::SendMessage(m_hWnd, CB_DELETESTRING, nIndex, 0); }
  void ResetContent() { ::SendMessage(m_hWnd, CB_RESETCONTENT, 0, 0); }
  // The message carries no buffer size: lpszBuffer must hold GetLBTextLen(nIndex) + 1 characters.
  int GetLBText(int nIndex, LPSTR lpszBuffer) const {
    return (int)::SendMessage(m_hWnd, CB_GETLBTEXT, (WPARAM)nIndex, (LPARAM)lpszBuffer);
  }
  void GetLBText(int nIndex, CString& rString) const;
  int GetLBTextLen(int nIndex) const { return (int)::SendMessage(m_hWnd, CB_GETLBTEXTLEN, (WPARAM)nIndex, 0); }
  // Matches the start of an item, ignoring case. The search begins after nStartAfter and wraps
  // round; -1 searches from the top.
  int FindString(int nStartAfter, LPCSTR lpszItem) const {
    return (int)::SendMessage(m_hWnd, CB_FINDSTRING, (WPARAM)nStartAfter, (LPARAM)lpszItem);
  }
  int FindStringExact(int nStartAfter, LPCSTR lpszItem) const {
    return (int)::SendMessage(m_hWnd, CB_FINDSTRINGEXACT, (WPARAM)nStartAfter, (LPARAM)lpszItem);
  }
  // The rectangle comes back in screen coordinates.
  void GetDroppedControlRect(LPRECT lprect) const {
    ::SendMessage(m_hWnd, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)lprect);
  }
  void ShowDropDown(BOOL bShowIt = TRUE) { ::SendMessage(m_hWnd, CB_SHOWDROPDOWN, (WPARAM)bShowIt, 0); }
  // Searches like FindString but also selects the match; without one the selection stays as it
  // was.
  int SelectString(int nStartAfter, LPCSTR lpszItem) {
    return (int)::SendMessage(m_hWnd, CB_SELECTSTRING, (WPARAM)nStartAfter, (LPARAM)lpszItem);
  }
};
