// The read window end to end: real postbell processes on a headless
// desktop over a real Maildir, the message opened by a pop-up's Read with
// desktopctl as a user would; what the window shows, what the store then
// says, and the attachment files it leaves behind (none).
#include <gtest/gtest.h>
#include <signal.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "e2e_support.h"
#include "test_support.h"

namespace fs = std::filesystem;
using e2e::ListedWindow;
using pb::test::Process;

namespace {

// Drives real postbell processes against a throwaway Maildir and runtime folder, and checks what
// they show and leave on disk. A test writes its messages, calls Start, then has Read click
// through a message's pop-up to its read window. The tests look at the program from outside only:
// window texts and titles come through desktopctl, read marks from the message file's name, and
// attachment files from a walk of the runtime folder. Nearly everything the program does is
// asynchronous to the test, so most checks poll with WaitUntil or WaitTitle.
class ReadE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    maildir_ = desktop_.Root() + "/Maildir";
    run_ = desktop_.Root() + "/run";
    for (const char* sub : {"new", "cur", "tmp"}) fs::create_directories(maildir_ + "/" + sub);
    fs::create_directories(run_);
    // Mode 0700, replacing whatever the umask left: the folder is handed over as XDG_RUNTIME_DIR,
    // which must belong to its user alone.
    fs::permissions(run_, fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(desktop_.WinDir() + "/POSTBELL.INI") << "[Post Bell]\nSetup=1\nAlertMinutes=5 sec\n";
  }
  void TearDown() override {
    // Runs before the members are destroyed, so no process outlives the desktop it is connected
    // to.
    for (Process& p : started_) pb::test::KillAndReap(&p);
  }

  std::string MessageFile(int n) { return maildir_ + "/new/1798000000.M" + std::to_string(n) + ".host"; }
  // The last argument continues the header block: it starts with an empty line to go straight to
  // the body, or with further headers. The number is pasted into the seconds of the date, so it
  // must stay a single digit: 7 gives 10:00:07, 10 would give 10:00:010. The copies are written
  // Zed before Al so that a sorted list differs from the order in the message.
  void Write(int n, const std::string& headers_and_body) {
    std::ofstream(MessageFile(n), std::ios::binary)
        << "From: Sender " << n << " <s" << n << "@example.org>\nTo: Me <me@example.org>\n"
        << "Cc: Zed <z@example.org>, Al <a@example.org>\nSubject: Message " << n
        << "\nDate: Tue, 22 Dec 2026 10:00:0" << n << " +0000\nMessage-ID: <" << n << "@example.org>\n"
        << headers_and_body;
  }
  // Message n with a text, two files (one with a hostile name) and more text.
  void WriteWithFiles(int n) {
    Write(n,
          "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\n"
          "--b\nContent-Type: text/plain\n\nBefore the files.\n"
          "--b\nContent-Type: application/pdf\nContent-Disposition: attachment; filename=\"report.pdf\"\n"
          "Content-Transfer-Encoding: base64\n\naGVsbG8=\n"
          "--b\nContent-Type: text/plain\nContent-Disposition: attachment; filename=\"../../evil.sh\"\n\necho x\n"
          "--b\nContent-Type: text/plain\n\nAfter the files.\n--b--\n");
  }

  Process& Start() {
    started_.push_back(pb::test::Spawn(pb::test::BinDir() + "/postbell", {},
                                       {"MAILDIR=" + maildir_, "XDG_RUNTIME_DIR=" + run_, "TZ=UTC"},
                                       desktop_.Root()));
    return started_.back();
  }

