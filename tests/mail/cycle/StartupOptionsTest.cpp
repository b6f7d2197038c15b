// The start-up options: logon password and profile from the command line,
// the password wiped from the process's arguments, the icon position, the
// version facts and the mail client's window classes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "app/StartupOptions.h"

namespace {

class StartupOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    szLogonPassword[0] = szLogonProfile[0] = '\0';
    pszLogonPassword = pszLogonProfile = nullptr;
    AppEnv = AppEnvRecord{};
    szMailWndClass[0] = szSpoolWndClass[0] = '\0';
  }
  static const char* Or(const char* p) { return p ? p : "(none)"; }
};

TEST_F(StartupOptionsTest, LogonOptions) {
  struct Case {
    const char* cmd;
    const char* password;  // "(none)": not given
    const char* profile;
  };
  const Case cases[] = {
      {"-psecret -uWork", "secret", "Work"},
      {"-PSecret -UWork", "Secret", "Work"},               // capitals
      {"-p secret", "", "(none)"},                          // a blank after the option: empty
      {"-u\"My Profile\" -pxyz", "xyz", "My Profile"},      // quoted: blanks kept
      {"-u\"Team-pool\" -pxyz", "ool\"", "Team-pool"},      // the first -p anywhere counts
      {"-d NewMail", "(none)", "(none)"},
      {"-uName", "(none)", "Name"},
      {"-u\"unclosed name", "(none)", "unclosed name"},
  };
  for (const Case& c : cases) {
    SetUp();
    ParseLogonOptions(c.cmd);
    EXPECT_STREQ(Or(pszLogonPassword), c.password) << c.cmd;
    EXPECT_STREQ(Or(pszLogonProfile), c.profile) << c.cmd;
  }
  // Longer than the buffers: cut to 127 characters.
  std::string long_cmd = "-p" + std::string(300, 'x');
  ParseLogonOptions(long_cmd.c_str());
  EXPECT_EQ(std::strlen(szLogonPassword), 127u);
}

TEST_F(StartupOptionsTest, PasswordIsWipedFromTheArgumentsOnly) {
  std::vector<std::string> args = {"postbell", "-uWork", "-psecret", "-ptwice"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  HideLogonPassword(static_cast<int>(argv.size()), argv.data());
  EXPECT_STREQ(argv[1], "-uWork");
  EXPECT_EQ(std::string(argv[2], 8), std::string("-p\0\0\0\0\0\0", 8));
  EXPECT_STREQ(argv[3], "-ptwice") << "only the option that was read";

  // A password inside an argument with blanks ends at the blank.
  std::vector<std::string> quoted = {"postbell", "-u\"A B\" -Pabc def"};
  std::vector<char*> qv = {quoted[0].data(), quoted[1].data()};
  HideLogonPassword(2, qv.data());
  EXPECT_EQ(std::string(qv[1], quoted[1].size()), std::string("-u\"A B\" -P\0\0\0 def", quoted[1].size()));
}

TEST_F(StartupOptionsTest, IconPosition) {
  struct Case {
    const char* text;
    RECT rc;  // left, top, right, bottom
  };
  const Case cases[] = {
      {"10 20 42 52", {20, 10, 52, 42}},   // top, left, bottom, right
      {"10  20 42 52", {20, 10, 52, 42}},  // leading blanks are skipped
      {"-5 7 27 39x", {7, -5, 39, 27}},
      {"10x 20 42 52", {20, 10, 52, 42}},  // a number ends at its first non-digit
      {"10 20", {20, 10, 0, 0}},           // missing numbers read as 0
      {"", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    RECT rc{9, 9, 9, 9};
    ParseIconPosition(c.text, &rc);
    EXPECT_EQ(rc.left, c.rc.left) << c.text;
    EXPECT_EQ(rc.top, c.rc.top) << c.text;
    EXPECT_EQ(rc.right, c.rc.right) << c.text;
    EXPECT_EQ(rc.bottom, c.rc.bottom) << c.text;
  }
}

TEST_F(StartupOptionsTest, WindowsFacts) {
  struct Case {
    int major, minor;
    DWORD flags;
    int win31, win95, winnt;
  };
  const Case cases[] = {
      {3, 0, 0, 0, 0, 0},      {3, 10, 0, 1, 0, 0},  {3, 95, 0, 1, 1, 0},
      {4, 0, 0, 1, 1, 0},      {3, 10, 0x4000, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SetWindowsFacts(static_cast<DWORD>(c.major | (c.minor << 8)) | 0x05000000, c.flags);
    EXPECT_EQ(AppEnv.bWin31, c.win31) << c.major << "." << c.minor;
    EXPECT_EQ(AppEnv.bWin95, c.win95) << c.major << "." << c.minor;
    EXPECT_EQ(AppEnv.bWinNT, c.winnt) << c.major << "." << c.minor;
  }
}

TEST_F(StartupOptionsTest, MailWindowClasses) {
  struct Case {
    int exchange, mail32;
    const char* mail_setting;
    const char* spool_setting;
    const char* mail;
    const char* spool;
  };
  const Case cases[] = {
      {1, 1, "", "My Spooler", "Microsoft Exchange 4.0 Viewer", ""},  // no spooler under Exchange
      {0, 1, "", "", "MS Mail32 Appframe", "MS Mail32 Spooler"},
      {0, 0, "", "", "MS Mail Appframe", "MS Mail Spooler"},
      {0, 0, "Custom Frame", "Custom Spooler", "Custom Frame", "Custom Spooler"},
      {1, 0, "Custom Frame", "", "Custom Frame", ""},
  };
  for (const Case& c : cases) {
    AppEnv.bExchange = static_cast<int16_t>(c.exchange);
    AppEnv.bMail32 = static_cast<int16_t>(c.mail32);
    lstrcpy(szMailWndClass, c.mail_setting);
    lstrcpy(szSpoolWndClass, c.spool_setting);
    ChooseMailWindowClasses();
    EXPECT_STREQ(szMailWndClass, c.mail);
    EXPECT_STREQ(szSpoolWndClass, c.spool);
  }
}

}  // namespace
