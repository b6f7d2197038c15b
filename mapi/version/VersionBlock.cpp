// The file version block of one build of the library. The numbers come
// from the build (PB_MAPI_FILE_VERSION and PB_MAPI_PRODUCT_VERSION, four
// numbers each), so the test copies with other versions share this file.
#include "kernel/version_block.h"

// The version lists are single macros; this expands them into the
// macro's eight numbers.
#define PB_MAPI_APPLY(m, ...) m(__VA_ARGS__)
PB_MAPI_APPLY(PB_VERSION_BLOCK, PB_MAPI_FILE_VERSION, PB_MAPI_PRODUCT_VERSION)
