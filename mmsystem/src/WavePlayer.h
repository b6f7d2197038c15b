// The one sound that plays: its output, its worker thread and the cut-off
// when the next sound starts or the library is unloaded.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "SoundLibs.h"
#include "WaveSound.h"

namespace mm {

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { Alsa()->pcm_close(pcm); }  // made only with ALSA loaded
};
using PcmHandle = std::unique_ptr<snd_pcm_t, PcmCloser>;

// ALSA's "default" PCM set up for the sound's rate and channels, 16-bit
// samples, non-blocking (so neither a busy device nor a full buffer can
// stall the caller). Null when it cannot be opened or set up.
PcmHandle OpenOutput(const SF_INFO& info);

enum class PlayMode { kWait, kReturnAtOnce };

class WavePlayer {
 public:
  WavePlayer() = default;
  WavePlayer(const WavePlayer&) = delete;
  WavePlayer& operator=(const WavePlayer&) = delete;
  ~WavePlayer();

  // Cuts off the sound that plays and waits until its output is closed.
  void Stop();
  bool Playing() const { return m_playing.load(); }
  // Plays `sound` to its end on `pcm`: in the caller's thread for kWait,
  // else on the worker.
  void Play(std::unique_ptr<WaveSound> sound, PcmHandle pcm, PlayMode mode);

 private:
  std::mutex m_lock;                // held while the worker is started or joined
  std::thread m_worker;             // the asynchronous play, joinable until Stop
  std::atomic<bool> m_cancel{false};  // tells the play to end early
  std::atomic<bool> m_playing{false}; // a sound is being written or drained
};

WavePlayer& Player();

}  // namespace mm
