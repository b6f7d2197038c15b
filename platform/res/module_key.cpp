/*
 * Maps addresses and the running program to module handles by asking the kernel part.
 */
#include "res/module_key.h"

#include "kernel/module.h"
#include "win/winbase.h"

namespace plat::res {

HINSTANCE ModuleOfAddress(const void* address) { return plat::kernel::ModuleFromAddress(address); }

HINSTANCE ExecutableModule() { return GetModuleHandle(nullptr); }

}  // namespace plat::res
