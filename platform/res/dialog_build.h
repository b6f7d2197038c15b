// Dialog templates written in code rather than in a resource script: the
// rows a control takes and the frame of a modal dialog with the dialog font.
// Kept apart from restypes.h, which stays free of the window styles.
#pragma once

#include <string>

#include "res/restypes.h"
#include "win/winuser.h"

namespace plat::res {

// A control row; every control of a template is a visible child, so
// `style` names only what is particular to this one.
inline DialogItem dialog_item(int id, const char* cls, const char* text, DWORD style, int x, int y,
                              int cx, int cy) {
  DialogItem it;
  it.id = id;
  it.class_name = cls;
  it.text = text;
  it.style = WS_CHILD | WS_VISIBLE | style;
  it.x = x;
  it.y = y;
  it.cx = cx;
  it.cy = cy;
  return it;
}

// A visible modal dialog with a caption and system menu in the dialog font
// ("MS Sans Serif" 8 pt), without controls yet.
inline DialogTemplate modal_dialog_template(const char* caption, int x, int y, int cx, int cy) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
  t.x = x;
  t.y = y;
  t.cx = cx;
  t.cy = cy;
  t.caption = caption;
  t.font_name = "MS Sans Serif";
  t.point_size = 8;
  return t;
}

}  // namespace plat::res
