#include "WaveSound.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace mm {
namespace {

// Bytes of one sample of an uncompressed subtype; 0 for the others.
int sample_bytes(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8: case SF_FORMAT_PCM_S8: return 1;
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    case SF_FORMAT_PCM_32: case SF_FORMAT_FLOAT: return 4;
    case SF_FORMAT_DOUBLE: return 8;
  }
  return 0;
}

// libsndfile plays what is there of a file cut short; the declared size of
// the "data" chunk tells that samples are missing.
bool wave_is_cut_short(SNDFILE* file, const SF_INFO& info) {
  int major = info.format & SF_FORMAT_TYPEMASK;
  if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) return false;
  int bytes = sample_bytes(info.format);
  if (bytes == 0) return false;
  SF_CHUNK_INFO want{};
  std::memcpy(want.id, "data", 4);
  want.id_size = 4;
  SF_CHUNK_ITERATOR* it = Sndfile()->get_chunk_iterator(file, &want);
  if (!it) return true;  // a wave file without its data chunk
  SF_CHUNK_INFO found{};
  if (Sndfile()->get_chunk_size(it, &found) != SF_ERR_NO_ERROR) return true;
  sf_count_t present = info.frames * info.channels * bytes;
  return sf_count_t(found.datalen) > present;
}

}  // namespace

std::unique_ptr<WaveSound> OpenWaveSound(const char* path) {
  if (!path || !path[0] || !Sndfile()) return nullptr;
  // Non-blocking, so that a FIFO's open cannot wait for a writer.
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  auto sound = std::make_unique<WaveSound>();
  SNDFILE* f = Sndfile()->open_fd(fd, SFM_READ, &sound->info, SF_TRUE);
  if (!f) return nullptr;  // sf_open_fd closes the descriptor on failure too
  sound->file.reset(f);
  const SF_INFO& in = sound->info;
  if (in.frames <= 0 || in.channels < 1 || in.channels > 32 || in.samplerate < 1000 || in.samplerate > 768000)
    return nullptr;
  if (double(in.frames) / in.samplerate > kMaxSoundSeconds) return nullptr;
  if (wave_is_cut_short(f, in)) return nullptr;
  return sound;
}

}  // namespace mm
