// MessageBox: the driver's script may answer first (headless tests);
// otherwise a modal "#32770" dialog with the icon, the word-wrapped text
// and the buttons of the MB_ type, run through the dialog manager.
#include <string>
#include <vector>

#include "driver/driver.h"
#include "user/core/user_internal.h"
#include "user/dialog/dialog_state.h"

namespace plat::user::dlg {
namespace {

// The id serves twice: lay_out makes it the button's control id, and msgbox_proc passes the id of
// the WM_COMMAND to EndDialog, which makes it the box's result.
struct BoxButton {
  int id;
  const char* text;
};

// The buttons of each MB_ type, left to right.
struct BoxType {
  UINT type;
  std::vector<BoxButton> buttons;
};

// Built on the first call and kept for the rest of the program, so buttons_for can hand out
// references into it. MB_OK must stay the first entry, since buttons_for falls back on entry 0.
const std::vector<BoxType>& box_types() {
  static const std::vector<BoxType> types = {
      {MB_OK, {{IDOK, "OK"}}},
      {MB_OKCANCEL, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}},
      {MB_ABORTRETRYIGNORE, {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}}},
      {MB_YESNOCANCEL, {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}}},
      {MB_YESNO, {{IDYES, "&Yes"}, {IDNO, "&No"}}},
      {MB_RETRYCANCEL, {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}}},
  };
  return types;
}

const std::vector<BoxButton>& buttons_for(UINT flags) {
  for (const BoxType& t : box_types())
    if (t.type == (flags & MB_TYPEMASK)) return t.buttons;
  // A type that is not in the table gets the lone OK button.
  return box_types()[0].buttons;
}

// What msgbox_proc needs during the run. It lives on MessageBox's stack and the dialog holds a
// bare pointer to it, which works because DialogBoxIndirectParam does not return before the modal
// run is over.
struct BoxInfo {
  std::string text;
  std::string caption;
  UINT flags = 0;
};

// Pixels of the client area. msgbox_proc paints the icon at (kMargin, kMargin), so this value also
// ties the painting to the room lay_out leaves.
constexpr int kMargin = 12;
constexpr int kIconGap = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

// Measures in whatever font is selected into `dc`, so the caller has to select the dialog's font
// first.
int text_width_of(HDC dc, const char* text) {
  SIZE sz{0, 0};
  GetTextExtentPoint32(dc, text, -1, &sz);
  return sz.cx;
}

