// Pieces every built-in control uses: its state pointer in the window's
// extra bytes, the one helper that notifies the parent, the colour request
// to the parent, fonts, and UTF-8 stepping. Controls and the dialog manager
// share these; programs never include this header.
#pragma once

#include <string>
#include <vector>

#include "win/wingdi.h"
#include "win/winuser.h"
#include "win/winctl.h"

namespace plat::user::ctl {

// Every control keeps a pointer to its state struct in its first extra
// bytes; the class is registered with this many.
constexpr int kStateExtraBytes = sizeof(void*);

template <class T>
T* state_of(HWND hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtr(hwnd, 0));
}
template <class T>
void set_state(HWND hwnd, T* state) {
  SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
}

// Sends the parent WM_COMMAND with MAKEWPARAM(id, code) and the control's
// handle, as every notification of ours is delivered.
void notify_parent(HWND ctl, int code);

// Asks the parent for the colours of a control (WM_CTLCOLORSTATIC,
// WM_CTLCOLORBTN, WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX...). The parent may
// set the DC's text and background colours and returns a brush; without
// one the classic defaults are set on the DC and returned.
HBRUSH ctl_color(HWND ctl, HDC dc, UINT msg);

// The font a control draws with: the one WM_SETFONT gave, else the system
// font.
HFONT font_or_default(HFONT font);

// The line height of that font in the control's DC, or `fallback` when it
// cannot be measured.
int font_line_height(HWND ctl, HFONT font, int fallback);

// The text of a window as a string.
std::string window_text(HWND hwnd);

// The class name of a window in upper case ("BUTTON"...).
std::string class_of(HWND hwnd);

// Width of the control's own scroll bars and arrow buttons.
int scroll_bar_width();

// The letter after the first single '&' of a text, lower-cased; 0 if none.
unsigned mnemonic_of(const std::string& text);

// UTF-8: the offset of the next / previous whole character.
size_t utf8_next(const std::string& s, size_t pos);
size_t utf8_prev(const std::string& s, size_t pos);
// Case-insensitive comparison of texts, ASCII letters folded, as list
// boxes sort and search.
int compare_nocase(const std::string& a, const std::string& b);
bool starts_with_nocase(const std::string& text, const std::string& prefix);

// Tells the dialog a control belongs to that the focus moved to it (the
// default push button's frame follows the focus). No-op outside dialogs.
void focus_arrived(HWND ctl);

// The controls of the WS_GROUP group that `ctl` belongs to, in z-order.
std::vector<HWND> group_of(HWND ctl);

}  // namespace plat::user::ctl
