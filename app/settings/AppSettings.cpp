/*
 * Turns the profile's entries into the record that the program reads its settings from. Loading
 * goes key by key through two small helpers tied to one section, and keeps the raw texts beside
 * the numbers worked out from them. Numbers inside texts pass through one bounded parser, so that
 * they fit the record's short fields. The default mail program is worked out before its key is
 * read, because it is handed in as the fallback.
 */
#include "app/settings/AppSettings.h"

#include <cstdlib>
#include <cstring>

#include "resources/resource.h"
#include "win/winreg.h"

const char szSettingsSection[] = "Post Bell";

AppSettingsRecord AppSettings;

namespace {

// The leading decimal integer of a text (blanks skipped, 0 when there is
// none), held to the 16-bit range of the values it feeds.
int leading_int(const char* text) {
  // strtol stops at the first character that is no digit, so "5 min" gives 5. A number too long
  // for it comes back as the limit of long and is then cut to 32767 or -32768.
  long n = std::strtol(text, nullptr, 10);
  if (n > 32767) n = 32767;
  if (n < -32768) n = -32768;
  return int(n);
}

void read_text(ProfileAccess& profile, const char* key, const char* def, char* field, size_t size) {
  CopySettingText(field, size, profile.GetProfileString(szSettingsSection, key, def));
}

int read_int(ProfileAccess& profile, const char* key, int def) {
  return int(profile.GetProfileInt(szSettingsSection, key, def));
}

}  // namespace

void ParseDayTime(const char* text, int* hour, int* minute) {
  // Texts longer than 31 characters are cut; a null text reads as empty and gives 0:00.
  char work[32];
  CopySettingText(work, sizeof work, text ? text : "");
  *hour = -1;
  *minute = -1;
  *hour = leading_int(work);
  if (*hour < 0 || *hour > 23) *hour = 0;
  if (const char* colon = std::strchr(work, ':')) *minute = leading_int(colon + 1);
  // Without a colon the minute is still -1 and becomes 0 here, as 75 would. The hour is already in
  // range, so "5:00p" goes from 5 to 17 below, while "12:30p" stays at 12.
  if (*minute < 0 || *minute > 59) *minute = 0;
  // No a.m. marker: 12 with or without "p" is noon, midnight is hour 0.
  if (std::strchr(work, 'p') && *hour < 12) *hour += 12;
  else if (std::strchr(work, 'P') && *hour < 12) *hour += 12;
}

std::string DefaultMailProgram(int bExchange) {
  if (!bExchange) return "MSMAIL.EXE";
  char buf[kSettingValueSize] = "";
  HKEY key = nullptr;
  if (RegOpenKey(HKEY_CLASSES_ROOT, "msgfile\\shell\\open", &key) == ERROR_SUCCESS) {
    LONG size = sizeof buf;
    if (RegQueryValue(key, "command", buf, &size) != ERROR_SUCCESS) buf[0] = '\0';
    CopySettingText(buf, sizeof buf, std::string(buf));  // no half character at a cut
    if (buf[0]) {
      // The search for ".exe" is case-sensitive, so the text is lower-cased first: "MAIL.EXE /n"
      // ends up as "mail.exe".
      AnsiLower(buf);
      // The program file only: its arguments and switches go.
      if (char* exe = std::strstr(buf, ".exe")) exe[4] = '\0';
    }
    RegCloseKey(key);
  } else {
    // Reached only when the registry key itself cannot be opened.
    CopySettingText(buf, sizeof buf, ReadProfileText("Mail", "Exchange", "", "WIN.INI", sizeof buf));
  }
  return buf;
}

int LoadSettings(ProfileAccess& profile, int bExchange, AppSettingsRecord* s) {
  s->MailNotOnPath = read_int(profile, "MailNotOnPath", 0);
  read_text(profile, "SoundFileName", "", s->SoundFileName, sizeof s->SoundFileName);

  // Only a lower-case "s" selects seconds: "5 Sec" is five minutes.
  read_text(profile, "AlertMinutes", "2 min", s->AlertMinutes, sizeof s->AlertMinutes);
  // "90 sec" gives 90 seconds and one tick. "5 min" gives 5 minutes and 10 ticks, "0 min" counts
  // as 1 minute and 2 ticks, and 20000 minutes would need 40000 ticks, so the count is held at
  // 32767.
  int n = leading_int(s->AlertMinutes);
  if (std::strchr(s->AlertMinutes, 's')) {
    s->bAlertInSeconds = 1;
    s->nAlertSeconds = short(n <= 0 ? 30 : n);
    s->nCheckTicks = 1;
  } else {
    s->bAlertInSeconds = 0;
    s->nAlertMinutes = short(n <= 0 ? 1 : n);
    int ticks = 2 * s->nAlertMinutes;  // 30-second ticks
    s->nCheckTicks = short(ticks > 32767 ? 32767 : ticks);
  }

  read_text(profile, "Popup", "Yes", s->Popup, sizeof s->Popup);
  AnsiLower(s->Popup);
  // Set here but not cleared: the record must come in zeroed for a text such as "no" to leave
  // pop-ups off.
  if (s->Popup[0] == 'y') s->bPopup = 1;

  s->RemindTime = read_int(profile, "RemindTime", 10);
  s->AlwaysOnTop = read_int(profile, "AlwaysOnTop", 1);
  s->QuietOnTop = read_int(profile, "QuietOnTop", 0);
  s->Hide = read_int(profile, "Hide", 0);
  s->ChimeOnce = read_int(profile, "ChimeOnce", 0);
  s->MailExit = read_int(profile, "MailExit", 0);
  s->ForceMAPI_TO = read_int(profile, "ForceMAPI_TO", 0);

  std::string mail_default = DefaultMailProgram(bExchange);
  read_text(profile, "MailPgmName", mail_default.c_str(), s->MailPgmName, sizeof s->MailPgmName);

  s->IgnoreStartupMsgs = read_int(profile, "IgnoreStartupMsgs", 0);
  s->DefaultButton = read_int(profile, "DefaultButton", IDC_POP_NO);
  s->AllowDeletes = read_int(profile, "AllowDeletes", 0);
  s->ConfirmExits = read_int(profile, "ConfirmExits", 1);
  s->NoFocus = read_int(profile, "NoFocus", 1);
  s->RunWaitTime = read_int(profile, "RunWaitTime", 1);
  s->PopLocn = read_int(profile, "PopLocn", 0);
  s->PopStagger = read_int(profile, "PopStagger", 1);
  s->PopCount = read_int(profile, "PopCount", 8);
  s->SmallPopup = read_int(profile, "SmallPopup", 0);
  s->AlwaysLogged = read_int(profile, "AlwaysLogged", 1);
  s->WorkdayOnly = read_int(profile, "WorkdayOnly", 0);
  s->Weekdays = read_int(profile, "Weekdays", 1);
  s->Weekends = read_int(profile, "Weekends", 0);

  int hour, minute;
  read_text(profile, "DayStarts", "8:00", s->DayStarts, sizeof s->DayStarts);
  ParseDayTime(s->DayStarts, &hour, &minute);
  s->nDayStartHour = short(hour);
  s->nDayStartMinute = short(minute);
  read_text(profile, "DayEnds", "5:00p", s->DayEnds, sizeof s->DayEnds);
  ParseDayTime(s->DayEnds, &hour, &minute);
  s->nDayEndHour = short(hour);
  s->nDayEndMinute = short(minute);

  // Read straight from the mail client's own INI file, not through profile.
  s->bMailSecurity = int(GetPrivateProfileInt("Microsoft Mail", "Security", 0, "MSMAIL.INI"));
  return 0;
}
