// The Options menu's dialogs driven by keys and clicks, as a user gives
// them, on a headless desktop: what each dialog shows from the settings,
// its warnings for bad input, the settings file afterwards (and untouched
// when it is read-only), and what the running program does differently.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "win/winuser.h"
#include "test_support.h"

namespace fs = std::filesystem;
using pb::test::Process;

namespace {

// Control ids, short names for those of resources/resource.h.
constexpr int kOk = IDOK, kCancel = IDCANCEL;
// The four default-button ids are radio buttons of one choice; a stored value that matches none of
// them leaves all four off.
constexpr int kCfgQuietOnTop = IDC_CFG_QUIET_ON_TOP, kCfgConfirmExits = IDC_CFG_CONFIRM_EXITS,
              kCfgNo = IDC_CFG_DEFAULT_NO, kCfgRemind = IDC_CFG_DEFAULT_REMIND, kCfgMail = IDC_CFG_DEFAULT_MAIL,
              kCfgWait = IDC_CFG_DEFAULT_WAIT;
constexpr int kTimeValue = IDC_TIME_VALUE, kTimeMinutes = IDC_TIME_MINUTES, kTimeSeconds = IDC_TIME_SECONDS;
constexpr int kLoginSelf = IDC_LOGIN_SELF_CHECK, kLoginPgm = IDC_LOGIN_PGM_CHECK,
              kLoginWorkday = IDC_LOGIN_WORKDAY_ONLY, kLoginFrom = IDC_LOGIN_FROM, kLoginFromPm = IDC_LOGIN_FROM_PM,
              kLoginTo = IDC_LOGIN_TO, kLoginProfile = IDC_LOGIN_PROFILE, kLoginUseProfile = IDC_LOGIN_USE_PROFILE,
              kLoginHelp = IDC_LOGIN_HELP;
// The test for PopLocn loops from kPsHiLeft to kPsLowRight, so the corner buttons' ids must stay
// consecutive and in that order.
constexpr int kPsHiLeft = IDC_PS_HI_LEFT, kPsLowRight = IDC_PS_LOW_RIGHT, kPsCount = IDC_PS_COUNT,
              kPsStaggered = IDC_PS_STAGGERED, kPsSmall = IDC_PS_SMALL_POPUP;
constexpr int kSetupHelp = IDC_SETUP_HELP;
// The help viewer's topic pane, whose text is the topic's heading.
constexpr int kTopicPane = 100;

// Each test writes the settings, starts Postbell, drives a dialog with Open, Retype and Click,
// waits with WaitGone until it has closed, and then reads the result with Setting. The helpers
// that use ASSERT return void, and a failure in one ends only that helper.
class OptionsE2E : public e2e::DesktopTest {
 protected:

  // Setup=1: the Setup dialog is not offered at start-up. Watch=0: no
  // store watcher, so that only the check clock finds new mail.
  void WriteSettings(const std::string& keys, const std::string& interval = "10 min") {
    // Replaces the file and closes it before the statement ends. Setup, Watch and AlertMinutes are
    // already set here, so the extra keys should not repeat them; a new interval goes in the
    // second argument.
    std::ofstream(Ini()) << "[Post Bell]\nSetup=1\nWatch=0\nAlertMinutes=" << interval << "\n" << keys;
  }
  std::string Ini() const { return desktop_.WinDir() + "/POSTBELL.INI"; }
  std::string MailIni() const { return desktop_.WinDir() + "/MSMAIL.INI"; }
  // A file that cannot be opened reads as "", so a search in it finds nothing.
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Compares from the start of the line and includes the "=", so a key that merely begins with the
  // same letters does not match. A key with an empty value gives "", a missing key "(absent)".
  std::string Setting(const std::string& key) const {
    std::istringstream in(Slurp(Ini()));
    std::string line, want = key + "=";
    while (std::getline(in, line))
      if (line.rfind(want, 0) == 0) return line.substr(want.size());
    return "(absent)";
  }
  // The number is part of the file name, as in 1798000000.M2.host, so each n makes a separate
  // message and a repeated n would reuse the same path.
  void AddMessage(int n) { e2e::WriteMessage(maildir_ + "/new/1798000000.M" + std::to_string(n) + ".host", n); }

