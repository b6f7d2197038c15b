// The profile calls over IniFile. Every call reads the file afresh (the
// user may edit it while we run) and every change replaces the file
// atomically: a temporary file beside it, written and flushed to disk,
// renamed over the old one. A crash or a full disk therefore leaves either
// the old or the new file, never a part of one. A file we may not write is
// never replaced; one whose owner or group a new file could not keep is
// rewritten in place instead.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "kernel/ini_file.h"
#include "kernel/kernel_internal.h"
#include "win/winbase.h"

namespace plat::kernel {
namespace {

// The path a profile name stands for: a name without a folder lives in the
// Windows directory; letter case of each part is matched against the
// disk, so "MSMail.INI" finds "MSMAIL.INI". The file itself is always
// looked up in any case, so that every spelling of its name reads and
// writes the same file even when several spellings exist on disk.
std::string profile_path(const char* file) {
  if (!file || !*file) file = "WIN.INI";
  std::string name = NativePath(file);
  std::string path;
  if (name.find('/') == std::string::npos) path = WindowsDir() + "/" + name;
  else if (name[0] == '/') path = name;
  else path = WindowsDir() + "/" + name;
  if (path[0] != '/') {
    char cwd[PATH_MAX];
    path = std::string(::getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + path;
  }
  // Each part that does not exist as written is looked for in any case.
  std::string out;  // the part resolved so far; "" is the root
  size_t pos = 1;
  for (;;) {
    size_t slash = path.find('/', pos);
    bool last = slash == std::string::npos;
    std::string part = path.substr(pos, last ? std::string::npos : slash - pos);
    if (!part.empty()) {
      std::string exact = out + "/" + part;
      struct stat st;
      if (last) {
        std::string f = FindFileNoCase(out, part);
        out = f.empty() ? exact : f;
      } else if (::stat(exact.c_str(), &st) == 0) {
        out = exact;
      } else {
        std::string f = FindFolderNoCase(out, part);
        out = f.empty() ? exact : f;
      }
    }
    if (last) break;
    pos = slash + 1;
  }
  return out;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string* text) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A half-read file must never be written back as the whole one.
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text->append(buf, size_t(n));
  }
  ::close(fd);
  return true;
}

namespace {

bool load(const char* file, IniFile* ini) {
  std::string text;
  if (!ReadWholeFile(profile_path(file), &text)) return false;
  ini->parse(text);
  return true;
}

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

namespace {

// A file the user may not change: no write permission for us, or no write
// bit at all (the read-only attribute of the original platform, which
// holds even for root).
bool read_only(const std::string& path, const struct stat& st) {
  return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool write_at_start(int fd, const std::string& text) {
  return ::lseek(fd, 0, SEEK_SET) == 0 && write_all(fd, text) && ::ftruncate(fd, off_t(text.size())) == 0 &&
         ::fsync(fd) == 0;
}

// Rewrites the file through its own inode, for a file whose owner or group
// a replacement could not keep. Room for the new text is claimed first, so
// a full disk fails before the old text is touched; a write that fails
// later puts the old text back.
bool rewrite_in_place(const std::string& path, const std::string& text) {
  std::string old;
  if (!ReadWholeFile(path, &old)) return false;
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  int room = text.empty() ? 0 : ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(text.size()));
  bool ok = room == 0 || errno == EOPNOTSUPP;
  if (ok && !write_at_start(fd, text)) {
    write_at_start(fd, old);
    ok = false;
  }
  ok = (::close(fd) == 0) && ok;
  return ok;
}

}  // namespace

bool ReplaceFile(const std::string& where, const std::string& text) {
  // Through a symbolic link to the file it names, so the link stays.
  char real[PATH_MAX];
  std::string path = ::realpath(where.c_str(), real) ? std::string(real) : where;
  size_t slash = path.rfind('/');
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  bool existed = ::stat(path.c_str(), &st) == 0;
  // A rename would replace even a file we may not write; such a file is
  // left as it is, as the original platform leaves it.
  if (existed && (!S_ISREG(st.st_mode) || read_only(path, st))) return false;
  std::string tmpl = path + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return existed && rewrite_in_place(path, text);  // a folder we may not add to
  mode_t mode;
  if (existed) {
    mode = st.st_mode & 07777;
    // The new file keeps the old one's owner and group; where we may not
    // give them, the old file is rewritten instead of replaced.
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
      ::close(fd);
      ::unlink(name.data());
      return rewrite_in_place(path, text);
    }
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, text) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(name.data(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(name.data());
    return false;
  }
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

namespace {

// Copies a list of names into buf as the original platform does: each
// name ends with a zero, the list with one more.
int copy_list(const std::vector<std::string>& names, LPSTR buf, int size) {
  std::string all;
  for (const std::string& n : names) {
    all += n;
    all += '\0';
  }
  if (int(all.size()) + 1 <= size) {
    std::memcpy(buf, all.data(), all.size());
    buf[all.size()] = '\0';
    if (all.empty() && size >= 2) buf[1] = '\0';
    return int(all.size());
  }
  if (size < 2) {
    buf[0] = '\0';
    return 0;
  }
  std::memcpy(buf, all.data(), size_t(size) - 2);
  buf[size - 2] = '\0';
  buf[size - 1] = '\0';
  return size - 2;
}

int copy_text(const std::string& text, LPSTR buf, int size) {
  size_t n = text.size() < size_t(size) - 1 ? text.size() : size_t(size) - 1;
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
  return int(n);
}

// Names that would break the file's structure when written.
bool bad_name(const char* s, bool section) {
  for (; *s; ++s) {
    if (*s == '\r' || *s == '\n') return true;
    if (section && *s == ']') return true;
    if (!section && *s == '=') return true;
  }
  return false;
}

}  // namespace

std::string ProfilePath(const char* file) { return profile_path(file); }

}  // namespace plat::kernel

using namespace plat::kernel;

int WINAPI GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size,
                                   LPCSTR file) {
  if (!buf || size <= 0) return 0;
  IniFile ini;
  bool have = load(file, &ini);
  if (!section) return copy_list(have ? ini.section_names() : std::vector<std::string>{}, buf, size);
  if (!key) return copy_list(have ? ini.key_names(section) : std::vector<std::string>{}, buf, size);
  std::string value;
  if (!have || !ini.get(section, key, &value)) value = def ? def : "";
  return copy_text(value, buf, size);
}

UINT WINAPI GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
  if (!section || !key) return UINT(def);
  IniFile ini;
  std::string value;
  if (!load(file, &ini) || !ini.get(section, key, &value) || value.empty()) return UINT(def);
  // The leading number of the text, with its sign; text that starts with
  // no digit is 0, as the original platform reads it.
  const char* p = value.c_str();
  bool neg = false;
  if (*p == '-' || *p == '+') neg = *p++ == '-';
  long long n = 0;
  while (*p >= '0' && *p <= '9' && n < 0x7fffffffLL) n = n * 10 + (*p++ - '0');
  if (n > 0x7fffffffLL) n = 0x7fffffffLL;
  return UINT(int(neg ? -n : n));
}

