// Profile files against real files in a temporary Windows directory.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel_fixture.h"
#include "win/winbase.h"

using kernel_test::ReadFile;
using kernel_test::TempWinDir;
using kernel_test::WriteFile;

namespace {

// A file as a user's editor might leave it: a line before any section,
// comments, CRLF and LF mixed, blanks around '=', a key twice, a section
// twice, a header without its bracket, quotes, a very long value and no
// final line end.
std::string odd_file(const std::string& long_value) {
  return "orphan=outside\r\n"
         "; a comment = not a key\r\n"
         "[Post Bell]\r\n"
         "  AlertMinutes =  5 min  \r\n"
         "Popup=No\n"
         "popup=Yes\r\n"
         "garbage line without equals\r\n"
         "=no name\r\n"
         "Quoted=\"  spaced  \"\r\n"
         "Long=" + long_value + "\r\n"
         "\r\n"
         "[Other\r\n"
         "Key=other\r\n"
         "[post bell]\r\n"
         "AlertMinutes=9 min\r\n"
         "Second=from the second\r\n"
         "[Last]\r\n"
         "End=no newline";
}

std::string get(const char* section, const char* key, const char* file, const char* def = "<def>") {
  std::vector<char> buf(20000);
  int n = GetPrivateProfileString(section, key, def, buf.data(), int(buf.size()), file);
  EXPECT_EQ(n, int(std::strlen(buf.data())));
  return std::string(buf.data(), size_t(n));
}

// A zero-separated list as returned for a null section or key.
std::vector<std::string> split_list(const char* buf, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n;) {
    std::string s(buf + i);
    out.push_back(s);
    i += int(s.size()) + 1;
  }
  return out;
}

}  // namespace

TEST(Profile, ReadsHandEditedFile) {
  TempWinDir win;
  const std::string long_value(5000, 'x');
  WriteFile(win.Path("ODD.INI"), odd_file(long_value));
  struct Case {
    const char* section;
    const char* key;
    std::string want;
  } cases[] = {
      {"Post Bell", "AlertMinutes", "5 min"},      // blanks trimmed, first section wins
      {"Post Bell", "Popup", "No"},                // first of two keys wins
      {"Post Bell", "Quoted", "  spaced  "},       // one pair of quotes removed
      {"Post Bell", "Long", long_value},           // longer than any buffer of the program
      {"Post Bell", "Second", "from the second"},  // a repeated section still counts
      {"Post Bell", "garbage line without equals", "<def>"},
      {"Post Bell", "orphan", "<def>"},            // lines before any section belong to none
      {"Other", "Key", "other"},                   // header without closing bracket
      {"Last", "End", "no newline"},
      {"Missing", "End", "<def>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(get(c.section, c.key, "ODD.INI"), c.want) << c.section << "/" << c.key;
  EXPECT_EQ(GetPrivateProfileInt("Post Bell", "AlertMinutes", 7, "ODD.INI"), 5u);
}

TEST(Profile, MissingFileGivesDefaultsAndIsNotCreated) {
  TempWinDir win;
  EXPECT_EQ(get("Post Bell", "Popup", "POSTBELL.INI", "Yes"), "Yes");
  EXPECT_EQ(get("Post Bell", "Popup", "POSTBELL.INI", nullptr), "");
  EXPECT_EQ(GetPrivateProfileInt("Post Bell", "PopCount", 8, "POSTBELL.INI"), 8u);
  EXPECT_TRUE(WritePrivateProfileString("Post Bell", "Popup", nullptr, "POSTBELL.INI"));
  EXPECT_TRUE(WritePrivateProfileString("Post Bell", nullptr, nullptr, "POSTBELL.INI"));
  EXPECT_FALSE(kernel_test::Exists(win.Path("POSTBELL.INI")));
}

TEST(Profile, IntegersReadAsThePlatformConvertsThem) {
  TempWinDir win;
  WriteFile(win.Path("N.INI"), "[s]\nplain=12\ntrail=12abc\nword=abc\nempty=\nneg=-5\nspace= 7 \n");
  struct Case {
    const char* key;
    UINT want;
  } cases[] = {{"plain", 12}, {"trail", 12}, {"word", 0}, {"empty", 99}, {"neg", UINT(-5)},
               {"space", 7},  {"none", 99}};
  for (const Case& c : cases) EXPECT_EQ(GetPrivateProfileInt("s", c.key, 99, "N.INI"), c.want) << c.key;
}

// Every change rewrites only what it must: the whole file is compared.
TEST(Profile, WritesKeepEveryOtherLine) {
  const std::string base =
      "; settings\r\n"
      "stray line\r\n"
      "[Post Bell]\r\n"
      "Popup=Yes\r\n"
      "; keep me\r\n"
      "Hide=0\r\n"
      "Hide=1\r\n"
      "\r\n"
      "[Other]\r\n"
      "A=1";
  struct Case {
    const char* what;
    const char* section;
    const char* key;
    const char* value;
    std::string want;
  } cases[] = {
      {"replace", "post bell", "POPUP", "No",
       "; settings\r\nstray line\r\n[Post Bell]\r\nPopup=No\r\n; keep me\r\nHide=0\r\nHide=1\r\n\r\n[Other]\r\nA=1"},
      {"replace drops later duplicate", "Post Bell", "Hide", "5",
       "; settings\r\nstray line\r\n[Post Bell]\r\nPopup=Yes\r\n; keep me\r\nHide=5\r\n\r\n[Other]\r\nA=1"},
      {"add before the blank line", "Post Bell", "New", "v",
       "; settings\r\nstray line\r\n[Post Bell]\r\nPopup=Yes\r\n; keep me\r\nHide=0\r\nHide=1\r\nNew=v\r\n\r\n"
       "[Other]\r\nA=1"},
      {"add to last section without line end", "Other", "B", "2",
       "; settings\r\nstray line\r\n[Post Bell]\r\nPopup=Yes\r\n; keep me\r\nHide=0\r\nHide=1\r\n\r\n[Other]\r\n"
       "A=1\r\nB=2\r\n"},
      {"new section", "Fresh", "K", "v",
       "; settings\r\nstray line\r\n[Post Bell]\r\nPopup=Yes\r\n; keep me\r\nHide=0\r\nHide=1\r\n\r\n[Other]\r\n"
       "A=1\r\n\r\n[Fresh]\r\nK=v\r\n"},
      {"delete key, all its lines", "Post Bell", "hide", nullptr,
       "; settings\r\nstray line\r\n[Post Bell]\r\nPopup=Yes\r\n; keep me\r\n\r\n[Other]\r\nA=1"},
      {"delete section", "POST BELL", nullptr, nullptr, "; settings\r\nstray line\r\n[Other]\r\nA=1"},
      {"value cut at a line break", "Other", "A", "one\r\n[Evil]\r\nx=1",
       "; settings\r\nstray line\r\n[Post Bell]\r\nPopup=Yes\r\n; keep me\r\nHide=0\r\nHide=1\r\n\r\n[Other]\r\nA=one"},
  };
  for (const Case& c : cases) {
    TempWinDir win;
    WriteFile(win.Path("P.INI"), base);
    EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, "P.INI")) << c.what;
    EXPECT_EQ(ReadFile(win.Path("P.INI")), c.want) << c.what;
  }
}

