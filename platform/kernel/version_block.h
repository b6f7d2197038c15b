// The version block a module carries. PB_VERSION_BLOCK places one 16-bit
// VS_VERSION_INFO style block into the ELF section ".pbver" of the object
// file that uses it, where GetFileVersionInfo reads it back from the file:
//
//   0  WORD  wLength (72)         4  "VS_VERSION_INFO\0"
//   2  WORD  wValueLength (52)   20  VS_FIXEDFILEINFO: signature at 20,
//   struct version at 24, file version MS 28 / LS 32, product version MS 36
//   / LS 40, then flags mask, flags, OS, type, subtype, date MS, date LS.
//
// Use it once per module, at namespace scope in one .cpp:
//   PB_VERSION_BLOCK(1, 0, 0, 1, 3, 2, 0, 0)
#pragma once

#include <cstdint>

namespace plat::kernel {

struct VersionBlock16 {
  uint16_t wLength;
  uint16_t wValueLength;
  char szKey[16];
  uint32_t fixed[13];
};
static_assert(sizeof(VersionBlock16) == 72);

constexpr uint32_t VersionWord(unsigned hi, unsigned lo) {
  return (uint32_t(hi & 0xffff) << 16) | (lo & 0xffff);
}

}  // namespace plat::kernel

#define PB_VERSION_BLOCK(fmaj, fmin, fbuild, frev, pmaj, pmin, pbuild, prev)                    \
  extern "C" __attribute__((section(".pbver"), used, visibility("hidden")))                     \
  const ::plat::kernel::VersionBlock16 pb_version_block = {                                      \
      72, 52, "VS_VERSION_INFO",                                                                 \
      {0xFEEF04BDu, 0x00010000u, ::plat::kernel::VersionWord(fmaj, fmin),                        \
       ::plat::kernel::VersionWord(fbuild, frev), ::plat::kernel::VersionWord(pmaj, pmin),       \
       ::plat::kernel::VersionWord(pbuild, prev), 0x3Fu, 0u, 0x00010001u, 0u, 0u, 0u, 0u}};
