// The non-client area in the classic 3-D look: frames by style, the caption
// bar with its system-menu box and minimise / maximise boxes, the menu bar;
// the desktop icon of an iconic window; hit testing of all of these.
//
// Everything is drawn through a window DC: the 3-D pieces (frame edges,
// system-menu box, caption buttons) with gdi's look3d helpers, so frames
// match the controls, and fills and the system-font text with gdi's painter.
#include "gdi/look3d.h"
#include "gdi/painter.h"
#include "user/core/user_internal.h"
#include "user/core/wm_state.h"
#include "win/winctl.h"

namespace plat::user {
const char* SystemFontDescription() { return plat::gdi::UiFontDescription(); }
// The scroll bars of windows are the controls' part; bound weakly so the
// frame still draws without them.
void PaintWindowScrollBar(HWND hwnd, int bar, HDC dc, const RECT& rc) __attribute__((weak));
}  // namespace plat::user

namespace plat::user::detail {
namespace {

using plat::gdi::PaintFill;

void fill(HDC dc, int x, int y, int w, int h, COLORREF c) { PaintFill(dc, {x, y, x + w, y + h}, c); }

int text_height_wrapped(const std::string& text, int width) { return plat::gdi::UiTextHeight(text, width, 0); }

}  // namespace

// Screen rectangle of the icon with its title, centred on icon_pos: with a tile 64 wide and an
// icon 32 wide it would begin 16 left of icon_pos.x. The height follows the wrapped title, so a
// new text can change the tile's size, and ensure_surface then makes a new surface.
RECT icon_tile_rect(const Window* w) {
  int x = w->icon_pos.x - (kIconTileWidth - kIconSize) / 2;
  int h = kIconSize + 3 + text_height_wrapped(w->text, kIconTileWidth - 4) + 2;
  return {x, w->icon_pos.y, x + kIconTileWidth, w->icon_pos.y + h};
}

// Draws in tile coordinates, with the icon at the same offset that icon_tile_rect subtracts, so
// the image lands on icon_pos. The wrap width and the 3-pixel gap must match icon_tile_rect too,
// or the title would not fit the tile.
void draw_icon_tile(Window* w, HDC dc) {
  int width = w->surface ? w->surface->width() : 0;
  int height = w->surface ? w->surface->height() : 0;
  fill(dc, 0, 0, width, height, sys_color(kColorBackground));
  draw_icon_image(dc, class_or_window_icon(w), (kIconTileWidth - kIconSize) / 2, 0);
  // The inequality turns the look round while flash_inverted is set: an active window is then
  // drawn inactive, an inactive one active.
  bool active = (S().active == w->hwnd) != w->flash_inverted;
  int th = text_height_wrapped(w->text, kIconTileWidth - 4);
  RECT tr{2, kIconSize + 3, kIconTileWidth - 2, kIconSize + 3 + th};
  if (active) fill(dc, 0, tr.top - 1, width, th + 2, sys_color(kColorHighlight));
  COLORREF c = active ? sys_color(kColorHighlightText) : RGB(255, 255, 255);
  plat::gdi::PaintUiText(dc, w->text, tr, c, plat::gdi::kUiTextCentre | plat::gdi::kUiTextWrap);
}

namespace {

struct CaptionParts {
  RECT bar{}, sys{}, min{}, max{}, text{};
  bool has_sys = false, has_min = false, has_max = false;
};

// Splits the caption for both drawing and hit testing, so a box is hit where it is painted. Boxes
// are cut off the remaining space in turn, the system menu from the left, then maximise and
// minimise from the right; the text gets the rest. Without a caption all parts stay empty.
CaptionParts caption_parts(const Window* w) {
  CaptionParts p;
  Insets in = insets_of(w);
  if (!in.caption) return p;
  int width = rect_w(w->rect);
  // The caption's last row is kept for the line under the bar: with a frame of 4 and a caption of
  // 19 the bar covers rows 4 to 21, the line is row 22, and the menu or client area starts at 23.
  p.bar = {in.frame, in.frame, width - in.frame, in.frame + in.caption - 1};
  int bh = rect_h(p.bar);
  RECT rest = p.bar;
  if (w->style & WS_SYSMENU) {
    p.has_sys = true;
    p.sys = {rest.left, rest.top, rest.left + bh, rest.bottom};
    rest.left += bh;
  }
  // On controls this bit is WS_TABSTOP and the minimise bit is WS_GROUP; neither makes a box
  // unless WS_SYSMENU is set too.
  if (w->style & WS_MAXIMIZEBOX && w->style & WS_SYSMENU) {
    p.has_max = true;
    p.max = {rest.right - kCaptionButton, rest.top, rest.right, rest.bottom};
    rest.right -= kCaptionButton;
  }
  if (w->style & WS_MINIMIZEBOX && w->style & WS_SYSMENU) {
    p.has_min = true;
    p.min = {rest.right - kCaptionButton, rest.top, rest.right, rest.bottom};
    rest.right -= kCaptionButton;
  }
  p.text = rest;
  return p;
}

}  // namespace

// Works in window coordinates and takes its measures from insets_of, as client_rect_in_window
// does; if the two disagreed, the frame would run into the client area.
void draw_frame_and_caption(Window* w, HDC dc) {
  Insets in = insets_of(w);
  int width = rect_w(w->rect), height = rect_h(w->rect);
  // A child with a caption shows the active state of its top-level, turned round by its own
  // flash_inverted.
  bool active = (S().active == top_level_of(w)->hwnd) != w->flash_inverted;
  if (in.frame == 1) {
    plat::gdi::PaintFrame(dc, {0, 0, width, height}, sys_color(kColorWindowFrame));
  } else if (in.frame > 1) {
    RECT inner = plat::gdi::DrawEdge3d(dc, {0, 0, width, height}, plat::gdi::Edge::RaisedOuter);
    int f = in.frame - 2;  // the face between the edge and the inside
    COLORREF face = sys_color(kColorBtnFace);
    fill(dc, inner.left, inner.top, rect_w(inner), f, face);
    fill(dc, inner.left, inner.bottom - f, rect_w(inner), f, face);
    fill(dc, inner.left, inner.top, f, rect_h(inner), face);
    fill(dc, inner.right - f, inner.top, f, rect_h(inner), face);
  }
  if (in.caption) {
    CaptionParts p = caption_parts(w);
    COLORREF bar = sys_color(active ? kColorActiveCaption : kColorInactiveCaption);
    fill(dc, p.bar.left, p.bar.top, rect_w(p.bar), rect_h(p.bar), bar);
    // The line under the caption.
    fill(dc, p.bar.left, p.bar.bottom, rect_w(p.bar), 1, in.frame > 1 ? sys_color(kColorBtnFace)
                                                                        : sys_color(kColorWindowFrame));
    if (p.has_sys) plat::gdi::DrawSysMenuBox(dc, p.sys);
    if (p.has_min) plat::gdi::DrawCaptionButton(dc, p.min, plat::gdi::CaptionButton::Minimize, 0);
    if (p.has_max)
      plat::gdi::DrawCaptionButton(dc, p.max, w->zoomed ? plat::gdi::CaptionButton::Restore
                                                        : plat::gdi::CaptionButton::Maximize, 0);
    COLORREF tc = sys_color(active ? kColorCaptionText : kColorInactiveCaptionText);
    plat::gdi::PaintUiText(dc, w->text, p.text, tc, plat::gdi::kUiTextCentre | plat::gdi::kUiTextBold);
  }
  if (in.menu) {
    RECT bar{in.frame, in.frame + in.caption, width - in.frame, in.frame + in.caption + in.menu};
    draw_menu_bar(w, dc, bar, -1);
  }
  if (w->style & (WS_VSCROLL | WS_HSCROLL)) {
    RECT c = client_rect_in_window(w);
    if (w->style & WS_VSCROLL && w->style & WS_HSCROLL)
      fill(dc, c.right, c.bottom, kScrollBarSize, kScrollBarSize, sys_color(kColorBtnFace));
    // A weak function that nothing defines has a null address, and calling it would crash.
    if (&plat::user::PaintWindowScrollBar) {
      if (w->style & WS_VSCROLL)
        plat::user::PaintWindowScrollBar(w->hwnd, SB_VERT, dc, {c.right, c.top, c.right + kScrollBarSize, c.bottom});
      if (w->style & WS_HSCROLL)
        plat::user::PaintWindowScrollBar(w->hwnd, SB_HORZ, dc, {c.left, c.bottom, c.right, c.bottom + kScrollBarSize});
    } else {
      if (w->style & WS_VSCROLL) fill(dc, c.right, c.top, kScrollBarSize, rect_h(c), sys_color(kColorScrollbar));
      if (w->style & WS_HSCROLL) fill(dc, c.left, c.bottom, rect_w(c), kScrollBarSize, sys_color(kColorScrollbar));
    }
  }
}

// Takes window coordinates, not screen ones. The order of the tests settles overlaps: client area,
// sizing frame, caption, menu, scroll bars. HTBORDER is what remains, such as a fixed frame or the
// square between two scroll bars.
int hit_test_nc(Window* w, int x, int y) {
  if (w->iconic) return HTCAPTION;
  int width = rect_w(w->rect), height = rect_h(w->rect);
  if (x < 0 || y < 0 || x >= width || y >= height) return HTNOWHERE;
  RECT c = client_rect_in_window(w);
  if (rect_has(c, x, y)) return HTCLIENT;
  Insets in = insets_of(w);
  if (w->style & WS_THICKFRAME && !w->zoomed) {
    // Corners reach along the edges for a caption's height. With a frame of 4 and a corner of 20,
    // the point (10, 2) is on the top edge and near the left, so it gives HTTOPLEFT; (30, 2) in a
    // wide window gives HTTOP.
    int f = in.frame, corner = kCaptionHeight;
    bool l = x < f, r = x >= width - f, t = y < f, b = y >= height - f;
    if (l || r || t || b) {
      bool near_l = x < corner, near_r = x >= width - corner, near_t = y < corner, near_b = y >= height - corner;
      if ((t && near_l) || (l && near_t)) return HTTOPLEFT;
      if ((t && near_r) || (r && near_t)) return HTTOPRIGHT;
      if ((b && near_l) || (l && near_b)) return HTBOTTOMLEFT;
      if ((b && near_r) || (r && near_b)) return HTBOTTOMRIGHT;
      return l ? HTLEFT : r ? HTRIGHT : t ? HTTOP : HTBOTTOM;
    }
  }
  if (in.caption) {
    CaptionParts p = caption_parts(w);
    if (p.has_sys && rect_has(p.sys, x, y)) return HTSYSMENU;
    if (p.has_min && rect_has(p.min, x, y)) return HTMINBUTTON;
    if (p.has_max && rect_has(p.max, x, y)) return HTMAXBUTTON;
    // One row more than the bar, so that the line under the caption counts as caption.
    if (rect_has({p.bar.left, p.bar.top, p.bar.right, p.bar.bottom + 1}, x, y)) return HTCAPTION;
  }
  if (in.menu && y >= in.frame + in.caption && y < in.frame + in.caption + in.menu) return HTMENU;
  if (w->style & WS_VSCROLL && x >= c.right && x < c.right + kScrollBarSize && y >= c.top && y < c.bottom)
    return HTVSCROLL;
  if (w->style & WS_HSCROLL && y >= c.bottom && y < c.bottom + kScrollBarSize && x >= c.left && x < c.right)
    return HTHSCROLL;
  return HTBORDER;
}

// Without a caption or a system menu the box is all zeros, and the result is an empty rectangle at
// the window's origin.
RECT caption_sys_box_on_screen(Window* w) {
  CaptionParts p = caption_parts(w);
  POINT o = window_origin_on_screen(w);
  return {o.x + p.sys.left, o.y + p.sys.top, o.x + p.sys.right, o.y + p.sys.bottom};
}

}  // namespace plat::user::detail
