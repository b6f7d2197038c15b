/*
 * Turns a filter string into pairs, tests names against wildcards, reads a folder into sorted
 * lists of files and subfolders, and resolves paths as text. Listing joins each entry to its
 * folder, asks the disk whether it is a folder, and applies the patterns only to the rest. Nothing
 * is kept between calls.
 */
#include "user/commdlg/file_listing.h"

#include <algorithm>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include "user/controls/control_util.h"

namespace plat::user::commdlg {

std::vector<FilterPair> parse_filter(const char* filter) {
  std::vector<FilterPair> out;
  if (!filter) return out;
  const char* p = filter;
  while (*p) {
    FilterPair pair;
    pair.description = p;
    p += pair.description.size() + 1;
    // A zero here is the end of the whole list; stepping past it as an empty pattern would read
    // beyond the caller's text.
    if (!*p) break;
    pair.pattern = p;
    p += pair.pattern.size() + 1;
    out.push_back(pair);
  }
  return out;
}

bool has_wildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

bool matches(const std::string& name, const std::string& patterns) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string one = patterns.substr(start, end - start);
    while (!one.empty() && one.front() == ' ') one.erase(0, 1);
    while (!one.empty() && one.back() == ' ') one.pop_back();
    // "*.*" means every file, also those without a dot.
    if (one == "*.*" || one == "*") return true;
    // FNM_PERIOD keeps a leading dot from matching a wildcard, so "*.wav" passes "A.WAV" but not
    // ".a.wav".
    if (!one.empty() && fnmatch(one.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool is_folder(const std::string& path) {
  struct stat sb;
  return stat(path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

bool is_file(const std::string& path) {
  struct stat sb;
  return stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

FolderListing list_folder(const std::string& folder, const std::string& patterns) {
  FolderListing l;
  DIR* d = opendir(folder.c_str());
  if (!d) return l;
  l.ok = true;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string full = join_path(folder, name);
    // stat follows links, so a link to a folder is listed as a folder.
    if (is_folder(full)) {
      if (name[0] != '.') l.folders.push_back(name);
    } else if (matches(name, patterns)) {
      l.files.push_back(name);
    }
  }
  closedir(d);
  auto by_name = [](const std::string& a, const std::string& b) {
    int c = plat::user::ctl::compare_nocase(a, b);
    // Names equal but for case fall back to byte order, so "A.wav" always precedes "a.wav",
    // whatever order readdir gave.
    return c != 0 ? c < 0 : a < b;
  };
  std::sort(l.files.begin(), l.files.end(), by_name);
  std::sort(l.folders.begin(), l.folders.end(), by_name);
  return l;
}

std::string join_path(const std::string& folder, const std::string& name) {
  std::string raw = !name.empty() && name[0] == '/' ? name : folder + "/" + name;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= raw.size()) {
    size_t j = raw.find('/', i);
    if (j == std::string::npos) j = raw.size();
    std::string part = raw.substr(i, j - i);
    if (part == "..") {
      // At the root there is nothing to drop, so ".." stays there: "/a" with "../../b" gives "/b".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string parent_of(const std::string& folder) { return join_path(folder, ".."); }

}  // namespace plat::user::commdlg