  // The exit status is not looked at; a failed query shows up as a text that does not match.
  static std::string Text(const std::string& window, int id) {
    std::string t = pb::test::RunDesktopctl({"text", window, std::to_string(id)}).out;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
  }
  // Tries five times a second, so 60 seconds means 300 tries. The time the predicate itself takes
  // comes on top, which counts when it runs desktopctl.
  static bool WaitUntil(const std::function<bool()>& pred, int seconds = 60) {
    for (int i = 0; i < seconds * 5; ++i) {
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  static std::optional<ListedWindow> Find(const std::function<bool(const ListedWindow&)>& pred) {
    for (const ListedWindow& w : e2e::ListWindows())
      if (pred(w)) return w;
    return std::nullopt;
  }
  // The sender's text is asked for last, so a desktopctl run is spent only on windows whose class
  // and title already fit.
  static std::optional<ListedWindow> PopupFrom(const std::string& sender) {
    return Find([&](const ListedWindow& w) {
      return w.cls == "#32770" && w.visible && (w.title == "You Have Mail" || w.title.rfind("Mail For ", 0) == 0) &&
             Text(w.handle, 101) == sender;
    });
  }
  static std::optional<ListedWindow> ReadWindow(const std::string& title) {
    return Find([&](const ListedWindow& w) { return w.visible && w.title == title; });
  }
  // Opens message n's read window from its pop-up.
  std::optional<ListedWindow> Read(int n, Process& p) {
    std::optional<ListedWindow> pop;
    EXPECT_TRUE(WaitUntil([&] { return (pop = PopupFrom("Sender " + std::to_string(n))).has_value(); }))
        << p.Stderr();
    // EXPECT_TRUE lets the function go on after a failure, so this return keeps the empty optional
    // from being dereferenced below.
    if (!pop) return std::nullopt;
    EXPECT_EQ(pb::test::RunDesktopctl({"click", pop->handle, "114"}).status, 0);
    std::optional<ListedWindow> w;
    std::string title = "Message " + std::to_string(n);
    EXPECT_TRUE(WaitUntil([&] {
      // The number after "Postbell" is left open by matching both ends of the title. "Postbell1 -
      // Message 1" has 21 characters and "Message 1" has 9, so the comparison starts at 12; the
      // length test before it keeps that subtraction from wrapping round.
      return (w = Find([&](const ListedWindow& x) {
                return x.visible && x.title.size() > title.size() && x.title.rfind("Postbell", 0) == 0 &&
                       x.title.compare(x.title.size() - title.size(), title.size(), title) == 0;
              })).has_value();
    })) << pb::test::RunDesktopctl({"list"}).out;
    return w;
  }
  // Every file below the private runtime folder.
  std::set<std::string> RunFiles() const {
    std::set<std::string> out;
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(run_, ec))
      if (e.is_regular_file() && e.path().string().find("/Maildir") == std::string::npos) out.insert(e.path());
    return out;
  }
  // The message file's name wherever it is now (new or cur).
  std::string Where(int n) const {
    // Matched as a prefix because flags are appended to the name once the message is read. The
    // closing ".host" keeps message 1 from matching a message 10.
    std::string unique = "1798000000.M" + std::to_string(n) + ".host";
    for (const char* sub : {"new", "cur"})
      for (auto& e : fs::directory_iterator(maildir_ + "/" + sub))
        if (e.path().filename().string().rfind(unique, 0) == 0) return std::string(sub) + "/" + e.path().filename().string();
    return "";
  }

  pb::test::TestDesktop desktop_{pb::test::Clock::Real};
  pb::test::Watchdog watchdog_{280, "read window end-to-end test"};
  std::string maildir_, run_;
  // A deque, because push_back leaves references to its elements valid: the Process& from one
  // Start survives the next.
  std::deque<Process> started_;
};

TEST_F(ReadE2E, ReadShowsTheMessageMarksItReadAndClosingDeletesItsFilesOnly) {
  WriteWithFiles(1);
  Write(2, "\nPlain body.\n");
  Process& p = Start();
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 2 Unread")) << p.Stderr();
  std::optional<ListedWindow> w = Read(1, p);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->title, "Postbell1 - Message 1");
  EXPECT_EQ(Text(w->handle, 1015), "Sender 1");
  EXPECT_NE(Text(w->handle, 104).find(", 2026,  "), std::string::npos) << Text(w->handle, 104);
  EXPECT_EQ(Text(w->handle, 1016), "Me");
  EXPECT_EQ(Text(w->handle, 1017), "Al") << "the first of the sorted copies";
  EXPECT_EQ(Text(w->handle, 102), "Message 1");
  // Read in the store, and nothing else changed.
  EXPECT_EQ(Where(1).rfind("cur/", 0), 0u) << Where(1);
  // In a Maildir name the part after ":2," lists the flags, and S means seen.
  EXPECT_NE(Where(1).find(":2,S"), std::string::npos) << Where(1);
  EXPECT_EQ(Where(2), "new/1798000000.M2.host");
  EXPECT_TRUE(e2e::WaitTitle("Postbell - 1 Unread")) << "the caption drops by one at the next check";
  // Two files, both inside the private folder; a stranger's file beside
  // them outlives the window.
  std::set<std::string> files = RunFiles();
  // Fatal on failure, since the next line dereferences the first element.
  ASSERT_EQ(files.size(), 2u);
  fs::path folder = fs::path(*files.begin()).parent_path();
  for (const std::string& f : files) {
    EXPECT_EQ(fs::path(f).parent_path(), folder);
    EXPECT_EQ(f.find(".."), std::string::npos) << f;
  }
  std::string stranger = (folder / "stranger.txt").string();
  std::ofstream(stranger) << "mine";
  EXPECT_EQ(pb::test::RunDesktopctl({"click", w->handle, "57602"}).status, 0);  // File Close
  EXPECT_TRUE(WaitUntil([&] { return !ReadWindow("Postbell1 - Message 1"); }));
  // Comparing the whole set checks both halves at once: the two attachment files are gone and the
  // stranger's file is still there.
  EXPECT_TRUE(WaitUntil([&] { return RunFiles() == std::set<std::string>{stranger}; }));
  EXPECT_EQ(Where(2), "new/1798000000.M2.host");
}

