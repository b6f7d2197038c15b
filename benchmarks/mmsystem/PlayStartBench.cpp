// How soon a new-mail sound starts: the time sndPlaySound(SND_ASYNC) takes
// to return (the mail check waits that long) and the time until its first
// samples reach the output, here a private ALSA file sink. A one-second
// 44.1 kHz stereo wave file, 50 plays, each cutting off the one before.
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sound_sink.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void print(const char* what, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::printf("%-34s median %7.3f ms   p90 %7.3f ms   max %7.3f ms\n", what, v[v.size() / 2], v[v.size() * 9 / 10],
              v.back());
}

}  // namespace

int main() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "pb-bench-mmsystem-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  std::string dir = tmpl, sink = dir + "/sink.raw";
  setenv("ALSA_CONFIG_PATH", sndtest::WriteAlsaConfig(dir + "/alsa.conf", sndtest::Alsa::kFileSink, sink).c_str(), 1);
  std::string wave = dir + "/chime.wav";
  sndtest::WriteWave(wave, 44100, 2, sndtest::Pattern(44100, 2, 1));

  void* lib = dlopen(PB_BIN_DIR "/mmsystem.dll", RTLD_NOW | RTLD_LOCAL);
  auto play = lib ? reinterpret_cast<int (*)(const char*, unsigned)>(dlsym(lib, "sndPlaySound")) : nullptr;
  if (!play) {
    std::fprintf(stderr, "mmsystem.dll not loaded\n");
    return 1;
  }
  std::vector<double> returned, first_samples;
  for (int i = 0; i < 50; ++i) {
    char suffix[16] = "";
    if (i > 0) std::snprintf(suffix, sizeof suffix, ".%04d", i);
    std::string out = sink + suffix;
    auto t0 = Clock::now();
    if (play(wave.c_str(), 1) != 1) {
      std::fprintf(stderr, "play %d failed\n", i);
      return 1;
    }
    returned.push_back(ms(Clock::now() - t0));
    struct stat st{};
    while (::stat(out.c_str(), &st) != 0 || st.st_size == 0) {
      if (Clock::now() - t0 > std::chrono::seconds(5)) {
        std::fprintf(stderr, "no samples from play %d\n", i);
        return 1;
      }
    }
    first_samples.push_back(ms(Clock::now() - t0));
  }
  play(nullptr, 0);
  print("sndPlaySound returns after", returned);
  print("first samples in the sink after", first_samples);
  dlclose(lib);
  std::filesystem::remove_all(dir);
  return 0;
}
