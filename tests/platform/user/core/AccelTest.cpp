// TranslateAccelerator: which keys match which entries, and what is sent.
#include "user_env.h"

namespace pbtest {
namespace {

// Puts key input into the headless driver, reads the resulting messages and offers them to
// TranslateAccelerator, while a Recorder shows which WM_COMMAND was sent. A message that was
// translated is not dispatched as well, as in an ordinary message loop. Two tests build their
// tables in code; the last loads one from registered resources. Keyboard state lasts from step to
// step, so a key still held changes what the next press matches.
class AccelTest : public UserTest {};

TEST_F(AccelTest, KeysMatchTheirEntriesExactly) {
  HWND w = Top("accel");
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  // Command 300 is also in the accelerator table; this greyed item in the window's own menu is
  // what holds the command back.
  AppendMenu(file, MF_STRING | MF_GRAYED, 300, "&Greyed");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  SetMenu(w, bar);
  Pump();
  const ACCEL table[] = {
      {FVIRTKEY | FCONTROL, 'N', 100},
      {FVIRTKEY, VK_F1, 101},
      {FVIRTKEY | FSHIFT, VK_F1, 102},
      {0, '+', 103},
      {FVIRTKEY | FALT, 'X', 104},
      {FVIRTKEY, VK_DELETE, 300},  // its menu item is greyed
  };
  HACCEL acc = CreateAcceleratorTable(table, 6);
  struct Case {
    const char* name;
    unsigned vk;
    unsigned mods;
    int command;  // 0: not translated
  } cases[] = {
      {"Ctrl+N", 'N', plat::drv::kModControl, 100},
      {"N alone", 'N', 0, 0},
      {"Ctrl+Shift+N", 'N', plat::drv::kModControl | plat::drv::kModShift, 0},
      {"F1", VK_F1, 0, 101},
      {"Shift+F1", VK_F1, plat::drv::kModShift, 102},
      {"Alt+X", 'X', plat::drv::kModAlt, 104},
      {"Delete, greyed in the menu", VK_DELETE, 0, -1},
  };
  plat::drv::WinId id = plat::user::IdFromWindow(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pb::headless::KeyPress(id, c.vk, c.mods);
    Recorder rec;
    rec.Watch(w);
    rec.Only({WM_COMMAND});
    int translated = 0;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        if (TranslateAccelerator(w, acc, &m)) {
          ++translated;
          continue;
        }
      }
      // An Alt key message that matched nothing is dropped here, as default handling could take it
      // for a mnemonic of the menu bar.
      if (m.message != WM_SYSKEYDOWN && m.message != WM_SYSCHAR) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    }
    // A command of -1 still counts as translated: the greyed Delete entry uses up its key, giving
    // 1 here, but sends nothing, so the record must stay empty.
    EXPECT_EQ(translated, c.command ? 1 : 0);
    if (c.command > 0) {
      ASSERT_EQ(rec.Seen_().size(), 1u);
      // The high word 1 marks a command that came from an accelerator, where a menu choice has 0:
      // for Ctrl+N the value is 0x10064.
      EXPECT_EQ(rec.Seen_()[0].wparam, MAKEWPARAM(c.command, 1));
    } else {
      EXPECT_TRUE(rec.Seen_().empty());
    }
  }
  // A character entry matches the typed character.
  pb::headless::TypeText(id, "+");
  Recorder rec;
  rec.Only({WM_COMMAND});
  MSG m;
  // Every message is offered, not only key-downs, because an entry without FVIRTKEY is compared
  // with the character of a WM_CHAR.
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    if (!TranslateAccelerator(w, acc, &m)) DispatchMessage(&m);
  ASSERT_EQ(rec.Seen_().size(), 1u);
  EXPECT_EQ(LOWORD(rec.Seen_()[0].wparam), 103);
  EXPECT_TRUE(DestroyAcceleratorTable(acc));
}

// A window manager's Alt+Tab takes the keyboard while Alt is down, so the
// release of Alt never reaches us. The focus leaving forgets the keys
// held, and the state the keyboard reports when the focus comes back is
// what counts: Ctrl+N works again at once, and still not while Alt is
// really held.
TEST_F(AccelTest, AltReleasedWhileTheFocusWasAwayDoesNotStayHeld) {
  HWND w = Top("alttab");
  Pump();
  const ACCEL table[] = {{FVIRTKEY | FCONTROL, 'N', 100}};
  HACCEL acc = CreateAcceleratorTable(table, 1);
  plat::drv::WinId id = plat::user::IdFromWindow(w);
  auto inject = [&](plat::drv::EventType type, unsigned vk = 0, unsigned mods = 0, std::vector<unsigned> keys = {}) {
    plat::drv::Event e;
    e.type = type;
    e.window = id;
    e.vk = vk;
    e.mods = mods;
    e.keys = std::move(keys);
    pb::headless::Inject(e);
  };
  auto ctrl_n_commands = [&] {
    pb::headless::KeyPress(id, 'N', plat::drv::kModControl);
    Recorder rec;
    rec.Watch(w);
    rec.Only({WM_COMMAND});
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
      if (!TranslateAccelerator(w, acc, &m)) DispatchMessage(&m);
    return rec.Seen_().size();
  };
  using plat::drv::EventType;
  for (bool alt_still_held : {false, true}) {
    SCOPED_TRACE(alt_still_held ? "Alt still held on return" : "Alt released elsewhere");
    inject(EventType::KeyDown, VK_MENU, plat::drv::kModAlt);
    Pump();
    EXPECT_LT(GetKeyState(VK_MENU), 0);
    inject(EventType::FocusOut);
    Pump();
    EXPECT_EQ(GetKeyState(VK_MENU), 0) << "the focus left: nothing is held";
    inject(EventType::FocusIn);
    if (alt_still_held) inject(EventType::KeyState, 0, plat::drv::kModAlt, {VK_MENU});
    else inject(EventType::KeyState);
    Pump();
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetKeyState(VK_MENU) < 0, alt_still_held);
    // Modifiers must match exactly, so Ctrl+N with Alt also down finds nothing in a table that
    // asks for Ctrl alone.
    EXPECT_EQ(ctrl_n_commands(), alt_still_held ? 0u : 1u);
    // An empty report lets go of Alt, so that a key held in this round is not carried on.
    inject(EventType::KeyState);
    Pump();
  }
  EXPECT_TRUE(DestroyAcceleratorTable(acc));
}

TEST_F(AccelTest, LoadAcceleratorsFromResources) {
  HACCEL acc = LoadAccelerators(nullptr, MAKEINTRESOURCE(2));  // registered by MenuTest.cpp
  ASSERT_NE(acc, nullptr);
  EXPECT_EQ(LoadAccelerators(nullptr, MAKEINTRESOURCE(99)), nullptr);
  HWND w = Top("acc");
  // Built by hand and never queued: with no modifier held, F1 matches the plain VK_F1 entry, whose
  // command is 57670.
  MSG m{w, WM_KEYDOWN, VK_F1, 1, 0, {0, 0}};
  Recorder rec;
  rec.Only({WM_COMMAND});
  EXPECT_EQ(TranslateAccelerator(w, acc, &m), 1);
  ASSERT_EQ(rec.Seen_().size(), 1u);
  EXPECT_EQ(LOWORD(rec.Seen_()[0].wparam), 57670);
}

}  // namespace
}  // namespace pbtest
