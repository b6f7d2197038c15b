// OpenFile, for the one use the program has: does this file exist?
#include <unistd.h>

#include <climits>
#include <cstring>

#include "kernel/kernel_internal.h"
#include "kernel/module.h"
#include "win/winbase.h"

using namespace plat::kernel;

// Looks for an existing file, trying a name with a folder as that one path and a bare name in
// several folders in turn, and leaves the full path or error 2 in the caller's record.
HFILE WINAPI OpenFile(LPCSTR name, LPOFSTRUCT of, UINT style) {
  OFSTRUCT scratch;
  // A caller may pass no record; the scratch one spares later writes a null check.
  if (!of) of = &scratch;
  std::memset(of, 0, sizeof *of);
  of->cBytes = BYTE(sizeof *of > 255 ? 255 : sizeof *of);
  of->fFixedDisk = 1;
  if (!(style & OF_EXIST) || !name || !*name) {
    of->nErrCode = 2;
    return HFILE_ERROR;
  }
  std::string found;
  if (HasFolder(name)) {
    std::string path = MatchCase(NativePath(name));
    if (FileExists(path)) found = path;
  } else {
    char cwd[PATH_MAX];
    std::string here = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
    std::string win = WindowsDir();
    // Order matters: the first folder with a match hides the later ones.
    for (const std::string& dir : {here, ProgramFolder(), win, win + "/system"}) {
      found = FindInFolder(dir, name);
      if (!found.empty()) break;
    }
  }
  if (found.empty()) {
    of->nErrCode = 2;
    return HFILE_ERROR;
  }
  // Still relative if the name was, or if here fell back to ".".
  if (found[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd)) found = std::string(cwd) + "/" + found;
  }
  lstrcpyn(of->szPathName, found.c_str(), int(sizeof of->szPathName));
  return 1;  // OF_EXIST closes the file again; the value only says "found"
}
