// The desktop automation: what desktopctl asks a process to do in its
// windows, done the way a user's input would do it and through the public
// API only, so that it exercises the same paths a user does.
//
//   click WINDOW ID    BM_CLICK on a button, else WM_COMMAND ID to WINDOW
//   type WINDOW TEXT   WM_CHAR per character to the focus in WINDOW
//   text WINDOW ID     the control's text; a check box or radio button
//                      adds "checked", "unchecked" or "indeterminate"
//   answer BUTTON      presses a button of a message box, replies its text
//   wait WINDOW        done when the window exists
//   menu WINDOW        the items of the menu open in WINDOW, one a line:
//                      id, text, enabled|grayed, checked|unchecked
//
//   key WINDOW KEYS    makes WINDOW the active window, so that the keys
//                      the driver types after a reply of 0 reach it; fails
//                      (and the keys are not typed) when it cannot be
//
// "shot" never gets here, and "key" only for the window: the driver types
// the keys through its input queue and writes the pixels it was given.
// Every reply goes out before the action runs, because a click may open a
// modal loop that returns much later, or end the process.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "user/core/menu_state.h"
#include "user/core/user_internal.h"
#include "win/winctl.h"
#include "win/winuser.h"

namespace plat::user {
namespace {

void reply(const plat::drv::Event& e, int status, const std::string& text) {
  plat::drv::Driver().AutomationReply(e.request, status, text);
}

std::string window_text(HWND hwnd) {
  int n = GetWindowTextLength(hwnd);
  std::vector<char> buf(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  GetWindowText(hwnd, buf.data(), static_cast<int>(buf.size()));
  return buf.data();
}

std::string class_of(HWND hwnd) {
  char buf[128] = "";
  GetClassName(hwnd, buf, sizeof buf);
  return buf;
}

bool ours(HWND hwnd) { return hwnd && IsWindow(hwnd) && !IsRemoteWindow(hwnd); }

struct TitleSearch {
  const std::string* title;
  HWND found;
};

// desktopctl names the window; a request made inside the process may name
// it by handle, class or title instead.
HWND resolve(const plat::drv::Event& e) {
  if (e.window) return WindowFromId(e.window);
  if (e.args.size() < 2) return nullptr;
  const std::string& name = e.args[1];
  char* end = nullptr;
  unsigned long long v = std::strtoull(name.c_str(), &end, 0);
  if (!name.empty() && *end == '\0') {
    HWND h = reinterpret_cast<HWND>(static_cast<uintptr_t>(v));
    if (ours(h)) return h;
  }
  HWND h = FindWindow(name.c_str(), nullptr);
  if (ours(h)) return h;
  TitleSearch s{&name, nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<TitleSearch*>(lp);
        if (!ours(hwnd) || window_text(hwnd) != *s->title) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

bool parse_id(const std::string& s, int* id) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || v < -1 || v > 0xffff) return false;
  *id = static_cast<int>(v);
  return true;
}

// A direct child by its id, as a dialog looks up its items.
// A child with the id, else the first such control further down (a form
// that lives inside a frame window holds its controls one level deeper).
HWND child_by_id(HWND parent, int id) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (GetDlgCtrlID(c) == id) return c;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (HWND below = child_by_id(c, id)) return below;
  return nullptr;
}

bool is_button(HWND hwnd) { return strcasecmp(class_of(hwnd).c_str(), "Button") == 0; }

bool has_check(HWND button) {
  switch (GetWindowLong(button, GWL_STYLE) & BS_TYPEMASK) {
    case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON:
    case BS_3STATE: case BS_AUTO3STATE:
      return true;
    default:
      return false;
  }
}

void on_click(const plat::drv::Event& e, HWND win, int id) {
  HWND ctl = child_by_id(win, id);
  if (ctl && !IsWindowEnabled(ctl)) return reply(e, 1, "control " + std::to_string(id) + " is disabled");
  reply(e, 0, "");
  if (ctl && is_button(ctl)) PostMessage(ctl, BM_CLICK, 0, 0);
  else PostMessage(win, WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(ctl));
}

// Code points of UTF-8 text; a malformed byte stands for itself.
std::vector<unsigned> code_points(const std::string& s) {
  std::vector<unsigned> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra = c >= 0xf0 && c < 0xf8 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
    unsigned cp = c & (0x3f >> extra);
    bool ok = i + extra < s.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      ok = (cc & 0xc0) == 0x80;
      cp = (cp << 6) | (cc & 0x3f);
    }
    if (!ok) extra = 0, cp = c;
    out.push_back(extra ? cp : c);
    i += 1 + extra;
  }
  return out;
}

void on_type(const plat::drv::Event& e, HWND win, const std::string& text) {
  HWND focus = GetFocus();
  HWND target = focus && (focus == win || IsChild(win, focus)) ? focus : win;
  reply(e, 0, "");
  for (unsigned cp : code_points(text)) PostMessage(target, WM_CHAR, cp, 1);
}

