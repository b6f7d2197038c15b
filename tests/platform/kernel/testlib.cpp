// A library for the module tests: exports two functions, carries a version
// block, and notes the module handle it sees while it is being loaded.
#include "kernel/module.h"
#include "kernel/version_block.h"

PB_VERSION_BLOCK(1, 2, 3, 4, 5, 6, 7, 8)

namespace {
HINSTANCE g_instance_at_load = plat::kernel::ModuleFromAddress(&g_instance_at_load);
}

extern "C" int testlib_answer() { return 42; }
extern "C" HINSTANCE testlib_instance_at_load() { return g_instance_at_load; }
