// Menu mode by the Alt key alone: releasing Alt enters it only when no
// other key came while Alt was down, wherever that key went (a dialog's
// keyboard takes an Alt+mnemonic before DefWindowProc sees it).
#include <algorithm>

#include "res/dialog_build.h"
#include "user_env.h"
#include "win/winctl.h"

namespace pbtest {
namespace {

class MenuModeTest : public UserTest {};

// Keys as a user gives them; kAltDown / kAltUp hold and release Alt, any
// other value is a press (down and up) of that key.
constexpr unsigned kAltDown = 0x1000, kAltUp = 0x1001;

// A menu left open waits for input that never comes; the virtual clock
// then jumps to this timer, which says so and closes the menu by Escape.
bool g_watchdog_fired = false;

void CALLBACK watchdog(HWND hwnd, UINT, UINT id, DWORD) {
  g_watchdog_fired = true;
  KillTimer(hwnd, id);
  pb::headless::KeyPress(plat::user::IdFromWindow(hwnd), VK_ESCAPE);
}

// Gives the keys and arms the watchdog; disarm() tells whether it fired.
void feed(HWND top, const std::vector<unsigned>& keys) {
  plat::drv::WinId id = plat::user::IdFromWindow(top);
  for (unsigned k : keys) {
    if (k == kAltDown || k == kAltUp) pb::headless::KeyHold(id, VK_MENU, k == kAltDown);
    else pb::headless::KeyPress(id, k);
  }
  g_watchdog_fired = false;
  SetTimer(top, 77, 60000, watchdog);
}

bool disarm(HWND top) {
  KillTimer(top, 77);
  return g_watchdog_fired;
}

// A modeless dialog's loop: every message goes through IsDialogMessage.
void run_dialog(HWND dlg) {
  MSG m;
  for (int guard = 0; guard < 500 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
    if (!IsDialogMessage(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
}

BOOL CALLBACK quiet_dialog_proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// "&Options" (104) and Cancel, as in the program's option dialogs.
plat::res::DialogTemplate options_dialog() {
  plat::res::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  t.cx = 160;
  t.cy = 60;
  t.caption = "Options";
  auto button = [](int id, const char* text, int x) {
    return plat::res::dialog_item(id, "BUTTON", text, WS_TABSTOP | BS_PUSHBUTTON, x, 30, 50, 14);
  };
  t.items = {button(104, "&Options", 10), button(IDCANCEL, "Cancel", 90)};
  return t;
}

std::vector<WPARAM> commands_to(const Recorder& rec, HWND h) {
  std::vector<WPARAM> out;
  for (const Seen& s : rec.Seen_())
    if (s.hwnd == h && s.msg == WM_COMMAND) out.push_back(LOWORD(s.wparam));
  return out;
}

long menu_entries(const Recorder& rec, HWND h) {
  return std::count_if(rec.Seen_().begin(), rec.Seen_().end(),
                       [&](const Seen& s) { return s.hwnd == h && s.msg == WM_INITMENU; });
}

// The fault: the dialog took the mnemonic's key, releasing Alt still
// entered menu mode, and Escape was used up leaving it.
TEST_F(MenuModeTest, EscapeRightAfterAltMnemonicCancelsTheDialog) {
  struct Row {
    const char* what;
    std::vector<unsigned> keys;
    std::vector<WPARAM> commands;
    long menus;
  };
  const Row rows[] = {
      {"Alt+O, Escape", {kAltDown, 'O', kAltUp, VK_ESCAPE}, {104, IDCANCEL}, 0},
      {"Alt alone, Escape", {kAltDown, kAltUp, VK_ESCAPE}, {}, 1},  // Escape leaves the menu
  };
  plat::res::DialogTemplate t = options_dialog();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    HWND dlg = CreateDialogIndirect(nullptr, &t, nullptr, quiet_dialog_proc);
    ASSERT_TRUE(dlg);
    run_dialog(dlg);
    ASSERT_EQ(GetActiveWindow(), dlg);
    Recorder rec;
    rec.Only({WM_COMMAND, WM_INITMENU});
    feed(dlg, r.keys);
    run_dialog(dlg);
    EXPECT_FALSE(disarm(dlg)) << "a menu stayed open";
    EXPECT_EQ(commands_to(rec, dlg), r.commands);
    EXPECT_EQ(menu_entries(rec, dlg), r.menus);
    DestroyWindow(dlg);
  }
}

TEST_F(MenuModeTest, AltAloneEntersMenuModeOnAWindowWithAMenu) {
  struct Row {
    const char* what;
    std::vector<unsigned> keys;
    long menus;
  };
  const Row rows[] = {
      {"Alt alone", {kAltDown, kAltUp, VK_ESCAPE}, 1},
      {"Alt held and repeated", {kAltDown, kAltDown, kAltUp, VK_ESCAPE}, 1},
      // The second Alt leaves the menu; releasing it does not enter again.
      {"Alt twice", {kAltDown, kAltUp, kAltDown, kAltUp}, 1},
      {"Alt+Shift", {kAltDown, VK_SHIFT, kAltUp}, 0},
  };
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 100, "&New");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  HWND w = CreateWindow(PlainClass(), "menu", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, bar,
                        nullptr, nullptr);
  ASSERT_TRUE(w);
  Pump();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Recorder rec;
    rec.Only({WM_INITMENU});
    feed(w, r.keys);
    Pump();
    EXPECT_FALSE(disarm(w)) << "a menu stayed open";
    EXPECT_EQ(menu_entries(rec, w), r.menus);
  }
}

}  // namespace
}  // namespace pbtest
