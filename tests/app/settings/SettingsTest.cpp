// The settings file, loaded from real INI files in a temporary Windows
// directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/settings/AppSettings.h"
#include "win/winreg.h"

namespace {

// A fresh Windows directory for each test.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/pbsettings.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    m_dir = tmpl;
    ::setenv("POSTBELL_WINDIR", m_dir.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("POSTBELL_WINDIR");
    std::filesystem::remove_all(m_dir);
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(m_dir + "/" + name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) {
    std::ifstream in(m_dir + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Loads from POSTBELL.INI holding the given lines of section "Post Bell".
  std::unique_ptr<AppSettingsRecord> load(const std::string& lines, int exchange = 0) {
    if (!lines.empty()) write("POSTBELL.INI", "[Post Bell]\r\n" + lines);
    auto s = std::make_unique<AppSettingsRecord>();
    std::memset(s.get(), 0, sizeof *s);
    PrivateProfile profile("POSTBELL.INI");
    EXPECT_EQ(LoadSettings(profile, exchange, s.get()), 0);
    return s;
  }
  std::string m_dir;
};

struct IntKey {
  const char* key;
  int def;
  int AppSettingsRecord::*field;
};

// Every integer key LoadSettings reads, with its default.
const IntKey kIntKeys[] = {
    {"MailNotOnPath", 0, &AppSettingsRecord::MailNotOnPath},
    {"RemindTime", 10, &AppSettingsRecord::RemindTime},
    {"AlwaysOnTop", 1, &AppSettingsRecord::AlwaysOnTop},
    {"QuietOnTop", 0, &AppSettingsRecord::QuietOnTop},
    {"Hide", 0, &AppSettingsRecord::Hide},
    {"ChimeOnce", 0, &AppSettingsRecord::ChimeOnce},
    {"MailExit", 0, &AppSettingsRecord::MailExit},
    {"ForceMAPI_TO", 0, &AppSettingsRecord::ForceMAPI_TO},
    {"IgnoreStartupMsgs", 0, &AppSettingsRecord::IgnoreStartupMsgs},
    {"DefaultButton", 104, &AppSettingsRecord::DefaultButton},
    {"AllowDeletes", 0, &AppSettingsRecord::AllowDeletes},
    {"ConfirmExits", 1, &AppSettingsRecord::ConfirmExits},
    {"NoFocus", 1, &AppSettingsRecord::NoFocus},
    {"RunWaitTime", 1, &AppSettingsRecord::RunWaitTime},
    {"PopLocn", 0, &AppSettingsRecord::PopLocn},
    {"PopStagger", 1, &AppSettingsRecord::PopStagger},
    {"PopCount", 8, &AppSettingsRecord::PopCount},
    {"SmallPopup", 0, &AppSettingsRecord::SmallPopup},
    {"AlwaysLogged", 1, &AppSettingsRecord::AlwaysLogged},
    {"WorkdayOnly", 0, &AppSettingsRecord::WorkdayOnly},
    {"Weekdays", 1, &AppSettingsRecord::Weekdays},
    {"Weekends", 0, &AppSettingsRecord::Weekends},
};

}  // namespace

TEST_F(Settings, NoSettingsFileGivesEveryDefault) {
  auto s = load("");
  for (const IntKey& k : kIntKeys) EXPECT_EQ(s.get()->*k.field, k.def) << k.key;
  EXPECT_STREQ(s->SoundFileName, "");
  EXPECT_STREQ(s->AlertMinutes, "2 min");
  EXPECT_EQ(s->bAlertInSeconds, 0);
  EXPECT_EQ(s->nAlertMinutes, 2);
  EXPECT_EQ(s->nCheckTicks, 4);
  EXPECT_STREQ(s->Popup, "yes");
  EXPECT_EQ(s->bPopup, 1);
  EXPECT_STREQ(s->MailPgmName, "MSMAIL.EXE");
  EXPECT_STREQ(s->DayStarts, "8:00");
  EXPECT_EQ(s->nDayStartHour, 8);
  EXPECT_EQ(s->nDayStartMinute, 0);
  EXPECT_STREQ(s->DayEnds, "5:00p");
  EXPECT_EQ(s->nDayEndHour, 17);
  EXPECT_EQ(s->nDayEndMinute, 0);
  EXPECT_EQ(s->bMailSecurity, 0);
  // Reading never creates the file.
  EXPECT_FALSE(std::filesystem::exists(m_dir + "/POSTBELL.INI"));
}

TEST_F(Settings, EveryIntegerKeyIsReadUnderItsName) {
  std::string lines;
  int value = 1000;
  for (const IntKey& k : kIntKeys) lines += std::string(k.key) + "=" + std::to_string(value++) + "\r\n";
  lines += "PopListBox=5\r\nUseTray=6\r\n";  // written by the program, never read
  auto s = load(lines);
  value = 1000;
  for (const IntKey& k : kIntKeys) EXPECT_EQ(s.get()->*k.field, value++) << k.key;
  EXPECT_EQ(s->PopListBox, 0);
  EXPECT_EQ(s->UseTray, 0);
}

TEST_F(Settings, AlertMinutesForms) {
  struct Case {
    const char* text;
    int seconds_mode, seconds, minutes, ticks;
  } cases[] = {
      {"0 min", 0, 0, 1, 2},    // zero minutes: one minute
      {"0 sec", 1, 30, 0, 1},   // zero seconds: thirty
      {"90 sec", 1, 90, 0, 1},  // no limit of 59 here
      {"5 Sec", 0, 0, 5, 10},   // only a lower-case "s" means seconds
      {"  7 min", 0, 0, 7, 14},
      {"min", 0, 0, 1, 2},      // no number at all
      {"-4 sec", 1, 30, 0, 1},
      {"99999999999 min", 0, 0, 32767, 32767},  // held to the 16-bit range, never negative
  };
  for (const Case& c : cases) {
    auto s = load(std::string("AlertMinutes=") + c.text + "\r\n");
    EXPECT_EQ(s->bAlertInSeconds, c.seconds_mode) << c.text;
    EXPECT_EQ(s->nAlertSeconds, c.seconds) << c.text;
    EXPECT_EQ(s->nAlertMinutes, c.minutes) << c.text;
    EXPECT_EQ(s->nCheckTicks, c.ticks) << c.text;
  }
}

TEST_F(Settings, PopupValues) {
  struct Case {
    const char* line;
    int popup;
  } cases[] = {
      {"Popup=Yes\r\n", 1}, {"Popup=y\r\n", 1},  {"Popup=YES\r\n", 1}, {"Popup=yEs please\r\n", 1},
      {"Popup=No\r\n", 0},  {"Popup=\r\n", 0},   {"Popup=1\r\n", 0},   {"Popup= ja\r\n", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(load(c.line)->bPopup, c.popup) << c.line;
  EXPECT_STREQ(load("Popup=YeS\r\n")->Popup, "yes");
}

TEST(ParseDayTime, Forms) {
  struct Case {
    std::string text;
    int hour, minute;
  } cases[] = {
      {"8", 8, 0},        {"8:75", 8, 0},    {"25:00", 0, 0},   {"12:30p", 12, 30}, {"1:15P", 13, 15},
      {"5:00pm", 17, 0},  {"0:05", 0, 5},    {"", 0, 0},        {"-3:-5", 0, 0},    {"p", 12, 0},
      {"11:59 p", 23, 59},
      // Only the first 31 characters count: a "p" beyond them is not seen.
      {"9:10" + std::string(27, ' ') + "p", 9, 10},
      {"9:10" + std::string(26, ' ') + "p", 21, 10},
  };
  for (const Case& c : cases) {
    int h = 99, m = 99;
    ParseDayTime(c.text.c_str(), &h, &m);
    EXPECT_EQ(h, c.hour) << c.text;
    EXPECT_EQ(m, c.minute) << c.text;
  }
}

TEST_F(Settings, DayTimesFromTheFile) {
  auto s = load("DayStarts=7:30\r\nDayEnds=6:45pm\r\n");
  EXPECT_EQ(s->nDayStartHour, 7);
  EXPECT_EQ(s->nDayStartMinute, 30);
  EXPECT_EQ(s->nDayEndHour, 18);
  EXPECT_EQ(s->nDayEndMinute, 45);
}

TEST_F(Settings, ExchangeMailProgramDefault) {
  // The registered ".msg" open command, lower-cased, cut after ".exe".
  write("REG.DAT", "msgfile\\shell\\open\\command=C:\\EXCHANGE\\EXCHNG32.EXE /n /s\r\n");
  write("WIN.INI", "[Mail]\r\nExchange=d:\\other\\exchng.exe\r\n");
  EXPECT_STREQ(load("", 1)->MailPgmName, "c:\\exchange\\exchng32.exe");
  // The setting itself wins over the default.
  EXPECT_STREQ(load("MailPgmName=C:\\MINE.EXE -x\r\n", 1)->MailPgmName, "C:\\MINE.EXE -x");
  // Not under Exchange: the Microsoft Mail program, whatever is registered.
  std::filesystem::remove(m_dir + "/POSTBELL.INI");
  EXPECT_STREQ(load("", 0)->MailPgmName, "MSMAIL.EXE");

  // An empty command stays empty: WIN.INI is read only when the key is missing.
  write("REG.DAT", "msgfile\\shell\\open\\command=\r\n");
  EXPECT_STREQ(load("", 1)->MailPgmName, "");
  write("REG.DAT", "");
  EXPECT_STREQ(load("", 1)->MailPgmName, "d:\\other\\exchng.exe");
  std::filesystem::remove(m_dir + "/WIN.INI");
  EXPECT_STREQ(load("", 1)->MailPgmName, "");
}

TEST_F(Settings, MailSecurityFromMsMailIni) {
  write("MSMAIL.INI", "[Microsoft Mail]\r\nSecurity=1\r\n");
  EXPECT_EQ(load("")->bMailSecurity, 1);
}

// One rule for texts longer than their buffers: cut to size - 1 bytes, but
// never inside a UTF-8 character.
TEST_F(Settings, LongValuesAreCutOnCharacterBoundaries) {
  std::string a258(258, 'a');
  auto s = load("SoundFileName=" + a258 + "\xc3\xa4\xc3\xa4" + "\r\nMailPgmName=" + std::string(400, 'b') +
                "\r\n");
  EXPECT_EQ(std::string(s->SoundFileName), a258);  // the two-byte character at 258..259 does not fit
  EXPECT_EQ(std::strlen(s->MailPgmName), 259u);

  char cls[80];
  EXPECT_EQ(CopySettingText(cls, sizeof cls, std::string(78, 'c') + "\xe2\x82\xac"), 78u);
  EXPECT_EQ(CopySettingText(cls, sizeof cls, std::string(76, 'c') + "\xe2\x82\xac"), 79u);
  EXPECT_EQ(CopySettingText(cls, sizeof cls, std::string(90, '\x80')), 79u);  // not UTF-8: cut at the byte
}

TEST_F(Settings, AccessFunctionsWriteKeys) {
  PrivateProfile profile("POSTBELL.INI");
  EXPECT_TRUE(profile.WriteProfileInt(szSettingsSection, "PopCount", -3));
  EXPECT_TRUE(profile.WriteProfileString(szSettingsSection, "AlertMinutes", "45 sec"));
  EXPECT_EQ(read("POSTBELL.INI"), "[Post Bell]\nPopCount=-3\nAlertMinutes=45 sec\n");
  EXPECT_EQ(int(profile.GetProfileInt(szSettingsSection, "PopCount", 8)), -3);
  EXPECT_TRUE(profile.WriteProfileString(szSettingsSection, "PopCount", nullptr));
  EXPECT_EQ(profile.GetProfileString(szSettingsSection, "PopCount", nullptr), "");
  EXPECT_EQ(profile.GetProfileString(szSettingsSection, "AlertMinutes", nullptr), "45 sec");
  // Another spelling of the name is the same file.
  PrivateProfile other("PostBell.ini");
  EXPECT_EQ(other.GetProfileString("POST BELL", "alertminutes", nullptr), "45 sec");
}
