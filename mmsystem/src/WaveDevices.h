// The wave output devices ALSA knows.
#pragma once

namespace mm {

// Playback PCMs named by ALSA's configuration hints (cards and configured
// devices), without the null device that only discards samples.
unsigned CountPlaybackDevices();

// ALSA reports its errors on stderr unless told otherwise; the library
// keeps quiet, as a failed call already says what went wrong. Loads ALSA
// first; false when it cannot be loaded.
bool SilenceAlsaErrors();

}  // namespace mm
