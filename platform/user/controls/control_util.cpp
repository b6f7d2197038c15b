/*
 * Gives the controls their common plumbing: notifications and colour requests to the parent, font
 * measuring, window text and class names as strings, mnemonics, UTF-8 stepping and case-blind
 * comparison. Nothing is kept between calls; the results come from the handles and strings passed
 * in. SendMessage does not return until the parent has handled the message, so parent code runs
 * inside notify_parent and ctl_color. The edit code relies on the UTF-8 steps to keep caret
 * offsets between whole characters.
 */
#include "user/controls/control_util.h"

#include <cctype>
#include <cstring>

namespace plat::user::ctl {

void notify_parent(HWND ctl, int code) {
  HWND parent = GetParent(ctl);
  if (!parent) return;
  int id = GetDlgCtrlID(ctl);
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)),
              reinterpret_cast<LPARAM>(ctl));
}

HBRUSH ctl_color(HWND ctl, HDC dc, UINT msg) {
  // The field-like controls sit on the window colour, the others on the
  // button face of the dialog, as in the classic 3-D look.
  bool field = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, GetSysColor(field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
  // The defaults go onto the DC before the parent is asked, so a parent that sets its own colours
  // overrides them and one that sets none still leaves a matching pair.
  SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
  HWND parent = GetParent(ctl);
  if (parent) {
    LRESULT brush = SendMessage(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(ctl));
    if (brush) return reinterpret_cast<HBRUSH>(brush);
  }
  return GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE);
}

HFONT font_or_default(HFONT font) { return font ? font : GetStockObject(SYSTEM_FONT); }

int font_line_height(HWND ctl, HFONT font, int fallback) {
  HDC dc = GetDC(ctl);
  if (!dc) return fallback;
  HGDIOBJ old = SelectObject(dc, font_or_default(font));
  TEXTMETRIC tm;
  int h = GetTextMetrics(dc, &tm) && tm.tmHeight > 0 ? tm.tmHeight : fallback;
  SelectObject(dc, old);
  ReleaseDC(ctl, dc);
  return h;
}

std::string window_text(HWND hwnd) {
  int n = GetWindowTextLength(hwnd);
  // One byte more than the reported length, for the zero that GetWindowText writes; the resize
  // below drops it, and a failed call ends as an empty string.
  std::string s(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  int got = GetWindowText(hwnd, s.data(), static_cast<int>(s.size()));
  s.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return s;
}

std::string class_of(HWND hwnd) {
  char name[80] = {0};
  GetClassName(hwnd, name, sizeof name);
  std::string s(name);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

int scroll_bar_width() {
  int w = GetSystemMetrics(SM_CXVSCROLL);
  return w > 0 ? w : 16;
}

unsigned mnemonic_of(const std::string& text) {
  // Stopping one byte short of the end means a trailing '&' marks nothing. "Save && E&xit" passes
  // over the pair and yields 'x'.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;  // "&&" is a literal ampersand
      continue;
    }
    return static_cast<unsigned>(std::tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

size_t utf8_next(const std::string& s, size_t pos) {
  if (pos >= s.size()) return s.size();
  ++pos;
  while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) ++pos;
  return pos;
}

size_t utf8_prev(const std::string& s, size_t pos) {
  if (pos == 0) return 0;
  if (pos > s.size()) pos = s.size();
  --pos;
  while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
  return pos;
}

int compare_nocase(const std::string& a, const std::string& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // When the common part is equal the shorter text sorts first: "Ab" comes before "abc".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool starts_with_nocase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  return compare_nocase(text.substr(0, prefix.size()), prefix) == 0;
}

}  // namespace plat::user::ctl
