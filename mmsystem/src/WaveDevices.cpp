#include "WaveDevices.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace mm {
namespace {

void quiet_handler(const char*, int, const char*, int, const char*, ...) {}

// Gives ALSA its own reporting back when the library is unloaded, so that
// it never calls into code that is gone.
struct QuietAlsa {
  QuietAlsa() { snd_lib_error_set_handler(quiet_handler); }
  ~QuietAlsa() { snd_lib_error_set_handler(nullptr); }
};

struct HintText {
  char* text;
  explicit HintText(char* t) : text(t) {}
  ~HintText() { std::free(text); }
};

}  // namespace

void SilenceAlsaErrors() { static QuietAlsa quiet; }

unsigned CountPlaybackDevices() {
  SilenceAlsaErrors();
  void** hints = nullptr;
  if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints) return 0;
  unsigned count = 0;
  for (void** h = hints; *h; ++h) {
    HintText name(snd_device_name_get_hint(*h, "NAME"));
    HintText ioid(snd_device_name_get_hint(*h, "IOID"));
    // No IOID means the device does both directions.
    bool plays = !ioid.text || std::strcmp(ioid.text, "Output") == 0;
    if (plays && name.text && std::strcmp(name.text, "null") != 0) ++count;
  }
  snd_device_name_free_hint(hints);
  return count;
}

}  // namespace mm