BOOL WINAPI WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!section || bad_name(section, true) || (key && bad_name(key, false))) return FALSE;
  std::string path = profile_path(file);
  std::string text;
  bool existed = ReadWholeFile(path, &text);
  struct stat st;
  if (!existed && ::lstat(path.c_str(), &st) == 0) return FALSE;  // there, but unreadable: keep it
  if (!existed && (!key || !value)) return TRUE;  // nothing to delete
  IniFile ini;
  ini.parse(text);
  bool changed;
  if (!key) {
    changed = ini.erase_section(section);
  } else if (!value) {
    changed = ini.erase_key(section, key);
  } else {
    // A line break in a value would start a line of its own in the file;
    // the value ends there instead.
    std::string v = value;
    v = v.substr(0, v.find_first_of("\r\n"));
    changed = ini.set(section, key, v);
  }
  if (!changed && existed) return TRUE;
  return ReplaceFile(path, ini.text()) ? TRUE : FALSE;
}

UINT WINAPI GetProfileInt(LPCSTR section, LPCSTR key, int def) {
  return GetPrivateProfileInt(section, key, def, "WIN.INI");
}

int WINAPI GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size) {
  return GetPrivateProfileString(section, key, def, buf, size, "WIN.INI");
}

BOOL WINAPI WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileString(section, key, value, "WIN.INI");
}
