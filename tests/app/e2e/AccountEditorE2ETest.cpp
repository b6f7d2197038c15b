// The account editor driven as a user would, with desktopctl on the
// headless desktop: the program's sign-in finds no profile; "&Profiles..."
// and New make an IMAP profile for a private Dovecot, Test says it signs
// in, then what a wrong password and an untrusted certificate give; the
// profile signs in and the caption counts its mail. The file is mode 0600
// and holds no password.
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

// Each step is a separate desktopctl run against the live program, so nothing but the screen, the
// message boxes and the written file tells the test how far the program has got.
class AccountEditorE2E : public servertest::WithSuiteServer<DovecotServer, ::testing::Test> {
 protected:
  // Runs also after a failed assertion, and before the members are destroyed, so the program never
  // outlives its desktop.
  void TearDown() override { pb::test::KillAndReap(&postbell_); }

  // A failed ASSERT leaves just this helper, not the test: the steps after it still run and may
  // report failures of their own.
  static void Ctl(const std::vector<std::string>& args) {
    pb::test::CommandResult r = pb::test::RunDesktopctl(args);
    ASSERT_EQ(r.status, 0) << args[0] << " " << (args.size() > 1 ? args[1] : "") << ": " << r.err;
  }
  // The text of the next message box, answered with OK.
  static std::string Answer() {
    pb::test::CommandResult r;
    // Signing in takes time, so the box is asked for up to 200 times with 100 ms between. On a
    // timeout the returned text matches none of the expected phrases and shows up in the failure
    // message.
    for (int i = 0; i < 200; ++i) {
      r = pb::test::RunDesktopctl({"answer", "ok"});
      if (r.status == 0) return r.out;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "(no message box) " + r.err;
  }
  static void Shot(const std::string& window, const std::string& name) {
    fs::path out = fs::path(pb::test::BinDir()).parent_path() / "test-output";
    fs::create_directories(out);
    Ctl({"shot", window, (out / name).string()});
  }
  // Focuses a field by its mnemonic (which selects its text) and types over it.
  static void Field(const std::string& keys, const std::string& text) {
    Ctl({"key", "Mail Profile", keys});
    Ctl({"type", "Mail Profile", text});
  }

  pb::test::TestDesktop desktop_{pb::test::Clock::Real};
  pb::test::Watchdog watchdog_{170, "account editor end to end"};
  pb::test::Process postbell_;
};

TEST_F(AccountEditorE2E, AnImapProfileMadeTestedAndUsedFromTheSignIn) {
  ASSERT_TRUE(ready) << "the test IMAP server did not start";
  fs::path md = server->maildir(1);
  for (const char* sub : {"new", "cur", "tmp"}) {
    fs::create_directories(md / sub);
    // The test creates these directories and the message under its own account, so each is handed
    // over to the server's kNobody afterwards.
    chown((md / sub).c_str(), DovecotServer::kNobody, DovecotServer::kNobody);
  }
  e2e::WriteMessage((md / "new" / "1798000000.M1.test").string(), 1);
  chown((md / "new" / "1798000000.M1.test").c_str(), DovecotServer::kNobody, DovecotServer::kNobody);
  std::string file = desktop_.WinDir() + "/mapi/profiles.ini";
  fs::create_directories(desktop_.WinDir() + "/mapi");
  // Names a default profile that has no section yet, so the sign-in finds none until the editor
  // makes "Dovecot". The mode 0600 checked at the end is not set here.
  std::ofstream(file) << "[Defaults]\nDefaultProfile=Dovecot\n";
  std::ofstream(desktop_.WinDir() + "/POSTBELL.INI") << "[Post Bell]\nSetup=1\nAlertMinutes=5 sec\n";
  postbell_ = pb::test::Spawn(pb::test::BinDir() + "/postbell", {}, {"MAILDIR="}, desktop_.Root());

  Ctl({"wait", "Mail Sign In"});
  Shot("Mail Sign In", "e2e-mapi-sign-in.png");
  Ctl({"click", "Mail Sign In", "103"});
  Ctl({"wait", "Mail Profiles"});
  Shot("Mail Profiles", "e2e-mapi-profiles-empty.png");
  Ctl({"click", "Mail Profiles", "202"});
  Ctl({"wait", "Mail Profile"});
  Field("alt+n", "Dovecot");
  Ctl({"key", "Mail Profile", "alt+i"});
  Field("alt+s", "localhost");
  Field("alt+o", std::to_string(server->imap_port));
  Field("alt+u", DovecotServer::user(1));
  Field("alt+c", (server->root / "ca.pem").string());
  Field("alt+a", "Test User");
  Field("alt+d", "test@example.org");
  Field("alt+p", DovecotServer::password());
  Shot("Mail Profile", "e2e-mapi-profile-imap.png");

  // Test works on what the form holds now; nothing has been accepted with OK yet.
  Ctl({"click", "Mail Profile", "318"});
  std::string said = Answer();
  EXPECT_NE(said.find("Signed in to the IMAP server localhost as \"u1\""), std::string::npos) << said;
  // One thing is wrong at a time: first the password with the right CA file, then the CA file with
  // the right password, so each message has a single cause.
  Field("alt+p", "not-the-password");
  Ctl({"click", "Mail Profile", "318"});
  said = Answer();
  EXPECT_NE(said.find("refused the sign-in of \"u1\""), std::string::npos) << said;
  Field("alt+c", (server->root / "other-ca.pem").string());
  Field("alt+p", DovecotServer::password());
  Ctl({"click", "Mail Profile", "318"});
  said = Answer();
  EXPECT_NE(said.find("is not trusted"), std::string::npos) << said;
  EXPECT_NE(said.find("SHA-256 fingerprint is "), std::string::npos) << said;
  // The right CA file has to be back before OK, as the saved profile is used for the real sign-in
  // below.
  Field("alt+c", (server->root / "ca.pem").string());

  Ctl({"click", "Mail Profile", "1"});
  Ctl({"wait", "Mail Profiles"});
  // "Mail Profiles" is open at this point, so status 1 also relies on window titles being matched
  // whole, not by their beginning.
  EXPECT_EQ(pb::test::RunDesktopctl({"text", "Mail Profile", "301"}).status, 1)
      << "the form has closed";
  Shot("Mail Profiles", "e2e-mapi-profiles.png");
  Ctl({"click", "Mail Profiles", "2"});

  // Back in the sign-in, with the new profile's name; the password is asked.
  for (int i = 0; i < 50 && pb::test::RunDesktopctl({"text", "Mail Sign In", "101"}).out != "Dovecot\n"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The wait above lasts at least 5 seconds before giving up; this repeats the comparison so that
  // a timeout is reported with the text found.
  EXPECT_EQ(pb::test::RunDesktopctl({"text", "Mail Sign In", "101"}).out, "Dovecot\n");
  Ctl({"key", "Mail Sign In", "alt+w"});
  Ctl({"type", "Mail Sign In", DovecotServer::password()});
  Ctl({"click", "Mail Sign In", "1"});
  EXPECT_TRUE(WaitTitle("Postbell - 1 Unread")) << MainTitle() << "\n" << postbell_.Stderr();

  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  // Both passwords typed into the form are looked for, the refused one too.
  EXPECT_EQ(text.str().find(DovecotServer::password()), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("not-the-password"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("Store=imap://u1@localhost:" + std::to_string(server->imap_port) +
                            "/INBOX?tls=starttls"),
            std::string::npos)
      << text.str();
}

}  // namespace