  // Waits for the main window, since the menu keys that follow are sent to it. EXPECT is used
  // because ASSERT needs a void function.
  Process& Start() {
    Process& p = Spawn({}, {"LC_ALL=C.UTF-8"});
    EXPECT_TRUE(WaitWindow("Postbell", 60)) << p.Stderr();
    return p;
  }

  static void Keys(const std::string& window, const std::string& keys) {
    pb::test::CommandResult r = pb::test::RunDesktopctl({"key", window, keys});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static void Click(const std::string& window, int id) {
    pb::test::CommandResult r = pb::test::RunDesktopctl({"click", window, std::to_string(id)});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // The text of an edit reached by its label's mnemonic (which selects all
  // of it), replaced by typing.
  static void Retype(const std::string& window, const std::string& mnemonic, const std::string& text) {
    Keys(window, "alt+" + mnemonic);
    if (text.empty()) {
      // Typing an empty string would leave the selected text in place, so it is deleted by key
      // instead.
      Keys(window, "delete");
    } else {
      pb::test::CommandResult r = pb::test::RunDesktopctl({"type", window, text});
      ASSERT_EQ(r.status, 0) << r.err;
    }
  }
  static bool WaitWindow(const std::string& name, int seconds = 30) {
    return pb::test::RunDesktopctl({"wait", name, std::to_string(seconds)}, {}, seconds + 5).status == 0;
  }
  static bool Exists(const std::string& cls_or_title) {
    for (const e2e::ListedWindow& w : e2e::ListWindows())
      if (w.cls == cls_or_title || w.title == cls_or_title) return true;
    return false;
  }
  // The new-mail pop-ups: their caption names the recipient.
  static std::vector<e2e::ListedWindow> Popups() {
    // Returns copies in the order of the desktop's list. That order says nothing about age, so
    // tests that follow one pop-up compare handles.
    std::vector<e2e::ListedWindow> out;
    for (const e2e::ListedWindow& w : e2e::ListWindows())
      if (w.title.rfind("Mail For ", 0) == 0) out.push_back(w);
    return out;
  }
  // Needed after OK or Cancel: a click returns before the dialog has necessarily closed, and the
  // settings should be read only afterwards.
  static bool WaitGone(const std::string& name, int seconds = 30) {
    for (int i = 0; i < seconds * 10; ++i) {
      if (!Exists(name)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  static std::string Text(const std::string& window, int id) {
    // Removes just the newline that ends the output. A check box keeps its two lines, such as
    // "Check1" and "unchecked", which Checked relies on.
    std::string out = pb::test::RunDesktopctl({"text", window, std::to_string(id)}).out;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // The help window shows the topic its keyword leads to.
  static bool WaitTopic(const std::string& title, int seconds = 30) {
    // Polls because the help window may already be open and still show an earlier topic.
    for (int i = 0; i < seconds * 5; ++i) {
      if (Text("PbHelp", kTopicPane) == title) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  static bool Checked(const std::string& window, int id) {
    std::string t = Text(window, id);
    // The newline in the pattern tells the two states apart. The last 8 characters of "unchecked"
    // are "nchecked", which differ from a newline and "checked" in the first character. The size
    // test keeps the subtraction from wrapping on a short text.
    return t.size() >= 8 && t.compare(t.size() - 8, 8, "\nchecked") == 0;
  }
  // Presses a button of the message box that is expected next; its text,
  // or "" when none came.
  static std::string Answer(const std::string& button, int seconds = 30) {
    // desktopctl fails while no box is up, so the button is tried about ten times a second. A
    // caller that compares the returned text thereby checks both that the box came and what it
    // said.
    for (int i = 0; i < seconds * 10; ++i) {
      pb::test::CommandResult r = pb::test::RunDesktopctl({"answer", button});
      if (r.status == 0) {
        if (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
        return r.out;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
  }
  // Opens an Options dialog through the menu and waits for it.
  static void Open(const std::string& keys, const std::string& caption) {
    // The keys go to the main window, so no other dialog should still be open; the tests wait with
    // WaitGone first.
    Keys("Postbell", keys);
    ASSERT_TRUE(WaitWindow(caption)) << keys << " opened no \"" << caption << "\"";
  }

  pb::test::Watchdog watchdog_{280, "options end-to-end test"};
};

constexpr const char* kPopupSettings = "Popup Settings";
constexpr const char* kPopCountWarning = "Number of pop-ups must be 1 though 8. Set to 8.";

TEST_F(OptionsE2E, PopupQtyOutsideOneToEightIsWarnedAndSetToEight) {
  WriteSettings("PopCount=3\n");
  Process& p = Start();
  struct Row {
    const char* typed;
    bool warned;
    const char* stored;
  };
  // The table holds a pointer into this string, so the string must outlive the rows.
  const std::string long_text(300, '7');
  // The accepted rows include both ends of the range, 1 and 8. Empty, blank, non-numeric, negative
  // and too large input all end as 8, not as the previous value.
  const Row rows[] = {{"0", true, "8"},   {"9", true, "8"},     {"1", false, "1"},    {"", true, "8"},
                      {"  ", true, "8"},  {"two", true, "8"},   {"-3", true, "8"},    {"99999", true, "8"},
                      {long_text.c_str(), true, "8"}, {"8", false, "8"}};
  std::string shown = "3";
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("Qty \"") + row.typed + "\"");
    Open("alt+o d", kPopupSettings);
    // Every round opens the dialog again, so the field must show what the round before stored: 3
    // at first, then 8, 8, 1 and so on.
    EXPECT_EQ(Text(kPopupSettings, kPsCount), shown);
    Retype(kPopupSettings, "q", row.typed);
    Click(kPopupSettings, kOk);
    // The warning has to be answered before the dialog can close, so this comes ahead of WaitGone.
    if (row.warned) {
      EXPECT_EQ(Answer("ok"), kPopCountWarning) << p.Stderr();
    }
    ASSERT_TRUE(WaitGone(kPopupSettings)) << "the dialog closes after the warning too";
    EXPECT_EQ(Setting("PopCount"), row.stored);
    shown = row.stored;
  }
  // The accepted rows showed no box: none is left over either.
  EXPECT_EQ(pb::test::RunDesktopctl({"answer", "ok"}).status, 1);
}

TEST_F(OptionsE2E, ANewCornerAndSmallLayoutPlaceTheNextPopupOnlyAndStoredLocnOutsideRangeIsKept) {
  WriteSettings("PopLocn=7\nPopCount=4\nPopStagger=0\nSmallPopup=0\nNoFocus=1\n", "2 sec");
  Process& p = Start();
  Open("alt+o d", kPopupSettings);
  // The stored 7 matches none of the corners, so no radio button may be on.
  for (int id = kPsHiLeft; id <= kPsLowRight; ++id) EXPECT_FALSE(Checked(kPopupSettings, id)) << id;
  Click(kPopupSettings, kOk);
  ASSERT_TRUE(WaitGone(kPopupSettings));
  EXPECT_EQ(Setting("PopLocn"), "7") << "no corner selected keeps the stored value";
  // The settings did not contain this key; OK writes it along with the others.
  EXPECT_EQ(Setting("PopListBox"), "0");

  // A first pop-up where PopLocn 7 puts it; then the other corner, the
  // small layout and staggering for the next one.
  AddMessage(1);
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 1 Unread")) << p.Stderr();
  ASSERT_EQ(Popups().size(), 1u) << pb::test::RunDesktopctl({"list"}).out;
  // A copy, because the vector returned by Popups ends with this statement. It keeps the place and
  // size for comparison after the second pop-up appears.
  const e2e::ListedWindow first = Popups()[0];

  Open("alt+o d", kPopupSettings);
  Click(kPopupSettings, kPsLowRight);
  Click(kPopupSettings, kPsStaggered);
  Click(kPopupSettings, kPsSmall);
  Click(kPopupSettings, kOk);
  ASSERT_TRUE(WaitGone(kPopupSettings));
  // The lower right corner is stored as 3, which replaces the out-of-range 7 now that a corner is
  // chosen.
  EXPECT_EQ(Setting("PopLocn"), "3");
  EXPECT_EQ(Setting("PopStagger"), "1");
  EXPECT_EQ(Setting("SmallPopup"), "1");

  AddMessage(2);
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 2 Unread")) << p.Stderr();
  std::vector<e2e::ListedWindow> pops = Popups();
  ASSERT_EQ(pops.size(), 2u);
  // The handle tells the old pop-up from the new one, whichever the desktop lists first.
  const e2e::ListedWindow& second = pops[0].handle == first.handle ? pops[1] : pops[0];
  const e2e::ListedWindow& kept = pops[0].handle == first.handle ? pops[0] : pops[1];
  EXPECT_EQ(kept.x, first.x) << "an open pop-up is not moved";
  EXPECT_EQ(kept.height, first.height) << "nor rebuilt";
  EXPECT_LT(second.height, first.height) << "the small layout";
  // The new pop-up must start beyond the old one's right edge: with the first at x 10 and 300
  // wide, anything up to 310 fails. Staggering alone is thus not enough to pass unless it moves
  // the window clear of the first.
  EXPECT_GT(second.x, first.x + first.width) << "the right side of the screen";
  EXPECT_GT(second.y, first.y + first.height) << "the bottom of the screen";
}

constexpr const char* kTimeInterval = "Time Interval";

TEST_F(OptionsE2E, SecondsSixtyWarnsAndKeepsTheDialogBadNumbersAreRefusedAndANewIntervalRestartsTheClock) {
  WriteSettings("");
  AddMessage(1);
  Process& p = Start();
  // Waiting here keeps the second message out of the first check, which would otherwise count both
  // and leave nothing for the new clock to find.
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 1 Unread")) << p.Stderr();  // the first check is done
  AddMessage(2);  // the next check of a 10-minute clock is far away

  Open("alt+o t", kTimeInterval);
  EXPECT_EQ(Text(kTimeInterval, kTimeValue), "10");
  EXPECT_TRUE(Checked(kTimeInterval, kTimeMinutes));
  Click(kTimeInterval, kTimeSeconds);
  Retype(kTimeInterval, "a", "60");
  Click(kTimeInterval, kOk);
  // 60 has its own message, which points to Minutes; other bad values get the general one below.
  EXPECT_EQ(Answer("ok"), "Please use Minutes for > 59 seconds");
  ASSERT_TRUE(WaitWindow(kTimeInterval)) << "the dialog stays open";

  const std::string long_text(300, '5');
  // The dialog stays open through the whole loop, still on Seconds, and each value replaces the
  // one just refused.
  for (const char* bad : {"0", "", "  ", "abc", "-5", long_text.c_str()}) {
    SCOPED_TRACE(std::string("seconds \"") + bad + "\"");
    Retype(kTimeInterval, "a", bad);
    Click(kTimeInterval, kOk);
    EXPECT_EQ(Answer("ok"), "Please enter a whole number: 1 to 59 seconds, or 1 to 16383 minutes.");
    ASSERT_TRUE(WaitWindow(kTimeInterval));
  }
  // Minutes allow far more than 59, but 99999 is above their limit of 16383 and gets the same
  // refusal.
  Click(kTimeInterval, kTimeMinutes);
  Retype(kTimeInterval, "a", "99999");
  Click(kTimeInterval, kOk);
  EXPECT_EQ(Answer("ok"), "Please enter a whole number: 1 to 59 seconds, or 1 to 16383 minutes.");
  Click(kTimeInterval, kCancel);
  ASSERT_TRUE(WaitGone(kTimeInterval));
  EXPECT_EQ(Setting("AlertMinutes"), "10 min") << "nothing refused reached the file";

  // Minutes 5 with Seconds then chosen is 5 seconds; the clock runs at the
  // new period at once and finds the waiting message.
  Open("alt+o t", kTimeInterval);
  // Only the number is typed while Minutes is still chosen; the unit is taken from the radio
  // button that is on at OK, so the result is "5 sec".
  Retype(kTimeInterval, "a", "5");
  Click(kTimeInterval, kTimeSeconds);
  Click(kTimeInterval, kOk);
  ASSERT_TRUE(WaitGone(kTimeInterval));
  EXPECT_EQ(Setting("AlertMinutes"), "5 sec");
  // The old ten-minute clock would not normally check within these 30 seconds, so finding message
  // 2 shows that the new period is in force without a restart.
  EXPECT_TRUE(e2e::WaitTitle("Postbell - 2 Unread", 30)) << p.Stderr();

  Open("alt+o t", kTimeInterval);
  EXPECT_EQ(Text(kTimeInterval, kTimeValue), "5");
  EXPECT_TRUE(Checked(kTimeInterval, kTimeSeconds));
  // Changing the unit leaves the number alone, so 5 seconds become 5 minutes, not a converted
  // value.
  Click(kTimeInterval, kTimeMinutes);
  Click(kTimeInterval, kOk);
  ASSERT_TRUE(WaitGone(kTimeInterval));
  EXPECT_EQ(Setting("AlertMinutes"), "5 min");
}

constexpr const char* kConfiguration = "Configuration";

TEST_F(OptionsE2E, DefaultButtonZeroShowsDoNotRemindAndIsWrittenAs104AndConfirmExitsActsAtOnce) {
  WriteSettings("DefaultButton=0\nConfirmExits=0\nQuietOnTop=1\n");
  Process& p = Start();
  Open("alt+o c", kConfiguration);
  EXPECT_TRUE(Checked(kConfiguration, kCfgNo));
  EXPECT_TRUE(Checked(kConfiguration, kCfgQuietOnTop));
  EXPECT_FALSE(Checked(kConfiguration, kCfgConfirmExits));
  EXPECT_EQ(Text(kConfiguration, IDC_CFG_USE_TRAY), "Check1\nunchecked");
  Click(kConfiguration, kCfgConfirmExits);
  Click(kConfiguration, kOk);
  ASSERT_TRUE(WaitGone(kConfiguration));
  // The choice shown for 0 is stored under its own value, so OK changes the key although the radio
  // button was not touched.
  EXPECT_EQ(Setting("DefaultButton"), "104");
  EXPECT_EQ(Setting("ConfirmExits"), "1");
  // The key was absent; OK writes the box's unchecked state as 0.
  EXPECT_EQ(Setting("UseTray"), "0");
  EXPECT_EQ(Setting("QuietOnTop"), "1");

  // Exit now asks first.
  Keys("Postbell", "alt+f x");
  // The program started with ConfirmExits=0, so a question here means that the dialog's choice
  // took effect at once. Cancel must leave the main window up.
  EXPECT_EQ(Answer("cancel"), "Stop Post Bell notification?") << p.Stderr();
  ASSERT_TRUE(WaitWindow("Postbell"));
}

TEST_F(OptionsE2E, DefaultButton108SelectsNoRadioAndIsKept) {
  WriteSettings("DefaultButton=108\n");
  Start();
  Open("alt+o c", kConfiguration);
  // 108 belongs to none of the four buttons. With no button on, OK has no choice to store and must
  // write the old value back unchanged.
  for (int id : {kCfgNo, kCfgRemind, kCfgMail, kCfgWait}) EXPECT_FALSE(Checked(kConfiguration, id)) << id;
  Click(kConfiguration, kOk);
  ASSERT_TRUE(WaitGone(kConfiguration));
  EXPECT_EQ(Setting("DefaultButton"), "108");
}

constexpr const char* kLogin = "Network Access";

// The profile edit has no label of its own: "Login Using Profile:" is
// turned on by its mnemonic and the edit before it is reached with
// Shift+Tab.
void UseProfileAndType(const std::string& text) {
  // The order matters: Alt+U turns the profile on and moves the focus, and Shift+Tab then steps
  // back to the name, where the typed text goes.
  ASSERT_EQ(pb::test::RunDesktopctl({"key", kLogin, "alt+u shift+tab"}).status, 0);
  ASSERT_EQ(pb::test::RunDesktopctl({"type", kLogin, text}).status, 0);
}

TEST_F(OptionsE2E, WorkDayTimesTakeTheirFormsAndPmBoxesAndBadTimesAreRefused) {
  WriteSettings("WorkdayOnly=1\nWeekdays=1\nWeekends=1\nDayStarts=0:00\nDayEnds=5:00p\n");
  Process& p = Start();
  Open("alt+o l", kLogin);
  EXPECT_EQ(Text(kLogin, kLoginTo), "17:00") << "the afternoon in 24-hour form";
  // 17:00 already says afternoon, so the PM box is off when the dialog opens. The click on it in
  // the rows below relies on that, as a click toggles the box.
  EXPECT_FALSE(Checked(kLogin, kLoginFromPm));
  EXPECT_TRUE(Checked(kLogin, kLoginSelf)) << "no mail activation: Postbell checks";
  Click(kLogin, kCancel);
  ASSERT_TRUE(WaitGone(kLogin));

  struct Row {
    const char* typed;
    bool pm;
    const char* stored;
  };
  // PM adds 12 to an hour below 12, so 5:30 becomes 17:30, while 17:30 and 12:15 stay. A lone hour
  // gets ":00", and a "pm" typed with the time works without the box: 7:05 pm is 19:05.
  const Row rows[] = {{"5:30", true, "17:30"}, {"17:30", true, "17:30"}, {"12:15", true, "12:15"},
                      {"9", false, "9:00"},    {" 7:05 pm ", false, "19:05"}, {"0:00", false, "0:00"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("From \"") + row.typed + "\"" + (row.pm ? " PM" : ""));
    Open("alt+o l", kLogin);
    Retype(kLogin, "f", row.typed);
    if (row.pm) Click(kLogin, kLoginFromPm);
    Click(kLogin, kOk);
    ASSERT_TRUE(WaitGone(kLogin)) << p.Stderr();
    EXPECT_EQ(Setting("DayStarts"), row.stored);
    // The file began with "5:00p"; OK rewrites it in 24-hour form even though only the other time
    // was edited.
    EXPECT_EQ(Setting("DayEnds"), "17:00");
  }

  Open("alt+o l", kLogin);
  const std::string long_text(300, '1');
  // One dialog serves the whole loop. Each refusal leaves it open, and the next value replaces the
  // bad text.
  for (const char* bad : {"25:70", "", "  ", "noon", "-1", "99999", "8:5x", long_text.c_str()}) {
    SCOPED_TRACE(std::string("To \"") + bad + "\"");
    Retype(kLogin, "t", bad);
    Click(kLogin, kOk);
    EXPECT_EQ(Answer("ok"),
              "Please enter a time of day such as 8:30, 17:00 or 5:00p (hours 0 to 23, minutes 0 to 59).");
    ASSERT_TRUE(WaitWindow(kLogin)) << "the dialog stays open";
  }
  Click(kLogin, kCancel);
  ASSERT_TRUE(WaitGone(kLogin));
  EXPECT_EQ(Setting("DayEnds"), "17:00");

  // With "Log In Only" off the times are not read: whatever they say,
  // WorkdayOnly 0 is written and the other keys keep their values.
  Open("alt+o l", kLogin);
  Retype(kLogin, "t", "noon");
  // WorkdayOnly starts as 1, so this click turns the box off. The "noon" typed just before would
  // be refused if the times were still read.
  Click(kLogin, kLoginWorkday);
  Click(kLogin, kOk);
  ASSERT_TRUE(WaitGone(kLogin));
  EXPECT_EQ(Setting("WorkdayOnly"), "0");
  EXPECT_EQ(Setting("DayEnds"), "17:00");
  EXPECT_EQ(Setting("Weekends"), "1");
}

TEST_F(OptionsE2E, LoginUsingProfileWritesTheNameAndOffRemovesTheKey) {
  WriteSettings("");
  Start();
  Open("alt+o l", kLogin);
  EXPECT_FALSE(Checked(kLogin, kLoginUseProfile)) << "no profile in use";
  // 300 characters exceed the limit of 127; the name is refused as a whole and not cut, so the key
  // stays absent.
  UseProfileAndType(std::string(300, 'x'));
  Click(kLogin, kOk);
  EXPECT_EQ(Answer("ok"), "A profile name can have at most 127 characters.");
  ASSERT_TRUE(WaitWindow(kLogin));
  EXPECT_EQ(Setting("Profile"), "(absent)");
  // The refusal put the focus back on the name, all of it selected.
  ASSERT_EQ(pb::test::RunDesktopctl({"type", kLogin, "  Work Mail "}).status, 0);
  // The name was typed with blanks around it, and the stored value shows that they are trimmed.
  Click(kLogin, kOk);
  ASSERT_TRUE(WaitGone(kLogin));
  EXPECT_EQ(Setting("Profile"), "Work Mail");

  // The running program keeps its start-up profile (none): the box starts
  // off; OK with it off removes the key.
  Open("alt+o l", kLogin);
  // The file now names "Work Mail", yet the box is off, because it follows the profile the program
  // started with and not the file.
  EXPECT_FALSE(Checked(kLogin, kLoginUseProfile));
  Click(kLogin, kOk);
  ASSERT_TRUE(WaitGone(kLogin));
  EXPECT_EQ(Setting("Profile"), "(absent)");

  // On with an empty name writes an empty value.
  Open("alt+o l", kLogin);
  Click(kLogin, kLoginUseProfile);
  Click(kLogin, kOk);
  ASSERT_TRUE(WaitGone(kLogin));
  // "" here means that the key exists without a value, while "(absent)" above means that the key
  // was removed.
  EXPECT_EQ(Setting("Profile"), "");

  Open("alt+o l", kLogin);
  Click(kLogin, kLoginHelp);
  ASSERT_TRUE(WaitWindow("PbHelp"));
  // Help opens while the dialog stays up, so the dialog still has to be cancelled afterwards.
  EXPECT_TRUE(WaitTopic("Login")) << Text("PbHelp", kTopicPane);
  Click(kLogin, kCancel);
}

TEST_F(OptionsE2E, SetupReReadsAlwaysLoggedWithDefaultZeroAndUninstallRemovesTheEntry) {
  WriteSettings("");  // no AlwaysLogged key
  Process& p = Start();
  // Setup is reached by position, one Down after Alt+O opens the menu, so a change in the order of
  // the Options menu would break these keys.
  Keys("Postbell", "alt+o down return");
  ASSERT_TRUE(WaitWindow("Postbell Setup")) << p.Stderr();
  Click("Postbell Setup", kSetupHelp);
  ASSERT_TRUE(WaitWindow("PbHelp"));
  EXPECT_TRUE(WaitTopic("Setup")) << Text("PbHelp", kTopicPane);
  Click("Postbell Setup", kOk);
  EXPECT_EQ(Answer("ok"),
            "You must re-start Mail for the modification to take effect..\n\nTo remove the modification, select "
            "the Options/Setup menu.");
  ASSERT_TRUE(WaitGone("Postbell Setup"));
  EXPECT_NE(Slurp(MailIni()).find("Postbell="), std::string::npos) << Slurp(MailIni());

  // The mail program now checks: the Network Access dialog shows it.
  Open("alt+o l", kLogin);
  // The radio buttons follow the installed state: before Setup the same dialog shows the self
  // check, and now the mail program's.
  EXPECT_TRUE(Checked(kLogin, kLoginPgm));
  EXPECT_FALSE(Checked(kLogin, kLoginSelf));
  Click(kLogin, kCancel);
  ASSERT_TRUE(WaitGone(kLogin));

  // Setup again is now the uninstall question.
  Keys("Postbell", "alt+o down return");
  // The same menu command opens a different dialog once the entry is installed, so the caption
  // itself tells which state the program believes it is in.
  ASSERT_TRUE(WaitWindow("UnInstall")) << p.Stderr();
  Click("UnInstall", kOk);
  EXPECT_EQ(Answer("ok"), "You must re-start Mail for the modification to take affect.");
  ASSERT_TRUE(WaitGone("UnInstall"));
  EXPECT_EQ(Slurp(MailIni()).find("Postbell="), std::string::npos) << Slurp(MailIni());
}

TEST_F(OptionsE2E, AReadOnlySettingsFileIsSaidSoAndKeptAsItWas) {
  WriteSettings("PopCount=3\n");
  Process& p = Start();
  // Taken after the start, so that anything the program wrote while starting is part of the
  // comparison.
  const std::string old = Slurp(Ini());
  ASSERT_EQ(chmod(Ini().c_str(), 0444), 0);
  Open("alt+o d", kPopupSettings);
  Retype(kPopupSettings, "q", "5");
  Click(kPopupSettings, kOk);
  EXPECT_EQ(Answer("ok"),
            "Postbell could not write its settings file; it may be read-only.\n\nThe file keeps its old settings. "
            "The new ones hold until Postbell ends.")
      << p.Stderr();
  ASSERT_TRUE(WaitGone(kPopupSettings));
  EXPECT_EQ(Slurp(Ini()), old);
  // In memory the choice holds for this run.
  Open("alt+o d", kPopupSettings);
  // The file still says 3. The dialog shows 5 because it reads the settings held in memory, which
  // took the new value although the write failed.
  EXPECT_EQ(Text(kPopupSettings, kPsCount), "5");
  Click(kPopupSettings, kCancel);

  // MSMAIL.INI read-only: Setup says so and activation stays off.
  std::ofstream(MailIni()) << "[Custom Commands]\n";
  // The file exists with an empty section before it is made read-only, so Setup meets a file it
  // cannot change and not a missing one.
  const std::string mail_old = Slurp(MailIni());
  ASSERT_EQ(chmod(MailIni().c_str(), 0444), 0);
  Keys("Postbell", "alt+o down return");
  ASSERT_TRUE(WaitWindow("Postbell Setup")) << p.Stderr();
  Click("Postbell Setup", kOk);
  EXPECT_EQ(Answer("ok"),
            "Postbell could not change the Mail initialization file MSMAIL.INI; it may be read-only.\n\nMail "
            "activation was not changed.");
  ASSERT_TRUE(WaitGone("Postbell Setup"));
  EXPECT_EQ(Slurp(MailIni()), mail_old);
  Keys("Postbell", "alt+o down return");
  // Had the failed write been taken for a success, this command would open the UnInstall dialog
  // instead.
  ASSERT_TRUE(WaitWindow("Postbell Setup")) << "still the Setup question, not the uninstall one";
  Click("Postbell Setup", kCancel);
}

}  // namespace
