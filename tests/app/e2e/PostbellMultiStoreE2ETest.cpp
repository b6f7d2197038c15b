// The notifier on one profile of three stores: a Maildir and two accounts
// on two private Dovecot servers. The caption counts the unread of all
// three; with one server stopped the other two stay counted (and its own
// messages as they were), and once it is back its changes count again.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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

class PostbellMultiStore : public servertest::WithSuiteServers<DovecotServer, 2, ::testing::Test> {
 protected:
  void TearDown() override { pb::test::KillAndReap(&postbell_); }

  static void Deliver(int server, int n) {
    fs::path md = servers[server]->maildir(1);
    for (const char* sub : {"new", "cur", "tmp"}) {
      fs::create_directories(md / sub);
      chown((md / sub).c_str(), DovecotServer::kNobody, DovecotServer::kNobody);
    }
    fs::path file = md / "new" / ("1798000000.M" + std::to_string(n) + ".test");
    e2e::WriteMessage(file.string(), n);
    chown(file.c_str(), DovecotServer::kNobody, DovecotServer::kNobody);
  }
  // Marks a message of a server read, as another mail client would.
  static void MarkSeen(int server, int n) {
    fs::path md = servers[server]->maildir(1);
    std::string name = "1798000000.M" + std::to_string(n) + ".test";
    fs::path from = md / "new" / name;
    if (!fs::exists(from))
      for (auto& e : fs::directory_iterator(md / "cur"))
        if (e.path().filename().string().rfind(name, 0) == 0) from = e.path();
    fs::rename(from, md / "cur" / (name + ":2,S"));
  }

  pb::test::TestDesktop desktop_{pb::test::Clock::Real};
  pb::test::Watchdog watchdog_{170, "postbell on three stores"};
  pb::test::Process postbell_;
};

TEST_F(PostbellMultiStore, CaptionCountsAllThreeAndAStoppedServerHidesNone) {
  ASSERT_TRUE(ready) << "a test IMAP server did not start";
  Deliver(0, 1);
  Deliver(0, 2);
  Deliver(1, 3);
  fs::path local = fs::path(desktop_.Root()) / "LocalMail";
  for (const char* sub : {"new", "cur", "tmp"}) fs::create_directories(local / sub);
  e2e::WriteMessage((local / "new" / "1798000004.M4.host").string(), 4);

  fs::create_directories(desktop_.WinDir() + "/mapi");
  std::ofstream ini(desktop_.WinDir() + "/mapi/profiles.ini");
  ini << "[Defaults]\nDefaultProfile=All\n\n[All]\nStores=Local, Work, Club\n\n[Local]\nStore="
      << local.string() << "\n";
  const char* names[] = {"Work", "Club"};
  for (int i = 0; i < 2; ++i)
    ini << "\n[" << names[i] << "]\nStore=imap://" << DovecotServer::user(1) << "@127.0.0.1:"
        << servers[i]->imap_port << "/INBOX?tls=none\nConnectTimeout=2\nRetryDelay=0\n";
  ini.close();
  std::ofstream(desktop_.WinDir() + "/POSTBELL.INI") << "[Post Bell]\nSetup=1\nAlertMinutes=5 sec\n";
  postbell_ = pb::test::Spawn(pb::test::BinDir() + "/postbell",
                              {"-p" + DovecotServer::password()}, {"MAILDIR="}, desktop_.Root());
  ASSERT_TRUE(WaitTitle("Postbell - 4 Unread")) << MainTitle() << "\n" << postbell_.Stderr();

  // Club's server stops: its message stays counted, and new mail of the
  // others is counted all the same.
  servers[1]->stop();
  Deliver(0, 5);
  EXPECT_TRUE(WaitTitle("Postbell - 5 Unread")) << MainTitle();
  e2e::WriteMessage((local / "new" / "1798000006.M6.host").string(), 6);
  EXPECT_TRUE(WaitTitle("Postbell - 6 Unread")) << MainTitle();

  // Back again, what changed there meanwhile counts.
  MarkSeen(1, 3);
  ASSERT_TRUE(servers[1]->start());
  EXPECT_TRUE(WaitTitle("Postbell - 5 Unread")) << MainTitle();
}

}  // namespace
