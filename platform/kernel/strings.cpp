// The lstr* string calls and ASCII case changes. Case folding is ASCII
// only so that the bytes of UTF-8 sequences are never changed.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string.h>

#include "win/winbase.h"

namespace {

unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace

int WINAPI lstrcmp(LPCSTR a, LPCSTR b) {
  if (!a) a = "";
  if (!b) b = "";
  int r = std::strcmp(a, b);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int WINAPI lstrcmpi(LPCSTR a, LPCSTR b) {
  if (!a) a = "";
  if (!b) b = "";
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  for (;; ++p, ++q) {
    unsigned char x = fold(*p), y = fold(*q);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

int WINAPI lstrlen(LPCSTR s) { return s ? int(std::strlen(s)) : 0; }

LPSTR WINAPI lstrcpy(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  std::strcpy(dst, src ? src : "");
  return dst;
}

LPSTR WINAPI lstrcpyn(LPSTR dst, LPCSTR src, int size) {
  if (!dst || size <= 0) return dst;
  if (!src) src = "";
  size_t n = ::strnlen(src, size_t(size) - 1);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
  return dst;
}

LPSTR WINAPI lstrcat(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  std::strcat(dst, src ? src : "");
  return dst;
}

LPSTR WINAPI AnsiLower(LPSTR s) {
  if (!s) return s;
  for (char* p = s; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = char(*p + ('a' - 'A'));
  return s;
}

LPSTR WINAPI AnsiUpper(LPSTR s) {
  if (!s) return s;
  for (char* p = s; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = char(*p - ('a' - 'A'));
  return s;
}

int wsprintf(LPSTR buf, LPCSTR format, ...) {
  // The original call writes at most 1024 bytes; callers size their
  // buffers for that.
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buf, 1024, format, args);
  va_end(args);
  if (n < 0) {
    buf[0] = '\0';
    return 0;
  }
  return n > 1023 ? 1023 : n;
}
