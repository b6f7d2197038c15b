// Which module an address belongs to, as the HINSTANCE the kernel's module
// table hands out for it.
#pragma once

#include "win/windef.h"

namespace plat::res {

// The module that contains `address`.
HINSTANCE ModuleOfAddress(const void* address);

// The module of the program's executable (what a null HINSTANCE means).
HINSTANCE ExecutableModule();

}  // namespace plat::res
