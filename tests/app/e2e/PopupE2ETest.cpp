// The "You Have Mail" pop-ups of real postbell processes on a headless
// desktop over a real Maildir, worked with desktopctl as a user would:
// where they stand and what they show, their actions, the chime counted
// from the desktop's beep record, and the open-pop-up limit.
#include <gtest/gtest.h>

#include <cairo.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "test_support.h"

namespace fs = std::filesystem;
using e2e::ListedWindow;
using pb::test::Process;

namespace {

// Slot s of a staggered top-left pop-up on the headless desktop, whose
// caption is 20 and whose caption buttons are 18 pixels: (17 + 19s, 19 + 21s).
std::pair<int, int> slot_origin(int s) { return {17 + 19 * s, 19 + 21 * s}; }

// The tests share one pattern: write settings, drop message files into the Maildir, start
// postbell, then watch it from outside through desktopctl, the files on disk and its stderr. The
// program runs on its own clock, so an expected change is polled for, and an expected absence is
// checked after a later scan or a later message.
class PopupE2E : public e2e::DesktopTest {
 protected:

  // The keys follow the common lines in the same section, so each key must bring its own newline.
  // Opening the stream truncates the file: a second call replaces the settings rather than adding
  // to them.
  void WriteSettings(const std::string& keys) {
    std::ofstream(desktop_.WinDir() + "/POSTBELL.INI") << "[Post Bell]\nSetup=1\nAlertMinutes=5 sec\n" << keys;
  }
  // The name depends on n alone, so a test can later ask whether that very file still exists.
  // Reusing a number overwrites the earlier message.
  std::string MessageFile(int n) { return maildir_ + "/new/1798000000.M" + std::to_string(n) + ".host"; }
  void AddMessage(int n) { e2e::WriteMessage(MessageFile(n), n); }
  // Message n with one attached file, or asking for a return receipt.
  void AddMessageWithFile(int n) {
    // n is also the last digit of the seconds in the Date header, so it must stay within 0 to 9: 2
    // gives 10:00:02, while 10 would give the malformed 10:00:010.
    std::ofstream(MessageFile(n)) << "From: Sender " << n << " <s" << n << "@example.org>\nTo: Me <me@example.org>\n"
                                  << "Subject: Message " << n << "\nDate: Tue, 22 Dec 2026 10:00:0" << n
                                  << " +0000\nMIME-Version: 1.0\n"
                                  << "Content-Type: multipart/mixed; boundary=\"b\"\n\n"
                                  << "--b\nContent-Type: text/plain\n\nSee the file.\n"
                                  << "--b\nContent-Type: application/pdf\nContent-Disposition: attachment; "
                                  << "filename=\"report.pdf\"\nContent-Transfer-Encoding: base64\n\naGVsbG8=\n--b--\n";
  }
  void AddMessageWithReceipt(int n) {
    std::ofstream(MessageFile(n)) << "From: Sender " << n << " <s" << n << "@example.org>\nTo: Me <me@example.org>\n"
                                  << "Subject: Message " << n << "\nDate: Tue, 22 Dec 2026 10:00:0" << n
                                  << " +0000\nDisposition-Notification-To: s" << n << "@example.org\n\nBody\n";
  }

  Process& Start(const std::vector<std::string>& env = {}) {
    return Spawn({}, env);
  }

