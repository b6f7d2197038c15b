// The new-mail pop-up as a user meets it: what it shows in either layout,
// its six actions and what they leave in the message table, the letter
// guard, the Space bar, the remind box's default button, Escape, the focus
// hand-back, DismissAllPopups, and mail texts that do not fit.
#include <gtest/gtest.h>

#include <string>

#include "PopupFixture.h"
#include "resources/resource.h"

namespace {

using Popups = PopupFixture;

// Sits in the same column as real control ids in the action cases, so the loop has to test for it
// before it calls Click.
constexpr int kEscape = -1;  // not a button: the Escape key

// One row of the layout test. The fields up to type go into the settings and the stored message,
// the rest is what the window must then show. Rows of the large layout leave from_label and group
// as "", since the test reads them only when small is set.
struct ShowCase {
  const char* what;
  int small;
  std::vector<std::string> to;
  int files;
  bool receipt;
  int old_mapi;
  const char* type;
  // What the pop-up shows.
  const char* caption;
  const char* attach;  // nullptr: the attachment line is hidden
  bool receipt_line;
  const char* from_label;  // small layout only
  const char* group;       // small layout only
  bool read, del;
};

class ShowTest : public Popups, public ::testing::WithParamInterface<ShowCase> {};

// Settings and message are complete before Scan, because the scan opens the pop-up and the window
// is only read afterwards.
TEST_P(ShowTest, ShowsSenderSubjectRecipientAndTheSigns) {
  const ShowCase& c = GetParam();
  AppSettings.SmallPopup = c.small;
  AppEnv.bOldMapi = static_cast<int16_t>(c.old_mapi);
  fake::AddMessage("id-1", "Ann Smith", "Lunch?");
  // AddMessage takes just id, sender and subject; the other fields are filled in on the stored
  // message before the scan reads it.
  fake::StoreMsg& m = fake::S().msgs[0];
  m.to = c.to;
  m.files = c.files;
  m.receipt = c.receipt;
  m.type = c.type;
  Scan();
  HWND dlg = Popup(0);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(IsWindowVisible(dlg));
  EXPECT_EQ(Text(dlg, 0), c.caption);
  EXPECT_EQ(Text(dlg, IDC_POP_FROM), "Ann Smith");
  EXPECT_EQ(Text(dlg, IDC_POP_SUBJECT), "Lunch?");
  EXPECT_FALSE(Shown(dlg, IDC_POP_KEY));
  EXPECT_EQ(Shown(dlg, IDC_POP_ATTACH_TEXT), c.attach != nullptr);
  // A null attach means a hidden line and must not reach the string comparison, which would read
  // through the null pointer.
  if (c.attach) {
    EXPECT_EQ(Text(dlg, IDC_POP_ATTACH_TEXT), c.attach);
  }
  EXPECT_EQ(Shown(dlg, IDC_POP_RECEIPT_TEXT), c.receipt_line);
  // The small layout shows its signs in other texts: with 3 files and a receipt the label turns to
  // "File From:" and the group title to "Action (receipt pending):", while both separate lines
  // stay hidden. The large layout has a frame around each line, which must come and go with it.
  if (c.small) {
    EXPECT_EQ(Text(dlg, IDC_POP_FROM_LABEL), c.from_label);
    EXPECT_EQ(Text(dlg, IDC_POP_ACTION_GROUP), c.group);
  } else {
    EXPECT_EQ(Shown(dlg, IDC_POP_ATTACH_FRAME), c.attach != nullptr);
    EXPECT_EQ(Shown(dlg, IDC_POP_RECEIPT_FRAME), c.receipt_line);
  }
  // Button and label must agree, or a label would stand beside nothing. In the rows Read is
  // missing exactly where old_mapi is 1, and Delete appears just for the read receipt, although
  // this test never sets AllowDeletes.
  EXPECT_EQ(Shown(dlg, IDC_POP_READ), c.read);
  EXPECT_EQ(Shown(dlg, IDC_POP_READ_LABEL), c.read);
  EXPECT_EQ(Shown(dlg, IDC_POP_DELETE), c.del);
  EXPECT_EQ(Shown(dlg, IDC_POP_DELETE_LABEL), c.del);
  EXPECT_EQ(Text(dlg, IDC_POP_REMIND_MINUTES), "10");
}

// The caption names a recipient when there is exactly one: {"Me"} gives "Mail For Me", while none
// or two give "You Have Mail". Tests are named by index because gtest names may not contain the
// spaces and commas of the descriptions.
INSTANTIATE_TEST_SUITE_P(Layouts, ShowTest, ::testing::Values(
    ShowCase{"large plain", 0, {"Me"}, 0, false, 0, "IPM.Note",
             "Mail For Me", nullptr, false, "", "", true, false},
    ShowCase{"large two recipients, a file, receipt under old MAPI", 0, {"Me", "You"}, 1, true, 1, "IPM.Note",
             "You Have Mail", "1 File Attached", true, "", "", false, false},
    ShowCase{"large with files, a read receipt", 0, {}, 12, false, 0, "IPM.Microsoft Mail.Read Receipt",
             "You Have Mail", "12 Files Attached", false, "", "", true, true},
    ShowCase{"small plain with receipt", 1, {"Me"}, 0, true, 0, "IPM.Note",
             "Mail For Me", nullptr, false, "Msg From:", "Action (receipt pending):", true, false},
    ShowCase{"small with files under old MAPI", 1, {}, 3, true, 1, "IPM.Note",
             "You Have Mail", nullptr, false, "File From:", "Action (receipt pending):", false, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Runs each action on a fresh record and then scans again, since the flags an action leaves behind
// decide whether the next scan opens another pop-up.
TEST_F(Popups, ActionsLeaveTheRecordAsTheCheckCycleExpects) {
  struct Case {
    int button;
    const char* minutes;  // typed into the remind box first, or nullptr
    int seconds_mode;     // the alert interval in seconds, 0 for minutes mode
    bool stays_open;
    int suppressed, popup_open, remind_ticks, chimed;
    int remind_time;      // RemindTime afterwards
  };
  // In minutes mode the ticks are twice the minutes: 1 gives 2. In seconds mode they are minutes *
  // 60 / interval + 1: 10 minutes at 15 seconds give 40 + 1 = 41, and 0 minutes still give 1. Text
  // that is no number counts as 0. 99999 is capped at 16383, whose double, 32766, still fits a
  // signed 16-bit value. Actions other than Remind leave RemindTime at 10.
  const Case cases[] = {
      {IDC_POP_NO, nullptr, 0, false, 1, 0, 0, 1, 10},
      {IDC_POP_REMIND, "1", 0, false, 1, 0, 2, 0, 1},
      {IDC_POP_REMIND, "10", 15, false, 1, 0, 41, 0, 10},
      {IDC_POP_REMIND, "abc", 0, false, 1, 0, 0, 0, 0},
      {IDC_POP_REMIND, "0", 15, false, 1, 0, 1, 0, 0},
      {IDC_POP_REMIND, "99999", 0, false, 1, 0, 32766, 0, 16383},
      {IDC_POP_WAIT, nullptr, 0, true, 0, 1, 0, 1, 10},
      {kEscape, nullptr, 0, false, 0, 1, 0, 1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.button) + " " + (c.minutes ? c.minutes : ""));
    // gtest has already run SetUp once, so each case first takes that desktop down and builds its
    // own; the last one is left for gtest's TearDown. Settings have to be changed after SetUp,
    // which puts them back to their defaults.
    TearDown();
    SetUp();
    // With ChimeOnce on, even the Escape row ends with bChimed at 1, so the 0 in the Remind rows
    // shows that Remind clears it and the message can sound again.
    AppSettings.ChimeOnce = 1;
    if (c.seconds_mode) {
      AppSettings.bAlertInSeconds = 1;
      AppSettings.nAlertSeconds = static_cast<short>(c.seconds_mode);
    }
    fake::AddMessage("id-1", "Ann", "One");
    Scan();
    HWND dlg = Popup(0);
    ASSERT_NE(dlg, nullptr);
    if (c.minutes) SetDlgItemText(dlg, IDC_POP_REMIND_MINUTES, c.minutes);
    if (c.button == kEscape)
      pb::headless::KeyPress(Id(dlg), VK_ESCAPE);
    else
      Click(dlg, c.button);
    Pump();
    EXPECT_EQ(IsWindow(dlg) != FALSE, c.stays_open);
    const MsgRecord* rec = MsgRecordAt(0);
    // Escape is the odd one out: the window is gone, yet bPopupOpen stays 1 and bSuppressed 0. The
    // record still counts as open, which is why the following scan opens nothing.
    EXPECT_EQ(rec->bSuppressed, c.suppressed);
    EXPECT_EQ(rec->bPopupOpen, c.popup_open);
    EXPECT_EQ(rec->nRemindTicks, c.remind_ticks);
    EXPECT_EQ(rec->bChimed, c.chimed);
    // The record's pointer must go with the window, or later code would reach a destroyed dialog
    // through it.
    EXPECT_EQ(rec->pPopup != nullptr, c.stays_open);
    EXPECT_EQ(AppSettings.RemindTime, c.remind_time);
    // Remind also saves the minutes, after the cap. The fallback -1 tells a missing key from a
    // stored 0, which the "abc" and "0" rows expect.
    if (c.button == IDC_POP_REMIND) {
      EXPECT_EQ(PrivateProfile("POSTBELL.INI").GetProfileInt("Post Bell", "RemindTime", -1), c.remind_time);
    }
    // No new pop-up at the next scan, whatever the action.
    Scan();
    EXPECT_EQ(Popup(0) != nullptr, c.stays_open);
  }
}

TEST_F(Popups, RemindBringsThePopupBackInItsSlotAfterTheCountdown) {
  fake::AddMessage("id-1", "Ann", "One");
  fake::AddMessage("id-2", "Bob", "Two");
  Scan();
  // The position has to be taken now, as Remind destroys this window and the later one is a new
  // window.
  RECT before{};
  GetWindowRect(Popup(1), &before);
  SetDlgItemText(Popup(1), IDC_POP_REMIND_MINUTES, "1");
  Click(Popup(1), IDC_POP_REMIND);
  ASSERT_EQ(Popup(1), nullptr);
  // Counted after Remind, so the one extra beep at the end belongs to the return. The first
  // message's pop-up is still open all the while and must add none.
  int beeps = Beeps();
  // One minute is 2 ticks: the first pass counts down to 1 and opens nothing, the second reaches 0
  // and the check brings the pop-up back. The test at the top of each pass catches a return one
  // tick early.
  for (int tick = 0; tick < 2; ++tick) {
    EXPECT_EQ(Popup(1), nullptr) << "too early, tick " << tick;
    CountDown();
    CheckMail();
    Pump();
  }
  HWND again = Popup(1);
  ASSERT_NE(again, nullptr);
  RECT after{};
  GetWindowRect(again, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(Beeps(), beeps + 1) << "announced again with the alert";
}

TEST_F(Popups, DeleteRemovesTheMessageAndLowersTheCaption) {
  AppSettings.AllowDeletes = 1;
  fake::AddMessage("id-1", "Ann", "One");
  fake::AddMessage("id-2", "Bob", "Two");
  Scan();
  ASSERT_EQ(Text(hMainWnd, 0), "Postbell - 2 Unread");
  Click(Popup(0), IDC_POP_DELETE);
  EXPECT_EQ(Popup(0), nullptr);
  // deleted_ is static and shared by all tests of the fixture, so this exact comparison needs it
  // to be empty when the test starts.
  EXPECT_EQ(deleted_, std::vector<std::string>{"id-1"});
  // The caption drops at once, without a scan, while the record itself stays in the table until
  // the next one.
  EXPECT_EQ(Text(hMainWnd, 0), "Postbell - 1 Unread");
  EXPECT_EQ(MsgRecordAt(0)->bPopupOpen, 0);
  Scan();
  EXPECT_EQ(nMsgCount, 1) << "the next scan forgets the deleted message";
  // Once the first record is dropped the second message moves down to index 0, so this is Bob's
  // pop-up, still open.
  EXPECT_NE(Popup(0), nullptr);
}

TEST_F(Popups, HiddenDeleteIsNeverTheDefaultButton) {
  // Enter on a pop-up whose Delete the user cannot see must not delete.
  for (int allow : {0, 1}) {
    SCOPED_TRACE(allow);
    TearDown();
    SetUp();
    AppSettings.DefaultButton = IDC_POP_DELETE;
    AppSettings.AllowDeletes = allow;
    fake::AddMessage("id-1", "Ann", "One");
    Scan();
    HWND dlg = Popup(0);
    // DM_GETDEFID returns the button id in the low word and a flag in the high word, hence LOWORD.
    // With deletes not allowed the configured Delete gives way to No, so Enter closes the pop-up
    // and the message survives.
    EXPECT_EQ(LOWORD(SendMessage(dlg, DM_GETDEFID, 0, 0)), allow ? IDC_POP_DELETE : IDC_POP_NO);
    pb::headless::KeyPress(Id(dlg), VK_RETURN);
    Pump();
    EXPECT_EQ(deleted_.size(), allow ? 1u : 0u);
    EXPECT_EQ(Popup(0), nullptr);
  }
}

// A refused letter costs exactly one beep and an accepted one none, so the beep count tells a
// refusal from a key that was simply lost.
TEST_F(Popups, BareLetterOnlyBeepsWhileAltOrEnterLetsTheActionThrough) {
  struct Case {
    const char* keys;
    unsigned vk, mods;
    bool acts;
  };
  const Case cases[] = {
      {"n", 'N', 0, false},
      {"alt+n", 'N', plat::drv::kModAlt, true},
      {"w", 'W', 0, false},
      {"alt+w", 'W', plat::drv::kModAlt, true},
      {"r", 'R', 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TearDown();
    SetUp();
    fake::AddMessage("id-1", "Ann", "One");
    Scan();
    HWND dlg = Popup(0);
    int beeps = Beeps();
    pb::headless::KeyPress(Id(dlg), c.vk, c.mods);
    Pump();
    // Wait keeps the window open, so its effect is read from bChimed, which the scan leaves unset
    // here because ChimeOnce is off. The other letters would close the window.
    bool acted = c.vk == 'W' ? MsgRecordAt(0)->bChimed == 1 : !IsWindow(dlg);
    EXPECT_EQ(acted, c.acts);
    EXPECT_EQ(Beeps(), beeps + (c.acts ? 0 : 1));
  }
  // A click while the letter is held is refused too; with Enter held it acts.
  fake::AddMessage("id-2", "Bob", "Two");
  // The desktop of the last case is still up with its refused pop-up as record 0, so the new
  // message becomes record 1.
  Scan();
  HWND dlg = Popup(1);
  ASSERT_NE(dlg, nullptr);
  pb::headless::KeyHold(Id(dlg), 'N', true);
  Pump();
  Click(dlg, IDC_POP_NO);
  EXPECT_TRUE(IsWindow(dlg));
  // N is still down here: Enter overrides the held letter, it does not replace it.
  pb::headless::KeyHold(Id(dlg), VK_RETURN, true);
  Pump();
  Click(dlg, IDC_POP_NO);
  EXPECT_FALSE(IsWindow(dlg));
  // The releases go to the main window because the pop-up that received the presses no longer
  // exists.
  pb::headless::KeyHold(Id(hMainWnd), VK_RETURN, false);
  pb::headless::KeyHold(Id(hMainWnd), 'N', false);
  Pump();
}

// Space normally presses the focused button, so the test first makes sure that the focus is on
// one; otherwise an open window would prove nothing.
TEST_F(Popups, SpaceOnAnActionButtonBeepsAndPressesNothing) {
  fake::AddMessage("id-1", "Ann", "One");
  Scan();
  HWND dlg = Popup(0);
  ASSERT_EQ(GetFocus(), GetDlgItem(dlg, IDC_POP_NO)) << "the default button has the focus";
  int beeps = Beeps();
  pb::headless::KeyPress(Id(dlg), VK_SPACE);
  Pump();
  EXPECT_TRUE(IsWindow(dlg));
  EXPECT_EQ(Beeps(), beeps + 1);
}

TEST_F(Popups, RemindBoxMakesRemindTheDefaultWhileItHasTheFocus) {
  AppSettings.DefaultButton = IDC_POP_WAIT;
  fake::AddMessage("id-1", "Ann", "One");
  Scan();
  HWND dlg = Popup(0);
  EXPECT_EQ(LOWORD(SendMessage(dlg, DM_GETDEFID, 0, 0)), IDC_POP_WAIT);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_POP_WAIT));
  SetFocus(GetDlgItem(dlg, IDC_POP_REMIND_MINUTES));
  Pump();
  EXPECT_EQ(LOWORD(SendMessage(dlg, DM_GETDEFID, 0, 0)), IDC_POP_REMIND);
  // Leaving the box brings back the configured default, Wait, and not No, the button that now has
  // the focus.
  SetFocus(GetDlgItem(dlg, IDC_POP_NO));
  Pump();
  EXPECT_EQ(LOWORD(SendMessage(dlg, DM_GETDEFID, 0, 0)), IDC_POP_WAIT);
  // Typing minutes and Enter reminds.
  SetFocus(GetDlgItem(dlg, IDC_POP_REMIND_MINUTES));
  SetDlgItemText(dlg, IDC_POP_REMIND_MINUTES, "3");
  pb::headless::KeyPress(Id(dlg), VK_RETURN);
  Pump();
  EXPECT_FALSE(IsWindow(dlg));
  // 3 minutes in minutes mode make 6 ticks, which also proves that Enter pressed Remind and not
  // the configured Wait.
  EXPECT_EQ(MsgRecordAt(0)->nRemindTicks, 6);
}

TEST_F(Popups, FocusGoesBackWhenThePopupGoesAndNoFocusNeverTakesIt) {
  // A foreign window to hold the focus, so that taking it and handing it back can both be seen.
  HWND other = CreateWindowEx(0, "Edit", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 400, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
  for (int no_focus : {0, 1}) {
    SCOPED_TRACE(no_focus);
    AppSettings.NoFocus = no_focus;
    SetFocus(other);
    fake::AddMessage("id-" + std::to_string(no_focus), "Ann", "One");
    Scan();
    // The desktop is kept between the two rounds, so the table grows and the newest message is the
    // last record. The first round's message was answered with No and opens nothing more.
    HWND dlg = Popup(nMsgCount - 1);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(GetFocus() == other, no_focus == 1);
    EXPECT_EQ(IsTopmost(dlg), true);  // AlwaysOnTop is on by default
    Click(dlg, IDC_POP_NO);
    EXPECT_EQ(GetFocus(), other) << "handed back on destruction";
  }
  DestroyWindow(other);
}

TEST_F(Popups, WaitStopsTheChimeAndLeavesTheTopmostBandUnlessQuietOnTop) {
  for (int quiet_on_top : {0, 1}) {
    SCOPED_TRACE(quiet_on_top);
    TearDown();
    SetUp();
    AppSettings.QuietOnTop = quiet_on_top;
    fake::AddMessage("id-1", "Ann", "One");
    Scan();
    HWND dlg = Popup(0);
    ASSERT_TRUE(IsTopmost(dlg));
    int beeps = Beeps();
    Scan();
    EXPECT_EQ(Beeps(), beeps + 1) << "without ChimeOnce an open pop-up chimes every scan";
    Click(dlg, IDC_POP_WAIT);
    Click(dlg, IDC_POP_WAIT);  // a second Wait changes nothing more
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_EQ(IsTopmost(dlg), quiet_on_top == 1);
    Scan();
    Scan();
    // The one extra beep is from the scan before Wait; the two scans after it must add nothing.
    EXPECT_EQ(Beeps(), beeps + 1) << "quiet after Wait";
  }
}

TEST_F(Popups, ReadReportsWhatItCouldNotDo) {
  fake::AddMessage("id-1", "Ann", "One");
  Scan();
  HWND dlg = Popup(0);
  // This application has no read-window template.
  pb::headless::ScriptMessageBox("Could not create read window.", IDOK);
  // The answer has to be scripted before this click, since the message box is modal and opens
  // while the click is being handled.
  Click(dlg, IDC_POP_READ);
  ASSERT_EQ(pb::headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(pb::headless::MessageBoxes()[0].caption, "Postbell");
  EXPECT_TRUE(IsWindow(dlg)) << "the pop-up stays open";
  EXPECT_EQ(MsgRecordAt(0)->bPopupOpen, 1);
}

// Brings the records into three states before the call: 0 and 1 open, 2 closed with Escape but
// still marked open, 3 counting down. Dismissing must settle the first three and not touch the
// last.
TEST_F(Popups, DismissAllClosesTheOpenOnesAndLeavesACountdownRunning) {
  HWND other = CreateWindowEx(0, "Edit", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 400, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
  SetFocus(other);
  AppSettings.NoFocus = 1;
  for (int n = 1; n <= 4; ++n) fake::AddMessage("id-" + std::to_string(n), "Ann", "Msg " + std::to_string(n));
  Scan();
  SetDlgItemText(Popup(3), IDC_POP_REMIND_MINUTES, "5");
  Click(Popup(3), IDC_POP_REMIND);
  HWND escaped = Popup(2);
  SetFocus(GetDlgItem(escaped, IDC_POP_NO));  // the user clicks into it first
  pb::headless::KeyPress(Id(escaped), VK_ESCAPE);
  Pump();
  ASSERT_FALSE(IsWindow(escaped));
  EXPECT_EQ(DismissAllPopups(-1), other) << "the focus the closed pop-ups had saved";
  Pump();
  EXPECT_EQ(LivePopupCount(), 0);
  // Record 2 is included although it has no window any more: its leftover open mark must be
  // cleared as well.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(MsgRecordAt(i)->bPopupOpen, 0) << i;
    EXPECT_EQ(MsgRecordAt(i)->bSuppressed, 1) << i;
  }
  // 5 minutes make 10 ticks, none of them used up by the dismissal; the ten rounds below therefore
  // end exactly when the pop-up is due.
  EXPECT_EQ(MsgRecordAt(3)->nRemindTicks, 10) << "the countdown runs on";
  // The Escaped message is announced by nothing until its countdown or a
  // Remind; the reminded one comes back.
  for (int t = 0; t < 10; ++t) {
    CountDown();
    CheckMail();
    Pump();
  }
  EXPECT_EQ(LivePopupCount(), 1);
  EXPECT_NE(Popup(3), nullptr);
  DestroyWindow(other);
}

TEST_F(Popups, MailTextsThatDoNotFitAreCutToOneLine) {
  // 100 KB of a right-to-left name with line breaks, tabs and an escape.
  std::string huge;
  while (huge.size() < 100 * 1024) huge += "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d\r\n\t\x1b ";
  fake::AddMessage("id-1", huge, huge);
  // A single recipient is named in the caption, so this puts the long text there too.
  fake::S().msgs[0].to = {huge};
  fake::AddMessage("id-2", "Ann", "One");
  Scan();
  HWND dlg = Popup(0);
  ASSERT_NE(dlg, nullptr);
  RECT r{}, plain{};
  GetWindowRect(dlg, &r);
  GetWindowRect(Popup(1), &plain);
  // Id 0 is the caption. The lower bound catches a text that was dropped or cut far too short, the
  // upper one a text passed on whole.
  for (int id : {0, IDC_POP_FROM, IDC_POP_SUBJECT}) {
    std::string shown = Text(dlg, id);
    SCOPED_TRACE(id);
    EXPECT_LE(shown.size(), 520u);
    EXPECT_GT(shown.size(), 100u);
    EXPECT_EQ(shown.find_first_of("\r\n\t\x1b"), std::string::npos);
    // Cut at a character boundary: no broken UTF-8 sequence at the end.
    size_t last = shown.find_last_of("\xd7");
    // Each letter is \xd7 plus one more byte. If the last \xd7 is at 519 in a text of 520 bytes,
    // 521 exceeds the size and the cut has split a letter.
    EXPECT_LE(last + 2, shown.size());
  }
  EXPECT_EQ(r.right - r.left, plain.right - plain.left) << "the window keeps its size";
  EXPECT_EQ(r.bottom - r.top, plain.bottom - plain.top);
  // The key still finds the record.
  Click(dlg, IDC_POP_NO);
  EXPECT_EQ(MsgRecordAt(0)->bSuppressed, 1);
}

}  // namespace
