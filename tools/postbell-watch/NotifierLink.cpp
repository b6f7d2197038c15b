/*
 * Finds PBELL.DLL in the running program's own folder and calls its RUNPOSTBELL on each tell().
 * tell() uses m_run without a check, so load() must have returned true first.
 */
#include "NotifierLink.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

std::string OwnFolder() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

bool NotifierLink::load(std::string* error) {
  std::string folder = OwnFolder();
  std::string dll = folder + "PBELL.DLL";
  void* lib = ::dlopen(dll.c_str(), RTLD_NOW | RTLD_LOCAL);
  m_run = lib ? reinterpret_cast<RUNPOSTBELLPROC>(::dlsym(lib, "RUNPOSTBELL")) : nullptr;
  if (!m_run) {
    *error = "cannot load " + dll;
    return false;
  }
  m_program = folder + "postbell";
  // Quoted when the path holds a blank, so that it stays one word of the command line.
  if (m_program.find_first_of(" \t") != std::string::npos) m_program = "\"" + m_program + "\"";
  return true;
}

void NotifierLink::tell() {
  MailParamBlock block{};
  block.wCommand = PBELL_NEWMAIL;
  block.lpszCommandLine = m_program.c_str();
  m_run(&block);
  ++m_told;
}