// Runs inside WM_INITDIALOG, while the modal dialog is still hidden: it measures text, buttons and
// caption, derives the client size from them, creates the controls and then resizes and centers
// the window. The template brings no controls of its own.
void lay_out(HWND dlg, BoxInfo* info) {
  HFONT font = reinterpret_cast<HFONT>(SendMessage(dlg, WM_GETFONT, 0, 0));
  bool icon = (info->flags & MB_ICONMASK) != 0;
  const std::vector<BoxButton>& buttons = buttons_for(info->flags);
  int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
  // With a 32-pixel icon the text starts at 12 + 32 + 12 = 56, without one at 12.
  int text_x = kMargin + (icon ? GetSystemMetrics(SM_CXICON) + kIconGap : 0);
  // Text wraps so that the box takes at most about five eighths of the screen: 1024 pixels with an
  // icon give 640 - 56 - 12 = 572. The floor of 100 keeps the width usable on a very narrow
  // screen.
  int max_text_w = screen_w * 5 / 8 - text_x - kMargin;
  if (max_text_w < 100) max_text_w = 100;

  HDC dc = GetDC(dlg);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  RECT tr{0, 0, max_text_w, 0};
  // DT_NOPREFIX matches the SS_NOPREFIX of the static below: an ampersand in the message is plain
  // text, and do_mnemonic passes over such a static.
  const UINT format = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
  // DT_CALCRECT draws nothing; it sets `tr` to the size of the wrapped text.
  DrawText(dc, info->text.c_str(), -1, &tr, format | DT_CALCRECT);
  int tw = tr.right - tr.left, th = tr.bottom - tr.top;
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  // An empty message still takes the height of one line.
  if (th < tm.tmHeight) th = tm.tmHeight;
  // All buttons share one width: that of the widest label plus 16 pixels, but no less than
  // kButtonWidth.
  int bw = kButtonWidth;
  for (const BoxButton& b : buttons) {
    int w = text_width_of(dc, b.text) + 16;
    if (w > bw) bw = w;
  }
  int caption_w = text_width_of(dc, info->caption.c_str()) + 48;
  SelectObject(dc, old);
  ReleaseDC(dlg, dc);

  int n = static_cast<int>(buttons.size());
  // Three buttons of 75 pixels need 225 + 2 * 6 = 237.
  int row_w = n * bw + (n - 1) * kButtonGap;
  int content_h = th > (icon ? GetSystemMetrics(SM_CXICON) : 0) ? th : GetSystemMetrics(SM_CXICON);
  // Text lower than the icon is centered beside it: one line of 13 pixels next to a 32-pixel icon
  // starts at 12 + 19 / 2 = 21. Taller text starts at the margin.
  int text_y = kMargin + (icon && th < GetSystemMetrics(SM_CXICON) ? (GetSystemMetrics(SM_CXICON) - th) / 2 : 0);
  // The client area takes the widest of three needs: the text with its margins, the button row
  // with its margins, and the caption.
  int client_w = text_x + tw + kMargin;
  if (client_w < row_w + 2 * kMargin) client_w = row_w + 2 * kMargin;
  if (client_w < caption_w) client_w = caption_w;
  int buttons_y = kMargin + content_h + kMargin;
  int client_h = buttons_y + kButtonHeight + kMargin;

  HINSTANCE inst = reinterpret_cast<HINSTANCE>(GetWindowLongPtr(dlg, GWL_HINSTANCE));
  // The id 0xFFFF belongs to none of the buttons. The extra pixel of width gives the static some
  // slack over the measured text.
  HWND text = CreateWindowEx(0, WC_STATIC, info->text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                             text_x, text_y, tw + 1, th, dlg,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(0xFFFF)), inst, nullptr);
  if (text) SendMessage(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  // The MB_DEFBUTTON flags count in steps of 0x100, so the shift gives an index: MB_DEFBUTTON2 is
  // 0x100 and becomes 1. An index beyond the last button, such as MB_DEFBUTTON2 with MB_OK, falls
  // back to the first.
  int def = static_cast<int>((info->flags & MB_DEFMASK) >> 8);
  if (def >= n) def = 0;
  int x = (client_w - row_w) / 2;
  HWND def_button = nullptr;
  for (int i = 0; i < n; ++i) {
    // WS_GROUP on the first button alone keeps the row in one group, which is what the arrow keys
    // move within.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                  (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND b = CreateWindowEx(0, WC_BUTTON, buttons[static_cast<size_t>(i)].text, style, x, buttons_y, bw,
                            kButtonHeight, dlg,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(buttons[static_cast<size_t>(i)].id)),
                            inst, nullptr);
    if (b) SendMessage(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (i == def) def_button = b;
    x += bw + kButtonGap;
  }

  DWORD style = static_cast<DWORD>(GetWindowLong(dlg, GWL_STYLE));
  DWORD ex = static_cast<DWORD>(GetWindowLong(dlg, GWL_EXSTYLE));
  // The sizes so far are client sizes; the frame and caption are added from the styles the dialog
  // really has, and the window is then centered on the screen.
  RECT wr{0, 0, client_w, client_h};
  AdjustWindowRectEx(&wr, style, FALSE, ex);
  int w = wr.right - wr.left, h = wr.bottom - wr.top;
  MoveWindow(dlg, (screen_w - w) / 2, (screen_h - h) / 2, w, h, FALSE);

  if (def_button) {
    // The id is for Enter and the black frame when no push button has the focus. Setting the focus
    // here is why WM_INITDIALOG returns FALSE.
    SendMessage(dlg, DM_SETDEFID, static_cast<WPARAM>(GetDlgCtrlID(def_button)), 0);
    set_dialog_focus(dlg, def_button);
  }
}

