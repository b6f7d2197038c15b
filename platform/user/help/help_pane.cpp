// The topic pane: draws the laid-out topic through GDI, scrolls it, and
// takes the links' keys and clicks.
#include <algorithm>

#include "user/help/help_viewer.h"
#include "win/winctl.h"

namespace plat::user::help {
namespace {

// Turns the viewer's current topic into pixels, and keys and clicks back into topic changes.
// pane_proc dispatches the messages; painting and scrolling pass through ensure_layout, which
// rebuilds the placed words when the pane's width differs from layout_width. Following a link
// calls go_to in the frame, which comes back through pane_topic_changed to reset layout, scroll
// and focus. The layout's rectangles are in topic coordinates, so drawing subtracts v->scroll and
// hit testing adds it.
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kLinkColour = RGB(0, 128, 0);
constexpr COLORREF kHeadingColour = RGB(0, 0, 128);
constexpr COLORREF kRuleColour = RGB(128, 128, 128);
constexpr int kLineStep = 16;

int client_height(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  return r.bottom - r.top;
}

void ensure_layout(Viewer* v) {
  RECT r;
  GetClientRect(v->pane, &r);
  int width = r.right - r.left;
  if (width == v->layout_width) return;
  HDC dc = GetDC(v->pane);
  v->layout = layout_topic(dc, v->fonts, v->topic, width);
  ReleaseDC(v->pane, dc);
  v->layout_width = width;
}

int max_scroll(Viewer* v) { return std::max(0, v->layout.height - client_height(v->pane)); }

void scroll_to(Viewer* v, int y) {
  ensure_layout(v);
  int top = std::clamp(y, 0, max_scroll(v));
  // A range of 0 to 0 would make Windows hide the bar, which widens the client area and would wrap
  // the text anew; an upper end of at least 1 keeps the width steady.
  SetScrollRange(v->pane, SB_VERT, 0, std::max(1, max_scroll(v)), FALSE);
  SetScrollPos(v->pane, SB_VERT, top, TRUE);
  if (top == v->scroll) return;
  v->scroll = top;
  InvalidateRect(v->pane, nullptr, TRUE);
}

// Brings the focused link into view.
void reveal_focus(Viewer* v) {
  if (v->focus_link < 0) return;
  const std::vector<RECT>& rects = v->layout.links[static_cast<size_t>(v->focus_link)].rects;
  if (rects.empty()) return;
  // A link may span lines, so its first rectangle gives the top and its last the bottom. With a
  // pane 200 high at scroll 0, a link ending at 300 scrolls to 300 - 200 + 8 = 108.
  int top = rects.front().top, bottom = rects.back().bottom, h = client_height(v->pane);
  if (top < v->scroll) scroll_to(v, top - kMargin);
  else if (bottom > v->scroll + h) scroll_to(v, bottom - h + kMargin);
}

void move_focus(Viewer* v, bool previous) {
  int n = static_cast<int>(v->layout.links.size());
  if (n == 0) return;
  // Adding n - 1 modulo n steps back without going negative: of three links, 0 goes to (0 + 2) % 3
  // = 2. With no focus yet, Tab starts at the first link and Shift+Tab at the last.
  if (v->focus_link < 0) v->focus_link = previous ? n - 1 : 0;
  else v->focus_link = (v->focus_link + (previous ? n - 1 : 1)) % n;
  reveal_focus(v);
  InvalidateRect(v->pane, nullptr, TRUE);
}

void on_paint(Viewer* v) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(v->pane, &ps);
  ensure_layout(v);
  RECT client;
  GetClientRect(v->pane, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old_font = SelectObject(dc, v->fonts.body);
  int top = v->scroll, bottom = v->scroll + (client.bottom - client.top);
  for (const PlacedWord& w : v->layout.words) {
    if (w.y + w.height < top || w.y > bottom) continue;
    SelectObject(dc, v->fonts.of(w.face));
    SetTextColor(dc, w.face == Face::Link ? kLinkColour : w.face == Face::Body ? kText : kHeadingColour);
    TextOut(dc, w.x, w.y - top, w.text.c_str(), static_cast<int>(w.text.size()));
  }
  HPEN pen = CreatePen(PS_SOLID, 1, kRuleColour);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  MoveToEx(dc, kMargin, v->layout.rule_y - top, nullptr);
  LineTo(dc, client.right - kMargin, v->layout.rule_y - top);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
  if (v->focus_link >= 0 && GetFocus() == v->pane) {
    for (RECT r : v->layout.links[static_cast<size_t>(v->focus_link)].rects) {
      OffsetRect(&r, 0, -top);
      InflateRect(&r, 1, 0);
      DrawFocusRect(dc, &r);
    }
  }
  SelectObject(dc, old_font);
  EndPaint(v->pane, &ps);
}

void on_vscroll(Viewer* v, WPARAM wparam) {
  int h = client_height(v->pane);
  switch (LOWORD(wparam)) {
    case SB_LINEUP: scroll_to(v, v->scroll - kLineStep); break;
    case SB_LINEDOWN: scroll_to(v, v->scroll + kLineStep); break;
    // A page keeps one line step of overlap, so a pane 200 high moves by 184; a very low pane
    // still moves by 16.
    case SB_PAGEUP: scroll_to(v, v->scroll - std::max(kLineStep, h - kLineStep)); break;
    case SB_PAGEDOWN: scroll_to(v, v->scroll + std::max(kLineStep, h - kLineStep)); break;
    case SB_TOP: scroll_to(v, 0); break;
    case SB_BOTTOM: scroll_to(v, max_scroll(v)); break;
    case SB_THUMBTRACK: case SB_THUMBPOSITION: scroll_to(v, static_cast<short>(HIWORD(wparam))); break;
    default: break;
  }
}

bool on_key(Viewer* v, WPARAM vk) {
  switch (vk) {
    case VK_TAB: move_focus(v, GetKeyState(VK_SHIFT) < 0); return true;
    case VK_RETURN:
      if (v->focus_link >= 0) follow_link(v, v->layout.links[static_cast<size_t>(v->focus_link)].target);
      return true;
    case VK_BACK: go_back(v); return true;
    case VK_UP: on_vscroll(v, SB_LINEUP); return true;
    case VK_DOWN: on_vscroll(v, SB_LINEDOWN); return true;
    case VK_PRIOR: on_vscroll(v, SB_PAGEUP); return true;
    case VK_NEXT: on_vscroll(v, SB_PAGEDOWN); return true;
    case VK_HOME: on_vscroll(v, SB_TOP); return true;
    case VK_END: on_vscroll(v, SB_BOTTOM); return true;
    default: return false;
  }
}

void on_click(Viewer* v, LPARAM lparam) {
  SetFocus(v->pane);
  POINT pt{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)) + v->scroll};
  // The return leaves both loops at once, because following a link can replace the layout they run
  // over.
  for (const PlacedLink& link : v->layout.links)
    for (const RECT& r : link.rects)
      if (PtInRect(&r, pt)) return follow_link(v, link.target);
}

}  // namespace