  // The pop-ups on the desktop, with the sender each shows.
  struct Popup {
    ListedWindow w;
    std::string from;
  };
  // Takes a fresh listing on each call. #32770 is the class of standard dialogs in general, so the
  // title has to tell the pop-ups from other dialogs. The sender is read by a further command per
  // window, so the result is not one instant's picture.
  static std::vector<Popup> Popups() {
    std::vector<Popup> out;
    for (const ListedWindow& w : e2e::ListWindows()) {
      if (w.cls != "#32770" || !w.visible) continue;
      if (w.title != "You Have Mail" && w.title.rfind("Mail For ", 0) != 0) continue;
      out.push_back({w, Text(w.handle, 101)});
    }
    return out;
  }
  // The exit status is not looked at, so a failed read cannot be told from the control's text
  // here. Line ends are stripped from the end only; those inside the text stay.
  static std::string Text(const std::string& window, int id) {
    pb::test::CommandResult r = pb::test::RunDesktopctl({"text", window, std::to_string(id)});
    std::string t = r.out;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
  }
  // True means that desktopctl succeeded, not that the program has finished acting on the click,
  // so callers wait for the effect afterwards.
  static bool Click(const std::string& window, int id) {
    return pb::test::RunDesktopctl({"click", window, std::to_string(id)}).status == 0;
  }
  // Polls until pred holds; generous, for a busy machine.
  static bool WaitUntil(const std::function<bool()>& pred, int seconds = 60) {
    // Five tries a second: the default 60 seconds makes 300 tries. The time pred itself takes
    // comes on top, so the real limit is longer when pred runs desktopctl.
    for (int i = 0; i < seconds * 5; ++i) {
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  // Waits for exactly n. With n of 0 it holds at once if nothing has opened yet, so it proves a
  // closing only after a pop-up has been seen.
  static bool WaitPopups(size_t n, int seconds = 60) {
    return WaitUntil([&] { return Popups().size() == n; }, seconds);
  }
  // Returns a copy taken at the time of the call. Its position stays usable after the window has
  // closed, which the reminder test relies on.
  static std::optional<Popup> PopupFrom(const std::string& sender) {
    for (const Popup& p : Popups())
      if (p.from == sender) return p;
    return std::nullopt;
  }
  // Counts over the whole stderr since the process started, so a test that wants the beeps of one
  // stretch must subtract an earlier count.
  static int Beeps(const Process& p) {
    std::string err = p.Stderr();
    int n = 0;
    for (size_t at = err.find("[desktop] beep\n"); at != std::string::npos; at = err.find("[desktop] beep\n", at + 1))
      ++n;
    return n;
  }
  // Pixels darker than mid-grey in what the window shows: more lines of
  // text draw more of them.
  int DarkPixels(const std::string& window) {
    // One file is reused, so each call overwrites the last picture. A failed shot or an unreadable
    // picture gives -1, which is why the caller checks its base count before comparing against it.
    std::string png = desktop_.Root() + "/shot.png";
    if (pb::test::RunDesktopctl({"shot", window, png}).status != 0) return -1;
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    int n = -1;
    // cairo returns an error surface rather than null when it cannot load the file, so the status
    // must be asked before the pixels are touched, and the surface is destroyed on both paths.
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
      n = 0;
      int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
      int stride = cairo_image_surface_get_stride(s);
      const unsigned char* d = cairo_image_surface_get_data(s);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Rows are stepped by the stride, which may be wider than four bytes times the width.
          // The top byte of the pixel is not colour and is left out of the sum.
          uint32_t px = *reinterpret_cast<const uint32_t*>(d + y * stride + x * 4);
          int lum = ((px >> 16) & 0xff) + ((px >> 8) & 0xff) + (px & 0xff);
          // The three channels together must stay below 300: 90, 100 and 100 make 290 and count,
          // while 100 three times makes 300 and does not.
          if (lum < 3 * 100) ++n;
        }
    }
    cairo_surface_destroy(s);
    return n;
  }

