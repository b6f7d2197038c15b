// The four access functions of the program's settings file, as one small
// interface: LoadSettings and every later reader and writer of a key go
// through it, so tests can hand in any file and the application object can
// offer the same four calls.
//
// One rule for texts longer than the buffer that receives them: they are
// cut to the buffer's size less one byte, never inside a UTF-8 character.
// It applies to every setting text (260-byte values, 80-byte window class
// names, the 128-byte profile name, the 32-byte work-day times).
#pragma once

#include <cstddef>
#include <string>

#include "win/winbase.h"

// The size of a setting value's buffer: 259 bytes and the zero.
constexpr size_t kSettingValueSize = 260;

class ProfileAccess {
 public:
  virtual ~ProfileAccess() = default;
  virtual UINT GetProfileInt(LPCSTR section, LPCSTR key, int def) = 0;
  // A null default stands for "". The result is at most 259 bytes.
  virtual std::string GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def) = 0;
  // A null value deletes the key.
  virtual BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) = 0;
  // Written as decimal text ("%d").
  virtual BOOL WriteProfileInt(LPCSTR section, LPCSTR key, int value) = 0;
};

// The access functions on a private profile file, named without a folder
// so that it lives in the Windows directory ("POSTBELL.INI").
class PrivateProfile : public ProfileAccess {
 public:
  explicit PrivateProfile(std::string file_name) : m_file(std::move(file_name)) {}
  const std::string& file_name() const { return m_file; }

  UINT GetProfileInt(LPCSTR section, LPCSTR key, int def) override;
  std::string GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def) override;
  BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) override;
  BOOL WriteProfileInt(LPCSTR section, LPCSTR key, int value) override;

 private:
  std::string m_file;  // the profile file's name, as the platform resolves it
};

// Copies text into a buffer of size bytes by the rule above; returns the
// length copied.
size_t CopySettingText(char* dst, size_t size, const std::string& text);

// Reads a private profile string by the rule above: as if into a buffer of
// size bytes, cut on a character boundary.
std::string ReadProfileText(LPCSTR section, LPCSTR key, LPCSTR def, LPCSTR file, size_t size);
