// The program's settings: one field per key of section "Post Bell" of its
// INI file, named like the key, and the values derived from them while
// loading. Filled once at start-up by LoadSettings; each later change is
// written back key by key through the same ProfileAccess.
//
// Integer fields hold what GetProfileInt gave, unchecked: the users of a
// value decide what to do with one outside its range.
#pragma once

#include "app/settings/ProfileAccess.h"
#include "win/windef.h"

// The section of every key of the settings file.
extern const char szSettingsSection[];  // "Post Bell"

struct AppSettingsRecord {
  // Keys of section "Post Bell", in the order of their table. Strings are
  // cut by the rule of ProfileAccess.h to their buffer's size.
  char SoundFileName[260];  // "" or "1": beep; "0": silent; else a wave file
  char AlertMinutes[260];   // "%d min" or "%d sec"
  char Popup[260];          // lower-cased when loaded; pop-ups when it starts with "y"
  int RemindTime;           // minutes offered by the remind box
  int AlwaysOnTop;
  int QuietOnTop;
  int Hide;
  int ChimeOnce;
  int MailExit;
  int ForceMAPI_TO;
  char MailPgmName[260];    // command that starts the mail client
  int IgnoreStartupMsgs;
  int DefaultButton;        // IDC_POP_NO to IDC_POP_WAIT: the pop-up's default action
  int AllowDeletes;
  int ConfirmExits;
  int NoFocus;
  int RunWaitTime;          // minutes to wait for the mail client's window
  int PopLocn;
  int PopStagger;
  int PopCount;
  int SmallPopup;
  int AlwaysLogged;
  int WorkdayOnly;
  int Weekdays;
  int Weekends;
  char DayStarts[260];
  char DayEnds[260];
  int MailNotOnPath;
  // Read by the start-up sequence and main-window creation themselves, not
  // by LoadSettings; kept here so every key has its field.
  char MailWndClass[80];
  char SpoolWndClass[80];
  char UseOutlook[260];
  char Mail32[260];
  char Profile[128];
  char Setup[260];
  char IconPosition[260];
  char ReadWindowSize[260];
  int PopListBox;  // written, never read
  int UseTray;     // written, never read

  // Derived while loading.
  short bAlertInSeconds;  // AlertMinutes counts seconds
  short nAlertSeconds;    // check period in seconds mode
  short nAlertMinutes;    // check period in minutes mode
  short nCheckTicks;      // timer ticks between two checks
  short bPopup;
  short nDayStartHour, nDayStartMinute;
  short nDayEndHour, nDayEndMinute;
  int bMailSecurity;      // MSMAIL.INI [Microsoft Mail] Security, as read
  // Derived from SoundFileName when the main window is created.
  short bSoundFile;
  short bBeep;
};

// The one program-wide instance, zero at load.
extern AppSettingsRecord AppSettings;

// Fills settings from the profile in the order the program has always read
// them; bExchange chooses the default of MailPgmName. Reads MSMAIL.INI,
// WIN.INI and the registration database as well. Returns 0.
int LoadSettings(ProfileAccess& profile, int bExchange, AppSettingsRecord* settings = &AppSettings);

// A work-day time: hour, optionally ":" and minutes, optionally "p" for
// the afternoon. Hours outside 0..23 and minutes outside 0..59 become 0.
void ParseDayTime(const char* text, int* hour, int* minute);

// The MailPgmName default: under Exchange the registered open command of
// ".msg" files, lower-cased and cut after ".exe" (else WIN.INI [Mail]
// Exchange); otherwise "MSMAIL.EXE".
std::string DefaultMailProgram(int bExchange);
