#include "WavePlayer.h"

#include <cerrno>
#include <chrono>
#include <vector>

#include "WaveDevices.h"

namespace mm {
namespace {

constexpr unsigned kLatencyUs = 200000;   // the output's buffer
constexpr sf_count_t kChunkFrames = 2048;  // frames decoded per write
constexpr int kWaitMs = 20;                // longest wait before the cut-off is seen

// Writes all `frames` of `data`; false on a cut-off or a lasting error.
bool write_frames(snd_pcm_t* pcm, const short* data, sf_count_t frames, int channels,
                  const std::atomic<bool>& cancel) {
  sf_count_t done = 0;
  while (done < frames) {
    if (cancel.load()) return false;
    snd_pcm_sframes_t n = Alsa()->pcm_writei(pcm, data + done * channels, snd_pcm_uframes_t(frames - done));
    if (n == -EAGAIN) {
      Alsa()->pcm_wait(pcm, kWaitMs);
    } else if (n < 0) {
      if (Alsa()->pcm_recover(pcm, int(n), 1) < 0) return false;  // an underrun recovers; others end the play
    } else {
      done += n;
    }
  }
  return true;
}

// Lets the output play what it holds; a cut-off drops it instead. The
// wait is bounded by the buffer's length, with room to spare.
void finish(snd_pcm_t* pcm, bool completed, const std::atomic<bool>& cancel) {
  if (completed && Alsa()->pcm_drain(pcm) == -EAGAIN) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(kLatencyUs) * 10;
    while (Alsa()->pcm_state(pcm) == SND_PCM_STATE_DRAINING && !cancel.load() &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!completed || cancel.load()) Alsa()->pcm_drop(pcm);
}

void play_to_end(WaveSound& sound, snd_pcm_t* pcm, const std::atomic<bool>& cancel) {
  const int channels = sound.info.channels;
  std::vector<short> buf(size_t(kChunkFrames) * channels);
  bool completed = true;
  while (!cancel.load()) {
    sf_count_t got = Sndfile()->readf_short(sound.file.get(), buf.data(), kChunkFrames);
    if (got <= 0) break;
    if (!write_frames(pcm, buf.data(), got, channels, cancel)) {
      completed = false;
      break;
    }
  }
  finish(pcm, completed && !cancel.load(), cancel);
}

}  // namespace

PcmHandle OpenOutput(const SF_INFO& info) {
  if (!SilenceAlsaErrors()) return nullptr;
  snd_pcm_t* raw = nullptr;
  if (Alsa()->pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  PcmHandle pcm(raw);
  // Resampling allowed: a card that lacks the file's rate still plays it.
  if (Alsa()->pcm_set_params(raw, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(info.channels),
                         unsigned(info.samplerate), 1, kLatencyUs) < 0)
    return nullptr;
  return pcm;
}

WavePlayer::~WavePlayer() { Stop(); }

void WavePlayer::Stop() {
  std::lock_guard<std::mutex> g(m_lock);
  if (!m_worker.joinable()) return;
  m_cancel = true;
  m_worker.join();
  m_cancel = false;
}

void WavePlayer::Play(std::unique_ptr<WaveSound> sound, PcmHandle pcm, PlayMode mode) {
  Stop();
  m_playing = true;
  if (mode == PlayMode::kWait) {
    play_to_end(*sound, pcm.get(), m_cancel);
    m_playing = false;
    return;
  }
  std::lock_guard<std::mutex> g(m_lock);
  m_worker = std::thread([this, s = std::move(sound), p = std::move(pcm)]() mutable {
    play_to_end(*s, p.get(), m_cancel);
    p.reset();
    s.reset();
    m_playing = false;
  });
}

WavePlayer& Player() {
  // Destroyed when the library is unloaded, which cuts off the sound
  // before the worker's code goes away.
  static WavePlayer player;
  return player;
}

}  // namespace mm
