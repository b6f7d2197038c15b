// The Windows directory and the file-name helpers every kernel part uses.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kernel/kernel_internal.h"
#include "kernel/module.h"
#include "win/winbase.h"

namespace plat::kernel {

namespace {

// mkdir -p; private to the user, since the folder holds their settings.
void make_folders(const std::string& path) {
  std::string part;
  size_t pos = 0;
  while (pos != std::string::npos) {
    // Searching from pos + 1 steps over a leading slash: "/a/b" makes "/a", then "/a/b", and the
    // npos of the last round ends the loop.
    pos = path.find('/', pos + 1);
    part = path.substr(0, pos);
    // A folder that exists already is fine; after another failure the deeper ones could not be
    // made either.
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

// Returns the length without the terminator when the text fits, else the size needed with it,
// leaving buf untouched: 12 characters into size 12 return 13.
UINT copy_out(const std::string& text, LPSTR buf, UINT size) {
  if (!buf || size < text.size() + 1) return UINT(text.size() + 1);
  std::memcpy(buf, text.c_str(), text.size() + 1);
  return UINT(text.size());
}

}  // namespace

// POSTBELL_WINDIR is taken as it stands; the other two sources get "/postbell/windows" added. A
// missing folder is created on the call, but a failure is not reported: the path comes back
// regardless, so callers must cope with it not existing.
std::string WindowsDir() {
  std::string dir;
  const char* env = std::getenv("POSTBELL_WINDIR");
  if (env && *env) {
    dir = env;
  } else {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, since its meaning would change with the current
    // folder.
    if (xdg && *xdg == '/') {
      dir = xdg;
    } else {
      const char* home = std::getenv("HOME");
      dir = std::string(home && *home ? home : "/tmp") + "/.config";
    }
    dir += "/postbell/windows";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (!FolderExists(dir)) make_folders(dir);
  return dir;
}

std::string NativePath(const char* name) {
  std::string s = name ? name : "";
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

bool HasFolder(const char* name) { return name && (std::strchr(name, '/') || std::strchr(name, '\\')); }

// Folds ASCII letters only, independent of the locale; the bytes of UTF-8 letters such as "Ä" and
// "ä" must match exactly.
bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Whatever is not a folder counts, devices and pipes too. stat follows links, so a dangling link
// does not exist here.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// The entry of `dir` named `name` in any letter case for which `wanted`
// holds, as prefix + "/" + entry; "" when none. Where several spellings
// exist the first in byte order wins (so upper case before lower case),
// whatever order the folder lists them in: the same name always finds the
// same entry.
std::string scan_no_case(const std::string& dir, const std::string& prefix, const std::string& name,
                         bool (*wanted)(const std::string&)) {
  DIR* d = ::opendir(dir.empty() ? "/" : dir.c_str());
  if (!d) return "";
  std::string best;
  while (struct dirent* e = ::readdir(d)) {
    // The name tests come first, so that `wanted`, which costs a stat, runs just for a spelling
    // that would replace the best so far.
    if (!EqualNoCase(e->d_name, name) || (!best.empty() && best <= e->d_name)) continue;
    if (wanted(prefix + "/" + e->d_name)) best = e->d_name;
  }
  ::closedir(d);
  return best.empty() ? "" : prefix + "/" + best;
}

}  // namespace

// The exact spelling wins before any scan: with "README" and "readme" both present, "readme" finds
// itself. An empty dir means the root.
std::string FindInFolder(const std::string& dir, const std::string& name) {
  if (name.empty()) return "";
  std::string exact = dir + "/" + name;
  if (FileExists(exact)) return exact;
  return scan_no_case(dir, dir, name, FileExists);
}

std::string FindFolderNoCase(const std::string& dir, const std::string& name) {
  return scan_no_case(dir, dir == "/" ? "" : dir, name, FolderExists);
}

// Unlike FindInFolder there is no exact try first, so asking for "readme" beside "README" gives
// "README".
std::string FindFileNoCase(const std::string& dir, const std::string& name) {
  if (name.empty()) return "";
  return scan_no_case(dir, dir == "/" ? "" : dir, name, FileExists);
}

// Corrects the last part only; the folders must be spelled right. With no match the path comes
// back unchanged, so the caller still has to test that the file exists.
std::string MatchCase(const std::string& path) {
  if (FileExists(path)) return path;
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    std::string f = FindInFolder(".", path);
    // Drops the "./" that the search in "." put in front.
    return f.empty() ? path : f.substr(2);
  }
  std::string f = FindInFolder(path.substr(0, slash), path.substr(slash + 1));
  return f.empty() ? path : f;
}

std::vector<std::string> LibrarySearchPath() {
  std::string win = WindowsDir();
  return {ProgramFolder(), win, win + "/system"};
}

// Sets *error to 0 on success, 2 when the file is not found and 3 when its folder is missing. A
// name with a folder is looked up there alone, without the search path.
std::string FindLibraryFile(const char* name, int* error) {
  *error = 0;
  if (!name || !*name) {
    *error = 2;
    return "";
  }
  if (HasFolder(name)) {
    std::string path = NativePath(name);
    size_t slash = path.rfind('/');
    std::string dir = slash == 0 ? "/" : path.substr(0, slash);
    if (!FolderExists(dir)) {
      *error = 3;
      return "";
    }
    // For "/x.dll" the folder goes in as "", because "/" would give "//x.dll".
    std::string f = FindInFolder(slash == 0 ? "" : dir, path.substr(slash + 1));
    if (f.empty()) *error = 2;
    return f;
  }
  // The first folder that holds the name wins, so a file beside the program hides one in the
  // Windows folders.
  for (const std::string& dir : LibrarySearchPath()) {
    std::string f = FindInFolder(dir, name);
    if (!f.empty()) return f;
  }
  *error = 2;
  return "";
}

}  // namespace plat::kernel

UINT WINAPI GetWindowsDirectory(LPSTR buf, UINT size) {
  return plat::kernel::copy_out(plat::kernel::WindowsDir(), buf, size);
}

UINT WINAPI GetSystemDirectory(LPSTR buf, UINT size) {
  std::string sys = plat::kernel::WindowsDir() + "/system";
  return plat::kernel::copy_out(sys, buf, size);
}
