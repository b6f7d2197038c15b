/*
 * Moves values between a dialog's controls and variables, in the direction m_bSaveAndValidate
 * picks. UpdateData makes one CDataExchange and passes it to DoDataExchange, whose DDX_ calls for
 * values look up a control and record it as the last one. A DDV_ check must therefore come right
 * after the DDX_ call for its value. Fail focuses the recorded control and throws, which
 * UpdateData turns into FALSE; variables read before the failure keep their new values.
 */
#include "CDataExchange.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "AfxGlobals.h"
#include "CWnd.h"

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
  m_hWndLastControl = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
  // Cleared for each control, so that a flag left by an earlier edit does not make Fail send
  // EM_SETSEL to another kind of control.
  m_bEditLastControl = FALSE;
  return m_hWndLastControl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND h = PrepareCtrl(nIDC);
  // Must follow PrepareCtrl, which clears the flag.
  m_bEditLastControl = TRUE;
  return h;
}

void CDataExchange::Fail() {
  if (m_hWndLastControl) {
    ::SetFocus(m_hWndLastControl);
    // 0 to -1 selects the whole text, so typing replaces the rejected value.
    if (m_bEditLastControl) ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  throw CDataExchangeFailure{};
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const CDataExchangeFailure&) {
    return FALSE;
  }
  return TRUE;
}

namespace {

// The control's whole text.
CString window_text(HWND h) {
  CString s;
  CWnd::FromHandle(h)->GetWindowText(s);
  return s;
}

// A decimal number with optional blanks around it; FALSE for anything else
// or a value outside [lo, hi].
BOOL parse_number(const CString& text, long long lo, long long hi, long long* out) {
  const char* s = text.GetString();
  while (*s == ' ' || *s == '\t') ++s;
  // Blank text is refused here and not read as 0.
  if (!*s) return FALSE;
  char* end = nullptr;
  // strtoll reports overflow through errno but does not reset it; a stale ERANGE would reject a
  // good number.
  errno = 0;
  long long v = std::strtoll(s, &end, 10);
  if (end == s || errno == ERANGE) return FALSE;
  while (*end == ' ' || *end == '\t') ++end;
  // Leftover text fails: " 12 " gives 12, while "12x" stops at the "x" and is refused.
  if (*end || v < lo || v > hi) return FALSE;
  *out = v;
  return TRUE;
}

bool is_radio(HWND h) {
  // Button types are numbers within the BS_TYPEMASK bits, not separate flags, so they are masked
  // and compared whole.
  LONG_PTR type = ::GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// An edit control holding a whole number of type T within lo..hi: out of
// range or not a number, the user is told `complaint` and the exchange
// fails.
template <class T>
void exchange_number(CDataExchange* pDX, int nIDC, T& value, long long lo, long long hi, const char* complaint) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  // A dialog without this control leaves the value alone and carries on.
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    long long v = 0;
    if (!parse_number(window_text(h), lo, hi, &v)) {
      AfxMessageBox(complaint, MB_ICONEXCLAMATION);
      // Fail throws, so value keeps its old content.
      pDX->Fail();
    }
    // Both callers pass bounds that fit T, so the cast loses nothing.
    value = static_cast<T>(v);
  } else {
    ::SetWindowText(h, std::to_string(value).c_str());
  }
}

}  // namespace

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (rControl.m_hWnd) return;  // attached by an earlier exchange
  HWND h = pDX->PrepareCtrl(nIDC);
  // Unlike the value exchanges, a missing control fails the exchange here.
  if (!h || !rControl.SubclassWindow(h)) pDX->Fail();
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    value = window_text(h);
  } else {
    ::SetWindowText(h, value);
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  exchange_number(pDX, nIDC, value, INT_MIN, INT_MAX, "Please enter an integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
  // Parsing as a signed 64-bit number lets "-1" be seen as below 0 and refused, not wrapped to a
  // huge UINT.
  exchange_number(pDX, nIDC, value, 0, UINT_MAX, "Please enter a positive integer.");
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    // A three-state box can also give 2, BST_INDETERMINATE.
    value = static_cast<int>(::SendMessage(h, BM_GETCHECK, 0, 0));
  } else {
    ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  }
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND first = pDX->PrepareCtrl(nIDC);
  if (!first) return;
  // Stays -1 when the loop finds no checked button.
  if (pDX->m_bSaveAndValidate) value = -1;
  // The group: from nIDC to the next control that starts a group.
  int index = 0;
  for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    // The first control is exempt because it normally carries WS_GROUP itself, which would end the
    // walk at once.
    if (h != first && (::GetWindowLong(h, GWL_STYLE) & WS_GROUP)) break;
    // Other controls are passed over without using up an index: for radio, label, radio with the
    // last one checked, value becomes 1.
    if (!is_radio(h)) continue;
    if (pDX->m_bSaveAndValidate) {
      if (::SendMessage(h, BM_GETCHECK, 0, 0)) value = index;
    } else {
      ::SendMessage(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    // With no selection this is CB_ERR, -1; sending -1 back clears the selection, so the value
    // survives a round trip.
    index = static_cast<int>(::SendMessage(h, CB_GETCURSEL, 0, 0));
  } else {
    ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    int sel = static_cast<int>(::SendMessage(h, CB_GETCURSEL, 0, 0));
    if (sel >= 0) {
      int n = static_cast<int>(::SendMessage(h, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0));
      // The length may be CB_ERR if the query fails, so a negative size never reaches GetBuffer.
      char* buf = value.GetBuffer(n > 0 ? n : 0);
      ::SendMessage(h, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf));
      value.ReleaseBuffer();
    } else {
      // Nothing is selected in the list, so the text shown in the box itself is taken.
      value = window_text(h);
    }
  } else {
    // Matches by prefix, ignoring case; -1 searches the whole list from the top.
    LRESULT found = ::SendMessage(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
    // A drop-down list cannot show a text it does not list.
    if (found == CB_ERR && (::GetWindowLong(h, GWL_STYLE) & 0x3) != CBS_DROPDOWNLIST) ::SetWindowText(h, value);
  }
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    index = static_cast<int>(::SendMessage(h, LB_GETCURSEL, 0, 0));
  } else {
    ::SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    // Emptied first, so a list without a selection yields an empty string.
    value.Empty();
    int sel = static_cast<int>(::SendMessage(h, LB_GETCURSEL, 0, 0));
    if (sel < 0) return;
    int n = static_cast<int>(::SendMessage(h, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0));
    char* buf = value.GetBuffer(n > 0 ? n : 0);
    ::SendMessage(h, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf));
    value.ReleaseBuffer();
  } else {
    ::SendMessage(h, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
  }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  // Both bounds are allowed values, and nothing is checked while the controls are being filled.
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  CString prompt;
  prompt.Format("Please enter an integer between %d and %d.", minVal, maxVal);
  AfxMessageBox(prompt, MB_ICONEXCLAMATION);
  pDX->Fail();
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  if (!pDX->m_bSaveAndValidate) {
    // The limit goes to the edit the exchange prepared last.
    if (HWND edit = pDX->LastControl()) ::SendMessage(edit, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
    return;
  }
  // EM_LIMITTEXT restricts typing but not text set by the program, so the length is checked again
  // on reading.
  if (value.GetLength() <= nChars) return;
  CString prompt;
  prompt.Format("Enter no more than %d characters.", nChars);
  AfxMessageBox(prompt, MB_ICONEXCLAMATION);
  pDX->Fail();
}
