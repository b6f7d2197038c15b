// postbell-notify: what a mail client's custom command does, for mail
// that arrives through a delivery agent or a fetch program. It loads
// PBELL.DLL from the folder of this program and calls RUNPOSTBELL with the
// new-mail event and the notifier beside it as the command text, so that a
// running Postbell checks at once (one that does not run is started).
// Arguments are ignored, and so is standard input (a delivery agent may
// pipe the message to it). Exit status: 0 once the DLL was called, 1 when
// it could not be loaded.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "pbell.h"

namespace {

std::string own_folder() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

int main() {
  std::string folder = own_folder();
  if (folder.empty()) {
    std::fprintf(stderr, "postbell-notify: cannot tell its own folder\n");
    return 1;
  }
  std::string dll = folder + "PBELL.DLL";
  void* lib = ::dlopen(dll.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto run = lib ? reinterpret_cast<RUNPOSTBELLPROC>(::dlsym(lib, "RUNPOSTBELL")) : nullptr;
  if (!run) {
    std::fprintf(stderr, "postbell-notify: cannot load %s\n", dll.c_str());
    return 1;
  }
  // The notifier's path as the command text; quoted when it holds a blank,
  // so that it stays one word of the command line.
  std::string program = folder + "postbell";
  if (program.find_first_of(" \t") != std::string::npos) program = "\"" + program + "\"";
  MailParamBlock block{};
  block.wCommand = PBELL_NEWMAIL;
  block.lpszCommandLine = program.c_str();
  run(&block);
  return 0;
}
