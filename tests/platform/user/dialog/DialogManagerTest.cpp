// The dialog manager: templates in dialog units, the dialog keyboard
// (Enter, Escape, mnemonics, Tab, arrows in radio groups), the default
// button's frame, the item helpers and the modal loop.
#include "ui_test_util.h"

namespace {

using uitest::Dialog;
using uitest::Item;
using uitest::heard;
using uitest::CountCommand;

// Each test gets a visible owner window and a fresh record of what its dialogs heard. Dialogs go
// into `made`, so TearDown can destroy them even when an assertion ends the test early. The
// statics carry values between OwnerProc, the modal test and its dialog procedure, because window
// procedures have no `this`.
class DialogManager : public pb::test::HeadlessFixture {
 protected:
  void SetUp() override {
    // The record is shared by all tests. Replacing it sets the command counts back to zero and
    // also undoes an init_result that an earlier test changed.
    heard() = uitest::Heard{};
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "DlgTestOwner";
    RegisterClass(&wc);
    owner = CreateWindow("DlgTestOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                         nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
  }
  void TearDown() override {
    // Some tests destroy their dialogs themselves, so an entry may be dead by now. The dialogs go
    // before the owner they belong to.
    for (HWND d : made)
      if (IsWindow(d)) DestroyWindow(d);
    if (IsWindow(owner)) DestroyWindow(owner);
    plat::user::ResetForTests();
  }
  HWND Make(const plat::res::DialogTemplate& t) {
    HWND d = CreateDialogIndirectParam(nullptr, &t, owner, uitest::RecordingProc, 0);
    // A failed creation does not stop here; null then lands in `made`, where the IsWindow check in
    // TearDown skips it.
    EXPECT_NE(d, nullptr);
    made.push_back(d);
    uitest::Pump(d);
    return d;
  }

  static LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l);
  static int s_ticks;
  static HWND s_modal;
  static BOOL s_owner_enabled;
  HWND owner = nullptr;
  std::vector<HWND> made;
};

int DialogManager::s_ticks = 0;
HWND DialogManager::s_modal = nullptr;
BOOL DialogManager::s_owner_enabled = TRUE;

LRESULT CALLBACK DialogManager::OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Timer 7 is the one ModalLoopKeepsTheOwnersTimerAndDisablesTheOwner starts. Its ticks reach
  // this procedure only if the dialog's own loop dispatches messages for other windows too.
  if (m == WM_TIMER && w == 7) {
    // The owner's timer keeps ticking under a modal dialog; the third tick
    // ends it.
    if (++s_ticks == 1) s_owner_enabled = IsWindowEnabled(h);
    // s_modal stays null until the dialog's WM_INITDIALOG, so there is nothing to end before that.
    if (s_ticks == 3 && s_modal) EndDialog(s_modal, 42);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

TEST_F(DialogManager, TemplateUnitsBecomePixelsWithTheTemplateFont) {
  // MS Sans Serif 8 has base units 6 x 13: x * 6 / 4, y * 13 / 8.
  HWND d = Make(Dialog({Item(100, "BUTTON", "&OK", BS_PUSHBUTTON, 10, 16, 40, 14)}, 160, 80));
  RECT client;
  GetClientRect(d, &client);
  // 160 * 6 / 4 = 240 and 80 * 13 / 8 = 130: the template's size is that of the client area,
  // without frame and caption.
  EXPECT_EQ(client.right, 240);
  EXPECT_EQ(client.bottom, 130);
  HWND b = GetDlgItem(d, 100);
  ASSERT_NE(b, nullptr);
  RECT r;
  GetWindowRect(b, &r);
  // GetWindowRect answers in screen coordinates. Converting to the dialog's client area takes out
  // its position and frame, leaving 10 * 6 / 4 = 15 and 16 * 13 / 8 = 26.
  POINT tl{r.left, r.top};
  ScreenToClient(d, &tl);
  EXPECT_EQ(tl.x, 15);
  EXPECT_EQ(tl.y, 26);
  EXPECT_EQ(r.right - r.left, 60);
  EXPECT_EQ(r.bottom - r.top, 23);  // 14 * 13 / 8 = 22.75, rounded
  RECT units{10, 16, 50, 30};
  MapDialogRect(d, &units);
  EXPECT_EQ(units.left, 15);
  // 30 * 13 / 8 = 48.75, rounded to 49, which agrees with the button's top of 26 plus its height
  // of 23.
  EXPECT_EQ(units.bottom, 49);
  // Every control got the dialog's font.
  EXPECT_NE(SendMessage(b, WM_GETFONT, 0, 0), 0);
  // Two missing fonts would compare equal as well, hence the nonzero check before this one.
  EXPECT_EQ(SendMessage(b, WM_GETFONT, 0, 0), SendMessage(d, WM_GETFONT, 0, 0));
}

TEST_F(DialogManager, PlacedOverTheOwnerCentredOrKeptOnTheScreen) {
  pb::headless::SetScreenSize(640, 480);
  RECT owner_rect;
  MoveWindow(owner, 100, 50, 300, 200, FALSE);
  GetWindowRect(owner, &owner_rect);
  POINT client_origin{0, 0};
  // Taken after MoveWindow, as the expected positions below are measured from where the owner's
  // client area is now.
  ClientToScreen(owner, &client_origin);
  auto t = Dialog({Item(1, "BUTTON", "OK", BS_PUSHBUTTON, 5, 5, 40, 14)}, 100, 50);
  t.x = 20;
  t.y = 16;
  HWND d = Make(t);
  POINT dc{0, 0};
  ClientToScreen(d, &dc);
  // 20 * 6 / 4 = 30 across and 16 * 13 / 8 = 26 down.
  EXPECT_EQ(dc.x, client_origin.x + 30) << "x in dialog units from the owner's client area";
  EXPECT_EQ(dc.y, client_origin.y + 26);

  t.style |= DS_CENTER;
  d = Make(t);
  RECT r;
  GetWindowRect(d, &r);
  // The middle of a 640 x 480 screen, with one pixel of slack for halving odd sizes.
  EXPECT_NEAR((r.left + r.right) / 2, 320, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, 240, 1);

  t.style &= ~static_cast<DWORD>(DS_CENTER);
  // 2000 units are 3000 pixels, well past the right edge at 640 even without the owner's offset.
  t.x = 2000;  // far off the screen: moved back onto it
  d = Make(t);
  GetWindowRect(d, &r);
  EXPECT_LE(r.right, 640);
  EXPECT_GE(r.left, 0);
}

// A dialog at 0,0 of an owner nobody sees (the first start's Setup question,
// asked while the main window is still being made) stood at the top-left
// corner of the screen. With no owner to be seen it is centred; a visible
// owner still places it, and DS_ABSALIGN keeps screen positions.
TEST_F(DialogManager, ADialogWithNoOwnerToBeSeenIsCentredOnTheScreen) {
  pb::headless::SetScreenSize(640, 480);
  MoveWindow(owner, 100, 50, 300, 200, FALSE);
  POINT client_origin{0, 0};
  ClientToScreen(owner, &client_origin);
  auto t = Dialog({Item(1, "BUTTON", "OK", BS_PUSHBUTTON, 5, 5, 40, 14)}, 100, 50);
  t.x = 20;  // 30 x 26 pixels in this font
  t.y = 16;
  struct Case {
    const char* name;
    int owner_show;  // -1: no owner
    DWORD style;
    bool centred;
  } cases[] = {
      {"no owner", -1, 0, true},
      {"hidden owner", SW_HIDE, 0, true},
      {"iconic owner", SW_MINIMIZE, 0, true},
      {"visible owner", SW_SHOWNORMAL, 0, false},
      {"no owner, absolute", -1, DS_ABSALIGN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.owner_show >= 0) {
      ShowWindow(owner, c.owner_show);
      ShowWindow(owner, c.owner_show);  // the first show of a window may keep its start state
    }
    // A copy per case, so that the style bits of one case do not leak into the next.
    auto tc = t;
    tc.style |= c.style;
    HWND d = CreateDialogIndirectParam(nullptr, &tc, c.owner_show < 0 ? nullptr : owner, uitest::RecordingProc, 0);
    ASSERT_NE(d, nullptr);
    made.push_back(d);
    uitest::Pump(d);
    RECT r;
    GetWindowRect(d, &r);
    POINT dc{0, 0};
    ClientToScreen(d, &dc);
    // Three outcomes: the middle of the screen, the owner's client area plus 30 and 26, or, with
    // DS_ABSALIGN and no owner, 30 and 26 on the screen itself.
    if (c.centred) {
      EXPECT_NEAR((r.left + r.right) / 2, 320, 1);
      EXPECT_NEAR((r.top + r.bottom) / 2, 240, 1);
    } else if (c.owner_show >= 0) {
      EXPECT_EQ(dc.x, client_origin.x + 30) << "placed from the owner's client area";
      EXPECT_EQ(dc.y, client_origin.y + 26);
    } else {
      EXPECT_EQ(dc.x, 30) << "placed on the screen as the template says";
      EXPECT_EQ(dc.y, 26);
    }
    // Destroyed in each pass so that only one dialog is up at a time; its entry in `made` is then
    // skipped by TearDown.
    DestroyWindow(d);
  }
  ShowWindow(owner, SW_SHOWNORMAL);
}

TEST_F(DialogManager, EnterPressesTheDefIdButtonAndAFocusedPushButtonPressesItself) {
  HWND d = Make(Dialog({
      Item(101, "EDIT", "", WS_BORDER | WS_TABSTOP, 5, 5, 50, 12),
      Item(IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 30, 40, 14),
      Item(105, "BUTTON", "Remind", BS_PUSHBUTTON | WS_TABSTOP, 50, 30, 40, 14),
      Item(106, "BUTTON", "Mail", BS_PUSHBUTTON | WS_TABSTOP, 95, 30, 40, 14),
  }));
  // The edit is the first tab stop and so has the focus. It matters because Enter goes to the
  // default button only while no push button is focused.
  ASSERT_EQ(GetFocus(), GetDlgItem(d, 101));
  uitest::Key(d, VK_RETURN);
  EXPECT_EQ(CountCommand(IDOK, BN_CLICKED), 1) << "no DM_SETDEFID yet: the template's default button";

  SendMessage(d, DM_SETDEFID, 105, 0);
  // The answer packs two values: the id in the low word and, in the high word, the mark that a
  // default id exists at all.
  EXPECT_EQ(LOWORD(SendMessage(d, DM_GETDEFID, 0, 0)), 105);
  EXPECT_EQ(HIWORD(SendMessage(d, DM_GETDEFID, 0, 0)), DC_HASDEFID);
  uitest::Key(d, VK_RETURN);
  EXPECT_EQ(CountCommand(105, BN_CLICKED), 1);
  // The counts add up over the whole test, so an unchanged 1 shows that this Enter did not press
  // OK again.
  EXPECT_EQ(CountCommand(IDOK, BN_CLICKED), 1);

  SetFocus(GetDlgItem(d, 106));
  uitest::Key(d, VK_RETURN);
  EXPECT_EQ(CountCommand(106, BN_CLICKED), 1) << "a focused push button is the one Enter presses";
  // The default id is still 105 here; the focused button only takes precedence over it.
  EXPECT_EQ(CountCommand(105, BN_CLICKED), 1);

  // A disabled default button is not pressed.
  SetFocus(GetDlgItem(d, 101));
  EnableWindow(GetDlgItem(d, 105), FALSE);
  uitest::Key(d, VK_RETURN);
  EXPECT_EQ(CountCommand(105, BN_CLICKED), 1);
}

TEST_F(DialogManager, DefaultFrameFollowsTheFocus) {
  HWND d = Make(Dialog({
      Item(101, "EDIT", "", WS_BORDER | WS_TABSTOP, 5, 5, 50, 12),
      Item(IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 30, 40, 14),
      Item(105, "BUTTON", "Other", BS_PUSHBUTTON | WS_TABSTOP, 50, 30, 40, 14),
  }));
  // Reads the frame through WM_GETDLGCODE: a push button that currently wears the default frame
  // reports DLGC_DEFPUSHBUTTON.
  auto is_default = [&](int id) {
    return (SendMessage(GetDlgItem(d, id), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
  };
  EXPECT_TRUE(is_default(IDOK));
  // A focused push button takes the frame from the default one. Once the focus moves to a control
  // that is no push button, the frame returns to the default id, here IDOK.
  SetFocus(GetDlgItem(d, 105));
  EXPECT_TRUE(is_default(105));
  EXPECT_FALSE(is_default(IDOK));
  SetFocus(GetDlgItem(d, 101));
  EXPECT_TRUE(is_default(IDOK));
  EXPECT_FALSE(is_default(105));
}

TEST_F(DialogManager, EscapeSendsIdCancelAlsoWithoutACancelButton) {
  HWND d = Make(Dialog({Item(104, "BUTTON", "", BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 11, 9)}));
  uitest::Key(d, VK_ESCAPE);
  EXPECT_EQ(CountCommand(IDCANCEL, BN_CLICKED), 1);
}

// F1 asks the dialog for help and names the focused control, also when
// that control takes every key itself (an edit); Shift+F1 is no help key.
int g_help_ctrl = -1;
int g_help_count = 0;
// Counts the WM_HELP messages and keeps the control id from the last one. The tests zero the count
// before each key, so a count of 1 proves that the id is new and not left from the key before.
BOOL CALLBACK HelpRecordingProc(HWND, UINT msg, WPARAM, LPARAM lparam) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg != WM_HELP) return FALSE;
  ++g_help_count;
  g_help_ctrl = reinterpret_cast<const HELPINFO*>(lparam)->iCtrlId;
  return TRUE;
}

TEST_F(DialogManager, F1SendsWmHelpNamingTheFocusedControl) {
  plat::res::DialogTemplate t = Dialog({Item(103, "EDIT", "", WS_BORDER | WS_TABSTOP, 5, 5, 40, 12),
                                        Item(IDOK, "BUTTON", "OK", BS_PUSHBUTTON | WS_TABSTOP, 5, 30, 40, 14)});
  // Not created through Make, which is tied to RecordingProc. The dialog is therefore missing from
  // `made`, and the test destroys it at the end.
  HWND d = CreateDialogIndirectParam(nullptr, &t, nullptr, HelpRecordingProc, 0);
  ASSERT_NE(d, nullptr);
  ShowWindow(d, SW_SHOW);
  for (int id : {103, IDOK}) {
    SetFocus(GetDlgItem(d, id));
    g_help_count = 0;
    uitest::Key(d, VK_F1);
    EXPECT_EQ(g_help_count, 1) << id;
    EXPECT_EQ(g_help_ctrl, id);
  }
  g_help_count = 0;
  uitest::Key(d, VK_F1, plat::drv::kModShift);
  EXPECT_EQ(g_help_count, 0);
  DestroyWindow(d);
}

// The pop-up's layout: labels carry the mnemonics, the buttons after them
// have no text.
plat::res::DialogTemplate PopupLike() {
  // The order of the items is what links them: a label's mnemonic acts on the control that follows
  // it. Label 122 has an id of its own so that a test can hide it.
  return Dialog({
      Item(-1, "STATIC", "Do &Not remind me", SS_LEFT, 28, 5, 80, 8),
      Item(104, "BUTTON", "", BS_PUSHBUTTON | WS_TABSTOP, 13, 5, 11, 9),
      Item(-1, "STATIC", "&Wait quietly", SS_LEFT, 28, 20, 80, 8),
      Item(107, "BUTTON", "", BS_PUSHBUTTON | WS_TABSTOP, 13, 20, 11, 9),
      Item(122, "STATIC", "&Delete", SS_LEFT, 28, 35, 80, 8),
      Item(108, "BUTTON", "", BS_PUSHBUTTON | WS_TABSTOP, 13, 35, 11, 9),
      Item(103, "EDIT", "", WS_BORDER | WS_TABSTOP, 28, 50, 30, 12),
      Item(IDOK, "BUTTON", "&Go", BS_PUSHBUTTON | WS_TABSTOP, 70, 50, 30, 14),
  });
}

TEST_F(DialogManager, MnemonicsClickTheButtonAfterTheirLabel) {
  HWND d = Make(PopupLike());
  // The bare letter in the last case counts as a mnemonic only while the focused control does not
  // take characters itself, so the cases start from a button.
  SetFocus(GetDlgItem(d, 104));
  struct Case {
    unsigned vk;
    unsigned mods;
    int clicked;
  };
  const Case cases[] = {
      {'W', plat::drv::kModAlt, 107},  // Alt + the label's letter: the button after the label
      {'G', plat::drv::kModAlt, IDOK}, // Alt + a button's own letter
      {'N', 0, 104},                   // a bare letter while a button has the focus
  };
  for (const Case& c : cases) {
    heard().commands.clear();
    uitest::Key(d, c.vk, c.mods);
    EXPECT_EQ(CountCommand(c.clicked, BN_CLICKED), 1) << "key " << char(c.vk);
    // With the list cleared before each key, a size of 1 shows that no other control was pressed
    // along with the expected one.
    EXPECT_EQ(heard().commands.size(), 1u) << "key " << char(c.vk);
  }
  // A hidden label does not answer to its letter.
  ShowWindow(GetDlgItem(d, 122), SW_HIDE);
  ShowWindow(GetDlgItem(d, 108), SW_HIDE);
  heard().commands.clear();
  uitest::Key(d, 'D', plat::drv::kModAlt);
  EXPECT_EQ(CountCommand(108, BN_CLICKED), 0);

  // While an edit has the focus a bare letter is typed, not a mnemonic.
  SetFocus(GetDlgItem(d, 103));
  heard().commands.clear();
  uitest::Key(d, 'W');
  EXPECT_EQ(CountCommand(107, BN_CLICKED), 0);
  char text[16];
  GetDlgItemText(d, 103, text, sizeof text);
  // The key without Shift types a small letter. Finding it in the edit shows that the key arrived
  // there and was not merely dropped.
  EXPECT_STREQ(text, "w");
  uitest::Key(d, 'W', plat::drv::kModAlt);
  // With Alt the mnemonic works from inside the edit too.
  EXPECT_EQ(CountCommand(107, BN_CLICKED), 1);
}

TEST_F(DialogManager, TabVisitsTabStopsInOrderSkippingHiddenAndDisabled) {
  HWND d = Make(Dialog({
      Item(1, "EDIT", "abc", WS_BORDER | WS_TABSTOP, 5, 5, 50, 12),
      Item(-1, "STATIC", "label", SS_LEFT, 5, 20, 50, 8),
      Item(2, "BUTTON", "two", BS_PUSHBUTTON | WS_TABSTOP, 5, 30, 40, 14),
      Item(3, "BUTTON", "three", BS_PUSHBUTTON | WS_TABSTOP, 50, 30, 40, 14),
      Item(4, "BUTTON", "four", BS_PUSHBUTTON | WS_TABSTOP, 95, 30, 40, 14),
      Item(5, "BUTTON", "five", BS_PUSHBUTTON, 5, 50, 40, 14),
  }));
  EnableWindow(GetDlgItem(d, 3), FALSE);
  ShowWindow(GetDlgItem(d, 4), SW_HIDE);
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    uitest::Key(d, VK_TAB);
    seen.push_back(GetDlgCtrlID(GetFocus()));
  }
  // The focus starts on 1. Tab goes to 2; the next one passes 3 (disabled), 4 (hidden) and 5 (no
  // WS_TABSTOP) and wraps to 1; the third reaches 2 again.
  EXPECT_EQ(seen, (std::vector<int>{2, 1, 2}));
  // Coming back to the edit by keyboard selects its text.
  uitest::Key(d, VK_TAB, plat::drv::kModShift);
  // Starting values that the selection cannot have, so a message that writes nothing is noticed.
  // Shift+Tab goes back from 2 to the edit, whose `abc` is then selected from 0 to 3.
  DWORD from = 9, to = 9;
  SendMessage(GetFocus(), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1);
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 3u);
}

