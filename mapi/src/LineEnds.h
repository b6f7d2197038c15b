// Line ends inside and outside the provider: messages and note texts hold
// plain LF; SMTP, what IMAP stores and multi-line edits want CR LF.
#pragma once

#include <string>

namespace pbmapi {

// Every LF not already after a CR becomes CR LF.
inline std::string to_crlf(const std::string& s) {
  std::string out;
  out.reserve(s.size() + s.size() / 32);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
    out += s[i];
  }
  return out;
}

// Every CR LF becomes LF; a CR on its own stays.
inline std::string to_lf(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
  return out;
}

}  // namespace pbmapi
