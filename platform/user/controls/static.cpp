// The STATIC class: texts, icons, filled rectangles and frames.
#include <cstdlib>

#include "gdi/look3d.h"
#include "user/controls/builtin_classes.h"
#include "user/controls/control_util.h"

namespace plat::user::ctl {
namespace {

enum class StaticKind {
  Text,   // a text, drawn with DrawText
  Icon,   // an icon at the top-left corner
  Rect,   // a filled rectangle
  Frame,  // a one-pixel frame
};

// One row per SS_ type.
struct StaticStyleRow {
  DWORD type;
  StaticKind kind;
  UINT format;  // DrawText format for texts
  int color;    // COLOR_ index for rectangles and frames
};

const StaticStyleRow kStaticStyles[] = {
    {SS_LEFT,           StaticKind::Text,  DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS, 0},
    {SS_CENTER,         StaticKind::Text,  DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS, 0},
    {SS_RIGHT,          StaticKind::Text,  DT_RIGHT | DT_WORDBREAK | DT_EXPANDTABS, 0},
    {SS_ICON,           StaticKind::Icon,  0, 0},
    {SS_BLACKRECT,      StaticKind::Rect,  0, COLOR_WINDOWFRAME},
    {SS_GRAYRECT,       StaticKind::Rect,  0, COLOR_BTNSHADOW},
    {SS_WHITERECT,      StaticKind::Rect,  0, COLOR_BTNHIGHLIGHT},
    {SS_BLACKFRAME,     StaticKind::Frame, 0, COLOR_WINDOWFRAME},
    {SS_GRAYFRAME,      StaticKind::Frame, 0, COLOR_BTNSHADOW},
    {SS_WHITEFRAME,     StaticKind::Frame, 0, COLOR_BTNHIGHLIGHT},
    // A single line, cut at the right edge.
    {SS_SIMPLE,         StaticKind::Text,  DT_LEFT | DT_SINGLELINE, 0},
    // Lines broken only at line ends; what does not fit is cut.
    {SS_LEFTNOWORDWRAP, StaticKind::Text,  DT_LEFT | DT_EXPANDTABS, 0},
};

const StaticStyleRow& style_row(DWORD style) {
  DWORD type = style & SS_TYPEMASK;
  for (const StaticStyleRow& row : kStaticStyles)
    if (row.type == type) return row;
  return kStaticStyles[0];
}

struct StaticState {
  HWND hwnd = nullptr;   // the control itself
  HFONT font = nullptr;  // from WM_SETFONT; null draws with the system font
  HICON icon = nullptr;  // SS_ICON: the icon shown (from the text or STM_SETICON)
};

StaticState* st(HWND hwnd) { return state_of<StaticState>(hwnd); }
DWORD style_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

LRESULT on_create(HWND hwnd, LPARAM lparam) {
  auto* s = new StaticState;
  s->hwnd = hwnd;
  set_state(hwnd, s);
  if (style_row(style_of(hwnd)).kind == StaticKind::Icon) {
    // The text of an icon static names the icon resource of its module.
    auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
    if (cs && cs->lpszName && *cs->lpszName) {
      const char* name = cs->lpszName;
      s->icon = LoadIcon(cs->hInstance, name);
      if (!s->icon && name[0] >= '0' && name[0] <= '9')
        s->icon = LoadIcon(cs->hInstance, MAKEINTRESOURCE(atoi(name)));
    }
  }
  return 0;
}

LRESULT on_nc_destroy(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  delete st(hwnd);
  set_state<StaticState>(hwnd, nullptr);
  return DefWindowProc(hwnd, WM_NCDESTROY, wparam, lparam);
}

void paint_text(StaticState* s, HDC dc, const RECT& rc, const StaticStyleRow& row) {
  DWORD style = style_of(s->hwnd);
  HBRUSH bg = ctl_color(s->hwnd, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &rc, bg);
  std::string text = window_text(s->hwnd);
  if (text.empty()) return;
  HGDIOBJ old = SelectObject(dc, font_or_default(s->font));
  SetBkMode(dc, TRANSPARENT);
  UINT format = row.format | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
  RECT r = rc;
  if (IsWindowEnabled(s->hwnd))
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
  else
    plat::gdi::DrawDisabledText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
  SelectObject(dc, old);
}

LRESULT on_paint(StaticState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(s->hwnd, &ps);
  if (dc) {
    RECT rc;
    GetClientRect(s->hwnd, &rc);
    const StaticStyleRow& row = style_row(style_of(s->hwnd));
    switch (row.kind) {
      case StaticKind::Text: paint_text(s, dc, rc, row); break;
      case StaticKind::Icon:
        FillRect(dc, &rc, ctl_color(s->hwnd, dc, WM_CTLCOLORSTATIC));
        if (s->icon) DrawIcon(dc, 0, 0, s->icon);
        break;
      case StaticKind::Rect: FillRect(dc, &rc, GetSysColorBrush(row.color)); break;
      case StaticKind::Frame:
        // A frame is hollow: what lies inside it (the dialog's face, the
        // controls it surrounds) stays as drawn.
        FrameRect(dc, &rc, GetSysColorBrush(row.color));
        break;
    }
  }
  EndPaint(s->hwnd, &ps);
  return 0;
}

LRESULT on_set_icon(StaticState* s, WPARAM icon) {
  HICON old = s->icon;
  s->icon = reinterpret_cast<HICON>(icon);
  InvalidateRect(s->hwnd, nullptr, TRUE);
  return reinterpret_cast<LRESULT>(old);
}

LRESULT CALLBACK static_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CREATE) return on_create(hwnd, lparam);
  StaticState* s = st(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wparam, lparam);
  switch (msg) {
    case WM_NCDESTROY: return on_nc_destroy(hwnd, wparam, lparam);
    case WM_PAINT: return on_paint(s);
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(hwnd, msg, wparam, lparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wparam);
      if (lparam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case STM_SETICON: return on_set_icon(s, wparam);
    case STM_GETICON: return reinterpret_cast<LRESULT>(s->icon);
    default: return DefWindowProc(hwnd, msg, wparam, lparam);
  }
}

}  // namespace

WNDPROC static_window_proc() { return static_proc; }

}  // namespace plat::user::ctl
