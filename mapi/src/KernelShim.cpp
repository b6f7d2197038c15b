/*
 * Wraps two Windows kernel calls that fill character buffers and returns their results as
 * std::string.
 */
#include "KernelShim.h"

#include <vector>

#include "win/windows.h"

namespace pbmapi {

std::string windows_directory() {
  std::vector<char> buf(4096);
  UINT n = GetWindowsDirectory(buf.data(), static_cast<UINT>(buf.size()));
  // When the buffer is too small the call returns the size it needs, so both that and failure give
  // an empty string.
  if (n == 0 || n >= buf.size()) return {};
  return std::string(buf.data(), n);
}

std::string profile_string(const std::string& section, const std::string& key,
                           const std::string& def, const std::string& file) {
  std::vector<char> buf(4096);
  GetPrivateProfileString(section.c_str(), key.c_str(), def.c_str(), buf.data(),
                          static_cast<int>(buf.size()), file.c_str());
  // Guarantees an end for the conversion below; longer values are cut.
  buf.back() = '\0';
  return buf.data();
}

}  // namespace pbmapi