TEST(Profile, HandEditedFileSurvivesRewrite) {
  TempWinDir win;
  const std::string long_value(5000, 'y');
  const std::string before = odd_file(long_value);
  WriteFile(win.Path("ODD.INI"), before);
  ASSERT_TRUE(WritePrivateProfileString("Post Bell", "Popup", "Maybe", "ODD.INI"));
  std::string after = ReadFile(win.Path("ODD.INI"));
  // Only the first Popup line changed and its duplicate went.
  std::string want = before;
  want.replace(want.find("Popup=No\n"), 9, "Popup=Maybe\n");
  want.erase(want.find("popup=Yes\r\n"), 11);
  EXPECT_EQ(after, want);
  EXPECT_EQ(get("Post Bell", "Long", "ODD.INI"), long_value);
}

TEST(Profile, NewFileUsesUnixLineEnds) {
  TempWinDir win;
  ASSERT_TRUE(WritePrivateProfileString("Post Bell", "Popup", "Yes", "POSTBELL.INI"));
  ASSERT_TRUE(WritePrivateProfileString("Post Bell", "Hide", "1", "POSTBELL.INI"));
  EXPECT_EQ(ReadFile(win.Path("POSTBELL.INI")), "[Post Bell]\nPopup=Yes\nHide=1\n");
}

TEST(Profile, NamesMatchWithoutCase) {
  TempWinDir win;
  WriteFile(win.Path("MSMAIL.INI"), "[Microsoft Mail]\nSecurity=1\n");
  EXPECT_EQ(GetPrivateProfileInt("microsoft mail", "SECURITY", 0, "MSMail.INI"), 1u);
  ASSERT_TRUE(WritePrivateProfileString("MICROSOFT MAIL", "NewMsgonStartup", "1", "msmail.ini"));
  // Still one file, under its old name.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(win.Dir())) {
    ++files;
    EXPECT_EQ(e.path().filename(), "MSMAIL.INI");
  }
  EXPECT_EQ(files, 1);
  EXPECT_EQ(GetPrivateProfileInt("Microsoft Mail", "newmsgonstartup", 0, "MSMAIL.INI"), 1u);
  // A folder part matches without case too, and '\' separates folders.
  std::filesystem::create_directory(win.Path("MAPI"));
  WriteFile(win.Path("MAPI/profiles.ini"), "[Defaults]\nDefaultProfile=Work\n");
  std::string name = win.Dir() + "\\mapi\\PROFILES.INI";
  EXPECT_EQ(get("Defaults", "DefaultProfile", name.c_str()), "Work");
}

