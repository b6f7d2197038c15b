// ALSA and libsndfile, loaded the first time a sound is counted, opened or
// played rather than with mmsystem.dll: most runs of the program never
// play a sound, and the two libraries with their codecs (FLAC, Vorbis,
// Opus, MP3) would otherwise be mapped into it from the start.
//
// Each table is all or nothing: null when its library cannot be loaded or
// lacks one of the functions, which the callers take as "no device" or
// "cannot be played". A loaded library stays loaded until the process
// ends, so that a play's worker, ALSA's own handlers or a second load of
// mmsystem.dll never meet a library that has gone.
#pragma once

#include <alsa/asoundlib.h>
#include <sndfile.h>

namespace mm {

#define PB_ALSA_FUNCTIONS(X)                                   \
  X(snd_device_name_hint, device_name_hint)                    \
  X(snd_device_name_get_hint, device_name_get_hint)            \
  X(snd_device_name_free_hint, device_name_free_hint)          \
  X(snd_lib_error_set_handler, lib_error_set_handler)          \
  X(snd_pcm_open, pcm_open)                                    \
  X(snd_pcm_close, pcm_close)                                  \
  X(snd_pcm_set_params, pcm_set_params)                        \
  X(snd_pcm_writei, pcm_writei)                                \
  X(snd_pcm_wait, pcm_wait)                                    \
  X(snd_pcm_recover, pcm_recover)                              \
  X(snd_pcm_drain, pcm_drain)                                  \
  X(snd_pcm_drop, pcm_drop)                                    \
  X(snd_pcm_state, pcm_state)

#define PB_SNDFILE_FUNCTIONS(X)                  \
  X(sf_open_fd, open_fd)                         \
  X(sf_close, close)                             \
  X(sf_readf_short, readf_short)                 \
  X(sf_get_chunk_iterator, get_chunk_iterator)   \
  X(sf_get_chunk_size, get_chunk_size)

#define PB_SOUND_POINTER(symbol, member) decltype(&::symbol) member = nullptr;

struct AlsaFns {
  PB_ALSA_FUNCTIONS(PB_SOUND_POINTER)
};

struct SndfileFns {
  PB_SNDFILE_FUNCTIONS(PB_SOUND_POINTER)
};

#undef PB_SOUND_POINTER

// Loaded on the first call; the same answer afterwards.
const AlsaFns* Alsa();
const SndfileFns* Sndfile();

}  // namespace mm