TEST_F(ReadE2E, TheProgramEndingWithReadWindowsOpenDeletesTheirFiles) {
  WriteWithFiles(1);
  WriteWithFiles(2);
  Process& p = Start();
  ASSERT_TRUE(Read(1, p));
  ASSERT_TRUE(Read(2, p));
  // Two files for each of two messages. Without this check the empty folder at the end could also
  // mean that none were ever written.
  ASSERT_EQ(RunFiles().size(), 4u);
  kill(p.pid, SIGTERM);
  // Once the process has exited nothing more can be deleted, so the folder is looked at once,
  // without polling.
  EXPECT_EQ(pb::test::WaitExit(&p, 30), 0) << p.Stderr();
  EXPECT_TRUE(RunFiles().empty());
}

TEST_F(ReadE2E, HostileBodiesOpenScrollAndClose) {
  // Lines of 44 bytes are added until the text reaches 20,971,520 bytes, about 476,600 lines.
  std::string big_lines;
  while (big_lines.size() < (20u << 20)) big_lines += "A line of a large body that goes on and on.\n";
  struct Case {
    const char* name;
    // A std::string, since one body holds NUL bytes and would be cut at the first as a plain C
    // string. Its length is given by hand: 1 + 6 + 1 + 5 + 2 + 3 + 1 = 19.
    std::string body;
  } cases[] = {
      {"20 MB", "\n" + big_lines},
      {"one 5 MB line", "\n" + std::string(5u << 20, 'x') + "\n"},
      {"NUL bytes", std::string("\nbefore\0after\0\0end\n", 19)},
      {"only an attachment",
       "MIME-Version: 1.0\nContent-Type: application/octet-stream\nContent-Disposition: attachment; "
       "filename=\"a.bin\"\n\nbinary\n"},
      {"HTML only", "MIME-Version: 1.0\nContent-Type: text/html\n\n<p>Hi<script>x()</script></p>\n"},
      {"mixed charsets",
       "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\n"
       "--b\nContent-Type: text/plain; charset=iso-8859-1\n\ncaf\xE9\n"
       "--b\nContent-Type: text/plain; charset=koi8-r\nContent-Disposition: inline\n\n\xF0\xD2\xC9\n--b--\n"},
  };
  int n = 0;
  // Numbering starts at 1, so message i belongs to cases[i - 1] in the loop below.
  for (const Case& c : cases) Write(++n, c.body);
  Process& p = Start();
  ASSERT_TRUE(e2e::WaitTitle("Postbell - " + std::to_string(n) + " Unread", 120)) << p.Stderr();
  for (int i = 1; i <= n; ++i) {
    SCOPED_TRACE(cases[i - 1].name);
    std::optional<ListedWindow> w = Read(i, p);
    ASSERT_TRUE(w) << p.Stderr();
    for (const char* key : {"ctrl+end", "up", "ctrl+home", "pagedown"})
      EXPECT_EQ(pb::test::RunDesktopctl({"key", w->handle, key}).status, 0) << key;
    EXPECT_EQ(pb::test::RunDesktopctl({"click", w->handle, "57602"}).status, 0);
    // Each window must be gone before the next message is opened; its title is taken from the
    // window found, not built here.
    EXPECT_TRUE(WaitUntil([&] { return !ReadWindow(w->title); }));
  }
  EXPECT_TRUE(e2e::WaitTitle("Postbell")) << "every message read: " << e2e::MainTitle();
  EXPECT_TRUE(RunFiles().empty());
}

}  // namespace
