// The two kernel services the provider needs, as std::string: the Windows
// directory and private profile (INI) reads, through the platform kernel.
#pragma once

#include <string>

namespace pbmapi {

std::string windows_directory();

// The value of key in section of file, or def when any of them is missing.
std::string profile_string(const std::string& section, const std::string& key,
                           const std::string& def, const std::string& file);

}  // namespace pbmapi
