// The notifier against a real IMAP server (a private Dovecot on loopback):
// the caption counts the unread messages, a message read elsewhere leaves
// the count, and the scans never set \Seen (checked in the server's own
// Maildir); a message read in the read window is \Seen on the server and
// no other is, and its files are named from the structure before it is
// read and deleted when the window closes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../../mapi/imap/DovecotServer.h"
#include "e2e_support.h"
#include "test_support.h"

namespace fs = std::filesystem;
using e2e::MainTitle;
using e2e::WaitTitle;
using imaptest::DovecotServer;

namespace {

class PostbellImap : public servertest::WithSuiteServer<DovecotServer, ::testing::Test> {
 protected:
  void TearDown() override { pb::test::KillAndReap(&postbell_); }

  // A message delivered straight into the user's Maildir on the server
  // (the test message n, or the text given).
  static void Deliver(int n, int user = 1, const std::string& text = "") {
    fs::path md = server->maildir(user);
    for (const char* sub : {"new", "cur", "tmp"}) {
      fs::create_directories(md / sub);
      chown((md / sub).c_str(), DovecotServer::kNobody, DovecotServer::kNobody);
    }
    fs::path file = md / "new" / ("1798000000.M" + std::to_string(n) + ".test");
    if (text.empty())
      e2e::WriteMessage(file.string(), n);
    else
      std::ofstream(file.string()) << text;
    chown(file.c_str(), DovecotServer::kNobody, DovecotServer::kNobody);
  }
  // Message files of the server that carry the seen flag.
  static int SeenOnServer(int user = 1, const std::string& unique = "") {
    int seen = 0;
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(server->maildir(user), ec)) {
      if (!unique.empty() && e.path().filename().string().rfind(unique, 0) != 0) continue;
      std::string name = e.path().filename().string();
      size_t info = name.find(":2,");
      if (e.is_regular_file() && info != std::string::npos && name.find('S', info) != std::string::npos) ++seen;
    }
    return seen;
  }
  static std::string Text(const std::string& window, int id) {
    std::string t = pb::test::RunDesktopctl({"text", window, std::to_string(id)}).out;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
  }
  static bool WaitFor(const std::function<bool()>& pred, int seconds = 60) {
    for (int i = 0; i < seconds * 5; ++i) {
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  static std::string WindowTitled(const std::string& title) {
    for (const e2e::ListedWindow& w : e2e::ListWindows())
      if (w.visible && w.title == title) return w.handle;
    return "";
  }
  pb::test::TestDesktop desktop_{pb::test::Clock::Real};
  pb::test::Watchdog watchdog_{170, "postbell against IMAP"};
  pb::test::Process postbell_;
};

TEST_F(PostbellImap, CountsUnreadWithoutEverSettingSeen) {
  ASSERT_TRUE(ready) << "the test IMAP server did not start";
  for (int n = 1; n <= 3; ++n) Deliver(n);
  fs::create_directories(desktop_.WinDir() + "/mapi");
  std::ofstream(desktop_.WinDir() + "/mapi/profiles.ini")
      << "[Defaults]\nDefaultProfile=Mail\n\n[Mail]\nStore=imap://" << DovecotServer::user(1)
      << "@127.0.0.1:" << server->imap_port << "/INBOX?tls=none\n";
  std::ofstream(desktop_.WinDir() + "/POSTBELL.INI") << "[Post Bell]\nSetup=1\nAlertMinutes=5 sec\n";
  postbell_ = pb::test::Spawn(pb::test::BinDir() + "/postbell", {"-p" + DovecotServer::password()}, {"MAILDIR="},
                              desktop_.Root());
  ASSERT_TRUE(WaitTitle("Postbell - 3 Unread")) << MainTitle() << "\n" << postbell_.Stderr();
  // A few more checks run; none of them marks anything read.
  ASSERT_TRUE(e2e::WaitScans(postbell_, 2)) << postbell_.Stderr();
  EXPECT_EQ(MainTitle(), "Postbell - 3 Unread");
  EXPECT_EQ(SeenOnServer(), 0);

  // Read in another mail client: the server's file gets the seen flag.
  fs::path md = server->maildir(1);
  std::string name = "1798000000.M2.test";
  fs::path from = fs::exists(md / "new" / name) ? md / "new" / name : fs::path();
  if (from.empty()) {
    for (auto& e : fs::directory_iterator(md / "cur"))
      if (e.path().filename().string().rfind(name, 0) == 0) from = e.path();
  }
  ASSERT_FALSE(from.empty());
  fs::path to = md / "cur" / (name + ":2,S");
  fs::rename(from, to);
  EXPECT_TRUE(WaitTitle("Postbell - 2 Unread")) << MainTitle();
  EXPECT_EQ(SeenOnServer(), 1);

  // The checks between changes find nothing new and search nothing; what
  // is delivered next, through the server's delivery agent or straight
  // into its Maildir, is still counted.
  // The agent reads the message as the mail user, so it lies beside the
  // server's mail folders.
  std::string mail = (server->root / "mail" / "lda-message").string();
  e2e::WriteMessage(mail, 40);
  chmod(mail.c_str(), 0644);
  pb::test::Process lda = pb::test::Spawn(
      "/usr/lib/dovecot/dovecot-lda",
      {"-c", (server->root / "dovecot.conf").string(), "-d", DovecotServer::user(1), "-p", mail}, {},
      desktop_.Root());
  ASSERT_EQ(pb::test::WaitExit(&lda, 30), 0)
      << lda.Stderr() << std::ifstream(server->root / "dovecot.log").rdbuf();
  EXPECT_TRUE(WaitTitle("Postbell - 3 Unread")) << MainTitle();
  Deliver(41);
  EXPECT_TRUE(WaitTitle("Postbell - 4 Unread")) << MainTitle();
}

TEST_F(PostbellImap, ReadMarksOnlyThatMessageSeenAndItsFilesGoWithTheWindow) {
  ASSERT_TRUE(ready) << "the test IMAP server did not start";
  Deliver(1, 2,
          "From: Sender 1 <s1@example.org>\nTo: Me <me@example.org>\nSubject: Message 1\n"
          "Date: Tue, 22 Dec 2026 10:00:01 +0000\nMIME-Version: 1.0\n"
          "Content-Type: multipart/mixed; boundary=\"b\"\n\n"
          "--b\nContent-Type: text/plain\n\nSee the file.\n"
          "--b\nContent-Type: application/pdf\nContent-Disposition: attachment; filename=\"report.pdf\"\n"
          "Content-Transfer-Encoding: base64\n\naGVsbG8=\n--b--\n");
  Deliver(2, 2);
  std::string run = desktop_.Root() + "/run";
  fs::create_directories(run);
  fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directories(desktop_.WinDir() + "/mapi");
  std::ofstream(desktop_.WinDir() + "/mapi/profiles.ini")
      << "[Defaults]\nDefaultProfile=Mail\n\n[Mail]\nStore=imap://" << DovecotServer::user(2)
      << "@127.0.0.1:" << server->imap_port << "/INBOX?tls=none\n";
  std::ofstream(desktop_.WinDir() + "/POSTBELL.INI") << "[Post Bell]\nSetup=1\nWatch=0\nAlertMinutes=5 sec\n";
  postbell_ = pb::test::Spawn(pb::test::BinDir() + "/postbell", {"-p" + DovecotServer::password()},
                              {"MAILDIR=", "XDG_RUNTIME_DIR=" + run}, desktop_.Root());
  ASSERT_TRUE(WaitTitle("Postbell - 2 Unread")) << MainTitle() << "\n" << postbell_.Stderr();
  std::string pop;
  ASSERT_TRUE(WaitFor([&] {
    for (const e2e::ListedWindow& w : e2e::ListWindows())
      if (w.cls == "#32770" && w.visible && Text(w.handle, 101) == "Sender 1") pop = w.handle;
    return !pop.empty();
  }));
  EXPECT_EQ(Text(pop, 109), "1 File Attached") << "counted from the structure, before the message is read";
  EXPECT_EQ(SeenOnServer(2), 0);
  ASSERT_EQ(pb::test::RunDesktopctl({"click", pop, "114"}).status, 0);
  std::string w;
  ASSERT_TRUE(WaitFor([&] { return !(w = WindowTitled("Postbell1 - Message 1")).empty(); }))
      << pb::test::RunDesktopctl({"list"}).out;
  EXPECT_EQ(Text(w, 1015), "Sender 1");
  EXPECT_TRUE(WaitFor([&] { return SeenOnServer(2, "1798000000.M1.") == 1; }));
  EXPECT_EQ(SeenOnServer(2, "1798000000.M2."), 0) << "no other message changed";
  EXPECT_TRUE(WaitTitle("Postbell - 1 Unread")) << MainTitle();
  auto files = [&] {
    int n = 0;
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(run, ec)) n += e.is_regular_file() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(files(), 1);
  ASSERT_EQ(pb::test::RunDesktopctl({"click", w, "57602"}).status, 0);
  EXPECT_TRUE(WaitFor([&] { return WindowTitled("Postbell1 - Message 1").empty(); }));
  EXPECT_TRUE(WaitFor([&] { return files() == 0; }));
}

}  // namespace