  pb::test::Watchdog watchdog_{280, "pop-up end-to-end test"};
};

TEST_F(PopupE2E, ThreeNewMessagesGiveThreeStaggeredPopupsWithTheirSigns) {
  WriteSettings("");
  AddMessage(1);
  AddMessageWithFile(2);
  AddMessageWithReceipt(3);
  Process& p = Start();
  ASSERT_TRUE(WaitPopups(3)) << p.Stderr();
  EXPECT_EQ(e2e::MainTitle(), "Postbell - 3 Unread");
  // The slots used start at 1, giving (36,40), (55,61) and (74,82). Sets are compared because
  // which message gets which slot is not fixed.
  std::set<std::pair<int, int>> at, expected = {slot_origin(1), slot_origin(2), slot_origin(3)};
  for (const Popup& pop : Popups()) {
    at.insert({pop.w.x, pop.w.y});
    EXPECT_EQ(pop.w.title, "Mail For Me") << "the single recipient";
    EXPECT_TRUE(pop.w.topmost);
    std::string n = pop.from.substr(pop.from.size() - 1);
    EXPECT_EQ(pop.from, "Sender " + n);
    EXPECT_EQ(Text(pop.w.handle, 102), "Message " + n);
  }
  EXPECT_EQ(at, expected);
  auto plain = PopupFrom("Sender 1"), file = PopupFrom("Sender 2"), receipt = PopupFrom("Sender 3");
  ASSERT_TRUE(plain && file && receipt);
  EXPECT_EQ(Text(file->w.handle, 109), "1 File Attached");
  // A hidden control still answers with its text, so reading it cannot show whether the line is
  // visible. That is why the pixels are counted below.
  EXPECT_EQ(Text(plain->w.handle, 109), "File(s) attached") << "the template's text, hidden";
  // The attachment line and the receipt line each draw a line of text the
  // plain pop-up does not show.
  int base = DarkPixels(plain->w.handle);
  ASSERT_GT(base, 0);
  // The margin of 100 pixels keeps small differences, such as the shape of another digit, from
  // passing for an extra line of text.
  EXPECT_GT(DarkPixels(file->w.handle), base + 100);
  EXPECT_GT(DarkPixels(receipt->w.handle), base + 100);
  EXPECT_GE(Beeps(p), 1);
}

TEST_F(PopupE2E, NoRemindWaitAndEscapeAsTheUserChooses) {
  WriteSettings("RemindTime=1\n");
  for (int n = 1; n <= 3; ++n) AddMessage(n);
  Process& p = Start();
  ASSERT_TRUE(WaitPopups(3)) << p.Stderr();
  auto one = PopupFrom("Sender 1"), two = PopupFrom("Sender 2"), three = PopupFrom("Sender 3");
  ASSERT_TRUE(one && two && three);
  ASSERT_TRUE(Click(one->w.handle, 104));    // No
  ASSERT_TRUE(Click(two->w.handle, 105));    // Remind, in the 1 minute shown
  ASSERT_TRUE(Click(three->w.handle, 107));  // Wait
  // No and Remind both take their pop-up away and Wait leaves its own open, so one of the three
  // remains.
  ASSERT_TRUE(WaitPopups(1));
  ASSERT_TRUE(WaitUntil([] {
    auto w = PopupFrom("Sender 3");
    return w && !w->w.topmost;
  })) << "Wait leaves the topmost band";
  // Nothing chimes any more: the next beep is the new message's.
  int beeps = Beeps(p);
  // The beep count was taken before these two scans, so a stray chime from an older message would
  // push the later count past one more.
  ASSERT_TRUE(e2e::WaitScans(p, 2)) << p.Stderr();
  AddMessage(4);
  ASSERT_TRUE(WaitUntil([] { return PopupFrom("Sender 4").has_value(); }));
  EXPECT_EQ(Beeps(p), beeps + 1);
  EXPECT_FALSE(PopupFrom("Sender 1")) << "No is for good";
  // Escape closes the fourth; it comes back no more.
  auto four = PopupFrom("Sender 4");
  ASSERT_EQ(pb::test::RunDesktopctl({"key", four->w.handle, "escape"}).status, 0);
  ASSERT_TRUE(WaitUntil([] { return !PopupFrom("Sender 4"); }));
  // The reminded message returns after its minute, where it stood.
  ASSERT_TRUE(WaitUntil([] { return PopupFrom("Sender 2").has_value(); }, 120))
      << p.Stderr() << pb::test::RunDesktopctl({"list"}).out;
  auto back = PopupFrom("Sender 2");
  EXPECT_EQ(back->w.x, two->w.x);
  EXPECT_EQ(back->w.y, two->w.y);
  EXPECT_FALSE(PopupFrom("Sender 4")) << "Escape: no new pop-up";
  EXPECT_FALSE(PopupFrom("Sender 1"));
}

TEST_F(PopupE2E, DeleteMovesTheMessageToTrashAndMailRunsTheMailProgram) {
  WriteSettings("AllowDeletes=1\nMailWndClass=PbPeerTest\nMailPgmName=" + pb::test::BinDir() +
                "/../tests/pb_peer_test window\n");
  AddMessage(1);
  AddMessage(2);
  Process& p = Start();
  ASSERT_TRUE(WaitPopups(2)) << p.Stderr();
  ASSERT_TRUE(Click(PopupFrom("Sender 1")->w.handle, 108));
  // The title falling from 2 to 1 shows that the program has handled the deletion, so the files
  // are looked at only after it.
  EXPECT_TRUE(e2e::WaitTitle("Postbell - 1 Unread", 30)) << e2e::MainTitle();
  EXPECT_FALSE(fs::exists(MessageFile(1)));
  bool in_trash = false;
  // The search goes by the start of the file name, as the rest may change in the move. The dot
  // after M1 keeps a name such as M10 from matching.
  for (const auto& e : fs::recursive_directory_iterator(maildir_))
    in_trash = in_trash || (e.path().string().find("Trash") != std::string::npos &&
                            e.path().filename().string().rfind("1798000000.M1.", 0) == 0);
  EXPECT_TRUE(in_trash) << "the deleted message is in the Trash folder";

  ASSERT_TRUE(Click(PopupFrom("Sender 2")->w.handle, 106));
  // Zero stands for not found and must never reach kill, where pid 0 would signal the test's own
  // process group.
  int mail_program = 0;
  EXPECT_TRUE(WaitUntil([&] {
    for (const ListedWindow& w : e2e::ListWindows())
      if (w.cls == "PbPeerTest" && w.visible) mail_program = w.pid;
    return mail_program > 0;
  })) << p.Stderr();
  EXPECT_TRUE(WaitPopups(0));
  EXPECT_TRUE(fs::exists(MessageFile(2))) << "still unread";
  // The mail program is Postbell's child, not ours, and would outlive the
  // test: it ends here, by the pid its window belongs to.
  if (mail_program > 0) kill(mail_program, SIGKILL);
}

TEST_F(PopupE2E, ChimeSoundsOncePerScanAndWithChimeOnceOncePerMessage) {
  WriteSettings("ChimeOnce=1\n");
  for (int n = 1; n <= 3; ++n) AddMessage(n);
  Process& p = Start();
  ASSERT_TRUE(WaitPopups(3)) << p.Stderr();
  // One message sounds per scan until each has sounded once.
  ASSERT_TRUE(WaitUntil([&] { return Beeps(p) >= 3; })) << p.Stderr();
  // If a message could sound twice, these idle scans would show it: three first chimes and one for
  // the new message must make exactly 4.
  ASSERT_TRUE(e2e::WaitScans(p, 2)) << p.Stderr();  // two more scans
  AddMessage(4);
  ASSERT_TRUE(WaitUntil([] { return PopupFrom("Sender 4").has_value(); }));
  EXPECT_EQ(Beeps(p), 4) << p.Stderr();
}

TEST_F(PopupE2E, PopCountTwoOpensTwoAndClosingOneLetsTheNextScanOpenTheThird) {
  WriteSettings("PopCount=2\n");
  for (int n = 1; n <= 5; ++n) AddMessage(n);
  Process& p = Start();
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 5 Unread")) << p.Stderr();
  ASSERT_TRUE(WaitPopups(2));
  // Shows that the limit holds for pop-ups open at once, not for those opened per scan.
  ASSERT_TRUE(e2e::WaitScans(p, 1)) << p.Stderr();  // a scan later, still two
  std::vector<Popup> two = Popups();
  ASSERT_EQ(two.size(), 2u);
  ASSERT_TRUE(Click(two[0].w.handle, 104));
  ASSERT_TRUE(WaitUntil([&] {
    std::vector<Popup> now = Popups();
    // The count and both senders come from one listing. Which message takes the free place is left
    // open; it just may not be the one closed.
    return now.size() == 2 && now[0].from != two[0].from && now[1].from != two[0].from;
  })) << "a third message's pop-up";
  EXPECT_FALSE(PopupFrom(two[0].from));
}

TEST_F(PopupE2E, ReadOpensAReadWindowInPlaceOfThePopup) {
  WriteSettings("");
  AddMessage(1);
  Process& p = Start();
  ASSERT_TRUE(WaitPopups(1)) << p.Stderr();
  ASSERT_TRUE(Click(Popups()[0].w.handle, 114));
  EXPECT_TRUE(WaitUntil([] {
    for (const ListedWindow& w : e2e::ListWindows())
      if (w.visible && w.cls != "Postbell" && w.cls != "#32770" && w.title == "Postbell1 - Message 1")
        return true;
    return false;
  })) << pb::test::RunDesktopctl({"list"}).out;
  EXPECT_TRUE(WaitPopups(0));
  // The second message serves as a marker: once its pop-up is up, a later scan has run, so the
  // absence of the first one means something.
  AddMessage(2);
  ASSERT_TRUE(WaitUntil([] { return PopupFrom("Sender 2").has_value(); })) << p.Stderr();
  EXPECT_FALSE(PopupFrom("Sender 1")) << "a message being read is not announced again";
}

TEST_F(PopupE2E, HugeSenderAndSubjectWithControlAndRightToLeftTextShowWhatFits) {
  WriteSettings("");
  AddMessage(1);
  // The 15-byte piece is added until the length reaches 102400, which takes 6827 rounds and gives
  // 102405 bytes.
  std::string name;
  while (name.size() < 100 * 1024) name += "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \x1b[31m ";
  std::ofstream(MessageFile(2)) << "From: \"" << name << "\" <huge@example.org>\nTo: \"" << name
                                << "\" <me@example.org>\nSubject: " << name << "\n\tfolded " << name
                                << "\nDate: Tue, 22 Dec 2026 10:00:02 +0000\n\nBody\n";
  Process& p = Start();
  ASSERT_TRUE(WaitPopups(2, 60)) << p.Stderr();
  auto plain = PopupFrom("Sender 1");
  ASSERT_TRUE(plain);
  for (const Popup& pop : Popups()) {
    if (pop.from == "Sender 1") continue;
    std::string subject = Text(pop.w.handle, 102);
    for (const std::string& t : {pop.from, subject, pop.w.title}) {
      // The lower bound shows the text was not simply dropped, the upper one that it was cut. Both
      // count bytes, and the right-to-left letters take two each in UTF-8.
      EXPECT_GT(t.size(), 100u);
      EXPECT_LE(t.size(), 520u);
      EXPECT_EQ(t.find_first_of("\x1b\t\r\n"), std::string::npos);
    }
    EXPECT_EQ(pop.w.width, plain->w.width) << "the window keeps its size";
    EXPECT_EQ(pop.w.height, plain->w.height);
  }
  EXPECT_TRUE(e2e::WaitTitle("Postbell - 2 Unread", 30));
}

TEST_F(PopupE2E, EscapedPopupCountsAgainstPopCountUntilCloseAllPopups) {
  WriteSettings("PopCount=1\n");
  AddMessage(1);
  Process& p = Start();
  ASSERT_TRUE(WaitPopups(1)) << p.Stderr();
  ASSERT_EQ(pb::test::RunDesktopctl({"key", Popups()[0].w.handle, "escape"}).status, 0);
  ASSERT_TRUE(WaitPopups(0));
  AddMessage(2);
  // The new title proves that message 2 was noticed, so a missing pop-up is due to the limit and
  // not to a scan that has yet to come.
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 2 Unread")) << e2e::MainTitle();
  ASSERT_TRUE(e2e::WaitScans(p, 1)) << p.Stderr();  // a scan later
  AddMessage(3);
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 3 Unread")) << e2e::MainTitle();
  EXPECT_TRUE(Popups().empty()) << "the Escaped pop-up still fills the one place";
  // Close All Popups from the main window frees the place: the next new
  // message is announced (those met meanwhile count as dealt with).
  ASSERT_TRUE(Click("Postbell", 883));
  AddMessage(4);
  ASSERT_TRUE(WaitUntil([] { return PopupFrom("Sender 4").has_value(); })) << p.Stderr();
  // Messages 2 and 3 must not turn up along with the fourth, though the setting alone would also
  // hold the count to one.
  EXPECT_EQ(Popups().size(), 1u);
}

}  // namespace
