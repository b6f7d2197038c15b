/*
 * Switches the audio alert between wave file, beep and silence, saving each choice to the settings
 * file at once. Turning one kind on clears the other's flag, and the paths that may leave both off
 * end in WarnIfNoNotification.
 */
#include "alerts/SoundCommands.h"

#include <cstring>
#include <string>

#include "AfxGlobals.h"
#include "CCmdUI.h"
#include "alerts/CSndDlg.h"
#include "app/AppGlobals.h"
#include "app/CPbellApp.h"
#include "app/settings/AppSettings.h"
#include "resources/resource.h"

namespace {

constexpr DWORD kSoundDialogFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;

void write_sound_setting(const char* value) {
  AppProfile().WriteProfileString(szSettingsSection, "SoundFileName", value);
}

// The entry point stays null when the multimedia library did not load, so it is tested before the
// call.
bool have_wave_device() { return pfnWaveOutGetNumDevs && pfnWaveOutGetNumDevs() != 0; }

}  // namespace

void SoundFileCommand(CWnd* parent) {
  if (AppSettings.bSoundFile) {
    // SoundFileName keeps its path in memory, so the next use of the command offers the same file
    // again.
    AppSettings.bSoundFile = 0;
    write_sound_setting("0");
    WarnIfNoNotification();
    return;
  }
  if (szDlgInitialDir[0] == '\0') GetWindowsDirectory(szDlgInitialDir, sizeof szDlgInitialDir);
  std::string filter = LoadAppString(IDS_WAVE_FILTER);
  // "0" and "1" are the switches, not a file to start from.
  char name[kPathSize];
  const char* current = AppSettings.SoundFileName;
  bool is_switch = std::strlen(current) == 1 && (current[0] == '0' || current[0] == '1');
  lstrcpyn(name, is_switch ? "*.WAV" : current, sizeof name);

  CSndDlg dlg(TRUE, "*.WAV", name, kSoundDialogFlags, filter.c_str(), parent);
  // The dialog works on this buffer, so the chosen path is in name once DoModal returns IDOK.
  dlg.m_ofn.lpstrFile = name;
  dlg.m_ofn.nMaxFile = sizeof name;
  dlg.m_ofn.lpstrInitialDir = szDlgInitialDir;
  dlg.m_ofn.nFilterIndex = 1;
  dlg.m_ofn.lpstrCustomFilter = nullptr;
  dlg.m_ofn.lpstrTitle = "Sound File";
  if (dlg.DoModal() == IDOK) {
    lstrcpyn(AppSettings.SoundFileName, name, sizeof AppSettings.SoundFileName);
    write_sound_setting(AppSettings.SoundFileName);
    AppSettings.bSoundFile = 1;
    AppSettings.bBeep = 0;
    return;
  }
  // Reached only with bSoundFile off, so the beep flag alone decides what is saved after a cancel.
  write_sound_setting(AppSettings.bBeep ? "1" : "0");
  WarnIfNoNotification();
}

void UpdateSoundFileCommand(CCmdUI* ui) {
  bool device = have_wave_device();
  ui->Enable(device);
  // Without a device the item is unchecked even while bSoundFile is set.
  ui->SetCheck(device && AppSettings.bSoundFile ? 1 : 0);
}

void BeepCommand() {
  if (AppSettings.bBeep) {
    AppSettings.bBeep = 0;
    write_sound_setting("0");
    WarnIfNoNotification();
    return;
  }
  AppSettings.bBeep = 1;
  // Dropping the path means the sound-file dialog later starts with an empty name.
  AppSettings.SoundFileName[0] = '\0';
  write_sound_setting("1");
  AppSettings.bSoundFile = 0;
}

void UpdateBeepCommand(CCmdUI* ui) { ui->SetCheck(AppSettings.bBeep ? 1 : 0); }
