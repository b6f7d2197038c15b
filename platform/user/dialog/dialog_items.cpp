// Reaching a dialog's controls by id: texts, numbers, check marks,
// messages; dialog units.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "user/controls/control_util.h"
#include "user/dialog/dialog_state.h"

using plat::user::dlg::controls_of;

// Returns the first control in controls_of order whose id matches, so a later control with a
// duplicate id can't be reached this way.
HWND GetDlgItem(HWND dlg, int id) {
  if (!dlg) return nullptr;
  for (HWND h : controls_of(dlg))
    if (GetDlgCtrlID(h) == id) return h;
  return nullptr;
}

BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text) {
  HWND h = GetDlgItem(dlg, id);
  if (!h) return FALSE;
  SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
  return TRUE;
}

int GetDlgItemText(HWND dlg, int id, LPSTR buffer, int size) {
  // Emptied before the lookup, so a missing control leaves the caller an empty string, not stale
  // text.
  if (buffer && size > 0) buffer[0] = '\0';
  HWND h = GetDlgItem(dlg, id);
  if (!h || !buffer || size <= 0) return 0;
  return static_cast<int>(SendMessage(h, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed) {
  // The longest result, "-2147483648", takes 12 bytes with its terminator.
  char buf[16];
  if (is_signed)
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
  else
    std::snprintf(buf, sizeof buf, "%u", value);
  return SetDlgItemText(dlg, id, buf);
}

// Spaces may surround the number, but other stray characters make it fail: " 42 " gives 42, "42x"
// gives 0. Since 0 is also a valid value, only *translated tells failure from a real zero.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL is_signed) {
  if (translated) *translated = FALSE;
  HWND h = GetDlgItem(dlg, id);
  if (!h) return 0;
  std::string t = plat::user::ctl::window_text(h);
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool negative = false;
  if (is_signed && i < t.size() && t[i] == '-') {
    negative = true;
    ++i;
  }
  size_t digits_at = i;
  unsigned long long v = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
    v = v * 10 + static_cast<unsigned>(t[i] - '0');
    // Checked at each digit, so v is at most 0xFFFFFFFF before the next multiplication and can't
    // overflow 64 bits.
    if (v > 0xFFFFFFFFull) return 0;  // too large for the result
    ++i;
  }
  // No digits were read: the text was empty, blank or a lone "-".
  if (i == digits_at) return 0;
  while (i < t.size() && t[i] == ' ') ++i;
  if (i != t.size()) return 0;
  if (is_signed) {
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is refused.
    if (negative ? v > static_cast<unsigned long long>(INT_MAX) + 1 : v > static_cast<unsigned long long>(INT_MAX))
      return 0;
    if (translated) *translated = TRUE;
    long long sv = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    return static_cast<UINT>(static_cast<int>(sv));
  }
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND h = GetDlgItem(dlg, id);
  if (!h) return FALSE;
  SendMessage(h, BM_SETCHECK, check, 0);
  return TRUE;
}

// A missing control answers 0, the same as an unchecked button.
UINT IsDlgButtonChecked(HWND dlg, int id) {
  HWND h = GetDlgItem(dlg, id);
  if (!h) return 0;
  return static_cast<UINT>(SendMessage(h, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dlg, int first_id, int last_id, int check_id) {
  if (!dlg) return FALSE;
  // Every control with an id in the range, so that gaps in the ids (a
  // range naming a button that does not exist) change nothing else.
  for (HWND h : controls_of(dlg)) {
    int id = GetDlgCtrlID(h);
    if (id < first_id || id > last_id) continue;
    // A check_id outside the range leaves the whole group unchecked.
    SendMessage(h, BM_SETCHECK, id == check_id ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wparam, LPARAM lparam) {
  HWND h = GetDlgItem(dlg, id);
  return h ? SendMessage(h, msg, wparam, lparam) : 0;
}

// Uses the base units kept in the dialog's state, so results agree with layout_dialog; a window
// without that state gets the system's units. With bx 6, a right edge of 50 becomes 75.
BOOL MapDialogRect(HWND dlg, RECT* rect) {
  if (!rect) return FALSE;
  int bx = 0, by = 0;
  if (plat::user::dlg::DialogState* s = plat::user::dlg::dialog_state(dlg)) {
    bx = s->base_x;
    by = s->base_y;
  } else {
    LONG units = GetDialogBaseUnits();
    bx = LOWORD(units);
    by = HIWORD(units);
  }
  if (bx <= 0 || by <= 0) return FALSE;
  rect->left = MulDiv(rect->left, bx, 4);
  rect->right = MulDiv(rect->right, bx, 4);
  rect->top = MulDiv(rect->top, by, 8);
  rect->bottom = MulDiv(rect->bottom, by, 8);
  return TRUE;
}
