/*
 * Decides whether a scan still owes a sound, then tries the wave file before the beep.
 */
#include "alerts/SoundAlert.h"

#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "mail/CheckCycle.h"
#include "mail/MsgTable.h"

void SoundAlert(int index) {
  if (bSoundedThisScan == 1 || (!AppSettings.bBeep && !AppSettings.bSoundFile)) return;
  bool play = true;
  if (index >= 0) {
    MsgRecord* rec = MsgRecordAt(index);
    // Tested before it is set below, so with ChimeOnce the first call still sounds and a later one
    // does not.
    if (rec->bChimed) play = false;
    if (AppSettings.ChimeOnce) rec->bChimed = 1;
  }
  if (!play) return;
  BOOL played = FALSE;
  if (AppSettings.bSoundFile && pfnSndPlaySound) played = pfnSndPlaySound(AppSettings.SoundFileName, SND_ASYNC);
  if (!played) MessageBeep(UINT(-1));
  bSoundedThisScan = 1;
}
