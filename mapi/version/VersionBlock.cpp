// The file version block of one build of the library. The numbers come
// from the build (PB_MAPI_FILE_VERSION and PB_MAPI_PRODUCT_VERSION, four
// numbers each), so the test copies with other versions share this file.
#if __has_include("kernel/version_block.h")
#include "kernel/version_block.h"
#else
// STUB until the kernel's version block lands: the same 16-bit layout in
// the ELF section ".pbver" (length, value length, "VS_VERSION_INFO", then
// the fixed information at byte 20).
#include <cstdint>
namespace {
struct PbVersionBlock {
  uint16_t wLength;
  uint16_t wValueLength;
  char szKey[16];
  uint32_t fixed[13];
};
}  // namespace
#define PB_VERSION_BLOCK(fmaj, fmin, fbuild, frev, pmaj, pmin, pbuild, prev)   \
  __attribute__((section(".pbver"), used)) const PbVersionBlock pb_version_block = { \
      sizeof(PbVersionBlock), 52, "VS_VERSION_INFO",                           \
      {0xFEEF04BDu, 0x00010000u, ((uint32_t)(fmaj) << 16) | (fmin),            \
       ((uint32_t)(fbuild) << 16) | (frev), ((uint32_t)(pmaj) << 16) | (pmin), \
       ((uint32_t)(pbuild) << 16) | (prev), 0x3Fu, 0u, 0x00010001u, 2u, 0u, 0u, 0u}};
#endif

// The version lists are single macros; this expands them into the
// macro's eight numbers.
#define PB_MAPI_APPLY(m, ...) m(__VA_ARGS__)
PB_MAPI_APPLY(PB_VERSION_BLOCK, PB_MAPI_FILE_VERSION, PB_MAPI_PRODUCT_VERSION)
