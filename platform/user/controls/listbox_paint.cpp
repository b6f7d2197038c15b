// Layout and drawing of list boxes.
#include "gdi/look3d.h"
#include "user/controls/listbox_state.h"

namespace plat::user::ctl {

void measure_item_height(ListBoxState* s) {
  s->item_height = font_line_height(s->hwnd, s->font, s->item_height);
}

// Worked out afresh on each call from the client size, item count and item height, so nothing
// needs updating when those change. A bordered client 110 high leaves 106 inside, or 8 whole items
// of 13 pixels.
ListLayout list_layout(ListBoxState* s) {
  ListLayout l;
  GetClientRect(s->hwnd, &l.inner);
  // A combo box's list has a plain black line round it; a list box in a
  // dialog the sunken field frame.
  if (s->combo) InflateRect(&l.inner, -1, -1);
  else if (s->border) InflateRect(&l.inner, -2, -2);
  l.items = l.inner;
  SetRectEmpty(&l.bar);
  int h = s->item_height > 0 ? s->item_height : 1;
  l.visible = (l.items.bottom - l.items.top) / h;
  // At least one row is assumed, so paging and ensure_visible still advance in a very small
  // window.
  if (l.visible < 1) l.visible = 1;
  // The bar takes its width from the items, so highlights and item_at stop at its left edge.
  if (s->want_vscroll && static_cast<int>(s->items.size()) > l.visible) {
    l.bar = l.inner;
    l.bar.left = l.inner.right - scroll_bar_width();
    l.items.right = l.bar.left;
  }
  return l;
}

ScrollModel list_scroll_model(ListBoxState* s) {
  ScrollModel m;
  m.vertical = true;
  int extra = static_cast<int>(s->items.size()) - list_layout(s).visible;
  // The range ends at the last useful top, not the item count: 20 items with 8 visible give 12. It
  // is set before pos, which is clamped against it.
  m.max = extra > 0 ? extra : 0;
  m.pos = clamp_scroll_pos(m, s->top);
  return m;
}

void paint_listbox(ListBoxState* s, HDC dc) {
  RECT rc;
  GetClientRect(s->hwnd, &rc);
  ListLayout l = list_layout(s);
  if (s->combo)
    FrameRect(dc, &rc, GetStockObject(BLACK_BRUSH));
  else if (s->border)
    plat::gdi::DrawFieldFrame(dc, rc);
  // Colours for a drop-down list are requested on behalf of its combo box.
  HWND colour_from = s->combo ? s->combo : s->hwnd;
  HBRUSH bg = ctl_color(colour_from, dc, WM_CTLCOLORLISTBOX);
  // Read before the loop, because highlighted rows change the text colour of the device context.
  COLORREF text_colour = GetTextColor(dc);
  FillRect(dc, &l.items, bg);
  HGDIOBJ old = SelectObject(dc, font_or_default(s->font));
  SetBkMode(dc, TRANSPARENT);
  bool enabled = IsWindowEnabled(s->hwnd) != FALSE;
  int y = l.items.top;
  // The loop goes on until the area is full, so a last row that fits only in part is drawn too.
  for (int i = s->top; i < static_cast<int>(s->items.size()) && y < l.items.bottom; ++i) {
    RECT ir{l.items.left, y, l.items.right, y + s->item_height};
    const std::string& t = s->items[static_cast<size_t>(i)].text;
    if (i == s->sel) {
      FillRect(dc, &ir, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(dc, enabled ? text_colour : GetSysColor(COLOR_GRAYTEXT));
    }
    RECT tr = ir;
    tr.left += 2;
    DrawText(dc, t.c_str(), static_cast<int>(t.size()), &tr, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (s->focused && !s->combo && i == s->caret) DrawFocusRect(dc, &ir);
    y += s->item_height;
  }
  // With no item to carry the focus frame, an empty list shows it where the first item would be.
  if (s->focused && !s->combo && s->items.empty()) {
    RECT ir{l.items.left, l.items.top, l.items.right, l.items.top + s->item_height};
    DrawFocusRect(dc, &ir);
  }
  // Puts the earlier font back so that ours is not left selected in the caller's device context.
  SelectObject(dc, old);
  if (!IsRectEmpty(&l.bar)) paint_scroll(dc, list_scroll_model(s), l.bar, s->bar.pressed());
}

}  // namespace plat::user::ctl
