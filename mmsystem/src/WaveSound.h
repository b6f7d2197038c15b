// A sound file opened for playing: libsndfile decodes it, and the checks
// made before anything plays decide whether sndPlaySound may answer TRUE.
#pragma once

#include <memory>

#include "SoundLibs.h"

namespace mm {

// Sounds longer than this are refused: an alert is short, and a huge file
// (a 2 GB wave of silence) must not hold the output for hours.
constexpr double kMaxSoundSeconds = 600.0;

struct SndfileCloser {
  void operator()(SNDFILE* f) const { Sndfile()->close(f); }  // made only with libsndfile loaded
};

struct WaveSound {
  std::unique_ptr<SNDFILE, SndfileCloser> file;
  SF_INFO info{};  // frames, sample rate, channels, format
};

// Opens `path` and checks it: a regular file (a FIFO or a device would
// block or never end), decodable, with a sane rate and channel count, not
// longer than kMaxSoundSeconds, and for uncompressed wave files with all
// the samples its header announces. Null when any check fails.
std::unique_ptr<WaveSound> OpenWaveSound(const char* path);

}  // namespace mm
