// The four message-box icons, drawn as the classic 32 x 32 pictures.
#pragma once

#include "win/winuser.h"

namespace plat::user::dlg {

constexpr int kMsgBoxIconSize = 32;

// Draws the icon of MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION or
// MB_ICONASTERISK (`icon` = flags & MB_ICONMASK) with its top-left at (x, y).
void draw_msgbox_icon(HDC dc, int x, int y, UINT icon);

}  // namespace plat::user::dlg
