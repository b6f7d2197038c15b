// Menus: the system menu and its commands, items by command and position,
// check and enable states, menus from resources, and choosing commands with
// the keyboard and the mouse.
#include <cstring>

#include "res/restypes.h"
#include "user_env.h"

namespace pbtest {
namespace {

// A menu bar as the resource compiler would give it: "&File" with New,
// a separator and a greyed Exit, and "&Options" with a checked item.
const plat::res::ResourceSet* test_resources() {
  static plat::res::ResourceSet set = [] {
    plat::res::ResourceSet s;
    plat::res::MenuTemplate m;
    m.id = 2;
    plat::res::MenuItem file{"&File", 0, MF_POPUP, {}};
    file.children.push_back({"&New\tCtrl+N", 57600, 0, {}});
    file.children.push_back({"", 0, MF_SEPARATOR, {}});
    file.children.push_back({"E&xit", 57665, MF_GRAYED, {}});
    plat::res::MenuItem opts{"&Options", 0, MF_POPUP, {}};
    opts.children.push_back({"&Popup box", 32779, MF_CHECKED, {}});
    opts.children.push_back({"&Beep", 32780, 0, {}});
    m.items = {file, opts};
    s.menus.push_back(m);
    plat::res::AcceleratorTable a;
    a.id = 2;
    a.entries = {{FVIRTKEY | FCONTROL, 'N', 57600}, {FVIRTKEY, VK_F1, 57670}, {0, '+', 32780}};
    s.accelerators.push_back(a);
    return s;
  }();
  return &set;
}
[[maybe_unused]] const bool g_registered = (plat::res::RegisterModuleResources(&g_registered, test_resources()), true);

class MenuTest : public UserTest {};

TEST_F(MenuTest, SystemMenuItemsInsertedByCommandZeroAppend) {
  HWND w = Top("Postbell");
  HMENU sys = GetSystemMenu(w, FALSE);
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(GetSystemMenu(w, FALSE), sys);  // the window's own copy
  int base = GetMenuItemCount(sys);
  EXPECT_EQ(GetMenuItemID(sys, 0), static_cast<UINT>(SC_RESTORE));
  EXPECT_EQ(GetMenuItemID(sys, base - 1), static_cast<UINT>(SC_CLOSE));
  // As the main window does at creation: position 0 by command is no item,
  // so each goes at the end, in order.
  InsertMenu(sys, 0, MF_BYCOMMAND | MF_SEPARATOR, 999, nullptr);
  InsertMenu(sys, 0, MF_BYCOMMAND | MF_STRING, 881, "Save Icon &Posn");
  InsertMenu(sys, 0, MF_BYCOMMAND | MF_STRING, 882, "&Auto Icon Posn");
  ASSERT_EQ(GetMenuItemCount(sys), base + 3);
  EXPECT_EQ(GetMenuItemID(sys, base + 1), 881u);
  EXPECT_EQ(GetMenuItemID(sys, base + 2), 882u);
  // Inserting before an existing command goes before it.
  InsertMenu(sys, 882, MF_BYCOMMAND | MF_STRING, 884, "&Hide Icon");
  EXPECT_EQ(GetMenuItemID(sys, base + 2), 884u);

  EXPECT_EQ(CheckMenuItem(sys, 881, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(CheckMenuItem(sys, 881, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  EXPECT_EQ(CheckMenuItem(sys, 12345, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
  EnableMenuItem(sys, 881, MF_BYCOMMAND | MF_GRAYED);
  EXPECT_TRUE(GetMenuState(sys, 881, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(sys, 881, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_FALSE(GetMenuState(sys, 881, MF_BYCOMMAND) & MF_GRAYED);
  char text[32];
  EXPECT_GT(GetMenuString(sys, 884, text, sizeof text, MF_BYCOMMAND), 0);
  EXPECT_STREQ(text, "&Hide Icon");
  EXPECT_TRUE(DeleteMenu(sys, 884, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(sys, 884, MF_BYCOMMAND), static_cast<UINT>(-1));

  // TRUE restores the default menu; the next FALSE gives a fresh copy.
  EXPECT_EQ(GetSystemMenu(w, TRUE), nullptr);
  EXPECT_EQ(GetMenuItemCount(GetSystemMenu(w, FALSE)), base);
}

TEST_F(MenuTest, SysCommandsCloseMinimiseRestore) {
  HWND w = Top("sys");
  Recorder rec;
  rec.Watch(w);
  rec.Only({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY});
  SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(w));
  SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(w));
  rec.Clear();
  SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(SequenceIs(rec.Seen_(), {{w, WM_SYSCOMMAND}, {w, WM_CLOSE}, {w, WM_DESTROY}}));
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(MenuTest, LoadMenuBuildsTheBarAndItsPopups) {
  HMENU bar = LoadMenu(nullptr, MAKEINTRESOURCE(2));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(77)), nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuItemID(file, 0), 57600u);
  EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1));  // a pop-up has no command
  EXPECT_TRUE(GetMenuState(bar, 57665, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(bar, 32779, MF_BYCOMMAND) & MF_CHECKED);
  HWND w = CreateWindow(PlainClass(), "menu", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, bar,
                        nullptr, nullptr);
  EXPECT_EQ(GetMenu(w), bar);
  RECT c;
  GetClientRect(w, &c);
  // The bar takes its row off the client area.
  EXPECT_EQ(c.bottom, 200 - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION) + 1 -
                          (GetSystemMetrics(SM_CYMENU) + 1));
}

// Pressing keys on a window: the menu loop runs nested inside the pump.
std::vector<std::pair<UINT, WPARAM>> commands_after(HWND w, std::vector<std::pair<unsigned, unsigned>> keys) {
  plat::drv::WinId id = plat::user::IdFromWindow(w);
  for (auto& [vk, mods] : keys) pb::headless::KeyPress(id, vk, mods);
  Recorder rec;
  rec.Watch(w);
  rec.Only({WM_COMMAND, WM_SYSCOMMAND});
  Pump();
  std::vector<std::pair<UINT, WPARAM>> out;
  for (auto& s : rec.Seen_()) out.push_back({s.msg, s.wparam});
  return out;
}

TEST_F(MenuTest, AltLetterOpensTheBarAndKeysChooseACommand) {
  HWND w = CreateWindow(PlainClass(), "keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                        LoadMenu(nullptr, MAKEINTRESOURCE(2)), nullptr, nullptr);
  Pump();
  using P = std::pair<UINT, WPARAM>;
  // Alt+F, then Enter on the first item.
  EXPECT_EQ(commands_after(w, {{'F', plat::drv::kModAlt}, {VK_RETURN, 0}}),
            (std::vector<P>{{WM_SYSCOMMAND, SC_KEYMENU}, {WM_COMMAND, 57600}}));
  // Alt+O, then the mnemonic B.
  EXPECT_EQ(commands_after(w, {{'O', plat::drv::kModAlt}, {'B', 0}}),
            (std::vector<P>{{WM_SYSCOMMAND, SC_KEYMENU}, {WM_COMMAND, 32780}}));
  // F10, Down opens File, Up wraps to the greyed Exit: Enter closes, no command.
  EXPECT_EQ(commands_after(w, {{VK_F10, 0}, {VK_DOWN, 0}, {VK_UP, 0}, {VK_RETURN, 0}}),
            (std::vector<P>{{WM_SYSCOMMAND, SC_KEYMENU}}));
  // An empty menu bar: the menu keys find nothing to open.
  HWND bare = CreateWindow(PlainClass(), "bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                           CreateMenu(), nullptr, nullptr);
  Pump();
  EXPECT_EQ(commands_after(bare, {{VK_F10, 0}, {VK_LEFT, 0}, {VK_RETURN, 0}}),
            (std::vector<P>{{WM_SYSCOMMAND, SC_KEYMENU}}));
  SetActiveWindow(w);
  // Escape leaves the menu without a command; the window still works.
  EXPECT_EQ(commands_after(w, {{'F', plat::drv::kModAlt}, {VK_ESCAPE, 0}, {VK_ESCAPE, 0}}),
            (std::vector<P>{{WM_SYSCOMMAND, SC_KEYMENU}}));
  EXPECT_TRUE(IsWindow(w));
}

TEST_F(MenuTest, AltSpaceOpensTheSystemMenuAndItsCommandArrivesAsSysCommand) {
  HWND w = Top("sysmenu");
  HMENU sys = GetSystemMenu(w, FALSE);
  AppendMenu(sys, MF_STRING, 885, "R&un Mail");
  Pump();
  plat::drv::WinId id = plat::user::IdFromWindow(w);
  pb::headless::KeyPress(id, VK_SPACE, plat::drv::kModAlt);
  pb::headless::KeyPress(id, 'U');
  Recorder rec;
  rec.Watch(w);
  rec.Only({WM_SYSCOMMAND, WM_INITMENUPOPUP});
  Pump();
  ASSERT_TRUE(SequenceIs(rec.Seen_(), {{w, WM_SYSCOMMAND}, {w, WM_INITMENUPOPUP}, {w, WM_SYSCOMMAND}}));
  EXPECT_EQ(HIWORD(rec.Seen_()[1].lparam), 1);  // flagged as the system menu
  EXPECT_EQ(rec.Seen_()[2].wparam, 885u);
  // The system's own states were set for a restored window.
  EXPECT_TRUE(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(sys, SC_MINIMIZE, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(MenuTest, ClickOnAnIconOpensItsSystemMenuAboveIt) {
  HWND w = Top("Postbell");
  AppendMenu(GetSystemMenu(w, FALSE), MF_STRING, 881, "Save Icon &Posn");
  ShowWindow(w, SW_MINIMIZE);
  Pump();
  static char s_class[16];
  static RECT s_menu_rect{};
  s_class[0] = 0;
  // Looks at what is open once the menu is up, then picks the item by its mnemonic.
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT id, DWORD) {
    KillTimer(nullptr, id);
    HWND menu = GetTopWindow(nullptr);
    GetClassName(menu, s_class, sizeof s_class);
    GetWindowRect(menu, &s_menu_rect);
    pb::headless::KeyPress(plat::user::IdFromWindow(GetActiveWindow()), 'P');
  });
  Recorder rec;
  rec.Watch(w);
  rec.Only({WM_INITMENUPOPUP, WM_SYSCOMMAND});
  pb::headless::Click(plat::user::IdFromWindow(w), 36, 10);
  MSG m;
  for (int guard = 0; guard < 200 && rec.Seen_().size() < 3; ++guard) {
    if (!GetMessage(&m, nullptr, 0, 0)) break;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  Pump();
  // The press starts a move (SC_MOVE); released without moving, the menu opens.
  ASSERT_TRUE(SequenceIs(rec.Seen_(), {{w, WM_SYSCOMMAND}, {w, WM_INITMENUPOPUP}, {w, WM_SYSCOMMAND}}));
  EXPECT_EQ(rec.Seen_()[0].wparam & 0xFFF0, static_cast<WPARAM>(SC_MOVE));
  EXPECT_EQ(rec.Seen_()[2].wparam, 881u);
  EXPECT_STREQ(s_class, "#32768");
  RECT icon;
  GetWindowRect(w, &icon);
  EXPECT_LE(s_menu_rect.bottom, icon.top);  // above the icon at the bottom of the screen
  EXPECT_TRUE(IsIconic(w));
}

TEST_F(MenuTest, SecondClickOfADoubleClickClosesTheIconsMenuAndRestores) {
  static HWND w = nullptr;
  w = Top("Postbell");
  ShowWindow(w, SW_MINIMIZE);
  Pump();
  // The second press comes while the menu of the first click is open.
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT id, DWORD) {
    KillTimer(nullptr, id);
    pb::headless::Click(plat::user::IdFromWindow(w), 36, 10);
  });
  pb::headless::Click(plat::user::IdFromWindow(w), 36, 10);
  // The watchdog: a steady tick keeps the loop below from waiting for good,
  // and Escape closes a menu left open.
  SetTimer(nullptr, 0, 1000, [](HWND, UINT, UINT, DWORD) {
    pb::headless::KeyPress(plat::user::IdFromWindow(w), VK_ESCAPE);
  });
  MSG m;
  for (int guard = 0; guard < 200 && IsIconic(w) && GetMessage(&m, nullptr, 0, 0); ++guard) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  EXPECT_FALSE(IsIconic(w));
}

TEST_F(MenuTest, OwnerDestroyedByItsTimerWhileItsMenuIsOpen) {
  static HWND victim = nullptr;
  victim = CreateWindow(PlainClass(), "doomed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                        LoadMenu(nullptr, MAKEINTRESOURCE(2)), nullptr, nullptr);
  Pump();
  // The check timer of the owner fires inside the menu's loop and closes it.
  SetTimer(nullptr, 0, 1000, [](HWND, UINT, UINT id, DWORD) {
    KillTimer(nullptr, id);
    DestroyWindow(victim);
  });
  pb::headless::KeyPress(plat::user::IdFromWindow(victim), 'F', plat::drv::kModAlt);
  MSG m;
  for (int guard = 0; guard < 100 && IsWindow(victim) && GetMessage(&m, nullptr, 0, 0); ++guard) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  EXPECT_FALSE(IsWindow(victim));
  EXPECT_EQ(GetTopWindow(nullptr), nullptr);  // the pop-up went with its owner
}

TEST_F(MenuTest, MoveAndSizeFromTheSystemMenuByKeyboard) {
  HWND w = Top("keys move", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 100, 100, 200, 150);
  Pump();
  plat::drv::WinId id = plat::user::IdFromWindow(w);
  struct Case {
    const char* name;
    char item;  // mnemonic in the system menu
    std::vector<unsigned> keys;
    RECT want;
  } cases[] = {
      {"move right twice and down", 'M', {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}, {116, 108, 316, 258}},
      {"Escape puts it back", 'M', {VK_LEFT, VK_ESCAPE}, {116, 108, 316, 258}},
      {"size wider", 'S', {VK_RIGHT, VK_RETURN}, {116, 108, 324, 258}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pb::headless::KeyPress(id, VK_SPACE, plat::drv::kModAlt);
    pb::headless::KeyPress(id, static_cast<unsigned>(c.item));
    for (unsigned k : c.keys) pb::headless::KeyPress(id, k);
    Pump();
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
}

TEST_F(MenuTest, TrackPopupMenuByMouseAndMenuSelectPrompts) {
  HWND w = Top("popup", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 100, 100, 300, 200);
  Pump();
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 10, "&One");
  AppendMenu(m, MF_STRING, 11, "&Two");
  // The click comes from the driver once the pop-up is up: queued now, it
  // is converted inside the menu's own loop.
  struct Click {
    static void CALLBACK at(HWND, UINT, UINT id, DWORD) {
      KillTimer(nullptr, id);
      HWND menu = GetTopWindow(nullptr);  // menus stand in front of everything
      char cls[16] = "";
      GetClassName(menu, cls, sizeof cls);
      ASSERT_STREQ(cls, "#32768");
      // Published as a pop-up, which a display must neither frame nor
      // activate; its owner is an ordinary window.
      for (const auto& info : pb::headless::Windows()) {
        HWND h = plat::user::WindowFromId(info.id);
        if (h == menu || h == GetActiveWindow()) {
          EXPECT_EQ(info.popup, h == menu);
        }
      }
      // Second item: 2 px edge + one item of 18 + a few pixels.
      pb::headless::Click(plat::user::IdFromWindow(menu), 20, 2 + 18 + 5);
    }
  };
  SetTimer(nullptr, 0, 10, Click::at);
  // The watchdog: if the click misses, Escape ends the menu after a while.
  SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT id, DWORD) {
    KillTimer(nullptr, id);
    pb::headless::KeyPress(plat::user::IdFromWindow(GetActiveWindow()), VK_ESCAPE);
  });
  Recorder rec;
  rec.Watch(w);
  rec.Only({WM_MENUSELECT, WM_COMMAND});
  UINT got = TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, w, nullptr);
  EXPECT_EQ(got, 11u);
  Pump();
  // Selection prompts, the end of the menu, and no WM_COMMAND with TPM_RETURNCMD.
  ASSERT_FALSE(rec.Seen_().empty());
  EXPECT_EQ(LOWORD(rec.Seen_().front().wparam), 11u);
  EXPECT_EQ(HIWORD(rec.Seen_().back().wparam), 0xFFFF);
  for (auto& s : rec.Seen_()) EXPECT_NE(s.msg, static_cast<UINT>(WM_COMMAND));
  char cls[16] = "";
  GetClassName(GetTopWindow(nullptr), cls, sizeof cls);
  EXPECT_STRNE(cls, "#32768");  // the pop-up is gone
  DestroyMenu(m);
}

}  // namespace
}  // namespace pbtest
