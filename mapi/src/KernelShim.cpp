#include "KernelShim.h"

#include <cstdlib>

#ifdef PB_MAPI_HAVE_KERNEL
#include "win/windows.h"
#else
#include <strings.h>

#include <fstream>
#endif

namespace pbmapi {

#ifdef PB_MAPI_HAVE_KERNEL

std::string windows_directory() {
  char buf[1024];
  UINT n = GetWindowsDirectory(buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) return {};
  return std::string(buf, n);
}

std::string profile_string(const std::string& section, const std::string& key,
                           const std::string& def, const std::string& file) {
  char buf[2048];
  GetPrivateProfileString(section.c_str(), key.c_str(), def.c_str(), buf, sizeof buf,
                          file.c_str());
  return buf;
}

#else

// STUB until the platform kernel lands: the same folder rule and a plain
// INI reader (first matching section and key, case-insensitive). Remove
// once pbkernel is in the build.

std::string windows_directory() {
  if (const char* w = std::getenv("POSTBELL_WINDIR"); w && *w) return w;
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) base = x;
  else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.config";
  return base + "/postbell/windows";
}

namespace {
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}
}  // namespace

std::string profile_string(const std::string& section, const std::string& key,
                           const std::string& def, const std::string& file) {
  std::ifstream in(file);
  if (!in) return def;
  std::string line;
  bool in_section = false;
  while (std::getline(in, line)) {
    std::string t = trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      size_t close = t.find(']');
      in_section = close != std::string::npos &&
                   strcasecmp(trim(t.substr(1, close - 1)).c_str(), section.c_str()) == 0;
      continue;
    }
    if (!in_section) continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    if (strcasecmp(trim(t.substr(0, eq)).c_str(), key.c_str()) == 0) return trim(t.substr(eq + 1));
  }
  return def;
}

#endif

}  // namespace pbmapi