// WS_GROUP opens a group that runs up to the next control with that style, which makes 1010 to
// 1012 one group and 1020 to 1021 the other.
plat::res::DialogTemplate TwoRadioGroups() {
  return Dialog({
      Item(-1, "BUTTON", "Login", BS_GROUPBOX, 2, 2, 100, 40),
      Item(1010, "BUTTON", "&First", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 10, 60, 10),
      Item(1011, "BUTTON", "&Second", BS_AUTORADIOBUTTON, 5, 20, 60, 10),
      Item(1012, "BUTTON", "T&hird", BS_AUTORADIOBUTTON, 5, 30, 60, 10),
      Item(1020, "BUTTON", "&Other", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 50, 60, 10),
      Item(1021, "BUTTON", "Ot&her", BS_AUTORADIOBUTTON, 5, 60, 60, 10),
  });
}

TEST_F(DialogManager, RadioGroupsAreExclusive) {
  HWND d = Make(TwoRadioGroups());
  auto checked = [&]() {
    std::vector<int> on;
    for (int id : {1010, 1011, 1012, 1020, 1021})
      if (IsDlgButtonChecked(d, id)) on.push_back(id);
    return on;
  };
  CheckRadioButton(d, 1010, 1012, 1011);
  CheckRadioButton(d, 1020, 1021, 1020);
  EXPECT_EQ(checked(), (std::vector<int>{1011, 1020}));
  // A range naming ids with no control changes only the controls it has.
  CheckRadioButton(d, 1010, 1019, 1019);
  // 1019 does not exist, so the call clears 1010 to 1012 and has nothing to check. 1020 lies
  // outside the range and keeps its mark.
  EXPECT_EQ(checked(), (std::vector<int>{1020}));

  // Clicking an auto radio button clears the others of its group only.
  uitest::Click(GetDlgItem(d, 1012), d);
  EXPECT_EQ(checked(), (std::vector<int>{1012, 1020}));
  EXPECT_EQ(CountCommand(1012, BN_CLICKED), 1);

  // Arrow keys move the check within the group and wrap inside it.
  ASSERT_EQ(GetFocus(), GetDlgItem(d, 1012));
  // 1012 is the last of its group, so Down wraps to 1010 and does not go on to 1020; Up from there
  // wraps back to 1012.
  uitest::Key(d, VK_DOWN);
  EXPECT_EQ(GetFocus(), GetDlgItem(d, 1010));
  EXPECT_EQ(checked(), (std::vector<int>{1010, 1020}));
  uitest::Key(d, VK_UP);
  EXPECT_EQ(checked(), (std::vector<int>{1012, 1020}));
  // The disabled button is stepped over.
  EnableWindow(GetDlgItem(d, 1011), FALSE);
  uitest::Key(d, VK_UP);
  // Up from 1012 would land on 1011, which is disabled, so it goes on to 1010.
  EXPECT_EQ(checked(), (std::vector<int>{1010, 1020}));
}

