// WinExec: the splitting of command lines, the search for the program,
// no shell, no inherited descriptors, no zombies.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kernel/command_line.h"
#include "kernel/win_exec.h"
#include "kernel_fixture.h"
#include "win/winbase.h"

using kernel_test::TempWinDir;

namespace {

// Starts a helper program through WinExec and judges the launch by the report the helper leaves in
// a file. Runner names that file in the environment, which the child sees, then starts the program
// and polls until the report appears. The tests read words, show value, descriptors and folder out
// of its text. Splitting of command lines is also checked directly, without starting anything.
const std::string kArgvDump = std::string(PB_KERNEL_FIXTURES) + "/argv_dump";

// Waits (generously) for the helper's report; "" when none came.
std::string wait_report(const std::string& path) {
  // 2000 rounds of 10 ms give about 20 seconds. The file is read as soon as it exists, so a report
  // has to appear under this name already complete.
  for (int i = 0; i < 2000; ++i) {
    if (kernel_test::Exists(path)) return kernel_test::ReadFile(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "";
}

// The "arg" lines of a report, as the words they give.
std::vector<std::string> args_of(const std::string& report) {
  std::vector<std::string> out;
  size_t pos = 0;
  while ((pos = report.find("arg ", pos)) != std::string::npos) {
    // Each word is stored as "arg", its length and its text, so a word may itself hold blanks or
    // "arg ". For "arg 3 a;b" at 0, sp is 5, the length 3 is read from 4, the text starts at 6 and
    // the search goes on from 9.
    size_t sp = report.find(' ', pos + 4);
    size_t len = std::stoul(report.substr(pos + 4, sp - pos - 4));
    out.push_back(report.substr(sp + 1, len));
    pos = sp + 1 + len;
  }
  return out;
}

struct Runner {
  // Must stay above report, whose initializer calls win.Root(); members are built in the order
  // they are declared.
  TempWinDir win;
  std::string report = win.Root() + "/report.txt";
  Runner() { ::setenv("ARGV_DUMP_FILE", report.c_str(), 1); }
  ~Runner() { ::unsetenv("ARGV_DUMP_FILE"); }
  std::string run(const std::string& cmdline, UINT show = SW_SHOWNORMAL, UINT* rc = nullptr) {
    // A report left by an earlier run would otherwise be taken at once for the new one.
    std::filesystem::remove(report);
    UINT r = WinExec(cmdline.c_str(), show);
    // Stored before the check, so a caller gets the raw result of a failed start too. Results
    // above 32 mean the program was started.
    if (rc) *rc = r;
    EXPECT_GT(r, 32u) << cmdline;
    return r > 32 ? wait_report(report) : "";
  }
};

}  // namespace

// Quotes keep blanks inside a word but do not end it, so a"b c"d is the one word ab cd. An empty
// pair of quotes still gives an empty word, while blanks at either end of the line give none.
TEST(CommandLine, SplitsByThePlatformsRules) {
  using V = std::vector<std::string>;
  struct Case {
    const char* line;
    V want;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  prog\t a  ", {"prog", "a"}},
      {"\"C:\\Program Files\\x.exe\" -d NewMail", {"C:\\Program Files\\x.exe", "-d", "NewMail"}},
      {"C:\\MAIL\\MSMAIL.EXE", {"C:\\MAIL\\MSMAIL.EXE"}},  // backslashes of a path stay
      {"p \"a b\" c", {"p", "a b", "c"}},
      {"p a\"b c\"d", {"p", "ab cd"}},
      {"p \\\"q\\\"", {"p", "\"q\""}},      // \" is a literal quote
      {"p a\\\\b", {"p", "a\\\\b"}},        // backslashes before no quote stay
      {"p \"a\\\\\" b", {"p", "a\\", "b"}},  // 2n backslashes + quote: n, and the quote acts
      {"p \"\"", {"p", ""}},
      {"p \"open", {"p", "open"}},          // an unclosed quote runs to the end
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::kernel::SplitCommandLine(c.line), c.want) << c.line;
}

TEST(WinExec, NoShellEver) {
  Runner r;
  std::string pwned = r.win.Root() + "/pwned";
  // Only blanks outside quotes divide this line, so "$(touch" and the path with its ")" arrive as
  // two plain words. Had a shell run it, the file pwned would exist. The helper's path goes in
  // unquoted and so must hold no blanks.
  std::string line = kArgvDump + " a;b $(touch " + pwned + ") `touch " + pwned + "` \"x > y\" | &&";
  std::string report = r.run(line);
  EXPECT_EQ(args_of(report), (std::vector<std::string>{"a;b", "$(touch", pwned + ")", "`touch", pwned + "`",
                                                       "x > y", "|", "&&"}));
  EXPECT_FALSE(kernel_test::Exists(pwned));
}

TEST(WinExec, QuotedProgramPathWithBlanks) {
  Runner r;
  std::string dir = r.win.Root() + "/Program Files";
  std::filesystem::create_directory(dir);
  kernel_test::CopyFile(kArgvDump, dir + "/argv dump");
  std::filesystem::permissions(dir + "/argv dump", std::filesystem::perms::owner_all);
  std::string report = r.run("\"" + dir + "/argv dump\" -d NewMail", SW_SHOWMINNOACTIVE);
  EXPECT_EQ(args_of(report), (std::vector<std::string>{"-d", "NewMail"}));
  // 7 is the value of SW_SHOWMINNOACTIVE, so the show argument reached the child unchanged.
  EXPECT_NE(report.find("show 7\n"), std::string::npos) << report;
}

TEST(WinExec, SearchesWindowsDirectoriesWithoutAddingToTheName) {
  Runner r;
  std::filesystem::create_directory(r.win.Path("system"));
  // Stored in capitals but asked for in lower case below, so finding it shows that the search
  // ignores case.
  kernel_test::CopyFile(kArgvDump, r.win.Path("system/MAILPROG"));
  EXPECT_NE(args_of(r.run("mailprog one")), std::vector<std::string>{});
  // Nothing is appended: "MAILPROG.EXE" is another name.
  EXPECT_EQ(WinExec("MAILPROG.EXE", SW_SHOWNORMAL), 2u);
}

// The code tells where the start failed: 2 when the folder exists but the program does not, 3 when
// the folder itself is missing, 5 without execute permission, 11 for an executable file of no
// known format. In "missing arg" the blank ends the program name. A blank line counts as a program
// not found.
TEST(WinExec, FailureCodes) {
  TempWinDir win;
  kernel_test::WriteFile(win.Path("NOTEXEC"), "#!/bin/sh\necho hi\n");  // not executable
  kernel_test::WriteFile(win.Path("NOSHEBANG"), "echo hi\n");
  std::filesystem::permissions(win.Path("NOSHEBANG"), std::filesystem::perms::owner_all);
  struct Case {
    std::string line;
    UINT want;
  } cases[] = {
      {"no_such_program_anywhere", 2},
      {win.Dir() + "/missing arg", 2},
      {win.Dir() + "/no/such/dir/prog", 3},
      {"C:\\MAIL\\MSMAIL.EXE", 3},
      {win.Path("NOTEXEC"), 5},
      {win.Path("NOSHEBANG"), 11},  // a shell would run it; we do not
      {"", 2},
      {"   ", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(WinExec(c.line.c_str(), SW_SHOWNORMAL), c.want) << c.line;
}

TEST(WinExec, ChildGetsNoDescriptorsOfOursAndIsReaped) {
  Runner r;
  int fds[2];
  // Made without close-on-exec, both ends would pass into the child unless WinExec keeps them
  // back; the helper would then list them in "fd" lines.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);  // inheritable on purpose
  UINT pid = 0;
  std::string report = r.run(kArgvDump, SW_SHOWNORMAL, &pid);
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_EQ(report.find("fd "), std::string::npos) << report;
  // Reaped by us: the child's /proc entry goes away, no zombie stays.
  std::string proc = "/proc/" + std::to_string(pid);
  // A zombie keeps its /proc entry until its parent waits for it, so only reaping makes the entry
  // vanish. The report can arrive before the child has ended, hence the polling, for up to about
  // 10 seconds.
  bool gone = false;
  for (int i = 0; i < 1000 && !gone; ++i) {
    gone = !kernel_test::Exists(proc);
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone) << kernel_test::ReadFile(proc + "/stat");
}

// The current folder belongs to the whole process, so the test saves it, moves to the temporary
// root and goes back at the end.
TEST(WinExec, InFolderOnlyTheChildChangesFolder) {
  Runner r;
  std::string folder = r.win.Root() + "/mailprog";
  std::filesystem::create_directory(folder);
  auto ours = std::filesystem::current_path();
  // A program named relative to our folder is still found from there.
  std::filesystem::current_path(r.win.Root());
  kernel_test::CopyFile(kArgvDump, r.win.Root() + "/dump");
  std::filesystem::permissions(r.win.Root() + "/dump", std::filesystem::perms::owner_all);
  struct Case {
    std::string folder, ran_in;
  } cases[] = {
      {folder, folder},
      {folder + "/", folder},
      {r.win.Root() + "/missing", r.win.Root()},  // passed over: started where we are
      {"", r.win.Root()},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(r.report);
    // "./dump" exists in our folder but not in mailprog, so the start works only if the name is
    // resolved against our folder and not the child's new one.
    UINT rc = plat::kernel::WinExecInFolder("./dump x", SW_SHOWNORMAL, c.folder.c_str());
    ASSERT_GT(rc, 32u) << c.folder;
    std::string report = wait_report(r.report);
    // Both sides are compared in canonical form, since the temporary root may be reached through a
    // symbolic link.
    EXPECT_NE(report.find("cwd " + std::filesystem::canonical(c.ran_in).string() + "\n"), std::string::npos)
        << c.folder << "\n" << report;
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(r.win.Root())) << "ours moved";
  }
  std::filesystem::current_path(ours);
}
