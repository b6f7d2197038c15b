// The two kernel services the provider needs: the Windows directory and
// private profile (INI) reads. They go to the platform kernel's
// GetWindowsDirectory and GetPrivateProfileString; until the kernel
// library is part of the build (PB_MAPI_HAVE_KERNEL), a local reader of
// the same files stands in (KernelShim.cpp, marked there).
#pragma once

#include <string>

namespace pbmapi {

std::string windows_directory();

// The value of key in section of file, or def when any of them is missing.
std::string profile_string(const std::string& section, const std::string& key,
                           const std::string& def, const std::string& file);

}  // namespace pbmapi