TEST_F(DialogManager, DlgItemIntReadsNumbersAndRefusesTheRest) {
  HWND d = Make(Dialog({Item(5051, "EDIT", "", WS_BORDER | ES_AUTOHSCROLL, 5, 5, 60, 12)}));
  struct Case {
    const char* text;
    BOOL is_signed;
    BOOL ok;
    UINT value;
  };
  // Blanks around a number are accepted, but a stray letter refuses the whole text. The last three
  // cases sit at the limits: 4294967295 is the largest unsigned 32-bit value, one more is refused,
  // and 2147483648 is one above the largest signed value.
  const Case cases[] = {
      {"42", FALSE, TRUE, 42},
      {"  7 ", FALSE, TRUE, 7},
      {"-5", TRUE, TRUE, static_cast<UINT>(-5)},
      {"-5", FALSE, FALSE, 0},
      {"12a", FALSE, FALSE, 0},
      {"", FALSE, FALSE, 0},
      {"abc", TRUE, FALSE, 0},
      {"4294967295", FALSE, TRUE, 4294967295u},
      {"4294967296", FALSE, FALSE, 0},
      {"2147483648", TRUE, FALSE, 0},
  };
  for (const Case& c : cases) {
    SetDlgItemText(d, 5051, c.text);
    // Neither TRUE nor FALSE, so the call has to write the flag on success and on failure. The
    // flag is needed because a refused text also gives the value 0.
    BOOL ok = 77;
    UINT v = GetDlgItemInt(d, 5051, &ok, c.is_signed);
    EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
  }
  SetDlgItemInt(d, 5051, static_cast<UINT>(-3), TRUE);
  char buf[16];
  GetDlgItemText(d, 5051, buf, sizeof buf);
  EXPECT_STREQ(buf, "-3");
  SetDlgItemInt(d, 5051, 30, FALSE);
  GetDlgItemText(d, 5051, buf, sizeof buf);
  EXPECT_STREQ(buf, "30");
  BOOL ok = TRUE;
  EXPECT_EQ(GetDlgItemInt(d, 9999, &ok, FALSE), 0u);
  EXPECT_FALSE(ok) << "no such control";
}