bool has_button(UINT flags, int id) {
  for (const BoxButton& b : buttons_for(flags))
    if (b.id == id) return true;
  return false;
}

// The system icon a box's MB_ICON flag names.
LPCSTR system_icon_name(UINT flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    default: return IDI_ASTERISK;
  }
}

BOOL CALLBACK msgbox_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Null until WM_INITDIALOG has stored the pointer, hence the null checks in the cases below.
  auto* info = reinterpret_cast<BoxInfo*>(GetWindowLongPtr(dlg, DWL_USER));
  switch (msg) {
    case WM_INITDIALOG:
      // Stored before lay_out, so that messages sent while the controls are created and the window
      // is moved find it.
      SetWindowLongPtr(dlg, DWL_USER, lparam);
      lay_out(dlg, reinterpret_cast<BoxInfo*>(lparam));
      plat::user::MarkMessageBox(dlg);
      return FALSE;  // the focus is on the default button already
    case WM_PAINT: {
      // A box without an icon has nothing of its own to paint and leaves the message to the
      // default handling.
      if (!info || !(info->flags & MB_ICONMASK)) return FALSE;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dlg, &ps);
      if (dc) DrawIcon(dc, kMargin, kMargin, LoadIcon(nullptr, system_icon_name(info->flags)));
      EndPaint(dlg, &ps);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!info) return FALSE;
      int id = LOWORD(wparam);
      if (id == IDCANCEL && !has_button(info->flags, IDCANCEL)) {
        // Escape and the close box answer only where Cancel means
        // something: a box with a Cancel button, or one with OK alone.
        if ((info->flags & MB_TYPEMASK) == MB_OK) EndDialog(dlg, IDOK);
        return TRUE;
      }
      // Ids the box does not offer are swallowed. Enter may send IDOK when no default id is set,
      // and a Yes/No box must not return that.
      if (has_button(info->flags, id)) EndDialog(dlg, id);
      return TRUE;
    }
    default: return FALSE;
  }
}

}  // namespace
}  // namespace plat::user::dlg

// Returns the id of the chosen button, or 0 when the dialog could not be run. It blocks in the
// modal loop unless the script answers.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
  using namespace plat::user::dlg;
  BoxInfo info;
  info.text = text ? text : "";
  // A box without a caption is captioned as the original platform does it.
  info.caption = caption && *caption ? caption : "Error";
  info.flags = flags;
  int scripted = plat::drv::Driver().MessageBoxScript(info.text.c_str(), info.caption.c_str(), flags);
  // A nonzero scripted answer is the result as it stands; no window is created and nothing is
  // echoed or beeped.
  if (scripted) return scripted;

  plat::drv::Driver().Echo("message box \"" + info.caption + "\": " + info.text);
  plat::res::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  if (flags & (MB_SYSTEMMODAL | MB_TOPMOST)) t.ex_style |= WS_EX_TOPMOST;
  // A provisional size; lay_out replaces it once the text has been measured.
  t.cx = 100;
  t.cy = 40;
  t.caption = info.caption;
  t.font_name = "MS Sans Serif";
  t.point_size = 8;
  if (flags & MB_ICONMASK) MessageBeep(flags & MB_ICONMASK);
  // The modal run disables its owner, so a child control passed as owner is first traded for its
  // top-level window.
  HWND top = owner ? top_level_of(owner) : nullptr;
  int result = DialogBoxIndirectParam(nullptr, &t, top, msgbox_proc, reinterpret_cast<LPARAM>(&info));
  // DialogBoxIndirectParam gives -1 when there is no dialog; callers of MessageBox see that as 0.
  return result > 0 ? result : 0;
}
