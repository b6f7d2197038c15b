// What a connection may cost: the reader's line and literal limits over
// answers cut into reads anywhere, the deadlines' nesting, the retry
// delays, and the profile keys that set the deadlines.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Profile.h"
#include "net/LinkBudget.h"

namespace {

using pbmapi::LinkBudget;
using pbmapi::LinkFault;
using pbmapi::LinkLimits;
using pbmapi::LinkTimes;

// One budget's whole input: the reads go to take() one by one, so a break between two strings
// stands for a break between two socket reads.
struct ReaderRow {
  const char* what;
  bool literals;
  std::vector<std::string> reads;
  bool ok;
};

TEST(LinkBudget, ReaderHoldsLinesAndLiteralsToTheirLimits) {
  const std::string x40(40, 'x');
  // The numbers rest on the limits set in the loop below: 16 for a line, 100 for a literal, 100
  // for an answer. Fifteen x's with CR LF are 17 bytes and pass, while 17 bytes with no line end
  // fail. {101} is refused on its announcement, before any data has come. In the last row
  // 6+40+6+40+3 makes 95 bytes, and the 6 of the next line reach 101.
  const ReaderRow rows[] = {
      {"short lines", true, {"* OK hi\r\n", "* 1 EXISTS\r\n"}, true},
      {"a line at the limit", true, {std::string(15, 'x') + "\r\n"}, true},
      {"a line one past the limit", true, {std::string(17, 'x')}, false},
      {"a long line cut into reads", true, {"xxxxxxxxxx", "xxxxxxxx"}, false},
      {"line ends reset the count", true, {"xxxxxxxxxx\n", "xxxxxxxxxx\n"}, true},
      {"literal data is not a line", true, {"* 1 FETCH {40}\r\n" + x40 + ")\r\n"}, true},
      {"an announcement cut into reads", true, {"* 1 FETCH {4", "0}\r", "\n" + x40, ")\r\n"}, true},
      {"LITERAL+ form, bare line feed", true, {"{40+}\n" + x40 + "\r\n"}, true},
      {"two literals in one answer", true, {"{40}\r\n" + x40 + " {40}\r\n", x40 + ")\r\n"}, true},
      {"a literal at its limit", true, {"{100}\r\n"}, true},
      {"a literal one past its limit", true, {"{101}\r\n"}, false},
      {"a size too long to be a number", true, {"{99999999999999999999999}\r\n"}, false},
      {"braces inside a line announce nothing", true, {"* OK {40} t\r\n" + x40}, false},
      {"without literals braces mean nothing", false, {"250 {40}\r\n" + x40}, false},
      // 95 bytes, then 6 more.
      {"an answer at its total", true, {"{40}\r\n" + x40 + "{40}\r\n" + x40 + ")\r\n"}, true},
      {"an answer past its total",
       true,
       {"{40}\r\n" + x40 + "{40}\r\n" + x40 + ")\r\n", "* OK\r\n"},
       false},
  };
  for (const ReaderRow& r : rows) {
    LinkLimits limits;
    limits.max_line = 16;
    limits.max_literal = 100;
    limits.max_answer = 100;
    limits.literals = r.literals;
    LinkBudget b(LinkTimes{}, limits);
    bool ok = true;
    // The && stops feeding after the first refusal, so the fault checked below is the one that
    // read caused.
    for (const std::string& chunk : r.reads) ok = ok && b.take(chunk.data(), chunk.size());
    EXPECT_EQ(ok, r.ok) << r.what;
    EXPECT_EQ(b.fault(), r.ok ? LinkFault::None : LinkFault::TooLarge) << r.what;
  }
}

// 60 bytes fit, begin_command() starts the count again for the next 60, and a third line without
// it would make 120 of 100.
TEST(LinkBudget, EachCommandsAnswerHasItsOwnTotal) {
  LinkLimits limits;
  limits.max_answer = 100;
  LinkBudget b(LinkTimes{}, limits);
  const std::string line = std::string(58, 'x') + "\r\n";  // 60 bytes
  b.begin_command();
  EXPECT_TRUE(b.take(line.data(), line.size()));
  b.begin_command();
  EXPECT_TRUE(b.take(line.data(), line.size()));
  EXPECT_FALSE(b.take(line.data(), line.size()));
}

TEST(LinkBudget, CommandNeverOutlivesItsCallAndNothingWaitsOutsideOne) {
  LinkTimes t;
  // The command's time is set longer than the call's, so a wait of at most 60000 can only come
  // from the call's deadline.
  t.command_ms = 120000;
  t.call_ms = 60000;
  LinkBudget b(t, LinkLimits{});
  // With no call open this wait is 0 and also records the fault checked next, which the LinkCall
  // then has to clear.
  EXPECT_EQ(b.wait_ms(), 0);
  EXPECT_EQ(b.fault(), LinkFault::TimedOut);
  {
    pbmapi::LinkCall call(b);
    EXPECT_EQ(b.fault(), LinkFault::None);  // a new call starts clean
    b.begin_command();
    int left = b.wait_ms();
    // The lower bound leaves a slow machine ten seconds between opening the call and asking.
    EXPECT_GT(left, 50000);
    EXPECT_LE(left, 60000);
    {
      // A nested call keeps the outer total.
      pbmapi::LinkCall inner(b);
      b.begin_command();
      EXPECT_LE(b.wait_ms(), left);
    }
    // The end of the inner call must not have closed the outer one, or this wait would be 0.
    b.begin_command();
    EXPECT_GT(b.wait_ms(), 0);
  }
  EXPECT_EQ(b.wait_ms(), 0);
}

// The delays are kept by key outside any LinkBudget, and a:2 shows that the whole key has to
// match.
TEST(LinkBudget, RetryDelayAfterATimeoutEndsWithAnAnswer) {
  EXPECT_FALSE(pbmapi::backing_off("imap:a:1"));
  pbmapi::note_timeout("imap:a:1", 60000);
  pbmapi::note_timeout("imap:b:1", 0);  // no delay asked for
  EXPECT_TRUE(pbmapi::backing_off("imap:a:1"));
  EXPECT_FALSE(pbmapi::backing_off("imap:a:2"));
  EXPECT_FALSE(pbmapi::backing_off("imap:b:1"));
  pbmapi::note_answered("imap:a:1");
  EXPECT_FALSE(pbmapi::backing_off("imap:a:1"));
}

TEST(LinkBudget, ProfileSetsTheDeadlinesInSeconds) {
  struct Row {
    const char* keys;
    LinkTimes expect;
  };
  // Zero is a valid RetryDelay, meaning none, but out of range for ConnectTimeout, which then
  // falls back to 5000 ms.
  const Row rows[] = {
      {"", {5000, 10000, 20000, 5000}},
      {"ConnectTimeout=2\nCommandTimeout=3\nCallTimeout=4\nRetryDelay=0\n", {2000, 3000, 4000, 0}},
      // Out of range or not a number: the default.
      {"ConnectTimeout=0\nCommandTimeout=abc\nCallTimeout=99999\nRetryDelay=-1\n",
       {5000, 10000, 20000, 5000}},
  };
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/pbmapi-link-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::filesystem::path windir = tmpl;
  std::filesystem::create_directories(windir / "mapi");
  setenv("POSTBELL_WINDIR", windir.c_str(), 1);
  for (const Row& r : rows) {
    // The unnamed stream replaces the last row's file and closes at the end of the statement, so
    // the text is on disk before load_profile reads it.
    std::ofstream(windir / "mapi" / "profiles.ini")
        << "[P]\nStore=imap://u@127.0.0.1/INBOX?tls=none\n" << r.keys;
    pbmapi::Profile p;
    ASSERT_TRUE(pbmapi::load_profile("P", &p)) << r.keys;
    EXPECT_EQ(p.times.connect_ms, r.expect.connect_ms) << r.keys;
    EXPECT_EQ(p.times.command_ms, r.expect.command_ms) << r.keys;
    EXPECT_EQ(p.times.call_ms, r.expect.call_ms) << r.keys;
    EXPECT_EQ(p.times.retry_ms, r.expect.retry_ms) << r.keys;
  }
  std::filesystem::remove_all(windir);
}

}  // namespace
