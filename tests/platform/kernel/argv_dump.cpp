// Writes to $ARGV_DUMP_FILE: one line per argument as "arg <length>
// <text>", "fd <n>" for each open descriptor above 2, then "show <value
// of POSTBELL_SHOWCMD>" and "cwd <working folder>". Written to a temporary name and renamed, so a
// reader never sees half of it.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  const char* out = std::getenv("ARGV_DUMP_FILE");
  if (!out) return 2;
  std::string text;
  for (int i = 1; i < argc; ++i) text += "arg " + std::to_string(std::strlen(argv[i])) + " " + argv[i] + "\n";
  if (DIR* d = opendir("/proc/self/fd")) {
    int own = dirfd(d);
    while (dirent* e = readdir(d)) {
      int fd = std::atoi(e->d_name);
      if (e->d_name[0] != '.' && fd > 2 && fd != own) text += "fd " + std::to_string(fd) + "\n";
    }
    closedir(d);
  }
  const char* show = std::getenv("POSTBELL_SHOWCMD");
  text += std::string("show ") + (show ? show : "none") + "\n";
  char cwd[4096];
  text += std::string("cwd ") + (getcwd(cwd, sizeof cwd) ? cwd : "?") + "\n";
  std::string tmp = std::string(out) + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) return 3;
  std::fputs(text.c_str(), f);
  std::fclose(f);
  return std::rename(tmp.c_str(), out) == 0 ? 0 : 4;
}
