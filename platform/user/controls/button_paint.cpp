// Drawing of the BUTTON class in the classic 3-D look.
#include "gdi/look3d.h"
#include "user/controls/button_state.h"

namespace plat::user::ctl {
namespace {

void draw_label(HDC dc, const std::string& text, RECT* r, UINT format, bool enabled) {
  if (enabled)
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), r, format);
  else
    plat::gdi::DrawDisabledText(dc, text.c_str(), static_cast<int>(text.size()), r, format);
}

void paint_push(ButtonState* s, HDC dc, const RECT& rc, const std::string& text, bool enabled) {
  // This call comes before SetTextColor below, so COLOR_BTNTEXT replaces any text colour it leaves
  // in the DC.
  HBRUSH bg = ctl_color(s->hwnd, dc, WM_CTLCOLORBTN);
  FillRect(dc, &rc, bg);
  const ButtonStyleRow& row = button_style_row(static_cast<DWORD>(GetWindowLong(s->hwnd, GWL_STYLE)));
  unsigned look = 0;
  if (s->pushed) look |= plat::gdi::kLookPressed;
  if (row.is_default) look |= plat::gdi::kLookDefault;
  if (s->focused) look |= plat::gdi::kLookFocused;
  if (!enabled) look |= plat::gdi::kLookDisabled;
  // The label is centred in the rectangle returned here, not in rc, so the drawn face decides
  // where the text goes.
  RECT inner = plat::gdi::DrawButtonFace(dc, rc, look);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  draw_label(dc, text, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
}

void paint_check_or_radio(ButtonState* s, HDC dc, const RECT& rc, const std::string& text,
                          bool enabled, bool radio) {
  HBRUSH bg = ctl_color(s->hwnd, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &rc, bg);
  DWORD style = static_cast<DWORD>(GetWindowLong(s->hwnd, GWL_STYLE));
  bool left_text = (style & BS_LEFTTEXT) != 0;
  int glyph = radio ? plat::gdi::kRadioGlyphSize : plat::gdi::kCheckGlyphSize;
  // Centres the glyph in height: a 13-pixel glyph in a 20-pixel control starts (20 - 13) / 2 = 3
  // pixels down.
  int gy = rc.top + (rc.bottom - rc.top - glyph) / 2;
  // BS_LEFTTEXT puts the glyph at the right edge and the label before it; either way four pixels
  // separate the two.
  int gx = left_text ? rc.right - glyph : rc.left;
  unsigned look = 0;
  if (s->check) look |= plat::gdi::kLookChecked;
  if (s->pushed) look |= plat::gdi::kLookPressed;
  if (!enabled) look |= plat::gdi::kLookDisabled;
  if (radio)
    plat::gdi::DrawRadioGlyph(dc, gx, gy, look);
  else
    plat::gdi::DrawCheckGlyph(dc, gx, gy, look);

  RECT tr = rc;
  if (left_text)
    tr.right = gx - 4;
  else
    tr.left = gx + glyph + 4;
  SetBkMode(dc, TRANSPARENT);
  UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  draw_label(dc, text, &tr, format, enabled);
  if (s->focused && !text.empty()) {
    // The focus frame hugs the text, one pixel out.
    RECT fr = tr;
    // DT_CALCRECT draws nothing and fits fr to the text, but leaves it at the top, while the label
    // was drawn centred in height. The next lines centre it the same way: 13 pixels of text in 20
    // run from 3 to 16, and the inflated frame from 2 to 17.
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &fr, format | DT_CALCRECT);
    int h = fr.bottom - fr.top;
    fr.top = tr.top + (tr.bottom - tr.top - h) / 2;
    fr.bottom = fr.top + h;
    InflateRect(&fr, 1, 1);
    // A label wider than its space would otherwise carry the frame past the control's right edge.
    if (fr.right > rc.right) fr.right = rc.right;
    DrawFocusRect(dc, &fr);
  }
}

void paint_group(ButtonState* s, HDC dc, const RECT& rc, const std::string& text, bool enabled) {
  // Only the frame and the title are drawn: the controls inside the box
  // stay as they are.
  HBRUSH bg = ctl_color(s->hwnd, dc, WM_CTLCOLORSTATIC);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  int line = tm.tmHeight;
  RECT frame = rc;
  // The top edge runs through the middle of the title: a 16-pixel line puts it 8 pixels down.
  frame.top = rc.top + line / 2;
  // The gap starts two pixels before the title and ends two after it: with rc.left 0, a 40-pixel
  // title runs from 10 to 50 and the gap from 8 to 52. With no title both ends stay equal and the
  // gap has no width.
  int gap_left = rc.left + 8, gap_right = gap_left;
  RECT tr{rc.left + 10, rc.top, rc.right - 8, rc.top + line};
  if (!text.empty()) {
    RECT calc = tr;
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &calc, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    gap_right = calc.right + 2;
    if (gap_right > rc.right - 2) gap_right = rc.right - 2;
  }
  plat::gdi::DrawGroupFrame(dc, frame, gap_left, gap_right);
  RECT title_bg{gap_left, rc.top, gap_right, rc.top + line};
  if (!text.empty()) FillRect(dc, &title_bg, bg);
  SetBkMode(dc, TRANSPARENT);
  draw_label(dc, text, &tr, DT_LEFT | DT_SINGLELINE, enabled);
}

}  // namespace

void paint_button(ButtonState* s, HDC dc) {
  RECT rc;
  GetClientRect(s->hwnd, &rc);
  // The font has to be in the DC before the painters run, since they measure text with it. The old
  // one is put back before on_paint ends the painting.
  HGDIOBJ old_font = SelectObject(dc, font_or_default(s->font));
  std::string text = window_text(s->hwnd);
  bool enabled = IsWindowEnabled(s->hwnd) != FALSE;
  switch (button_style_row(static_cast<DWORD>(GetWindowLong(s->hwnd, GWL_STYLE))).kind) {
    case ButtonKind::Push: paint_push(s, dc, rc, text, enabled); break;
    case ButtonKind::Check: paint_check_or_radio(s, dc, rc, text, enabled, false); break;
    case ButtonKind::Radio: paint_check_or_radio(s, dc, rc, text, enabled, true); break;
    case ButtonKind::Group: paint_group(s, dc, rc, text, enabled); break;
  }
  SelectObject(dc, old_font);
}

}  // namespace plat::user::ctl
