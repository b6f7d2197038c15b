// The BUTTON class: push and default push buttons, check boxes, radio
// buttons and group boxes. State and the style table; button.cpp routes
// the messages, button_paint.cpp draws.
#pragma once

#include "user/controls/control_util.h"

namespace plat::user::ctl {

enum class ButtonKind {
  Push,   // a push button, framed black when it is the default
  Check,  // a check box (two or three states)
  Radio,  // a radio button
  Group,  // a group box: a titled frame, never clicked
};

// One row per BS_ type: what kind it is and how it behaves.
struct ButtonStyleRow {
  DWORD type;      // BS_ value of the low four style bits
  ButtonKind kind;
  bool is_default; // drawn with the default frame
  bool auto_check; // a click changes the check state by itself
  bool three_state;
  UINT dlg_code;   // WM_GETDLGCODE answer
};

const ButtonStyleRow& button_style_row(DWORD style);

struct ButtonState {
  HWND hwnd = nullptr;  // the control itself
  HFONT font = nullptr; // from WM_SETFONT; null draws with the system font
  int check = 0;        // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE
  bool pushed = false;  // drawn pressed (mouse held inside, Space held, BM_SETSTATE)
  bool focused = false; // has the keyboard focus
  bool tracking = false;// the left button went down on us and the mouse is captured
  bool space_down = false; // Space went down while we had the focus
};

void paint_button(ButtonState* s, HDC dc);

}  // namespace plat::user::ctl
