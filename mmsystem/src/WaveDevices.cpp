#include "WaveDevices.h"


#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "SoundLibs.h"

namespace mm {
namespace {

void quiet_handler(const char*, int, const char*, int, const char*, ...) {}

// Gives ALSA its own reporting back when the library is unloaded, so that
// it never calls into code that is gone. Made only once ALSA is loaded.
struct QuietAlsa {
  QuietAlsa() { Alsa()->lib_error_set_handler(quiet_handler); }
  ~QuietAlsa() { Alsa()->lib_error_set_handler(nullptr); }
};

struct HintText {
  char* text;
  explicit HintText(char* t) : text(t) {}
  ~HintText() { std::free(text); }
};

}  // namespace

bool SilenceAlsaErrors() {
  if (!Alsa()) return false;
  static QuietAlsa quiet;
  return true;
}

unsigned CountPlaybackDevices() {
  if (!SilenceAlsaErrors()) return 0;  // without ALSA nothing can play
  const AlsaFns& alsa = *Alsa();
  void** hints = nullptr;
  if (alsa.device_name_hint(-1, "pcm", &hints) < 0 || !hints) return 0;
  unsigned count = 0;
  for (void** h = hints; *h; ++h) {
    HintText name(alsa.device_name_get_hint(*h, "NAME"));
    HintText ioid(alsa.device_name_get_hint(*h, "IOID"));
    // No IOID means the device does both directions.
    bool plays = !ioid.text || std::strcmp(ioid.text, "Output") == 0;
    if (plays && name.text && std::strcmp(name.text, "null") != 0) ++count;
  }
  alsa.device_name_free_hint(hints);
  return count;
}

}  // namespace mm
