// The audio alert of a scan: the wave file through the multimedia
// library's sndPlaySound when one is chosen and available, else a beep.
#pragma once

// Sounds for the message of record `index` (-1 when it has no record), at
// most once per scan; with ChimeOnce each message sounds in one scan only.
void SoundAlert(int index);