// The program once made postbell.INI while the user edited POSTBELL.INI,
// and each spelling found its own file. Every spelling now finds the same
// one, for reads and writes alike.
TEST(Profile, EverySpellingFindsTheSameFileWhenSeveralExist) {
  TempWinDir win;
  WriteFile(win.Path("postbell.INI"), "[Post Bell]\nHide=0\n");
  WriteFile(win.Path("POSTBELL.INI"), "[Post Bell]\nHide=1\n");
  for (const char* name : {"postbell.INI", "POSTBELL.INI", "PostBell.ini"})
    EXPECT_EQ(GetPrivateProfileInt("Post Bell", "Hide", 9, name), 1u) << name;
  ASSERT_TRUE(WritePrivateProfileString("Post Bell", "Popup", "No", "postbell.INI"));
  EXPECT_EQ(ReadFile(win.Path("POSTBELL.INI")), "[Post Bell]\nHide=1\nPopup=No\n");
  EXPECT_EQ(ReadFile(win.Path("postbell.INI")), "[Post Bell]\nHide=0\n") << "the other spelling is left alone";
}

// A read-only file was replaced through the rename, bypassing its
// protection (and taking a new owner); one the user may write keeps its
// owner and group.
TEST(Profile, ReadOnlyFileIsNotWrittenAndOwnerStays) {
  TempWinDir win;
  WriteFile(win.Path("RO.INI"), "[s]\nk=1\n");
  ::chmod(win.Path("RO.INI").c_str(), 0444);
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "2", "RO.INI"));
  EXPECT_FALSE(WritePrivateProfileString("s", "k", nullptr, "RO.INI"));
  EXPECT_EQ(ReadFile(win.Path("RO.INI")), "[s]\nk=1\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(win.Dir()), {}), 1) << "no temporary file left";
  // The same file made writable is written.
  ::chmod(win.Path("RO.INI").c_str(), 0644);
  EXPECT_TRUE(WritePrivateProfileString("s", "k", "2", "RO.INI"));
  EXPECT_EQ(ReadFile(win.Path("RO.INI")), "[s]\nk=2\n");

  if (::geteuid() != 0) GTEST_SKIP() << "changing owners needs root";
  // Root replaces a file of another user: the new file is given the old
  // owner and group.
  const std::string other = win.Path("OTHER.INI");
  WriteFile(other, "[s]\nk=1\n");
  ASSERT_EQ(::chown(other.c_str(), 4321, 4322), 0);
  ASSERT_TRUE(WritePrivateProfileString("s", "k", "2", "OTHER.INI"));
  struct stat st;
  ASSERT_EQ(::stat(other.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(ReadFile(other), "[s]\nk=2\n");

  // A user who may write a group's file but cannot give a new file its
  // owner: the file is rewritten in place; one that fails (the file size
  // limit) leaves the old text.
  const std::string shared = win.Path("SHARED.INI");
  WriteFile(shared, "[s]\nk=1\n");
  ASSERT_EQ(::chown(shared.c_str(), 4321, 4400), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0664), 0);
  ASSERT_EQ(::chmod(win.Root().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(win.Dir().c_str(), 0777), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    bool ok = ::setgid(4400) == 0 && ::setuid(4500) == 0 &&
              WritePrivateProfileString("s", "k", "two", "SHARED.INI");
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = {32, 32};
    bool refused = ::setrlimit(RLIMIT_FSIZE, &small) == 0 &&
                   !WritePrivateProfileString("s", "k", std::string(500, 'n').c_str(), "SHARED.INI");
    ::_exit(ok ? (refused ? 0 : 2) : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(::stat(shared.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4400u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(ReadFile(shared), "[s]\nk=two\n");
}

// A UTF-8 byte-order mark hid the first section (a second [Post Bell] was
// appended), and CR-only line ends made the file one line.
TEST(Profile, ByteOrderMarkAndCarriageReturnsReadAsMeant) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;  // once Hide=1 is written
  };
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"byte-order mark", bom + "[Post Bell]\r\nPopup=No\r\n", bom + "[Post Bell]\r\nPopup=No\r\nHide=1\r\n"},
      {"CR line ends", "[Post Bell]\rPopup=No\r[Other]\rk=v\r",
       "[Post Bell]\rPopup=No\rHide=1\r[Other]\rk=v\r"},
      {"LF line ends", "[Post Bell]\nPopup=No\n", "[Post Bell]\nPopup=No\nHide=1\n"},
  };
  for (const Case& c : cases) {
    TempWinDir win;
    WriteFile(win.Path("B.INI"), c.before);
    EXPECT_EQ(get("Post Bell", "Popup", "B.INI"), "No") << c.what;
    ASSERT_TRUE(WritePrivateProfileString("Post Bell", "Hide", "1", "B.INI")) << c.what;
    EXPECT_EQ(ReadFile(win.Path("B.INI")), c.after) << c.what;
  }
}

TEST(Profile, SmallBufferTruncatesAsThePlatformDoes) {
  TempWinDir win;
  WriteFile(win.Path("T.INI"), "[A]\nk=abcdef\nk2=x\n[B]\n[CCCC]\n");
  char buf[16];
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(GetPrivateProfileString("A", "k", "", buf, 4, "T.INI"), 3);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(GetPrivateProfileString("A", "k", "", buf, 1, "T.INI"), 0);
  EXPECT_EQ(buf[0], '\0');

  // Lists: names each ending with a zero, one more zero at the end.
  std::memset(buf, '#', sizeof buf);
  int n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "T.INI");
  EXPECT_EQ(n, 9);
  EXPECT_EQ(split_list(buf, n), (std::vector<std::string>{"A", "B", "CCCC"}));
  EXPECT_EQ(buf[n], '\0');
  n = GetPrivateProfileString("a", nullptr, "", buf, sizeof buf, "T.INI");
  EXPECT_EQ(split_list(buf, n), (std::vector<std::string>{"k", "k2"}));
  EXPECT_EQ(std::memcmp(buf, "k\0k2\0\0", 6), 0);
  // Too small: cut, ended by two zeros, size - 2 returned.
  std::memset(buf, '#', sizeof buf);
  n = GetPrivateProfileString(nullptr, nullptr, "", buf, 6, "T.INI");
  EXPECT_EQ(n, 4);
  EXPECT_EQ(std::memcmp(buf, "A\0B\0\0\0", 6), 0);
  EXPECT_EQ(buf[6], '#');
}

TEST(Profile, WinIniCalls) {
  TempWinDir win;
  ASSERT_TRUE(WriteProfileString("Mail", "Exchange", "c:\\exchange\\exchng32.exe"));
  EXPECT_TRUE(kernel_test::Exists(win.Path("WIN.INI")));
  char buf[64];
  EXPECT_EQ(GetProfileString("mail", "exchange", "", buf, sizeof buf), 24);
  EXPECT_STREQ(buf, "c:\\exchange\\exchng32.exe");
  ASSERT_TRUE(WriteProfileString("Mail", "N", "3"));
  EXPECT_EQ(GetProfileInt("Mail", "N", 0), 3u);
}

TEST(Profile, WriteKeepsModeAndLeavesNoTemporaryFile) {
  TempWinDir win;
  WriteFile(win.Path("M.INI"), "[s]\nk=1\n");
  ::chmod(win.Path("M.INI").c_str(), 0640);
  ASSERT_TRUE(WritePrivateProfileString("s", "k", "2", "M.INI"));
  struct stat st;
  ASSERT_EQ(::stat(win.Path("M.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(win.Dir()), {}), 1);
}

// A write that fails halfway (here: the file size limit, which holds even
// for root) must leave the old file whole and report FALSE.
TEST(Profile, FailedWriteLeavesOldFileWhole) {
  TempWinDir win;
  const std::string old = "[s]\nk=old\n; comment\n";
  WriteFile(win.Path("F.INI"), old);
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  BOOL ok = WritePrivateProfileString("s", "k", std::string(500, 'n').c_str(), "F.INI");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadFile(win.Path("F.INI")), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(win.Dir()), {}), 1);
}

TEST(Profile, RefusesNamesThatWouldBreakTheFile) {
  TempWinDir win;
  EXPECT_FALSE(WritePrivateProfileString("a]b", "k", "v", "X.INI"));
  EXPECT_FALSE(WritePrivateProfileString("s", "k=v", "v", "X.INI"));
  EXPECT_FALSE(WritePrivateProfileString("s", "k\n[x]", "v", "X.INI"));
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", "X.INI"));
  EXPECT_FALSE(kernel_test::Exists(win.Path("X.INI")));
}

TEST(WindowsDirectory, FromEnvironmentAndCreated) {
  TempWinDir win;
  std::string sub = win.Root() + "/new/windows";
  ::setenv("POSTBELL_WINDIR", sub.c_str(), 1);
  char buf[512];
  UINT n = GetWindowsDirectory(buf, sizeof buf);
  EXPECT_EQ(std::string(buf), sub);
  EXPECT_EQ(n, sub.size());
  EXPECT_TRUE(std::filesystem::is_directory(sub));
  EXPECT_EQ(GetWindowsDirectory(buf, 4), sub.size() + 1);  // too small: the size needed
  GetSystemDirectory(buf, sizeof buf);
  EXPECT_EQ(std::string(buf), sub + "/system");
}
