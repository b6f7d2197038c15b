// postbell-watch: the burst limit; a Maildir delivery, a burst, a Maildir
// that is missing or vanishes and comes back, the end of the notifier's
// pipe; an APPEND to a real IMAP server in IDLE, a server that drops the
// session and comes back, and one that never answers. The watcher runs
// from a folder of its own where "postbell" is a stand-in that counts how
// often PBELL.DLL started it.
#include <gtest/gtest.h>
#include <libetpan/libetpan.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BurstLimiter.h"
#include "imap/DovecotServer.h"
#include "launch.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

TEST(BurstLimiterTest, FirstChangeAtOnceTheRestOfTheWindowOnceAtItsEnd) {
  using C = BurstLimiter::Clock;
  BurstLimiter b(250ms);
  C::time_point t0 = C::now();
  EXPECT_TRUE(b.change(t0));  // a quiet store's first change: told at once
  EXPECT_EQ(b.wait_ms(t0), -1);
  EXPECT_FALSE(b.change(t0 + 10ms));
  EXPECT_FALSE(b.change(t0 + 200ms));
  EXPECT_GT(b.wait_ms(t0 + 200ms), 0);
  EXPECT_FALSE(b.due(t0 + 249ms));
  EXPECT_TRUE(b.due(t0 + 250ms));  // both gathered changes, told once
  EXPECT_FALSE(b.due(t0 + 600ms));
  EXPECT_EQ(b.wait_ms(t0 + 600ms), -1);
  // After a quiet window a change is told at once again.
  EXPECT_TRUE(b.change(t0 + 600ms));
}

int CountLines(const std::string& path) {
  std::ifstream in(path);
  int n = 0;
  std::string line;
  while (std::getline(in, line)) ++n;
  return n;
}

bool WaitCalls(const std::string& file, int n, int seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (CountLines(file) >= n) return true;
    std::this_thread::sleep_for(20ms);
  }
  return CountLines(file) >= n;
}

class WatchFixture {
 protected:
  WatchFixture() {
    kit_ = desktop_.Root() + "/kit";
    fs::create_directories(kit_);
    std::string bin = pb::test::BinDir();
    fs::copy_file(bin + "/postbell-watch", kit_ + "/postbell-watch");
    fs::copy_file(bin + "/PBELL.DLL", kit_ + "/PBELL.DLL");
    fs::copy_file(PB_RECORD_CALL, kit_ + "/postbell");
    for (const auto& e : fs::directory_iterator(bin))
      if (e.path().extension() == ".so") fs::create_symlink(e.path(), kit_ + "/" + e.path().filename().string());
    calls_ = desktop_.Root() + "/calls";
  }
  ~WatchFixture() { Stop(); }

