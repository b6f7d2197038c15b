// What the end-to-end suites share: the windows of the test desktop as
// desktopctl lists them, waiting for the main window's caption, and the
// numbered test message they deliver.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "resources/resource.h"
#include "test_support.h"

namespace e2e {

struct ListedWindow {
  std::string handle;  // as desktopctl prints it, usable as its WINDOW
  int pid = 0;         // the process the window belongs to
  std::string cls, title;
  bool visible = false;
  bool iconic = false;
  bool topmost = false;
  int x = 0, y = 0, width = 0, height = 0;
};

inline std::vector<ListedWindow> ListWindows() {
  std::vector<ListedWindow> out;
  pb::test::CommandResult r = pb::test::RunDesktopctl({"list"});
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    // handle, pid, class, "title", visible|hidden, ...
    std::vector<std::string> f;
    std::string field;
    std::istringstream fields(line);
    while (std::getline(fields, field, '\t')) f.push_back(field);
    if (f.size() < 5) continue;
    ListedWindow w;
    w.handle = f[0];
    w.pid = std::atoi(f[1].c_str());
    w.cls = f[2];
    w.title = f[3].size() >= 2 ? f[3].substr(1, f[3].size() - 2) : f[3];
    w.visible = f[4] == "visible";
    if (f.size() >= 7) {
      w.iconic = f[5] == "iconic";
      std::istringstream(f[6]) >> w.x >> w.y >> w.width >> w.height;
    }
    if (f.size() >= 8) w.topmost = f[7] == "topmost";
    out.push_back(w);
  }
  return out;
}

inline std::string MainTitle() {
  for (const ListedWindow& w : ListWindows())
    if (w.cls == "Postbell") return w.title;
  return "";
}

// Polls the main window's title; generous, since real processes run on a
// busy machine.
inline bool WaitTitle(const std::string& title, int seconds = 60) {
  for (int i = 0; i < seconds * 5; ++i) {
    if (MainTitle() == title) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

// Scans of the mail store the notifier has finished in its stderr from
// byte `from` on: a scan flashes the main window's caption and ends the
// flash, and the desktop echoes both.
inline int ScansIn(const std::string& err, size_t from) {
  const std::string prefix = "[desktop] window \"Postbell";
  int n = 0;
  bool open = false;
  for (size_t at = err.find(prefix, from); at != std::string::npos; at = err.find(prefix, at + 1)) {
    size_t eol = err.find('\n', at);
    if (eol == std::string::npos) break;
    std::string line = err.substr(at, eol - at);
    if (line.ends_with("\" flashes")) {
      open = true;
    } else if (open && line.ends_with("\" flash ends")) {
      ++n;
      open = false;
    }
  }
  return n;
}

// Waits until the notifier has begun and finished `n` more scans; a scan
// under way when this is called does not count.
inline bool WaitScans(const pb::test::Process& p, int n, int seconds = 60) {
  const size_t from = p.Stderr().size();
  for (int i = 0; i < seconds * 10; ++i) {
    if (ScansIn(p.Stderr(), from) >= n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Clicks the main window's Check Now until a scan follows one. A scan
// that begins after a click shows that the notifier has handled what was
// sent to it before, and that it is past its start phase (there a Check
// Now only ends the phase, and a new-mail event would wait for the
// regular interval).
constexpr int kCheckNow = ID_CHECK_NOW;

inline bool CheckNowScans(const pb::test::Process& p, int seconds = 60) {
  for (int i = 0; i < seconds; ++i) {
    const size_t from = p.Stderr().size();
    pb::test::RunDesktopctl({"click", "Postbell", std::to_string(kCheckNow)});
    for (int j = 0; j < 10; ++j) {
      if (ScansIn(p.Stderr(), from) >= 1) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  return false;
}

// Test message n (1 to 9: its Date has one digit for it), from its own
// sender, with its own subject, ID and body.
inline void WriteMessage(const std::string& file, int n) {
  std::ofstream(file) << "From: Sender " << n << " <s" << n
                      << "@example.org>\nTo: Me <me@example.org>\n"
                      << "Subject: Message " << n << "\nDate: Tue, 22 Dec 2026 10:00:0" << n
                      << " +0000\n"
                      << "Message-ID: <" << n << "@example.org>\n\nBody " << n << "\n";
}

// A suite on a test desktop of its own, on the real clock, with a Maildir
// below it; the programs a case starts are killed and reaped when it ends.
class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    maildir_ = desktop_.Root() + "/Maildir";
    for (const char* sub : {"new", "cur", "tmp"}) std::filesystem::create_directories(maildir_ + "/" + sub);
  }
  void TearDown() override {
    for (pb::test::Process& p : started_) pb::test::KillAndReap(&p);
  }

  // Starts `program` (postbell when empty) on the desktop with the Maildir,
  // the echo channel and `env`.
  pb::test::Process& Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                           const std::string& program = "",
                           pb::test::ProcessGroup group = pb::test::ProcessGroup::Shared) {
    std::vector<std::string> all_env = {"MAILDIR=" + maildir_, "POSTBELL_ECHO=1"};
    all_env.insert(all_env.end(), env.begin(), env.end());
    started_.push_back(pb::test::Spawn(program.empty() ? pb::test::BinDir() + "/postbell" : program, args, all_env,
                                       desktop_.Root(), group));
    return started_.back();
  }

  pb::test::TestDesktop desktop_{pb::test::Clock::Real};
  std::string maildir_;
  std::deque<pb::test::Process> started_;  // deque: references to earlier ones stay valid
};

}  // namespace e2e

