#include "app/settings/ProfileAccess.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Where a text of len bytes must end to fit max bytes without splitting a
// UTF-8 character: back over the continuation bytes (at most three) of
// the character the limit falls into.
size_t cut_point(const std::string& text, size_t max) {
  if (text.size() <= max) return text.size();
  size_t n = max;
  for (int back = 0; back < 3 && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80; ++back) --n;
  if ((static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) n = max;  // not UTF-8 at all: cut at the byte
  return n;
}

}  // namespace

size_t CopySettingText(char* dst, size_t size, const std::string& text) {
  if (!dst || size == 0) return 0;
  size_t n = cut_point(text, size - 1);
  std::memcpy(dst, text.data(), n);
  dst[n] = '\0';
  return n;
}

std::string ReadProfileText(LPCSTR section, LPCSTR key, LPCSTR def, LPCSTR file, size_t size) {
  // Read a little more than fits, so the cut can see the character that
  // would be split.
  std::vector<char> buf(size + 4);
  int n = GetPrivateProfileString(section, key, def ? def : "", buf.data(), int(buf.size()), file);
  std::string text(buf.data(), size_t(n > 0 ? n : 0));
  text.resize(cut_point(text, size - 1));
  return text;
}

UINT PrivateProfile::GetProfileInt(LPCSTR section, LPCSTR key, int def) {
  return GetPrivateProfileInt(section, key, def, m_file.c_str());
}

std::string PrivateProfile::GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def) {
  return ReadProfileText(section, key, def, m_file.c_str(), kSettingValueSize);
}

BOOL PrivateProfile::WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileString(section, key, value, m_file.c_str());
}

BOOL PrivateProfile::WriteProfileInt(LPCSTR section, LPCSTR key, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return WritePrivateProfileString(section, key, text, m_file.c_str());
}
