// The start-up options: logon password and profile from the command line,
// the password wiped from the process's arguments, the icon position, the
// version facts and the mail client's window classes.
#include <gtest/gtest.h>

#include <cstdint>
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

// Every argument that carries password text is wiped, not only the first
// option read, so that none shows in the process list.
TEST_F(StartupOptionsTest, EveryPasswordArgumentIsWiped) {
  struct Case {
    std::vector<std::string> args;  // after the program name
    std::vector<std::string> want;  // "" where the argument is all zeros
  };
  const Case cases[] = {
      {{"-uWork", "-psecret", "-Ptwice"}, {"-uWork", "-p", "-P"}},
      // A blank inside the argument: the text after it was meant too.
      {{"-ppass word"}, {"-p"}},
      {{"-u\"A B\" -Pabc def"}, {"-u\"A B\" -P"}},
      // "-p secret": the next argument holds the secret.
      {{"-p", "secret", "-d", "NewMail"}, {"-p", "", "-d", "NewMail"}},
      // Nothing to wipe.
      {{"-d", "NewMail", "-uWork"}, {"-d", "NewMail", "-uWork"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> store = c.args;
    std::vector<char*> argv{const_cast<char*>("postbell")};
    for (std::string& a : store) argv.push_back(a.data());
    HideLogonPasswords(static_cast<int>(argv.size()), argv.data());
    for (size_t i = 0; i < store.size(); ++i) {
      EXPECT_EQ(std::string(argv[i + 1]), c.want[i]) << c.args[0] << " argument " << i;
      // Wiped means zeros to the argument's end, not a shorter string.
      for (size_t j = c.want[i].size(); j < c.args[i].size(); ++j)
        EXPECT_EQ(argv[i + 1][j], '\0') << c.args[0] << " argument " << i;
    }
  }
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
  // Numbers beyond 32 bits read as the limit.
  RECT rc{};
  ParseIconPosition("99999999999 -99999999999 1 2", &rc);
  EXPECT_EQ(rc.top, INT32_MAX);
  EXPECT_EQ(rc.left, INT32_MIN);
}

// An extreme hand-written IconPosition overflowed right - left; the place
// is computed in 64 bits and kept on the screen.
TEST_F(StartupOptionsTest, IconPlaceStaysOnTheScreen) {
  struct Case {
    const char* text;
    IconPlace want;
  };
  const Case cases[] = {
      {"10 20 42 52", {20, 10, 32, 32}},  // a sound place is kept as it is
      {"2147483647 -2147483648 -2147483648 2147483647", {0, 768, 1024, 0}},
      {"-2147483648 -2147483648 2147483647 2147483647", {0, 0, 1024, 768}},
      {"760 1000 792 1032", {992, 736, 32, 32}},  // past the corner: moved back
      {"-50 -40 -18 -8", {0, 0, 32, 32}},
      {"42 52 10 20", {52, 42, 0, 0}},  // right before left: no size
  };
  for (const Case& c : cases) {
    RECT rc{};
    ParseIconPosition(c.text, &rc);
    IconPlace at = IconPlaceOnScreen(rc, 1024, 768);
    EXPECT_EQ(at.x, c.want.x) << c.text;
    EXPECT_EQ(at.y, c.want.y) << c.text;
    EXPECT_EQ(at.width, c.want.width) << c.text;
    EXPECT_EQ(at.height, c.want.height) << c.text;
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