// Keys go to whatever has the keyboard. A user types into a window by
// bringing it forward; a hidden window, or one whose own modal dialog is
// open (it is disabled), cannot take the keyboard.
void on_key(const plat::drv::Event& e, HWND win) {
  if (GetWindowLong(win, GWL_STYLE) & WS_CHILD) return reply(e, 1, "not a top-level window: the keys were not sent");
  if (!IsWindowVisible(win)) return reply(e, 1, "the window is hidden: the keys were not sent");
  if (!IsWindowEnabled(win))
    return reply(e, 1, "the window is disabled (a dialog of its own is open): the keys were not sent");
  if (GetActiveWindow() != win) SetActiveWindow(win);
  if (GetActiveWindow() != win) return reply(e, 1, "the window could not be made active: the keys were not sent");
  reply(e, 0, "");
}

void on_text(const plat::drv::Event& e, HWND win, int id) {
  HWND ctl = child_by_id(win, id);
  if (!ctl) return reply(e, 1, "no control " + std::to_string(id) + " in that window");
  std::string text = window_text(ctl);
  if (is_button(ctl) && has_check(ctl)) {
    LRESULT state = SendMessage(ctl, BM_GETCHECK, 0, 0);
    text += state == BST_CHECKED ? "\nchecked" : state == BST_INDETERMINATE ? "\nindeterminate" : "\nunchecked";
  }
  reply(e, 0, text);
}

struct StaticTexts {
  std::string text;
};

void on_answer(const plat::drv::Event& e, HWND box, const std::string& button) {
  struct Named {
    const char* name;
    int id;
  };
  static const Named kButtons[] = {{"ok", IDOK},       {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
                                   {"ignore", IDIGNORE}, {"yes", IDYES},      {"no", IDNO}};
  int id = 0;
  for (const auto& b : kButtons)
    if (strcasecmp(b.name, button.c_str()) == 0) id = b.id;
  if (!id) return reply(e, 1, "\"" + button + "\" is not a message-box button");
  HWND btn = child_by_id(box, id);
  if (!btn) return reply(e, 1, "the message box has no " + button + " button");
  // The box's text is what its static controls say (the icon has none).
  StaticTexts texts;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM lp) -> BOOL {
        auto* t = reinterpret_cast<StaticTexts*>(lp);
        if (strcasecmp(class_of(child).c_str(), "Static") != 0) return TRUE;
        std::string s = window_text(child);
        if (!s.empty()) t->text += (t->text.empty() ? "" : "\n") + s;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  reply(e, 0, texts.text);
  PostMessage(btn, BM_CLICK, 0, 0);
}

// What the user sees in the open menu: the states its owner set while the
// menu opened (WM_INITMENUPOPUP), read through the public menu calls.
void on_menu(const plat::drv::Event& e, HWND win) {
  HMENU menu = plat::user::detail::open_menu_of(win);
  if (!menu) return reply(e, 1, "no menu is open in that window");
  std::string out;
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) continue;
    char text[256] = "";
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    if (char* tab = std::strchr(text, '\t')) *tab = '\0';  // the key text is not the item's name
    UINT id = GetMenuItemID(menu, i);
    if (!out.empty()) out += "\n";
    out += std::to_string(static_cast<int>(id)) + "\t" + text + "\t" +
           ((state & (MF_GRAYED | MF_DISABLED)) ? "grayed" : "enabled") + "\t" +
           ((state & MF_CHECKED) ? "checked" : "unchecked");
  }
  reply(e, 0, out);
}

void handle_automation(const plat::drv::Event& e) {
  const std::string what = e.args.empty() ? "" : e.args[0];
  if (what == "answer") {
    HWND box = e.window ? WindowFromId(e.window) : nullptr;
    if (!box) return reply(e, 1, "no message box");
    return on_answer(e, box, e.args.size() > 1 ? e.args.back() : "");
  }
  HWND win = resolve(e);
  if (what == "wait") return win ? reply(e, 0, "") : reply(e, 1, "no such window");
  if (what == "menu") return win ? on_menu(e, win) : reply(e, 1, "no such window");
  if (what != "click" && what != "type" && what != "text" && what != "key")
    return reply(e, 1, "unknown command \"" + what + "\"");
  if (!win) return reply(e, 1, "no such window");
  if (what == "key") return on_key(e, win);
  if (e.args.size() != 3) return reply(e, 1, "usage: " + what + " WINDOW " + (what == "type" ? "TEXT" : "CONTROL-ID"));
  if (what == "type") return on_type(e, win, e.args[2]);
  int id;
  if (!parse_id(e.args[2], &id)) return reply(e, 1, "\"" + e.args[2] + "\" is not a control id");
  if (what == "click") return on_click(e, win, id);
  on_text(e, win, id);
}

// Installed when the library loads, so that every program on the platform
// can be driven by desktopctl.
[[maybe_unused]] const bool g_installed = (SetAutomationHandler(&handle_automation), true);

}  // namespace
}  // namespace plat::user
