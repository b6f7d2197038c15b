/*
 * Sends each value straight to the settings file and gathers refusals in one flag. Nothing here
 * clears the flag, so a later success cannot hide an earlier failure; call ReportFailure after the
 * last write.
 */
#include "dialogs/SettingsWriter.h"

#include "CString.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "resources/resource.h"

void SettingsWriter::WriteInt(LPCSTR key, int value) {
  if (!AppProfile().WriteProfileInt(szSettingsSection, key, value)) m_bFailed = true;
}

void SettingsWriter::WriteText(LPCSTR key, LPCSTR value) {
  if (!AppProfile().WriteProfileString(szSettingsSection, key, value)) m_bFailed = true;
}

void SettingsWriter::ReportFailure(HWND owner) const {
  if (!m_bFailed) return;
  CString text;
  text.LoadString(IDS_SETTINGS_NOT_WRITTEN);
  ::MessageBox(owner, text, szAppTitle, MB_OK | MB_ICONWARNING);
}
