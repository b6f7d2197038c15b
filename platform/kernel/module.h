// Module handles inside the platform: which module (the program or one of
// its shared libraries) an address belongs to. Resources and the version
// of a module are found through these handles.
#pragma once

#include <string>

#include "win/windef.h"

namespace plat::kernel {

// The instance of the module holding the code or data at address: the
// program's own instance (equal to GetModuleHandle(NULL)) for an address in
// the program, the handle LoadLibrary gives (before or after LoadLibrary
// ran) for a library, and a handle of its own for any other shared object.
// Safe during static initialisation. 0 for an address in no module.
HINSTANCE ModuleFromAddress(const void* address);

// The full path of a module's file, "" for an unknown handle.
std::string ModulePath(HINSTANCE module);

// The folder of the running program, without a trailing '/'.
std::string ProgramFolder();

}  // namespace plat::kernel