void pane_topic_changed(Viewer* v) {
  v->layout_width = -1;
  v->scroll = -1;  // so that scroll_to repaints
  v->focus_link = -1;
  SetWindowText(v->pane, v->topic.title.c_str());
  scroll_to(v, 0);
  InvalidateRect(v->pane, nullptr, TRUE);
}

void follow_link(Viewer* v, const std::string& target) {
  // `target` may refer into the layout that go_to replaces, so it is used for the lookup alone. An
  // id that no topic has leaves the pane as it is.
  if (const Topic* t = v->file.by_id(target)) go_to(v, *t, true);
}

LRESULT CALLBACK pane_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Viewer* v = viewer();
  if (!v || v->pane != hwnd) return DefWindowProc(hwnd, msg, wparam, lparam);
  switch (msg) {
    case WM_PAINT: on_paint(v); return 0;
    case WM_ERASEBKGND: return 1;  // the paint fills the whole pane
    case WM_SIZE:
      // The number of links comes from the topic's runs and not from the width, so focus_link
      // stays valid across this rebuild. scroll_to clamps the old position to the new height.
      v->layout_width = -1;
      scroll_to(v, v->scroll);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_VSCROLL: on_vscroll(v, wparam); return 0;
    // Asks a dialog-style message loop to leave Tab, Enter and the arrows to this pane.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (on_key(v, wparam)) return 0;
      break;
    case WM_LBUTTONDOWN: on_click(v, lparam); return 0;
    case WM_SETFOCUS: case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    default: break;
  }
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

}  // namespace plat::user::help
