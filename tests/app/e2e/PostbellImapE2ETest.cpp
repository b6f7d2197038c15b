// The notifier against a real IMAP server (a private Dovecot on loopback):
// the caption counts the unread messages, a message read elsewhere leaves
// the count, and the scans never set \Seen (checked in the server's own
// Maildir).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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

  // A message delivered straight into the user's Maildir on the server.
  static void Deliver(int n) {
    fs::path md = server->maildir(1);
    for (const char* sub : {"new", "cur", "tmp"}) {
      fs::create_directories(md / sub);
      chown((md / sub).c_str(), DovecotServer::kNobody, DovecotServer::kNobody);
    }
    fs::path file = md / "new" / ("1798000000.M" + std::to_string(n) + ".test");
    e2e::WriteMessage(file.string(), n);
    chown(file.c_str(), DovecotServer::kNobody, DovecotServer::kNobody);
  }
  // Message files of the server that carry the seen flag.
  static int SeenOnServer() {
    int seen = 0;
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(server->maildir(1), ec)) {
      std::string name = e.path().filename().string();
      size_t info = name.find(":2,");
      if (e.is_regular_file() && info != std::string::npos && name.find('S', info) != std::string::npos) ++seen;
    }
    return seen;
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
  std::this_thread::sleep_for(std::chrono::seconds(12));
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
}

}  // namespace
