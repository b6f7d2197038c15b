// A small helper the provider's dialogs share: reading a control's whole
// text.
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

}  // namespace pbmapi
