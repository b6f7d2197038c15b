// The main window's menus and system-menu commands driven by keys, as a
// user gives them, on a headless desktop: what the menus show, what the
// commands write to the settings file and when, the exit question, the
// About box and the help window with its F1 topics.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "test_support.h"

namespace fs = std::filesystem;
using pb::test::Process;

namespace {

// One entry of a menu as desktopctl listed it. Menu maps command ids to these, so looking up an id
// the menu did not list with operator[] gives the defaults: empty text, disabled and unchecked.
struct MenuItem {
  std::string text;
  bool enabled = false, checked = false;
};
using Menu = std::map<int, MenuItem>;

// Returns the "renders" directory beside the test executable and creates it if needed, so
// /x/tests/run gives /x/tests/renders. If the link cannot be read, the path is "." and the result
// "./renders", since substr with npos keeps the whole string.
std::string render_dir() {
  char buf[PATH_MAX];
  // readlink does not terminate the buffer, so the string below is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string dir = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(".");
  dir = dir.substr(0, dir.find_last_of('/')) + "/renders";
  fs::create_directories(dir);
  return dir;
}

class MenusE2E : public e2e::DesktopTest {
 protected:

  // By default no check during the test after the first: the menus are
  // the subject.
  void WriteSettings(const std::string& keys, const std::string& interval = "10 min") {
    // Replaces the whole file. The stream is a temporary, closed at the end of the statement, so
    // the text is on disk before the test starts Postbell. The keys land in the [Post Bell]
    // section and each needs its own newline.
    std::ofstream(desktop_.WinDir() + "/POSTBELL.INI") << "[Post Bell]\nSetup=1\nAlertMinutes=" << interval << "\n"
                                                       << keys;
  }
  std::string Ini() const {
    std::ifstream in(desktop_.WinDir() + "/POSTBELL.INI");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Reads the file afresh at each call and returns the first line that starts with the key and
  // "=". An empty value gives "", which is different from "(absent)" for a missing key.
  std::string Setting(const std::string& key) const {
    std::istringstream in(Ini());
    std::string line, want = key + "=";
    while (std::getline(in, line))
      if (line.rfind(want, 0) == 0) return line.substr(want.size());
    return "(absent)";
  }
  // Polls the file about ten times a second, because a command sent by keys returns before the
  // program has necessarily acted on it.
  bool WaitSetting(const std::string& key, const std::string& value, int seconds = 30) const {
    for (int i = 0; i < seconds * 10; ++i) {
      if (Setting(key) == value) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Returns only after the main window is up, so that keys sent next have a target. A function
  // with a return value cannot use ASSERT, so a missing window is recorded as a failure and the
  // test runs on.
  Process& Start(const std::vector<std::string>& env = {}) {
    Process& p = Spawn({}, env);
    EXPECT_TRUE(WaitWindow("Postbell", 60)) << p.Stderr();
    return p;
  }

  // A failed ASSERT here leaves only this helper; the calling test goes on with the failure
  // recorded.
  static void Keys(const std::string& window, const std::string& keys) {
    pb::test::CommandResult r = pb::test::RunDesktopctl({"key", window, keys});
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // Opens a menu with `keys`, reads what it shows, and closes it again.
  static Menu OpenMenu(const std::string& keys) {
    Keys("Postbell", keys);
    pb::test::CommandResult r;
    // The menu may not be open yet when the keys have been sent, so the query is repeated until it
    // succeeds, up to 100 times.
    for (int i = 0; i < 100; ++i) {
      r = pb::test::RunDesktopctl({"menu", "Postbell"});
      if (r.status == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(r.status, 0) << "no menu opened by " << keys << ": " << r.err;
    // In Windows menus the first Escape closes the drop-down and the second leaves the menu bar.
    // Without both, the next keys of the test could go to the menu.
    Keys("Postbell", "escape escape");
    Menu menu;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
      std::vector<std::string> f;
      std::istringstream fields(line);
      std::string field;
      while (std::getline(fields, field, '\t')) f.push_back(field);
      // The fields are id, text, enabled state and check state. Lines with another number of
      // fields are skipped.
      if (f.size() == 4) menu[std::stoi(f[0])] = MenuItem{f[1], f[2] == "enabled", f[3] == "checked"};
    }
    return menu;
  }

  // Returns the first window whose class or title matches, or a default ListedWindow when there is
  // none. Callers therefore test cls.empty() to learn that a window has gone.
  static e2e::ListedWindow Find(const std::string& cls_or_title) {
    for (const e2e::ListedWindow& w : e2e::ListWindows())
      if (w.cls == cls_or_title || w.title == cls_or_title) return w;
    return {};
  }
  // desktopctl does the waiting itself. The run is given five seconds more than the wait, 35 for
  // the default 30, so that the tool can report its own timeout first.
  static bool WaitWindow(const std::string& name, int seconds = 30) {
    return pb::test::RunDesktopctl({"wait", name, std::to_string(seconds)}, {}, seconds + 5).status == 0;
  }
  static std::string Text(const std::string& window, int id) {
    return pb::test::RunDesktopctl({"text", window, std::to_string(id)}).out;
  }
  // The newline is added to the wanted text because desktopctl ends its output with one.
  static bool WaitText(const std::string& window, int id, const std::string& want, int seconds = 30) {
    for (int i = 0; i < seconds * 5; ++i) {
      if (Text(window, id) == want + "\n") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  pb::test::Watchdog watchdog_{280, "menus end-to-end test"};
};

// Menu ids, short names for those of resources/resource.h.
constexpr int kConfiguration = ID_OPTIONS_CONFIGURATION, kSetup = ID_OPTIONS_SETUP,
              kAlertTime = ID_OPTIONS_ALERT_TIME, kLogin = ID_OPTIONS_LOGIN, kPopup = ID_OPTIONS_POPUP,
              kPopupDetails = ID_OPTIONS_POPUP_DETAILS, kAlwaysOnTop = ID_OPTIONS_ALWAYS_ON_TOP;
constexpr int kSaveIconPos = IDM_SAVE_ICON_POS, kAutoIconPos = IDM_AUTO_ICON_POS;
constexpr int kTopicPane = 100;

TEST_F(MenusE2E, PopupBoxIsWrittenAtOnceAlwaysOnTopOnlyWhenTheWindowGoes) {
  WriteSettings("ConfirmExits=0\n");
  Process& p = Start();
  Menu options = OpenMenu("alt+o");
  // The settings name neither key, so these checks show the program's defaults.
  EXPECT_TRUE(options[kPopup].checked && options[kPopup].enabled);
  EXPECT_TRUE(options[kAlwaysOnTop].checked && options[kAlwaysOnTop].enabled);
  // The option dialogs can be chosen; Setup carries no check mark while
  // mail activation is not installed.
  for (int id : {kConfiguration, kSetup, kAlertTime, kLogin, kPopupDetails})
    EXPECT_TRUE(options[id].enabled) << options[id].text;
  EXPECT_FALSE(options[kSetup].checked);

  // The Popup key is awaited while the program runs, which shows that the toggle is written
  // without an exit.
  Keys("Postbell", "alt+o p");
  EXPECT_TRUE(WaitSetting("Popup", "No")) << Ini();
  EXPECT_FALSE(OpenMenu("alt+o")[kPopup].checked);
  Keys("Postbell", "alt+o p");
  EXPECT_TRUE(WaitSetting("Popup", "Yes")) << Ini();

  Keys("Postbell", "alt+o a");
  ASSERT_FALSE(OpenMenu("alt+o")[kAlwaysOnTop].checked);  // the toggle has run...
  EXPECT_EQ(Setting("AlwaysOnTop"), "(absent)");           // ...and wrote nothing
  // With beep on, turning things off never warns.
  EXPECT_EQ(p.Stderr().find("You have disabled all notification!"), std::string::npos) << p.Stderr();

  Keys("Postbell", "alt+f x");
  // AlwaysOnTop is written on the way out, so its value can be read only once the process has
  // ended.
  ASSERT_EQ(pb::test::WaitExit(&p, 30), 0) << p.Stderr();
  EXPECT_EQ(Setting("AlwaysOnTop"), "0");
  EXPECT_EQ(Setting("Popup"), "Yes");
  EXPECT_EQ(p.Stderr().find("Stop Post Bell notification?"), std::string::npos) << "ConfirmExits=0 asks nothing";
}

TEST_F(MenusE2E, ExitAsksWithConfirmExitsAndCancelKeepsTheProgram) {
  WriteSettings("ConfirmExits=1\n");
  Process& p = Start();
  Keys("Postbell", "alt+f x");
  pb::test::CommandResult answer;
  // The box takes a moment to appear, and desktopctl fails until there is one to answer. On
  // success its output is the text of the box.
  for (int i = 0; i < 100; ++i) {
    answer = pb::test::RunDesktopctl({"answer", "cancel"});
    if (answer.status == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(answer.status, 0) << answer.err;
  EXPECT_EQ(answer.out, "Stop Post Bell notification?\n");
  // Still running: its menu still opens.
  EXPECT_TRUE(OpenMenu("alt+f").count(57665));
  // With WNOHANG, waitpid gives 0 while the child still runs; a child that had ended would give
  // its pid instead.
  EXPECT_EQ(waitpid(p.pid, nullptr, WNOHANG), 0);

  // The same command must ask again after a Cancel, and this time OK ends the program.
  Keys("Postbell", "alt+f x");
  for (int i = 0; i < 100; ++i) {
    if (pb::test::RunDesktopctl({"answer", "ok"}).status == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(pb::test::WaitExit(&p, 30), 0) << p.Stderr();
}

TEST_F(MenusE2E, IconPositionIsSavedOnlyFromTheIconAndReleasedAgain) {
  WriteSettings("");
  Start();
  Menu sys = OpenMenu("alt+space");
  EXPECT_FALSE(sys[kSaveIconPos].enabled) << "greyed while the window is not an icon";
  EXPECT_FALSE(sys[kSaveIconPos].checked);
  EXPECT_TRUE(sys[kAutoIconPos].checked);
  Keys("Postbell", "alt+space p");  // a greyed item: nothing happens

  Keys("Postbell", "alt+space n");  // Minimize
  // Minimizing takes effect some time after the keys, so the window's iconic state is polled
  // before its position is read.
  for (int i = 0; i < 100 && !Find("Postbell").iconic; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  e2e::ListedWindow icon = Find("Postbell");
  ASSERT_TRUE(icon.iconic);
  EXPECT_EQ(Setting("IconPosition"), "(absent)") << "the greyed Save Icon Posn wrote nothing";
  ASSERT_TRUE(OpenMenu("alt+space")[kSaveIconPos].enabled);

  Keys("Postbell", "alt+space p");
  // top, left, bottom, right of the icon's window rectangle: the desktop
  // lists the icon's cell, with room for its title, the 32-pixel icon
  // centred at its top.
  int left = icon.x + icon.width / 2 - 16;
  // For an icon cell at x 100, y 700 and 80 wide, left is 100 + 40 - 16 = 124 and the expected
  // value is "700 124 732 156".
  std::ostringstream want;
  want << icon.y << " " << left << " " << icon.y + 32 << " " << left + 32;
  EXPECT_TRUE(WaitSetting("IconPosition", want.str())) << Ini();
  sys = OpenMenu("alt+space");
  EXPECT_TRUE(sys[kSaveIconPos].checked);
  EXPECT_FALSE(sys[kAutoIconPos].checked);

  Keys("Postbell", "alt+space a");
  // Seeing the check mark moved shows that the command has run, so the file can be read below
  // without polling.
  ASSERT_TRUE(OpenMenu("alt+space")[kAutoIconPos].checked);
  EXPECT_FALSE(OpenMenu("alt+space")[kSaveIconPos].checked);
  EXPECT_EQ(Setting("IconPosition"), "(absent)") << Ini();
}

// A pop-up is titled "You Have Mail", or "Mail For " and the recipient
// when the message went to one.
int VisiblePopups() {
  // Each match adds 1, and hidden windows are left out. rfind with position 0 is a test for the
  // prefix, so any recipient counts.
  int n = 0;
  for (const e2e::ListedWindow& w : e2e::ListWindows())
    n += w.visible && (w.title == "You Have Mail" || w.title.rfind("Mail For ", 0) == 0);
  return n;
}

// Waits for exactly this number, so surplus pop-ups count as not there yet. That also makes it
// usable with 0, to wait until all are closed.
bool WaitPopups(int want, int seconds = 60) {
  for (int i = 0; i < seconds * 5; ++i) {
    if (VisiblePopups() == want) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

TEST_F(MenusE2E, SystemMenuClosesAllPopupsSendsMailHidesAndShowHideBringsItBack) {
  WriteSettings("", "5 sec");
  // Both messages exist before the program starts, so its first check can announce them. The
  // five-second interval then lets later checks happen within the test.
  for (int n = 1; n <= 2; ++n) e2e::WriteMessage(maildir_ + "/new/1798000000.M" + std::to_string(n) + ".host", n);
  Process& p = Start();
  ASSERT_TRUE(WaitPopups(2)) << VisiblePopups() << "\n" << pb::test::RunDesktopctl({"list"}).out << p.Stderr();
  // F1 in a pop-up opens the pop-up's topic.
  Keys("Mail For Me", "f1");
  ASSERT_TRUE(WaitWindow("PbHelp")) << p.Stderr();
  EXPECT_TRUE(WaitText("PbHelp", kTopicPane, "The \"You Have Mail\" pop-up")) << Text("PbHelp", kTopicPane);

  Keys("Postbell", "alt+space l");  // Close All Popups
  ASSERT_TRUE(WaitPopups(0)) << VisiblePopups();
  // A later scan announces a new message, and only that one.
  e2e::WriteMessage(maildir_ + "/new/1798000000.M3.host", 3);
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 3 Unread")) << e2e::MainTitle() << "\n" << p.Stderr();
  ASSERT_TRUE(WaitPopups(1));
  // A closed pop-up could only return at a check, so one more is awaited before counting. The
  // count must still be 1, for message 3 alone.
  ASSERT_TRUE(e2e::WaitScans(p, 1)) << p.Stderr();  // one more check
  EXPECT_EQ(VisiblePopups(), 1) << "the closed pop-ups came back";

  Keys("Postbell", "alt+space d");  // Send Mail: the mail system's compose dialog
  ASSERT_TRUE(WaitWindow("Send Note")) << p.Stderr();
  Keys("Send Note", "escape");
  for (int i = 0; i < 100 && !Find("Send Note").cls.empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(Find("Send Note").cls.empty());

  Keys("Postbell", "alt+space h");  // Hide Icon
  for (int i = 0; i < 100 && Find("Postbell").visible; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(Find("Postbell").visible);
  // While the window is hidden the command goes to it by id instead of through its menu.
  ASSERT_EQ(pb::test::RunDesktopctl({"click", "Postbell", "153"}).status, 0);  // show/hide
  for (int i = 0; i < 100 && !Find("Postbell").visible; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(Find("Postbell").visible);
}

TEST_F(MenusE2E, HelpIndexOpensTheHelpWindowAndF1InAboutOpensItsTopic) {
  WriteSettings("");
  Process& p = Start();
  // The picture is kept for viewing; its result is not tested, so a failed shot does not fail the
  // test.
  pb::test::RunDesktopctl({"shot", "Postbell", render_dir() + "/main_view.png"});

  Keys("Postbell", "alt+h i");
  ASSERT_TRUE(WaitWindow("PbHelp")) << p.Stderr();
  EXPECT_TRUE(WaitText("PbHelp", kTopicPane, "Postbell Help Contents")) << Text("PbHelp", kTopicPane);
  EXPECT_EQ(Find("PbHelp").title, "Postbell Help");
  pb::test::RunDesktopctl({"shot", "PbHelp", render_dir() + "/help_contents.png"});

  Keys("Postbell", "alt+h a");
  ASSERT_TRUE(WaitWindow("About Post Bell")) << p.Stderr();
  EXPECT_EQ(Text("About Post Bell", 117), "Post Bell\n");
  EXPECT_EQ(Text("About Post Bell", 118), "Version 1.6 (16)\n");
  // Centred over the main window.
  e2e::ListedWindow main = Find("Postbell"), about = Find("About Post Bell");
  // Halving drops odd pixels, so a width of 301 counts as 150; the tolerance of 2 absorbs such
  // rounding.
  EXPECT_NEAR(about.x + about.width / 2, main.x + main.width / 2, 2);
  EXPECT_NEAR(about.y + about.height / 2, main.y + main.height / 2, 2);
  Keys("About Post Bell", "f1");
  // The help window is already open at the contents, so waiting for the window would prove
  // nothing; only the changed heading shows that F1 led to the topic.
  EXPECT_TRUE(WaitText("PbHelp", kTopicPane, "About Post Bell")) << Text("PbHelp", kTopicPane);
  Keys("About Post Bell", "return");
  for (int i = 0; i < 100 && !Find("About Post Bell").cls.empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(Find("About Post Bell").cls.empty()) << "OK closes the About box";
}

}  // namespace
