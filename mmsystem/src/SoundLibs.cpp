#include "SoundLibs.h"

#include <dlfcn.h>

namespace mm {
namespace {

// Opens `soname` and fills `fns` through `fill`; false (and the library
// left alone) when it is missing or lacks a function.
template <typename Fns, typename Fill>
bool load(const char* soname, Fns* fns, Fill fill) {
  void* lib = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  if (!fill(lib, fns)) {
    ::dlclose(lib);
    return false;
  }
  return true;  // never closed: see SoundLibs.h
}

template <typename T>
bool resolve(void* lib, const char* name, T* out) {
  *out = reinterpret_cast<T>(::dlsym(lib, name));
  return *out != nullptr;
}

#define PB_SOUND_RESOLVE(symbol, member) ok = resolve(lib, #symbol, &f->member) && ok;

}  // namespace

const AlsaFns* Alsa() {
  static const AlsaFns* fns = [] {
    static AlsaFns table;
    bool loaded = load("libasound.so.2", &table, [](void* lib, AlsaFns* f) {
      bool ok = true;
      PB_ALSA_FUNCTIONS(PB_SOUND_RESOLVE)
      return ok;
    });
    return loaded ? &table : nullptr;
  }();
  return fns;
}

const SndfileFns* Sndfile() {
  static const SndfileFns* fns = [] {
    static SndfileFns table;
    bool loaded = load("libsndfile.so.1", &table, [](void* lib, SndfileFns* f) {
      bool ok = true;
      PB_SNDFILE_FUNCTIONS(PB_SOUND_RESOLVE)
      return ok;
    });
    return loaded ? &table : nullptr;
  }();
  return fns;
}

}  // namespace mm
