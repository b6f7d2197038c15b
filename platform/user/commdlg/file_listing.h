// What the file dialog shows: the filter pairs, the files of a folder that
// match a pattern, its subfolders.
#pragma once

#include <string>
#include <vector>

namespace plat::user::commdlg {

struct FilterPair {
  std::string description;  // "Wave Files(*.WAV)"
  std::string pattern;      // "*.WAV", or several joined by ';'
};

// Pairs from a list of zero-ended texts ended by a second zero. A last
// description without its pattern is dropped.
std::vector<FilterPair> parse_filter(const char* filter);

// True when `name` matches one of the ';'-separated wildcards of
// `patterns`, without regard to case.
bool matches(const std::string& name, const std::string& patterns);
bool has_wildcard(const std::string& text);

struct FolderListing {
  bool ok = false;                   // the folder could be read
  std::vector<std::string> files;    // plain files matching, names only
  std::vector<std::string> folders;  // subfolders, names only ("." and ".." left out)
};
FolderListing list_folder(const std::string& folder, const std::string& patterns);

bool is_folder(const std::string& path);
bool is_file(const std::string& path);
// `name` taken relative to `folder` unless it is absolute; "." and ".."
// parts are resolved in the text, without touching the disk.
std::string join_path(const std::string& folder, const std::string& name);
std::string parent_of(const std::string& folder);

}  // namespace plat::user::commdlg
