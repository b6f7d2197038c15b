// The entry points of mmsystem.dll, for callers that link or look them up.
//
// Sounds play through ALSA's "default" PCM. Not supported: SND_MEMORY
// (a sound image in memory) and SND_LOOP; a call with either plays nothing
// and returns FALSE.
#pragma once

#include "win/windef.h"

#define SND_SYNC 0x0000       // play, then return
#define SND_ASYNC 0x0001      // return at once; the sound plays on
#define SND_NODEFAULT 0x0002  // no default sound when the file fails (there never is one)
#define SND_MEMORY 0x0004     // not supported
#define SND_LOOP 0x0008       // not supported
#define SND_NOSTOP 0x0010     // do not cut off a sound that plays: fail instead

extern "C" {
// The number of wave output devices: the playback PCMs ALSA's
// configuration lists, not counting its null device.
__attribute__((visibility("default"))) UINT WINAPI waveOutGetNumDevs(void);
// Plays the wave file `sound`, cutting off a sound that still plays. A
// null `sound` only stops the sound that plays. FALSE when the file is
// missing, not a regular file, not decodable, cut short, longer than ten
// minutes, or when no output can be opened.
__attribute__((visibility("default"))) BOOL WINAPI sndPlaySound(LPCSTR sound, UINT flags);
}
