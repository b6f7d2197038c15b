// Helpers shared by the kernel's files; not part of the API.
#pragma once

#include <string>
#include <vector>

namespace plat::kernel {

// The Windows directory (created when missing), without a trailing '/'.
std::string WindowsDir();

// A file name with '\' turned into '/'.
std::string NativePath(const char* name);

// True when the name names a folder (contains '/' or '\').
bool HasFolder(const char* name);

// The path of the entry of folder dir whose name equals name without
// regard to ASCII case (an exact match wins), or "" when there is none.
std::string FindInFolder(const std::string& dir, const std::string& name);

// The folder entry of dir named name in any ASCII case, or "". Of several
// spellings, the first in byte order.
std::string FindFolderNoCase(const std::string& dir, const std::string& name);

// The file of dir named name in any ASCII case, or "": of several
// spellings the first in byte order, an exact match included, so that
// every spelling of a name finds the same file.
std::string FindFileNoCase(const std::string& dir, const std::string& name);

// The full path a profile file name stands for.
std::string ProfilePath(const char* file);

// The whole content of a file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* text);

// Replaces a file atomically (temporary file, fsync, rename), keeping its
// mode, owner and group; a symbolic link is followed. A file that is not
// ours to write (no write permission, or no write bit at all) is refused.
// Where the owner or group cannot be kept, or the folder takes no new
// file, the file is rewritten in place. False leaves the old file as it was.
bool ReplaceFile(const std::string& path, const std::string& text);

// Resolves a path whose last part may differ in case from the file on
// disk; returns the path unchanged when nothing matches.
std::string MatchCase(const std::string& path);

// The folders a bare library name is looked for in: the program's folder,
// the Windows directory, its "system" folder.
std::vector<std::string> LibrarySearchPath();

// Looks a library or versioned file up: a name with a folder as it is (its
// last part matched without case), else along LibrarySearchPath. Returns
// the path, or "" with *error = 2 (file) or 3 (folder missing).
std::string FindLibraryFile(const char* name, int* error);

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);

// ASCII case-insensitive equality.
bool EqualNoCase(const std::string& a, const std::string& b);

}  // namespace plat::kernel
