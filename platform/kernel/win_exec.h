// Starting a program in a folder of its own choosing.
#pragma once

#include "win/windef.h"

namespace plat::kernel {

// WinExec, with the started program's working folder set to `folder` (a
// program that expects its files beside it). Only the child changes
// folder: ours stays, so that relative paths of this process keep their
// meaning. A null, empty or missing folder starts it where WinExec would.
UINT WinExecInFolder(LPCSTR cmdline, UINT show, LPCSTR folder);

}  // namespace plat::kernel
