// The exported entry points of mmsystem.dll.
#include "mmsystem.h"

#include "WaveDevices.h"
#include "WavePlayer.h"
#include "WaveSound.h"

UINT WINAPI waveOutGetNumDevs(void) { return mm::CountPlaybackDevices(); }

BOOL WINAPI sndPlaySound(LPCSTR sound, UINT flags) {
  mm::WavePlayer& player = mm::Player();
  if (flags & (SND_MEMORY | SND_LOOP)) return FALSE;
  if ((flags & SND_NOSTOP) && player.Playing()) return FALSE;
  // Every call ends the sound before it, also one whose file then fails.
  player.Stop();
  if (!sound) return TRUE;
  std::unique_ptr<mm::WaveSound> wave = mm::OpenWaveSound(sound);
  if (!wave) return FALSE;
  mm::PcmHandle pcm = mm::OpenOutput(wave->info);
  if (!pcm) return FALSE;
  player.Play(std::move(wave), std::move(pcm), (flags & SND_ASYNC) ? mm::PlayMode::kReturnAtOnce : mm::PlayMode::kWait);
  return TRUE;
}
