// The notifier with its store watcher against a private Dovecot on
// loopback: a message APPENDed by another client gets its pop-up through
// IDLE, long before the interval would find it.
#include <gtest/gtest.h>
#include <libetpan/libetpan.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../../mapi/imap/DovecotServer.h"
#include "e2e_support.h"
#include "test_support.h"

namespace fs = std::filesystem;
using imaptest::DovecotServer;

namespace {

// Delivers mail over one IMAP connection while a real postbell process watches the same INBOX over
// another, and reads the result from the main window's caption. The test seeds one message, writes
// a profile and settings, starts the program and waits until its watcher idles before it appends
// the second. The suite's shared server must be ready first, since both sides use its port and its
// second user.
class WatchImapE2E : public servertest::WithSuiteServer<DovecotServer, ::testing::Test> {
 protected:
  // Runs before the members are destroyed, so the process is gone before its desktop goes.
  void TearDown() override { pb::test::KillAndReap(&postbell_); }

  static void Append(int n) {
    mailimap* imap = mailimap_new(0, nullptr);
    // A greeting that still requires a login returns this code instead of MAILIMAP_NO_ERROR.
    ASSERT_EQ(mailimap_socket_connect(imap, "127.0.0.1", static_cast<uint16_t>(server->imap_port)),
              MAILIMAP_NO_ERROR_NON_AUTHENTICATED);
    ASSERT_EQ(mailimap_login(imap, DovecotServer::user(2).c_str(), DovecotServer::password().c_str()),
              MAILIMAP_NO_ERROR);
    std::string msg = "From: Sender " + std::to_string(n) + " <s@example.org>\r\nTo: Me <me@example.org>\r\n" +
                      "Subject: Appended " + std::to_string(n) + "\r\n\r\nbody\r\n";
    EXPECT_EQ(mailimap_append_simple(imap, "INBOX", msg.data(), msg.size()), MAILIMAP_NO_ERROR);
    mailimap_logout(imap);
    mailimap_free(imap);
  }

  pb::test::TestDesktop desktop_{pb::test::Clock::Real};
  pb::test::Watchdog watchdog_{170, "postbell-watch against IMAP"};
  pb::test::Process postbell_;
};

TEST_F(WatchImapE2E, AppendedMessageGetsItsPopupThroughIdle) {
  ASSERT_TRUE(ready) << "the test IMAP server did not start";
  Append(1);
  fs::create_directories(desktop_.WinDir() + "/mapi");
  std::ofstream(desktop_.WinDir() + "/mapi/profiles.ini")
      << "[Defaults]\nDefaultProfile=Mail\n\n[Mail]\nStore=imap://" << DovecotServer::user(2)
      << "@127.0.0.1:" << server->imap_port << "/INBOX?tls=none\n";
  // The interval is 600 seconds and the last caption wait 30, so a regular check cannot account
  // for the second message.
  std::ofstream(desktop_.WinDir() + "/POSTBELL.INI") << "[Post Bell]\nSetup=1\nAlertMinutes=10 min\nPopup=yes\n";
  postbell_ = pb::test::Spawn(pb::test::BinDir() + "/postbell", {"-p" + DovecotServer::password()}, {"MAILDIR="},
                              desktop_.Root());
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 1 Unread")) << e2e::MainTitle() << "\n" << postbell_.Stderr();
  ASSERT_TRUE(pb::test::WaitForFileText(postbell_.err_path, "postbell-watch: idling on", 30)) << postbell_.Stderr();
  // During the start phase a new-mail event would wait for the regular interval; a scan following
  // Check Now proves that phase is over.
  ASSERT_TRUE(e2e::CheckNowScans(postbell_)) << postbell_.Stderr();
  Append(2);
  EXPECT_TRUE(e2e::WaitTitle("Postbell - 2 Unread", 30)) << e2e::MainTitle() << "\n" << postbell_.Stderr();
  // The password went in on the command line, so stderr must not repeat it.
  EXPECT_EQ(postbell_.Stderr().find(DovecotServer::password()), std::string::npos) << "a password in the log";
}

}  // namespace
