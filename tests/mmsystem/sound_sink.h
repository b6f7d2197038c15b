// A private ALSA configuration for tests, so that nothing ever reaches the
// machine's sound card: its default PCM is a file plugin over the null
// device that writes the raw samples of each play into a file of its own
// (SINK, then SINK.0001, SINK.0002, ...) or into a FIFO, or there is only
// the null device. Plus wave files made with libsndfile.
#pragma once

#include <sndfile.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sndtest {

enum class Alsa {
  kFileSink,  // a new file for each play
  kFifoSink,  // an existing FIFO, opened again for each play
  kNullOnly,  // no output device at all
};

// Writes the configuration to `conf` and returns its path; point
// ALSA_CONFIG_PATH at it. The file sink gets 16-bit samples as played.
inline std::string WriteAlsaConfig(const std::string& conf, Alsa kind, const std::string& sink = "") {
  std::ofstream out(conf);
  out << "pcm.null { type null hint { show on description \"discard\" } }\n";
  // Without truncation the plugin never reuses a file: it numbers a new one.
  if (kind != Alsa::kNullOnly)
    out << "pcm.!default {\n  type file\n  slave.pcm null\n  file \"" << sink << "\"\n  format raw\n  truncate "
        << (kind == Alsa::kFifoSink ? "true" : "false") << "\n  hint { show on description \"test sink\" }\n}\n";
  return conf;
}

// A wave file of 16-bit samples (interleaved when channels > 1).
inline void WriteWave(const std::string& path, int rate, int channels, const std::vector<short>& samples) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return;
  sf_writef_short(f, samples.data(), sf_count_t(samples.size() / channels));
  sf_close(f);
}

// `frames` frames of a pattern that differs from sound to sound (`seed`).
inline std::vector<short> Pattern(int frames, int channels, int seed) {
  std::vector<short> s(size_t(frames) * channels);
  for (size_t i = 0; i < s.size(); ++i) s[i] = short((i * 7 + seed * 1000) % 60000 - 30000);
  return s;
}

// The samples as they reach the sink: the machine's byte order.
inline std::string AsBytes(const std::vector<short>& samples) {
  return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(short));
}

inline std::string ReadAll(const std::string& path);

// What each play wrote into a kFileSink, in order of the plays.
inline std::vector<std::string> SinkPlays(const std::string& sink) {
  std::vector<std::string> plays;
  for (int n = 0;; ++n) {
    char suffix[16] = "";
    if (n > 0) std::snprintf(suffix, sizeof suffix, ".%04d", n);
    std::ifstream probe(sink + suffix);
    if (!probe) break;
    plays.push_back(ReadAll(sink + suffix));
  }
  return plays;
}

// The byte count of each play, for failure messages that stay readable.
inline std::vector<size_t> Sizes(const std::vector<std::string>& plays) {
  std::vector<size_t> sizes;
  for (const std::string& p : plays) sizes.push_back(p.size());
  return sizes;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace sndtest