TEST_F(DialogManager, InitDialogResultDecidesTheFocus) {
  auto t = Dialog({
      Item(-1, "STATIC", "x", SS_LEFT, 5, 5, 20, 8),
      Item(1, "BUTTON", "one", BS_PUSHBUTTON | WS_TABSTOP, 5, 20, 40, 14),
      Item(2, "BUTTON", "two", BS_PUSHBUTTON | WS_TABSTOP, 50, 20, 40, 14),
  });
  HWND d = Make(t);
  // The static control comes first in the template but is no tab stop, so the focus goes to button
  // 1.
  EXPECT_EQ(GetFocus(), GetDlgItem(d, 1)) << "TRUE: the first tab stop";
  DestroyWindow(d);

  SetFocus(owner);
  // Set before Make, because WM_INITDIALOG is sent while the dialog is still being created.
  heard().init_result = FALSE;
  d = Make(t);
  EXPECT_NE(GetFocus(), GetDlgItem(d, 1)) << "FALSE: the focus is left where the dialog procedure put it";
  DestroyWindow(d);

  // A dialog that hands the focus to another window (a pop-up that must
  // not take it) appears without becoming active.
  struct GiveAway {
    static BOOL CALLBACK Proc(HWND, UINT msg, WPARAM, LPARAM lparam) {
      if (msg == WM_INITDIALOG) {
        // The last argument of CreateDialogIndirectParam arrives here as the LPARAM, which below
        // is the owner. The FALSE that follows keeps the dialog manager from moving the focus
        // again.
        SetFocus(reinterpret_cast<HWND>(lparam));
        return FALSE;
      }
      return FALSE;
    }
  };
  SetFocus(owner);
  d = CreateDialogIndirectParam(nullptr, &t, owner, GiveAway::Proc, reinterpret_cast<LPARAM>(owner));
  made.push_back(d);
  uitest::Pump(d);
  EXPECT_TRUE(IsWindowVisible(d));
  EXPECT_EQ(GetFocus(), owner);
  EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(DialogManager, ModalLoopKeepsTheOwnersTimerAndDisablesTheOwner) {
  // Statics keep their values from test to test, and OwnerProc acts on exact tick counts, so both
  // are reset before the timer starts.
  s_ticks = 0;
  s_modal = nullptr;
  SetTimer(owner, 7, 1000, nullptr);
  struct Probe {
    static BOOL CALLBACK Proc(HWND dlg, UINT msg, WPARAM, LPARAM) {
      if (msg == WM_INITDIALOG) {
        s_modal = dlg;
        return TRUE;
      }
      return FALSE;
    }
  };
  // If the modal loop did not pass on the owner's timer, the dialog would never end; the watchdog
  // limits that wait.
  pb::test::Watchdog dog(60, "modal dialog loop");
  auto t = Dialog({Item(IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 5, 40, 14)});
  // Blocks until the third tick calls EndDialog, whose value 42 becomes the result.
  int r = DialogBoxIndirectParam(nullptr, &t, owner, Probe::Proc, 0);
  EXPECT_EQ(r, 42);
  // Exactly three: the loop stops at the tick that ended the dialog and handles no fourth.
  EXPECT_EQ(s_ticks, 3);
  EXPECT_FALSE(s_owner_enabled) << "the owner is disabled while the dialog runs";
  EXPECT_TRUE(IsWindowEnabled(owner)) << "enabled again after the dialog";
  EXPECT_FALSE(IsWindow(s_modal)) << "the modal dialog is destroyed";
  KillTimer(owner, 7);
}

TEST_F(DialogManager, ModalDialogEndsFromKeysAndFromInitDialog) {
  auto t = Dialog({
      Item(IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 5, 40, 14),
      Item(IDCANCEL, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 50, 5, 40, 14),
  });
  // Proc ends the dialog with the id of whatever command arrives, so the result of
  // DialogBoxIndirectParam tells which button the key stood for. The key is passed in as the
  // LPARAM and pressed from WM_INITDIALOG, since the caller is blocked as long as the dialog runs.
  struct Keys {
    static BOOL CALLBACK Proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
      if (msg == WM_INITDIALOG) {
        // The key waits in the driver until the dialog's own loop runs.
        pb::headless::KeyPress(plat::user::IdFromWindow(dlg), static_cast<unsigned>(lparam));
        return TRUE;
      }
      if (msg == WM_COMMAND) {
        EndDialog(dlg, LOWORD(wparam));
        return TRUE;
      }
      return FALSE;
    }
    // Ends the dialog before its loop has started; the 5 must still come back and the loop must
    // not wait for input.
    static BOOL CALLBACK EndAtInit(HWND dlg, UINT msg, WPARAM, LPARAM) {
      if (msg == WM_INITDIALOG) {
        EndDialog(dlg, 5);
        return TRUE;
      }
      return FALSE;
    }
  };
  pb::test::Watchdog dog(60, "modal dialog keys");
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, owner, Keys::Proc, VK_RETURN), IDOK);
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, owner, Keys::Proc, VK_ESCAPE), IDCANCEL);
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, owner, Keys::EndAtInit, 0), 5);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // A template naming a class nobody registered fails the dialog.
  auto bad = Dialog({Item(1, "NoSuchClass", "", 0, 5, 5, 10, 10)});
  // -1 means that no dialog was made, which sets it apart from the button ids. The owner must not
  // stay disabled on this path either.
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &bad, owner, Keys::Proc, 0), -1);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogManager, DialogProcedureResultsGoThroughMsgResult) {
  // A dialog procedure's return value normally says only whether it handled the message, and the
  // result for the sender is left in DWL_MSGRESULT. The WM_CTLCOLOR messages are an exception:
  // there the returned value is itself the brush.
  struct Answer {
    static BOOL CALLBACK Proc(HWND dlg, UINT msg, WPARAM, LPARAM) {
      if (msg == WM_INITDIALOG) return TRUE;
      if (msg == WM_USER + 5) {
        SetWindowLongPtr(dlg, DWL_MSGRESULT, 1234);
        return TRUE;
      }
      // The handle passes through a BOOL, so it has to fit in 32 bits for the comparison below to
      // hold.
      if (msg == WM_CTLCOLORSTATIC) return static_cast<BOOL>(reinterpret_cast<intptr_t>(GetStockObject(BLACK_BRUSH)));
      return FALSE;
    }
  };
  auto t = Dialog({Item(1, "STATIC", "x", SS_LEFT, 5, 5, 20, 8)});
  HWND d = CreateDialogIndirectParam(nullptr, &t, owner, Answer::Proc, 0);
  made.push_back(d);
  EXPECT_EQ(SendMessage(d, WM_USER + 5, 0, 0), 1234);
  EXPECT_EQ(SendMessage(d, WM_CTLCOLORSTATIC, 0, 0), reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH)));
  // The procedure does not handle this message, so the 1234 stored for the earlier one must not
  // show up as its result.
  EXPECT_EQ(SendMessage(d, WM_USER + 6, 0, 0), 0);
}

}  // namespace
