// Small helpers the provider's dialogs share: reading a control's whole
// text and the line ends of multi-line edits.
#pragma once

#include <string>

#include "win/windows.h"
#include "win/winctl.h"

namespace pbmapi {

inline std::string dialog_text(HWND dlg, int id) {
  int n = GetWindowTextLength(GetDlgItem(dlg, id));
  if (n <= 0) return {};
  std::string s(static_cast<size_t>(n) + 1, '\0');
  int got = GetDlgItemText(dlg, id, s.data(), n + 1);
  s.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return s;
}

// Multi-line edits hold CR LF line ends, as on the original platform.
inline std::string to_edit_lines(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
    out += s[i];
  }
  return out;
}

inline std::string from_edit_lines(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
  return out;
}

}  // namespace pbmapi