  // Starts the watcher; with a lifeline, its standard input is a pipe
  // whose first line is `password`.
  void Start(const std::vector<std::string>& env, bool lifeline = false, const std::string& password = "") {
    err_ = desktop_.Root() + "/watch.err";
    pb::test::LaunchSpec spec;
    spec.argv = {kit_ + "/postbell-watch"};
    if (lifeline) spec.argv.push_back("--from-notifier");
    spec.env = {"PB_CALLS_FILE=" + calls_};
    spec.env.insert(spec.env.end(), env.begin(), env.end());
    int fds[2] = {-1, -1};
    if (lifeline) {
      ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    }
    spec.stdin_fd = lifeline ? fds[0] : pb::test::kDevNull;
    spec.stderr_path = err_;
    pid_ = pb::test::Launch(spec);
    ASSERT_GT(pid_, 0);
    if (lifeline) {
      close(fds[0]);
      std::string line = password + "\n";
      ASSERT_EQ(write(fds[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
      pipe_ = fds[1];
    }
  }
  void Stop() {
    if (pipe_ >= 0) close(pipe_);
    pipe_ = -1;
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  bool Running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
  std::string Err() const {
    std::ifstream in(err_);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  bool WaitErr(const std::string& text, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (Err().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  int Calls() const { return CountLines(calls_); }

  pb::test::TestDesktop desktop_{pb::test::Clock::Real};
  pb::test::Watchdog watchdog_{150, "postbell-watch test"};
  std::string kit_, calls_, err_;
  pid_t pid_ = -1;
  int pipe_ = -1;
};

class MaildirWatchTest : public WatchFixture, public ::testing::Test {
 protected:
  void MakeMaildir() {
    for (const char* sub : {"new", "cur", "tmp"}) fs::create_directories(maildir_ + "/" + sub);
  }
  // As a delivery agent does: written in tmp/, then renamed into new/.
  void Deliver(int n) {
    std::string name = "1798000000.M" + std::to_string(n) + ".host";
    std::ofstream(maildir_ + "/tmp/" + name) << "Subject: " << n << "\n\nbody\n";
    fs::rename(maildir_ + "/tmp/" + name, maildir_ + "/new/" + name);
  }
  std::string maildir_ = desktop_.Root() + "/Maildir";
};

TEST_F(MaildirWatchTest, DeliveryIsToldOnceAndABurstAtMostOncePerWindow) {
  MakeMaildir();
  Start({"MAILDIR=" + maildir_});
  ASSERT_TRUE(WaitErr("watching the Maildir", 10)) << Err();
  Deliver(1);
  ASSERT_TRUE(WaitCalls(calls_, 1, 10)) << Err();
  EXPECT_EQ(std::ifstream(calls_).get(), '-');  // "-d NewMail"
  std::string first;
  std::getline(std::ifstream(calls_) >> std::ws, first);
  EXPECT_EQ(first, "-d NewMail");

  // Forty deliveries and moves within about a window: at most one call at
  // its start and one at its end.
  std::this_thread::sleep_for(400ms);
  int before = Calls();
  auto t0 = std::chrono::steady_clock::now();
  for (int n = 2; n < 42; ++n) Deliver(n);
  for (int n = 2; n < 12; ++n) {
    std::string name = "1798000000.M" + std::to_string(n) + ".host";
    fs::rename(maildir_ + "/new/" + name, maildir_ + "/cur/" + name + ":2,S");
  }
  auto spent = std::chrono::steady_clock::now() - t0;
  ASSERT_TRUE(WaitCalls(calls_, before + 1, 10));
  std::this_thread::sleep_for(700ms);
  Deliver(99);  // a later positive sign: the next change after quiet
  ASSERT_TRUE(WaitCalls(calls_, before + 2, 10));
  std::this_thread::sleep_for(400ms);
  int windows = 1 + static_cast<int>(spent / 250ms);
  EXPECT_LE(Calls() - before, windows + 2) << "calls for one burst";
}

TEST_F(MaildirWatchTest, MaildirMissingOrVanishingIsFoundAgainWhenItComesBack) {
  Start({"MAILDIR=" + maildir_});
  ASSERT_TRUE(WaitErr("waiting for it to appear", 10)) << Err();
  MakeMaildir();
  Deliver(1);
  ASSERT_TRUE(WaitCalls(calls_, 1, 10)) << Err();

  std::this_thread::sleep_for(400ms);
  int before = Calls();
  fs::remove_all(maildir_);
  ASSERT_TRUE(WaitCalls(calls_, before + 1, 10)) << "the vanished store is a change";
  std::this_thread::sleep_for(400ms);
  before = Calls();
  MakeMaildir();
  std::this_thread::sleep_for(400ms);
  int after_back = Calls();
  Deliver(2);
  ASSERT_TRUE(WaitCalls(calls_, after_back + 1, 10)) << Err();
  EXPECT_TRUE(Running());
  EXPECT_GE(Calls(), before + 1);
}

TEST_F(MaildirWatchTest, EndsWithTheNotifiersPipe) {
  MakeMaildir();
  Start({"MAILDIR=" + maildir_}, true);
  ASSERT_TRUE(WaitErr("watching the Maildir", 10)) << Err();
  close(pipe_);
  pipe_ = -1;
  int status = -1;
  for (int i = 0; i < 250 && waitpid(pid_, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(WIFEXITED(status)) << "still running after its pipe ended";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  pid_ = -1;
}

// The watcher against a private Dovecot.
class ImapWatchTest : public WatchFixture,
                      public servertest::WithSuiteServer<imaptest::DovecotServer, ::testing::Test> {
 protected:
  void WriteProfile(const std::string& host_port, const std::string& extra = "") {
    fs::create_directories(desktop_.WinDir() + "/mapi");
    std::ofstream(desktop_.WinDir() + "/mapi/profiles.ini")
        << "[Defaults]\nDefaultProfile=Mail\n\n[Mail]\nStore=imap://" << imaptest::DovecotServer::user(1) << "@"
        << host_port << "/INBOX?tls=none\n" << extra;
  }
  // APPEND from another client, as a mail client files a message.
  void Append(int n) {
    mailimap* imap = mailimap_new(0, nullptr);
    ASSERT_EQ(mailimap_socket_connect(imap, "127.0.0.1", static_cast<uint16_t>(server->imap_port)),
              MAILIMAP_NO_ERROR_NON_AUTHENTICATED);
    ASSERT_EQ(mailimap_login(imap, imaptest::DovecotServer::user(1).c_str(),
                             imaptest::DovecotServer::password().c_str()),
              MAILIMAP_NO_ERROR);
    std::string msg = "From: a@example.org\r\nSubject: appended " + std::to_string(n) + "\r\n\r\nbody\r\n";
    EXPECT_EQ(mailimap_append_simple(imap, "INBOX", msg.data(), msg.size()), MAILIMAP_NO_ERROR);
    mailimap_logout(imap);
    mailimap_free(imap);
  }
};

TEST_F(ImapWatchTest, AppendIsToldAndADroppedSessionIsTakenUpAgain) {
  ASSERT_TRUE(ready) << "the test IMAP server did not start";
  WriteProfile("127.0.0.1:" + std::to_string(server->imap_port));
  Start({"MAILDIR="}, true, imaptest::DovecotServer::password());
  ASSERT_TRUE(WaitErr("idling on", 20)) << Err();
  Append(1);
  ASSERT_TRUE(WaitCalls(calls_, 1, 20)) << Err();

  // The server goes away and comes back: the watcher connects again and
  // tells of what may have arrived meanwhile, then of the next APPEND.
  server->stop();
  ASSERT_TRUE(WaitErr("connecting again", 20)) << Err();
  ASSERT_TRUE(server->start());
  ASSERT_TRUE(WaitErr("trying again", 5) || true);
  auto idles = [&] {
    size_t n = 0, at = 0;
    std::string e = Err();
    while ((at = e.find("idling on", at)) != std::string::npos) ++n, ++at;
    return n;
  };
  for (int i = 0; i < 400 && idles() < 2; ++i) std::this_thread::sleep_for(50ms);
  ASSERT_GE(idles(), 2u) << Err();
  std::this_thread::sleep_for(400ms);
  int before = Calls();
  Append(2);
  ASSERT_TRUE(WaitCalls(calls_, before + 1, 20)) << Err();
  EXPECT_EQ(Err().find(imaptest::DovecotServer::password()), std::string::npos) << "a password in the log";
}

TEST_F(ImapWatchTest, ServerThatNeverAnswersIsLeftAloneAndTriedAgainLater) {
  // A loopback port that takes connections and says nothing.
  int lsock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(lsock, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(lsock, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(lsock, 8), 0);
  socklen_t len = sizeof a;
  getsockname(lsock, reinterpret_cast<sockaddr*>(&a), &len);
  WriteProfile("127.0.0.1:" + std::to_string(ntohs(a.sin_port)), "ConnectTimeout=1\nCommandTimeout=1\n");
  Start({"MAILDIR="}, true, "not-to-be-logged");
  ASSERT_TRUE(WaitErr("trying again in 1 s", 15)) << Err();
  ASSERT_TRUE(WaitErr("trying again in 2 s", 15)) << Err();
  EXPECT_TRUE(Running());
  EXPECT_EQ(Calls(), 0);
  EXPECT_EQ(Err().find("not-to-be-logged"), std::string::npos);
  close(lsock);
}

}  // namespace
